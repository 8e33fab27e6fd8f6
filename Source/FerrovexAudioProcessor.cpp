#include "FerrovexAudioProcessor.h"

#include "FerrovexAudioProcessorEditor.h"
#include "StateBlock.h"
#include "dsp/ChainsTogether.h"
#include "dsp/FiniteSamples.h"
#include "dsp/ScratchLength.h"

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
    router.prepare (maxBlock, outs);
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

void FerrovexAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels()); ++channel)
        wetBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    // Read once, so that the sources compute exactly what the lines then read.
    const auto sources = readLineSources();

    readTempo();

    // The levels and phases the lines read are chains of dependent steps, run side by
    // side in one loop. The phases after them are passed over; the levels after them
    // run later, along with the wet high-passes.
    const auto samplesRead = samplesReadPerSource (sources, numSamples);
    auto envelopeLead = updateEnvelopes (buffer, numSamples, samplesRead);
    auto lfoLeads = updateLfos (numSamples, samplesRead);
    auto leads = ChainsTogether (envelopeLead, lfoLeads[0], lfoLeads[1]);
    runAlone (leads);

    for (auto& lfo : lfos)
        lfo.skipUnread (numSamples);

    const auto envelopeTrail = EnvelopeFollower::trailOfPair (envelopes[0], envelopes[1], numSamples);
    updateDelayLines (sources);

    router.setMode (juce::roundToInt (parameterValue (mix_mode)));
    auto writeBacks = router.processLeavingWriteBacks (wetBuffer, numSamples);

    auto wet = juce::dsp::AudioBlock<float> (wetBuffer).getSubBlock (0, (size_t) numSamples);
    distortion.shape (juce::roundToInt (parameterValue (distortion_type)),
                      parameterValue (distortion_drive) * 0.01f,
                      juce::dsp::ProcessContextReplacing<float> (wet));

    master.setGainDecibels (parameterValue (master_amp));
    master.setDryWet (parameterValue (master_dry_wet) * 0.01f);
    finishWithWorkLeft (buffer, envelopeTrail, writeBacks);
}

// What the delay lines write back for later blocks, and the envelope levels of the
// samples no line read this block, run along with the wet high-passes, whose chains
// they overlap.
void FerrovexAudioProcessor::finishWithWorkLeft (juce::AudioBuffer<float>& buffer, const EnvelopeFollower::Trail& envelopeTrail,
                                                 DelayRouter::WriteBacks& writeBacks) noexcept
{
    const auto finishWith = [this, &buffer] (auto&& workLeft)
    {
        master.process (buffer, wetBuffer, distortion.selectedHighPass(), workLeft);
        workLeft.finish();
    };

    if (DelayLine::WriteBackPair::canPair (writeBacks[0], writeBacks[1]))
        finishWith (ChainsTogether (envelopeTrail, DelayLine::WriteBackPair (writeBacks[0], writeBacks[1])));
    else
        finishWith (ChainsTogether (envelopeTrail, writeBacks[0], writeBacks[1]));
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

FerrovexAudioProcessor::LineSources FerrovexAudioProcessor::readLineSources() const noexcept
{
    LineSources sources;

    for (size_t i = 0; i < sources.size(); ++i)
        sources[i] = { juce::roundToInt (parameterValue (delayLineParameters[i].timeModSource)),
                       juce::roundToInt (parameterValue (delayLineParameters[i].feedbackModSource)) };

    return sources;
}

// How many of this block's first samples the delay lines read from each source choice:
// a time modulation reads every sample, a feedback modulation only the first.
FerrovexAudioProcessor::SamplesRead FerrovexAudioProcessor::samplesReadPerSource (const LineSources& sources, int numSamples) noexcept
{
    SamplesRead read {};

    const auto reads = [&read] (int choice, int count)
    {
        if (juce::isPositiveAndBelow (choice, (int) read.size()))
            read[(size_t) choice] = juce::jmax (read[(size_t) choice], count);
    };

    for (const auto& line : sources)
    {
        reads (line.time, numSamples);
        reads (line.feedback, 1);
    }

    return read;
}

// How many of this block's first samples the delay lines read from the plain and from the
// inverted channel of the k-th source of a kind (the k-th envelope or LFO).
std::pair<int, int> FerrovexAudioProcessor::samplesReadFrom (const SamplesRead& read, ModSource firstOfKind, size_t k) noexcept
{
    const auto plain = (size_t) firstOfKind + 2 * k;
    return { read[plain], read[plain + 1] };
}

EnvelopeFollower::Lead FerrovexAudioProcessor::updateEnvelopes (const juce::AudioBuffer<float>& dry, int numSamples,
                                                                  const SamplesRead& samplesRead) noexcept
{
    for (size_t i = 0; i < envelopes.size(); ++i)
    {
        const auto [plainRead, invertedRead] = samplesReadFrom (samplesRead, ModSource::envelope1, i);
        envelopes[i].setSamplesRead (plainRead, invertedRead);

        const auto& ids = envelopeParameters[i];
        const auto rate = envelopes[i].getSampleRate();
        envelopes[i].setParameters (sensitivityGains[i].gainFor (parameterValue (ids.sensitivity)),
                                    samplesForMs (rate, parameterValue (ids.attack)),
                                    samplesForMs (rate, parameterValue (ids.release)));
    }

    return EnvelopeFollower::beginPair (envelopes[0], envelopes[1], dry, numSamples);
}

std::array<LFO::Lead, 2> FerrovexAudioProcessor::updateLfos (int numSamples, const SamplesRead& samplesRead) noexcept
{
    for (size_t i = 0; i < lfos.size(); ++i)
    {
        const auto [plainRead, invertedRead] = samplesReadFrom (samplesRead, ModSource::lfo1, i);
        lfos[i].setSamplesRead (plainRead, invertedRead);

        const auto& ids = lfoParameters[i];
        const auto rateHz = parameterValue (ids.sync) > 0.5f
                                ? syncedRateHz (juce::roundToInt (parameterValue (ids.syncedRate)), tempo.bpm)
                                : parameterValue (ids.rate);
        lfos[i].setWaveAndRate (juce::roundToInt (parameterValue (ids.wave)), rateHz);
    }

    return { lfos[0].beginBlock (numSamples), lfos[1].beginBlock (numSamples) };
}

void FerrovexAudioProcessor::updateDelayLines (const LineSources& sources) noexcept
{
    const std::array<DelayLine*, 2> lines { &delay1, &delay2 };

    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = *lines[i];
        const auto& ids = delayLineParameters[i];

        line.setModulation (modulationChannel (sources[i].time),
                            limitedProportion (parameterValue (ids.timeModDepth)),
                            modulationChannel (sources[i].feedback),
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
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void FerrovexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = StateBlock::parse (data, sizeInBytes))
        replaceStateFromXml (*xml);
}

bool FerrovexAudioProcessor::replaceStateFromXml (const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    const auto loaded = juce::ValueTree::fromXml (xml);
    if (! loaded.isValid())
        return false;

    // A root written in other capitals is accepted; the tree keeps our own type name.
    juce::ValueTree tree (parameters.state.getType());
    tree.copyPropertiesAndChildrenFrom (loaded, nullptr);

    // The framework would reset parameters the new state leaves out to their defaults;
    // a partial state must leave them where they are, so their current values are
    // written into the tree before it is applied. It also applies every child that names
    // a parameter, in order, and resets the parameter at one without a value: such a
    // child is given the value the parameter has reached by then. Values are read here,
    // once, so that the framework never reads a number from text itself.
    for (int index = 0; index < numParameters; ++index)
    {
        const auto id = parameterIdFor (index);
        juce::var valueSoFar (parameterValues[(size_t) index]->load());
        auto named = false;

        for (auto child : tree)
        {
            if (child["id"].toString() != id)
                continue;

            named = true;

            if (! child.hasProperty ("value"))
                child.setProperty ("value", valueSoFar, nullptr);
            else
                child.setProperty ("value", StateBlock::readValue (child["value"].toString()), nullptr);

            valueSoFar = child["value"];
        }

        if (! named)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", valueSoFar, nullptr);
            tree.appendChild (child, nullptr);
        }
    }

    parameters.replaceState (tree);
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FerrovexAudioProcessor();
}
