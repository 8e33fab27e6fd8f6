#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

#include "Parameters.h"
#include "dsp/DecibelGain.h"
#include "dsp/DelayLine.h"
#include "dsp/DelayRouter.h"
#include "dsp/Distortion.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/LFO.h"
#include "dsp/MasterSection.h"
#include "dsp/TempoInfo.h"

#include <array>

class FerrovexAudioProcessor : public juce::AudioProcessor
{
public:
    FerrovexAudioProcessor();
    ~FerrovexAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    const juce::String editorWidthKey { "width" };
    const juce::String editorHeightKey { "height" };

    juce::AudioProcessorValueTreeState parameters;

    // The audio thread reads parameters only through these, in ParameterIndex order.
    std::vector<std::atomic<float>*> parameterValues;

    // The signal path; only prepareToPlay and processBlock touch it, on the audio thread.
    DelayLine delay1;
    DelayLine delay2;
    DelayRouter router { delay1, delay2 };
    Distortion distortion;
    MasterSection master;
    juce::AudioBuffer<float> wetBuffer;
    std::array<EnvelopeFollower, 2> envelopes;
    std::array<DecibelGain, 2> sensitivityGains;
    std::array<LFO, 2> lfos;
    TempoInfo tempo;

    juce::File presetsFolder;
    juce::String presetFileExtension;
    juce::String currentPresetName;

    std::unique_ptr<juce::PropertiesFile> preferences;

    // Where presets live for this user: <application data>/Quillon/Presets/Ferrovex.
    static juce::File defaultPresetsFolder();
    static juce::PropertiesFile::Options preferencesOptions();

private:
    // The modulation sources a delay line follows, as source-choice indices.
    struct SourceChoices
    {
        int time = 0;
        int feedback = 0;
    };

    using LineSources = std::array<SourceChoices, 2>;

    // Samples read per source choice, in ModSource order.
    using SamplesRead = std::array<int, (size_t) ModSource::lfo2Invert + 1>;

    void renderBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void readTempo() noexcept;
    LineSources readLineSources() const noexcept;
    static SamplesRead samplesReadPerSource (const LineSources& sources, int numSamples) noexcept;
    static std::pair<int, int> samplesReadFrom (const SamplesRead& samplesRead, ModSource firstOfKind, size_t k) noexcept;
    EnvelopeFollower::Lead updateEnvelopes (const juce::AudioBuffer<float>& dry, int numSamples, const SamplesRead& samplesRead) noexcept;
    std::array<LFO::Lead, 2> updateLfos (int numSamples, const SamplesRead& samplesRead) noexcept;
    void finishWithWorkLeft (juce::AudioBuffer<float>& buffer, const EnvelopeFollower::Trail& envelopeTrail,
                             DelayRouter::WriteBacks& writeBacks) noexcept;
    void updateDelayLines (const LineSources& sources) noexcept;
    const float* modulationChannel (int sourceIndex) const noexcept;
    float parameterValue (ParameterIndex index) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrovexAudioProcessor)
};
