/*
 * Drives the randomizer component through its named buttons and reads the effect off the
 * processor's raw parameter values. Each button must change exactly its group of parameters, every
 * value must stay in its range and on its step, the host must get plain change notices with no
 * gestures and at most one per parameter, and a second component must draw a different sequence.
 * The fixture's processor and the component share one parameter state, and each click runs the
 * message loop before values are read.
 */
#include "GuiTestSupport.h"

#include "Parameters.h"
#include "gui/RandomizerComponent.h"

#include <set>

using namespace qlon;
using namespace qlon::gui;

using namespace guitest;

namespace
{
// The delay groups overlap the modulation group: each line's modulation sources and depths belong
// to both.
const std::set<int> delay1Group { delay1_time, delay1_feed, delay1_damp, delay1_time_mod_src,
                                  delay1_time_mod_depth, delay1_feed_mod_src, delay1_feed_mod_depth };
const std::set<int> delay2Group { delay2_time, delay2_feed, delay2_damp, delay2_time_mod_src,
                                  delay2_time_mod_depth, delay2_feed_mod_src, delay2_feed_mod_depth };
const std::set<int> modulationGroup { env1_attack, env1_release, env2_attack, env2_release,
                                      lfo1_rate, lfo1_synced_rate, lfo1_wave, lfo2_rate, lfo2_synced_rate, lfo2_wave,
                                      delay1_time_mod_src, delay1_time_mod_depth, delay1_feed_mod_src,
                                      delay1_feed_mod_depth, delay2_time_mod_src, delay2_time_mod_depth,
                                      delay2_feed_mod_src, delay2_feed_mod_depth };
// No button changes these, not even "all".
const std::set<int> neverRandomized { delay1_amp, delay2_amp, distortion_type, distortion_drive, master_amp,
                                      master_dry_wet, env1_sens, env2_sens, lfo1_sync, lfo2_sync };

// The set "all" is expected to change: every index below numParameters that is not in
// neverRandomized.
std::set<int> everythingButNeverRandomized()
{
    std::set<int> all;
    for (int index = 0; index < numParameters; ++index)
        if (neverRandomized.count (index) == 0)
            all.insert (index);
    return all;
}

// What a host recording automation receives.
struct AutomationRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end both count, so any gesture at all leaves this above zero.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<int> changes;
    int gestures = 0;
};
} // namespace

class Randomizer : public FreshProcessorTest
{
protected:
    std::vector<float> values() const
    {
        std::vector<float> all;
        for (auto* value : processor->parameterValues)
            all.push_back (value->load());
        return all;
    }

    void click (const juce::String& buttonName)
    {
        auto* button = findByName<juce::DrawableButton> (randomizer, buttonName);
        // An ASSERT in a helper returns only from this helper, so the caller carries on; the
        // button name is streamed to tell which lookup failed.
        ASSERT_NE (button, nullptr) << buttonName;
        button->triggerClick();
        runMessageLoopFor (10);
    }

    // Clicks a button many times and answers which parameters it ever changed.
    std::set<int> changedByClicking (const juce::String& buttonName, int clicks)
    {
        std::set<int> changed;
        for (int i = 0; i < clicks; ++i)
        {
            const auto before = values();
            click (buttonName);
            const auto after = values();
            // Exact comparison: a click that redraws a value it already had counts as no change,
            // which is why a group is found over many clicks.
            for (int index = 0; index < numParameters; ++index)
                if (after[(size_t) index] != before[(size_t) index])
                    changed.insert (index);
            expectAllWithinRangeAndOnInterval();
        }
        return changed;
    }

    void expectAllWithinRangeAndOnInterval()
    {
        for (int index = 0; index < numParameters; ++index)
        {
            const auto range = processor->parameters.getParameterRange (parameterIdFor (index));
            const auto value = values()[(size_t) index];
            EXPECT_GE (value, range.start) << parameterIdFor (index);
            EXPECT_LE (value, range.end) << parameterIdFor (index);
            // On the interval to within float precision.
            const auto steps = std::round (((double) value - range.start) / range.interval);
            EXPECT_NEAR (value, range.start + steps * range.interval, 1e-6 * std::max (1.0f, std::abs (value)))
                << parameterIdFor (index);
        }
    }

    RandomizerComponent randomizer { processor->parameters };
};

TEST_F (Randomizer, eachButtonChangesExactlyItsGroup)
{
    const std::pair<const char*, std::set<int>> buttons[] = {
        { "delay1", delay1Group },
        { "delay2", delay2Group },
        { "mods", modulationGroup },
        { "all", everythingButNeverRandomized() },
    };

    for (const auto& [name, group] : buttons)
    {
        SCOPED_TRACE (name);
        // Twenty clicks: a choice of four keeps its value every time with odds of 1 in 4^20.
        EXPECT_EQ (changedByClicking (name, 20), group);
    }
}

TEST_F (Randomizer, reachesTheHostAsPlainChangesWithoutGestures)
{
    AutomationRecorder host;
    const auto before = values();
    processor->addListener (&host);
    click ("all");
    processor->removeListener (&host);
    const auto after = values();

    EXPECT_EQ (host.gestures, 0);
    const std::set<int> reported (host.changes.begin(), host.changes.end());
    // Equal sizes mean no index was reported twice.
    EXPECT_EQ (reported.size(), host.changes.size()) << "a parameter was reported more than once";

    const auto all = everythingButNeverRandomized();
    for (const auto index : reported)
        EXPECT_EQ (all.count (index), 1u) << parameterIdFor (index);
    // The converse: every value that moved must have been reported; a report for a value that came
    // out the same is allowed.
    for (int index = 0; index < numParameters; ++index)
    {
        if (after[(size_t) index] != before[(size_t) index])
        {
            EXPECT_EQ (reported.count (index), 1u) << parameterIdFor (index) << " changed unreported";
        }
    }
}

TEST_F (Randomizer, anotherEditorDrawsAnotherSequence)
{
    const auto defaults = values();
    click ("delay1");
    const auto first = values();

    for (int index = 0; index < numParameters; ++index)
        setAsHost (processor->parameters, parameterIdFor (index), defaults[(size_t) index]);
    RandomizerComponent secondEditorsRandomizer (processor->parameters);
    findByName<juce::DrawableButton> (secondEditorsRandomizer, "delay1")->triggerClick();
    runMessageLoopFor (10);

    // Equal vectors would mean the second component repeats the first one's draws.
    EXPECT_NE (values(), first);
}
