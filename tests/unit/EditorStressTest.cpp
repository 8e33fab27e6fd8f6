/*
 * Opens and closes the editor 100 times on the message thread while an audio thread keeps
 * processing noise and an automation thread keeps setting six parameters at random. Afterwards
 * every parameter nobody automated must hold its starting value, and each automated one its final
 * written value. No editor, desktop component or user of the shared palette may remain. Both
 * worker threads stop and are joined before any check, and the message loop runs once more so
 * pending updates finish first.
 */
#include "GuiTestSupport.h"

#include "Parameters.h"
#include "gui/ColourPalette.h"

#include <thread>

using namespace qlon;
using namespace qlon::gui;

using namespace guitest;

namespace
{
// Parameters a host automates during the test: the ones whose changes the editor
// shows (icons, knob swap, knobs) on every refresh.
const int automated[] = { mix_mode, delay1_feed_mod_src, lfo1_sync, lfo2_wave, delay1_time, master_amp };

// A linear search over the six automated indices.
bool isAutomated (int index) { return std::find (std::begin (automated), std::end (automated), index) != std::end (automated); }

// Plain values in the order of parameterValues, compared by position with parameter indices
// further down.
std::vector<float> valuesOf (const FerrovexAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* value : processor.parameterValues)
        values.push_back (value->load());
    return values;
}
} // namespace

class EditorStress : public FreshProcessorTest
{
};

TEST_F (EditorStress, openingAndClosingWhileAudioAndAutomationRunChangesNoParameter)
{
    GUITEST_REQUIRE_DISPLAY();
    constexpr int blockSize = 256;
    processor->prepareToPlay (48000.0, blockSize);

    // Parameters no one automates must come out as they went in; start them off their defaults.
    for (int index = 0; index < numParameters; ++index)
        if (! isAutomated (index))
            processor->parameters.getParameter (parameterIdFor (index))->setValueNotifyingHost (0.37f);
    // Taken after the non-automated parameters are set, so the test compares against the values
    // the editor could disturb.
    const auto before = valuesOf (*processor);

    const juce::SharedResourcePointer<ColourPalette> palette;
    // Panels hold references to the shared palette, so the count must return to this value once
    // every editor has gone.
    const auto paletteUsersBefore = palette.getReferenceCount();

    std::atomic<bool> running { true };
    // Runs until running is cleared, feeding noise in [-0.25, 0.25) so the signal path is busy
    // while editors open and close.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random noise (1);
        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, noise.nextFloat() * 0.5f - 0.25f);
            processor->processBlock (buffer, midi);
        }
    });

    constexpr float finalNormalised = 0.25f;
    // Writes random normalised values about once a millisecond.
    std::thread automation ([&] {
        juce::Random random (2);
        while (running)
        {
            for (const auto index : automated)
                processor->parameters.getParameter (parameterIdFor (index))->setValueNotifyingHost (random.nextFloat());
            juce::Thread::sleep (1);
        }
        // After the loop stops, one last deterministic write, so the end state of the automated
        // parameters is known.
        for (const auto index : automated)
            processor->parameters.getParameter (parameterIdFor (index))->setValueNotifyingHost (finalNormalised);
    });

    for (int round = 0; round < 100; ++round)
    {
        // Each round's editor is destroyed at the end of the loop body, so every round is one full
        // open and close.
        OpenEditor editor (*processor, true);
        // Long enough for a refresh or two, painting, and pending attachment updates.
        runMessageLoopFor (round % 10 == 0 ? 130 : 15);
        ASSERT_EQ (processor->getActiveEditor(), &*editor);
    }

    running = false;
    audio.join();
    automation.join();
    // Lets queued asynchronous work from the last editor finish before checking that nothing
    // remains.
    runMessageLoopFor (100);

    EXPECT_EQ (processor->getActiveEditor(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_EQ (palette.getReferenceCount(), paletteUsersBefore) << "a panel outlived its editor";

    const auto after = valuesOf (*processor);
    for (int index = 0; index < numParameters; ++index)
    {
        auto* parameter = processor->parameters.getParameter (parameterIdFor (index));
        // The stored values are in real units, so the final normalised value is converted before
        // comparing.
        const auto expected = isAutomated (index) ? parameter->convertFrom0to1 (finalNormalised) : before[(size_t) index];
        EXPECT_FLOAT_EQ (after[(size_t) index], expected) << parameterIdFor (index);
    }
}
