#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// Finds and instantiates plug-ins through the framework's own VST3 and LV2 hosting,
// the way a DAW scans and loads them: a VST3 by the path of its bundle, an LV2 by its
// URI. Finds the Ferrovex bundles that belong with the running program at run time.
class PluginHost
{
public:
    static constexpr const char* lv2Uri = "http://quillon.example/plugins/ferrovex";

    // LV2 plug-ins are searched for where the framework's LV2 hosting always looks
    // first (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2), then in the folder of this
    // program's own Ferrovex LV2, in the folders named by LV2_PATH, in Debian's multiarch
    // folder, and in the extra folders given (some hosts ship plug-ins in a folder of
    // their own). Of two copies of a plug-in the first found is used.
    explicit PluginHost (const juce::FileSearchPath& extraLv2Folders = {});
    ~PluginHost();

    // The Ferrovex bundles that belong with the running program: those installed with
    // it (<prefix>/lib/vst3 and <prefix>/lib/lv2 for <prefix>/bin/program, as the
    // package lays them out), or, for a program of a build, the build's (the build
    // folder, known by its CMakeCache.txt, links them in the same layout). They may be
    // missing; nothing about where a program was built is compiled into it.
    static juce::File vst3Bundle();
    static juce::File lv2Bundle();

    // Where a per-user install puts the Ferrovex VST3: ~/.vst3.
    static juce::File userVst3Bundle();

    juce::PluginDescription describeVst3();
    juce::PluginDescription describeLv2();

    // Null when the plug-in cannot be created; lastError() then says why.
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double sampleRate = 44100.0, int blockSize = 512);
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (double sampleRate = 44100.0, int blockSize = 512);

    // Any plug-in: a VST3 by the path of its bundle, an LV2 by its URI.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundleOrUri, double sampleRate, int blockSize);

    // The instances that together process a stereo signal: one of a stereo plug-in,
    // two of a mono plug-in (one per channel). Empty when loading fails.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> loadForStereo (const juce::String& bundleOrUri,
                                                                           double sampleRate,
                                                                           int blockSize);

    // Whether an instance is Ferrovex itself, in whichever format it was loaded.
    static bool isFerrovex (const juce::AudioPluginInstance& plugin);

    // Whether the text begins with a URI's scheme, as an LV2 plug-in's name does.
    static bool isUri (const juce::String& text);

    // Why the last description or load failed.
    const juce::String& lastError() const { return error; }

    // When the LV2 plug-in of this URI was found more than once, which copy is used and
    // which are not, in one line; otherwise nothing.
    juce::String describeCopiesOf (const juce::String& uri) const;

    // The number a VST3 host stores in projects and automation for the parameter
    // with this identifier.
    static juce::uint32 vst3ParameterNumber (const juce::String& identifier);

    // The parameter with this identifier: an LV2 port symbol or the last part of an
    // LV2 parameter's URI, or the identifier string from which a VST3 made with this
    // framework derives its parameter number. Null when the plug-in has none.
    static juce::AudioProcessorParameter* findParameter (const juce::AudioPluginInstance& plugin,
                                                         const juce::String& identifier);

    struct Setting
    {
        const char* id;
        float normalised;
    };

    // Sets parameters by identifier, as host automation does: they reach the plug-in
    // with the next block it plays. Fails, naming it, at the first unknown identifier.
    static juce::Result setParameters (const juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings);

private:
    static bool isVst3Bundle (const juce::String& bundleOrUri);
    // Reading every installed LV2 bundle takes seconds, so it waits until an LV2 is asked for.
    juce::LV2PluginFormat& lv2();
    juce::PluginDescription describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier);
    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                            const juce::PluginDescription& description,
                                                            double sampleRate,
                                                            int blockSize);

    // The LV2 library prints its own warnings and errors; work on the LV2 format runs
    // with them kept here instead, where the copies it found of a plug-in are read from
    // them. Returns what the work added.
    juce::String keepingLv2Messages (juce::AudioPluginFormat& format, const std::function<void()>& work);

    const juce::FileSearchPath extraLv2Folders;
    juce::VST3PluginFormat vst3;
    std::unique_ptr<juce::LV2PluginFormat> lv2Format;
    juce::String lv2Messages;
    juce::String error;
};
