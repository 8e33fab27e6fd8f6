#include "FerrovexAudioProcessor.h"

#include "FerrovexAudioProcessorEditor.h"
#include "StateBlock.h"

FerrovexAudioProcessor::FerrovexAudioProcessor()
    : parameters (*this, nullptr, "Ferrovex_State", createParameterLayout())
{
    presetFileExtension = "fvxp";

    for (int index = 0; index < numParameters; ++index)
        parameterValues.push_back (parameters.getRawParameterValue (parameterIdFor (index)));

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

void FerrovexAudioProcessor::prepareToPlay (double, int) {}

void FerrovexAudioProcessor::releaseResources() {}

void FerrovexAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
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
    // written into the tree before it is applied.
    for (int index = 0; index < numParameters; ++index)
    {
        const auto id = parameterIdFor (index);
        const auto current = parameterValues[(size_t) index]->load();
        auto child = tree.getChildWithProperty ("id", id);

        if (! child.isValid())
        {
            child = juce::ValueTree ("PARAM");
            child.setProperty ("id", id, nullptr);
            tree.appendChild (child, nullptr);
        }

        if (! child.hasProperty ("value"))
            child.setProperty ("value", current, nullptr);
        else if (std::isnan (child["value"].toString().getDoubleValue()))
            child.setProperty ("value", 0.0, nullptr);
    }

    parameters.replaceState (tree);
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FerrovexAudioProcessor();
}
