/*
 * Locates plug-ins and turns a bundle path or an LV2 URI into a running instance through the
 * framework's VST3 and LV2 formats. load checks the text's form, picks a format, asks describe for
 * exactly one description and passes it to instantiate. Each failing step leaves its reason in
 * error and returns an empty description or null. The LV2 format is built on first use by lv2().
 * Every piece of work on it runs inside keepingLv2Messages, so the library's printed messages
 * collect in lv2Messages, where describeCopiesOf and instantiate read them. The parameter helpers
 * are static and need no host state.
 */
#include "PluginHost.h"

#include "StandardErrorCapture.h"

#include <filesystem>
#include <functional>

namespace
{
// The folder this program was installed into (<prefix> of <prefix>/bin/program), or, for
// a program of a build, the build folder it lies in.
juce::File programPrefix()
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    // Walks up from the executable's folder and stops before the root, so a build tree is
    // recognised by its CMakeCache.txt at any depth; the root itself is never checked.
    for (auto folder = program.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
        if (folder.getChildFile ("CMakeCache.txt").existsAsFile())
            return folder;

    // Not inside a build tree: for /usr/bin/program this gives /usr.
    return program.getParentDirectory().getParentDirectory();
}

// The folders to read beyond those the framework has read already: reading a bundle
// again only repeats it. Debian installs LV2 bundles in its multiarch library folder too.
juce::FileSearchPath moreLv2Folders (const juce::FileSearchPath& alreadyRead, const juce::FileSearchPath& extraFolders)
{
    // Starts with the folder that holds this program's own LV2 bundle, so that bundle is found
    // even when it lies outside the standard folders.
    juce::FileSearchPath candidates (PluginHost::lv2Bundle().getParentDirectory().getFullPathName());
    // LV2_PATH separates folders with ':' while FileSearchPath splits on ';', so /a:/b becomes
    // /a;/b before it is parsed.
    candidates.addPath (juce::FileSearchPath (juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {}).replaceCharacter (':', ';')));
    candidates.add (juce::File ("/usr/lib/x86_64-linux-gnu/lv2"));
    candidates.addPath (extraFolders);

    juce::FileSearchPath folders;

    // Keeps a candidate only if it is not a folder already read, exists as a directory and is not
    // kept yet; paths are compared as given, so the same folder named through a link is not
    // recognised as read.
    for (int i = 0; i < candidates.getNumPaths(); ++i)
    {
        auto isRead = false;

        for (int j = 0; j < alreadyRead.getNumPaths(); ++j)
            isRead = isRead || candidates[i] == alreadyRead[j];

        if (! isRead && candidates[i].isDirectory())
            folders.addIfNotAlreadyThere (candidates[i]);
    }

    return folders;
}

// A bundle as lilv names it, file:///usr/lib/lv2/Some.lv2/, as a folder.
juce::File bundleFolder (const juce::String& fileUri)
{
    // Trimming first drops the spaces or line ending left over from the message line the URI was
    // cut from.
    return juce::URL (fileUri.trim()).getLocalFile();
}

bool isSameFolder (const juce::File& first, const juce::File& second)
{
    std::error_code failed;
    // With an error code, a path that does not exist or cannot be examined makes the answer false
    // instead of throwing, so such a bundle counts as a separate copy.
    return std::filesystem::equivalent (first.getFullPathName().toStdString(), second.getFullPathName().toStdString(), failed);
}

// The errors among lilv's messages, without the names of its functions, in one line.
juce::String lilvErrors (const juce::String& messages)
{
    juce::StringArray errors;

    // For example, "lilv_foo(): error: bad manifest" contributes "bad manifest"; lines without "):
    // error: ", such as warnings, are dropped.
    for (const auto& line : juce::StringArray::fromLines (messages))
        if (line.contains ("): error: "))
            errors.add (line.fromFirstOccurrenceOf ("): error: ", false, false).trim());

    return errors.joinIntoString ("; ");
}

// An identifier names a parameter as it is (an LV2 port symbol), as the last part of
// an LV2 parameter's URI (plugin-uri:identifier), or through the number a VST3 made
// with this framework derives from it.
bool isNamed (const juce::AudioPluginInstance::HostedParameter& parameter, const juce::String& identifier, const juce::String& vst3Number)
{
    const auto id = parameter.getParameterID();
    // With identifier "gain", the IDs "gain", "urn:x:gain", "urn:x#gain" and the decimal number
    // vst3ParameterNumber gives for "gain" all match.
    return id == identifier || id == vst3Number || id.endsWith (":" + identifier) || id.endsWith ("#" + identifier);
}
} // namespace

// The extra folders are only stored here; nothing is searched until lv2() first runs.
PluginHost::PluginHost (const juce::FileSearchPath& extraFolders) : extraLv2Folders (extraFolders) {}

PluginHost::~PluginHost() = default;

// These give paths only; whether a bundle exists there is checked when it is loaded.
juce::File PluginHost::vst3Bundle() { return programPrefix().getChildFile ("lib/vst3/Ferrovex.vst3"); }
juce::File PluginHost::lv2Bundle() { return programPrefix().getChildFile ("lib/lv2/Ferrovex.lv2"); }
juce::File PluginHost::userVst3Bundle() { return juce::File ("~/.vst3/Ferrovex.vst3"); }

juce::PluginDescription PluginHost::describeVst3()
{
    return describe (vst3, vst3Bundle().getFullPathName());
}

juce::PluginDescription PluginHost::describeLv2()
{
    // Calling lv2() here makes the first LV2 description pay for reading every installed bundle.
    return describe (lv2(), lv2Uri);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadVst3 (double sampleRate, int blockSize)
{
    return load (vst3Bundle().getFullPathName(), sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadLv2 (double sampleRate, int blockSize)
{
    return load (lv2Uri, sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (const juce::String& bundleOrUri,
                                                             double sampleRate,
                                                             int blockSize)
{
    // The VST3 test comes first: a text ending in .vst3 is treated as a bundle even if it also
    // looks like a URI, and a missing folder is reported before any format is touched.
    if (isVst3Bundle (bundleOrUri) && ! juce::File (bundleOrUri).isDirectory())
    {
        error = "there is no VST3 bundle at " + bundleOrUri;
        return nullptr;
    }

    if (! isVst3Bundle (bundleOrUri) && ! isUri (bundleOrUri))
    {
        error = "give a VST3 bundle (a folder ending in .vst3) or an LV2 plug-in's URI";
        return nullptr;
    }

    // Only the LV2 branch calls lv2(), so work limited to VST3 never scans LV2 bundles.
    auto& format = isVst3Bundle (bundleOrUri) ? static_cast<juce::AudioPluginFormat&> (vst3) : lv2();
    const auto description = describe (format, bundleOrUri);

    // describe has already set error; an empty description is how it signals failure.
    if (description.fileOrIdentifier.isEmpty())
        return nullptr;

    return instantiate (format, description, sampleRate, blockSize);
}

std::vector<std::unique_ptr<juce::AudioPluginInstance>> PluginHost::loadForStereo (const juce::String& bundleOrUri,
                                                                                   double sampleRate,
                                                                                   int blockSize)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    // Loads instances until their channels add up to at least two: a mono plug-in counts 1 then 2
    // and so gets two instances, while a stereo or wider one stops after one.
    for (int channelsCovered = 0; channelsCovered < 2;)
    {
        auto instance = load (bundleOrUri, sampleRate, blockSize);

        // Any failure discards the instances already made, so the caller gets all or nothing;
        // error keeps the reason load gave.
        if (instance == nullptr)
            return {};

        const auto channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());

        // Without this check an instance with no channels would never raise the count, and the
        // loop would never end.
        if (channels == 0)
        {
            error = bundleOrUri + " has no audio channels";
            return {};
        }

        channelsCovered += channels;
        instances.push_back (std::move (instance));
    }

    return instances;
}

juce::uint32 PluginHost::vst3ParameterNumber (const juce::String& identifier)
{
    // A multiply-by-31 hash over the string's characters in unsigned 32-bit arithmetic, where
    // overflow wraps: for "ab", 97, then 97 * 31 + 98 = 3105.
    juce::uint32 hash = 0;

    for (auto character = identifier.getCharPointer(); ! character.isEmpty();)
        hash = hash * 31 + (juce::uint32) character.getAndAdvance();

    // Clearing the top bit keeps the number non-negative when it is read as a signed 32-bit value.
    return hash & 0x7fffffff;
}

juce::AudioProcessorParameter* PluginHost::findParameter (const juce::AudioPluginInstance& plugin,
                                                          const juce::String& identifier)
{
    // Computed once, as decimal text, so it can be compared with each parameter's ID string.
    const auto number = juce::String (vst3ParameterNumber (identifier));

    // The first parameter that matches in any accepted form is returned, so the plug-in's
    // parameter order decides between several matches.
    for (int index = 0; index < plugin.getParameters().size(); ++index)
        if (auto* parameter = plugin.getHostedParameter (index); isNamed (*parameter, identifier, number))
            return parameter;

    return nullptr;
}

juce::Result PluginHost::setParameters (const juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = findParameter (plugin, setting.id);

        // Settings before the unknown one have already been applied and stay applied.
        if (parameter == nullptr)
            return juce::Result::fail (plugin.getName() + " has no parameter " + setting.id);

        parameter->setValueNotifyingHost (setting.normalised);
    }

    return juce::Result::ok();
}

bool PluginHost::isFerrovex (const juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();
    // Both name and manufacturer are compared with fixed strings, so the check holds whether the
    // VST3 or the LV2 was loaded.
    return description.name == "Ferrovex" && description.manufacturerName == "Quillon";
}

// A URI begins with its scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
bool PluginHost::isUri (const juce::String& text)
{
    const auto scheme = text.upToFirstOccurrenceOf (":", false, false);
    return text.containsChar (':') && juce::CharacterFunctions::isLetter (text[0])
        && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
}

bool PluginHost::isVst3Bundle (const juce::String& bundleOrUri)
{
    // Accepts either case and a trailing slash, such as shell completion adds to a folder.
    return bundleOrUri.endsWithIgnoreCase (".vst3") || bundleOrUri.endsWithIgnoreCase (".vst3/");
}

juce::LV2PluginFormat& PluginHost::lv2()
{
    // Built once; later calls reuse the same format and the bundles its search found.
    if (lv2Format == nullptr)
    {
        // The capture opens before the format is made, so messages printed during construction and
        // the search, duplicate reports among them, are kept.
        StandardErrorCapture lilvMessages;
        lv2Format = std::make_unique<juce::LV2PluginFormat>();
        // Only folders the format does not read by default are passed, so no bundle is read twice.
        lv2Format->searchPathsForPlugins (moreLv2Folders (lv2Format->getDefaultLocationsToSearch(), extraLv2Folders), true, false);
        lv2Messages += lilvMessages.finish();
    }

    return *lv2Format;
}

juce::String PluginHost::keepingLv2Messages (juce::AudioPluginFormat& format, const std::function<void()>& work)
{
    // Work on the VST3 format, or any call made before the LV2 format exists, runs with standard
    // error untouched and reports nothing.
    if (&format != lv2Format.get())
    {
        work();
        return {};
    }

    StandardErrorCapture lilvMessages;
    work();
    const auto messages = lilvMessages.finish();
    // Every message accumulates for describeCopiesOf, while only this call's messages are
    // returned, for instantiate's error text.
    lv2Messages += messages;
    return messages;
}

// lilv reports a plug-in found twice in three lines: "Duplicate plugin <uri>", "... found
// in <the bundle used>", "... and <another bundle> (ignored)".
juce::String PluginHost::describeCopiesOf (const juce::String& uri) const
{
    const auto lines = juce::StringArray::fromLines (lv2Messages);
    juce::File used;
    juce::StringArray ignored;

    // The i + 2 bound ensures both following lines exist; a report cut short at the end is
    // skipped.
    for (int i = 0; i + 2 < lines.size(); ++i)
    {
        if (! lines[i].endsWith ("Duplicate plugin <" + uri + ">"))
            continue;

        // If there are several reports for the URI, used ends up as the bundle named in the last
        // one.
        used = bundleFolder (lines[i + 1].fromFirstOccurrenceOf ("... found in ", false, false));
        const auto other = bundleFolder (lines[i + 2].fromFirstOccurrenceOf ("... and ", false, false)
                                             .upToLastOccurrenceOf (" (ignored)", false, false));

        // A link to the bundle used is no second copy.
        if (! isSameFolder (other, used))
            ignored.addIfNotAlreadyThere (other.getFullPathName());
    }

    if (ignored.isEmpty())
        return {};

    // The count adds the copy in use to the distinct ignored ones: two ignored folders give "3
    // copies".
    return juce::String (ignored.size() + 1) + " copies of " + uri + " are installed: this uses the one in " + used.getFullPathName()
         + ", not the one in " + ignored.joinIntoString (" or ");
}

juce::PluginDescription PluginHost::describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    keepingLv2Messages (format, [&] { format.findAllTypesForFile (found, fileOrIdentifier); });

    // Zero and several descriptions both fail, since the caller cannot choose among them; a wrong
    // URI gives "finds 0 plug-ins in" followed by that URI.
    if (found.size() != 1)
    {
        error = format.getName() + " finds " + juce::String (found.size()) + " plug-ins in " + fileOrIdentifier;
        return {};
    }

    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::instantiate (juce::AudioPluginFormat& format,
                                                                    const juce::PluginDescription& description,
                                                                    double sampleRate,
                                                                    int blockSize)
{
    juce::String reason;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    // messages holds only what lilv printed while creating this instance, so its errors can be
    // added to the reason.
    const auto messages = keepingLv2Messages (format, [&] {
        plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, reason);
    });

    if (plugin == nullptr)
    {
        const auto lilvSays = lilvErrors (messages);
        error = "cannot create " + description.name + " (" + format.getName() + "): " + reason
              + (lilvSays.isNotEmpty() ? " (" + lilvSays + ")" : juce::String());
        return plugin;
    }

    // A DAW connects every bus a plug-in offers; LV2 audio ports marked as optional
    // would otherwise stay unconnected.
    plugin->enableAllBuses();
    return plugin;
}
