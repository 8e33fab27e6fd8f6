#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "dsp/DecibelGain.h"
#include "dsp/DelayLine.h"
#include "dsp/DelayRouter.h"
#include "dsp/Distortion.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/LFO.h"
#include "dsp/MasterSection.h"
#include "dsp/SignalPath.h"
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
    // signalPath runs the samples of a block through the others.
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
    SignalPath signalPath { envelopes, lfos, router, distortion, master };

    juce::File presetsFolder;
    // Where the preset library finds the factory presets it copies into presetsFolder:
    // the installed package's folder, unless the caller names another (or none).
    juce::File factoryPresetsFolder;
    juce::String presetFileExtension;
    juce::String currentPresetName;

    std::unique_ptr<juce::PropertiesFile> preferences;

    // Where presets live for this user: <application data>/Quillon/Presets/Ferrovex.
    static juce::File defaultPresetsFolder();
    static juce::PropertiesFile::Options preferencesOptions();

private:
    void renderBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void readTempo() noexcept;
    void setEnvelopeParameters() noexcept;
    void setLfoWavesAndRates() noexcept;
    void setDelayLineParameters() noexcept;
    const float* modulationChannel (int sourceIndex) const noexcept;
    float parameterValue (ParameterIndex index) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrovexAudioProcessor)
};
