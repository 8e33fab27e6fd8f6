#include "FerrovexAudioProcessor.h"

#include "FerrovexAudioProcessorEditor.h"
#include "StateBlock.h"
#include "dsp/FiniteSamples.h"
#include "dsp/ScratchLength.h"
#include "presets/PresetLibrary.h"

namespace
{
    // The longest delay time a parameter can ask for.
    constexpr float longestDelaySeconds = 2.0f;

    struct EnvelopeParameters
    {
        ParameterIndex sensitivity, attack, release;
    };

    struct LfoParameters
    {
        ParameterIndex rate, sync, syncedRate, wave;
    };

    constexpr std::array<EnvelopeParameters, 2> envelopeParameters { {
        { env1_sens, env1_attack, env1_release },
        { env2_sens, env2_attack, env2_release },
    } };

    constexpr std::array<LfoParameters, 2> lfoParameters { {
        { lfo1_rate, lfo1_sync, lfo1_synced_rate, lfo1_wave },
        { lfo2_rate, lfo2_sync, lfo2_synced_rate, lfo2_wave },
    } };

    float limitedProportion (float percent) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, percent * 0.01f);
    }

    float samplesForMs (float sampleRate, float ms) noexcept
    {
        return sampleRate * ms * 0.001f;
    }
}

FerrovexAudioProcessor::FerrovexAudioProcessor()
    : parameters (*this, nullptr, "Ferrovex_State", createParameterLayout())
{
    presetFileExtension = "fvxp";

    for (int index = 0; index < numParameters; ++index)
        parameterValues.push_back (parameters.getRawParameterValue (parameterIdFor (index)));

    delay1.setMaxDelaySeconds (longestDelaySeconds);
    delay2.setMaxDelaySeconds (longestDelaySeconds);

    presetsFolder = defaultPresetsFolder();
    presetsFolder.createDirectory();
    factoryPresetsFolder = PresetLibrary::systemFactoryPresetsFolder();

    currentPresetName = "Init";
    preferences = std::make_unique<juce::PropertiesFile> (preferencesOptions());
}

FerrovexAudioProcessor::~FerrovexAudioProcessor() = default;

juce::File FerrovexAudioProcessor::defaultPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quillon")
        .getChildFile ("Presets")
        .getChildFile ("Ferrovex");
}

juce::PropertiesFile::Options FerrovexAudioProcessor::preferencesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Ferrovex";
    options.filenameSuffix = ".prefs";
    options.folderName = "Quillon";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

const juce::String FerrovexAudioProcessor::getName() const { return "Ferrovex"; }

void FerrovexAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();

    tempo.sampleRate = sampleRate;

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maxBlock, (juce::uint32) outs };
    delay1.prepare (spec);
    delay2.prepare (spec);
    distortion.prepare (sampleRate, maxBlock, outs);
    master.prepare (sampleRate, maxBlock, outs);

    wetBuffer.setSize (outs, scratchLength (maxBlock));
    wetBuffer.clear();

    for (auto& envelope : envelopes)
        envelope.prepare (sampleRate, maxBlock, ins);

    for (auto& lfo : lfos)
        lfo.prepare (sampleRate, maxBlock);
}

void FerrovexAudioProcessor::releaseResources() {}

void FerrovexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Hosts promise blocks no longer than the prepared maximum; a block that breaks the
    // promise is rendered in pieces that fit the buffers rather than overrunning them.
    const auto capacity = wetBuffer.getNumSamples() - scratchMargin;

    if (capacity <= 0)
        return;

    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, juce::jmin (capacity, buffer.getNumSamples() - start));
        renderBlock (piece);
    }
}

// The steps of the block in order: the wet signal starts as a copy of the input, every
// stage takes its settings for the block from the parameters, and then the samples go
// through the modulation sources, the delay lines in the mix mode, the distortion and
// the master section. The host buffer keeps the dry input until the master section
// writes the mix into it.
void FerrovexAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels()); ++channel)
        wetBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    readTempo();
    setEnvelopeParameters();
    setLfoWavesAndRates();
    setDelayLineParameters();
    router.setMode (juce::roundToInt (parameterValue (mix_mode)));
    distortion.setTypeAndDrive (juce::roundToInt (parameterValue (distortion_type)), parameterValue (distortion_drive) * 0.01f);
    master.setGainDecibels (parameterValue (master_amp));
    master.setDryWet (parameterValue (master_dry_wet) * 0.01f);

    signalPath.process (buffer, wetBuffer, numSamples);
}

// Without a play head the last tempo stays; a play head that reports no tempo counts
// as the slowest one, 1 BPM.
void FerrovexAudioProcessor::readTempo() noexcept
{
    const auto* host = getPlayHead();

    if (host == nullptr)
        return;

    const auto position = host->getPosition();
    const auto bpm = position.hasValue() ? position->getBpm().orFallback (0.0) : 0.0;
    tempo.bpm = juce::jmax (1.0f, finiteOrZero ((float) bpm));
}

void FerrovexAudioProcessor::setEnvelopeParameters() noexcept
{
    for (size_t i = 0; i < envelopes.size(); ++i)
    {
        const auto& ids = envelopeParameters[i];
        const auto rate = envelopes[i].getSampleRate();
        envelopes[i].setParameters (sensitivityGains[i].gainFor (parameterValue (ids.sensitivity)),
                                    samplesForMs (rate, parameterValue (ids.attack)),
                                    samplesForMs (rate, parameterValue (ids.release)));
    }
}

void FerrovexAudioProcessor::setLfoWavesAndRates() noexcept
{
    for (size_t i = 0; i < lfos.size(); ++i)
    {
        const auto& ids = lfoParameters[i];
        const auto rateHz = parameterValue (ids.sync) > 0.5f
                                ? syncedRateHz (juce::roundToInt (parameterValue (ids.syncedRate)), tempo.bpm)
                                : parameterValue (ids.rate);
        lfos[i].setWaveAndRate (juce::roundToInt (parameterValue (ids.wave)), rateHz);
    }
}

void FerrovexAudioProcessor::setDelayLineParameters() noexcept
{
    const std::array<DelayLine*, 2> lines { &delay1, &delay2 };

    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = *lines[i];
        const auto& ids = delayLineParameters[i];

        line.setModulation (modulationChannel (juce::roundToInt (parameterValue (ids.timeModSource))),
                            limitedProportion (parameterValue (ids.timeModDepth)),
                            modulationChannel (juce::roundToInt (parameterValue (ids.feedbackModSource))),
                            limitedProportion (parameterValue (ids.feedbackModDepth)));
        line.setTimeMs (parameterValue (ids.time));
        line.setFeedback (limitedProportion (parameterValue (ids.feedback)));
        line.setDampingHz (parameterValue (ids.damping));
        line.setAmpDecibels (parameterValue (ids.amp));
    }
}

// The channel a modulation-source choice stands for: each envelope and each LFO offers
// its plain channel (0) and its inverted channel (1), in that order.
const float* FerrovexAudioProcessor::modulationChannel (int sourceIndex) const noexcept
{
    const auto envelopeSlot = sourceIndex - (int) ModSource::envelope1;
    const auto lfoSlot = sourceIndex - (int) ModSource::lfo1;

    if (juce::isPositiveAndBelow (envelopeSlot, 4))
        return envelopes[(size_t) envelopeSlot / 2].getSourceBuffer().getReadPointer (envelopeSlot % 2);

    if (juce::isPositiveAndBelow (lfoSlot, 4))
        return lfos[(size_t) lfoSlot / 2].getSourceBuffer().getReadPointer (lfoSlot % 2);

    return nullptr;
}

float FerrovexAudioProcessor::parameterValue (ParameterIndex index) const noexcept
{
    return parameterValues[(size_t) index]->load (std::memory_order_relaxed);
}

double FerrovexAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool FerrovexAudioProcessor::acceptsMidi() const { return true; }
bool FerrovexAudioProcessor::producesMidi() const { return false; }
bool FerrovexAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* FerrovexAudioProcessor::createEditor()
{
    return new FerrovexAudioProcessorEditor (*this);
}

bool FerrovexAudioProcessor::hasEditor() const { return true; }

int FerrovexAudioProcessor::getNumPrograms() { return 1; }
int FerrovexAudioProcessor::getCurrentProgram() { return 0; }
void FerrovexAudioProcessor::setCurrentProgram (int) {}
const juce::String FerrovexAudioProcessor::getProgramName (int) { return {}; }
void FerrovexAudioProcessor::changeProgramName (int, const juce::String&) {}

void FerrovexAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    StateBlock::write (parameters, destination);
}

void FerrovexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = StateBlock::parse (data, sizeInBytes))
        StateBlock::replaceState (parameters, *xml);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FerrovexAudioProcessor();
}
