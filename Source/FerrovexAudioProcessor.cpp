/*
 * Runs the plug-in's audio side: a parameter tree built from the parameter table, one raw value
 * pointer per parameter, and a signal path that renders the audio. Each processBlock first reads
 * the host tempo. It then pushes every parameter, in its own units, into the envelopes, LFOs,
 * delay lines, router, distortion and master stage, and only then renders the buffer in place.
 * prepareToPlay must run before processBlock so the signal path has its sample rate, block size
 * and channel count. Saved state goes through StateBlock, and the constructor sets up the presets
 * folders and the preferences file once.
 */
#include "FerrovexAudioProcessor.h"

#include "FerrovexAudioProcessorEditor.h"
#include "StateBlock.h"
#include "dsp/FiniteSamples.h"
#include "presets/PresetFile.h"

namespace qlon
{
FerrovexAudioProcessor::FerrovexAudioProcessor()
    : parameters (*this, nullptr, PresetFile::rootTag, createParameterLayout())
{
    // Fills parameterValues in ParameterIndex order, so parameterValue can index it directly by
    // the enum. The pointers are fetched once here and are not looked up again for each block.
    for (int index = 0; index < numParameters; ++index)
        parameterValues.push_back (parameters.getRawParameterValue (parameterIdFor (index)));

    presetsFolder = defaultPresetsFolder();
    // Creates the folder, with any missing parent folders, if it does not exist yet.
    presetsFolder.createDirectory();
    factoryPresetsFolder = PresetLibrary::systemFactoryPresetsFolder();

    currentPresetName = "Init";
    // Built from preferencesOptions. The editor reads its opening window size from this file and
    // writes the size back when it closes.
    preferences = std::make_unique<juce::PropertiesFile> (preferencesOptions());
}

FerrovexAudioProcessor::~FerrovexAudioProcessor() = default;

PresetLibrary FerrovexAudioProcessor::openPresetLibrary (const juce::File& factoryFolder)
{
    // Builds a fresh library on each call, over the shared parameter tree, presets folder and
    // current preset name. The caller chooses factoryFolder, which need not be
    // factoryPresetsFolder.
    return { parameters, presetsFolder, currentPresetName, factoryFolder };
}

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
    // Kept per user, next to the user's presets rather than in a shared location.
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changes reach the disk 3000 ms after they are made, unless saveIfNeeded writes them sooner,
    // as the editor does when it closes.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

const juce::String FerrovexAudioProcessor::getName() const { return "Ferrovex"; }

void FerrovexAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // jmax keeps the block size at least 1, so a host that reports 0 or a negative size, say -1,
    // still gives the signal path a block size of 1.
    signalPath.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maximumExpectedSamplesPerBlock),
                          (juce::uint32) getTotalNumOutputChannels() });
}

void FerrovexAudioProcessor::releaseResources() {}

// Every stage takes its settings for the block from the parameters, in their own units;
// then the signal path renders the block in place.
void FerrovexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flushes denormal floats to zero for the rest of the block, so values decaying in feedback
    // paths do not slow the processor.
    juce::ScopedNoDenormals noDenormals;

    // The tempo is read first, because setLfoParameters turns synced rates into Hz from tempo.bpm.
    readTempo();
    setEnvelopeParameters();
    setLfoParameters();
    setDelayLineParameters();
    // Choice parameters hold their index as a float; roundToInt turns a raw 2.0 into index 2, the
    // third entry of the list.
    signalPath.getRouter().setMode (juce::roundToInt (parameterValue (mix_mode)));
    signalPath.getDistortion().setType (juce::roundToInt (parameterValue (distortion_type)));
    signalPath.getDistortion().setDrivePercent (parameterValue (distortion_drive));
    signalPath.getMaster().setGainDecibels (parameterValue (master_amp));
    signalPath.getMaster().setDryWetPercent (parameterValue (master_dry_wet));

    juce::dsp::AudioBlock<float> block (buffer);
    signalPath.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Without a play head the last tempo stays; a play head that reports no tempo counts
// as the slowest one, 1 BPM.
void FerrovexAudioProcessor::readTempo() noexcept
{
    const auto* host = getPlayHead();

    if (host == nullptr)
        return;

    const auto position = host->getPosition();
    // With no position, or a position that has no BPM, the value is 0.0, which the clamp below
    // lifts to 1.
    const auto bpm = position.hasValue() ? position->getBpm().orFallback (0.0) : 0.0;
    // Any value below 1, including the 0 fallback, becomes 1 BPM; 120 stays 120.
    tempo.bpm = juce::jmax (1.0f, finiteOrZero ((float) bpm));
}

void FerrovexAudioProcessor::setEnvelopeParameters() noexcept
{
    auto& envelopes = signalPath.getEnvelopes();

    for (size_t i = 0; i < envelopeParameters.size(); ++i)
    {
        const auto& ids = envelopeParameters[i];
        envelopes.setSensitivityDecibels (i, parameterValue (ids.sensitivity));
        envelopes.setAttackMs (i, parameterValue (ids.attack));
        envelopes.setReleaseMs (i, parameterValue (ids.release));
    }
}

void FerrovexAudioProcessor::setLfoParameters() noexcept
{
    for (size_t i = 0; i < lfoParameters.size(); ++i)
    {
        const auto& ids = lfoParameters[i];
        auto& lfo = signalPath.getLfo (i);
        lfo.setWave (juce::roundToInt (parameterValue (ids.wave)));
        // The sync switch is a bool parameter read as 0 or 1, so a value above 0.5 means on. When
        // it is on, the rate comes from the synced-rate choice index and the current tempo;
        // otherwise the free rate in Hz is used.
        lfo.setRateHz (parameterValue (ids.sync) > 0.5f
                           ? syncedRateHz (juce::roundToInt (parameterValue (ids.syncedRate)), tempo.bpm)
                           : parameterValue (ids.rate));
    }
}

void FerrovexAudioProcessor::setDelayLineParameters() noexcept
{
    for (size_t i = 0; i < delayLineParameters.size(); ++i)
    {
        const auto& ids = delayLineParameters[i];
        auto& line = signalPath.getDelayLine (i);

        // Modulation source indices follow the mod source label list, where 0 is NONE; the depths
        // are percentages from 0 to 100.
        signalPath.setTimeModulation (i, juce::roundToInt (parameterValue (ids.timeModSource)), parameterValue (ids.timeModDepth));
        signalPath.setFeedbackModulation (i, juce::roundToInt (parameterValue (ids.feedbackModSource)),
                                          parameterValue (ids.feedbackModDepth));
        line.setTimeMs (parameterValue (ids.time));
        line.setFeedbackPercent (parameterValue (ids.feedback));
        line.setDampingHz (parameterValue (ids.damping));
        line.setAmpDecibels (parameterValue (ids.amp));
    }
}

float FerrovexAudioProcessor::parameterValue (ParameterIndex index) const noexcept
{
    // A relaxed load is enough, because each value only has to be read whole. No ordering between
    // parameters is kept, so one block may mix values from before and after a change made at the
    // same moment.
    return parameterValues[(size_t) index]->load (std::memory_order_relaxed);
}

// Read from the parameters, since hosts ask on any thread.
double FerrovexAudioProcessor::getTailLengthSeconds() const
{
    // One entry per delay line, in the same order as delayLineParameters.
    std::array<SignalPath::LineSettings, 2> lines {};

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& ids = delayLineParameters[i];
        lines[i] = { parameterValue (ids.time), parameterValue (ids.feedback),
                     juce::roundToInt (parameterValue (ids.timeModSource)), parameterValue (ids.timeModDepth),
                     juce::roundToInt (parameterValue (ids.feedbackModSource)), parameterValue (ids.feedbackModDepth) };
    }

    // The mix mode is passed along with both lines, because the routing decides how their tails
    // combine.
    return SignalPath::tailSeconds (juce::roundToInt (parameterValue (mix_mode)), lines);
}
bool FerrovexAudioProcessor::acceptsMidi() const { return true; }
bool FerrovexAudioProcessor::producesMidi() const { return false; }
bool FerrovexAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* FerrovexAudioProcessor::createEditor()
{
    return new FerrovexAudioProcessorEditor (*this);
}

bool FerrovexAudioProcessor::hasEditor() const { return true; }

// Host programs are not used: the host sees one program, number 0, with an empty name, and
// switching or renaming it does nothing.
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
    // Data that fails to parse leaves the current parameter state as it is.
    if (auto xml = StateBlock::parse (data, sizeInBytes))
        StateBlock::replaceState (parameters, *xml);
}
} // namespace qlon

// The entry point the JUCE plug-in wrapper calls to create each instance; the wrapper owns and
// deletes the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new qlon::FerrovexAudioProcessor();
}
