/*
 * Turns the command-line arguments into RenderOptions. CommandLineReader walks them once: each
 * recognised option sets a field and consumes its value, and the first error is recorded and stops
 * the walk. Relative paths are resolved against the working directory at parse time, while plug-in
 * URIs are kept as given. usage holds the help text.
 */
#include "RenderOptions.h"

#include "PluginHost.h"

#include <cmath>
#include <cstdlib>

namespace
{
juce::File fileFrom (const juce::String& path)
{
    // getChildFile keeps an absolute path as it is and resolves a relative one against the current
    // directory, fixed at the moment of parsing.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A plug-in named by a path is resolved here, so that the host sees an absolute one;
// an LV2 URI is passed on as it is.
juce::String pluginFrom (const juce::String& pathOrUri)
{
    return PluginHost::isUri (pathOrUri) ? pathOrUri : fileFrom (pathOrUri).getFullPathName();
}

std::optional<double> numberFrom (const juce::String& text)
{
    char* end = nullptr;
    // strtod must consume the whole text. "48k" stops at 'k' and is rejected, and so are empty
    // text and values that parse as infinity or NaN.
    const auto value = std::strtod (text.toRawUTF8(), &end);

    if (text.isEmpty() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::optional<RenderOptions::Assignment> assignmentFrom (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');

    // equals <= 0 rejects both a missing '=' (index -1) and an empty name such as "=5". Only the
    // first '=' splits, so "a=b=c" gives the name a and the value "b=c", and the value may be
    // empty.
    if (equals <= 0)
        return std::nullopt;

    return RenderOptions::Assignment { text.substring (0, equals).trim(), text.substring (equals + 1).trim() };
}

// Reads the options one by one; each option that takes a value takes the next argument.
class CommandLineReader
{
public:
    explicit CommandLineReader (const juce::StringArray& argumentsToRead) : arguments (argumentsToRead) {}

    RenderOptions::Parsed read()
    {
        // The walk stops at the first error, so the message names the first bad argument and later
        // ones are never read.
        while (error.isEmpty() && position < arguments.size())
            readOption (arguments[position++]);

        // --out is required unless help was asked for.
        if (error.isEmpty() && ! parsed.options.showHelp && parsed.options.output == juce::File())
            error = "no output file: give --out file.wav";

        parsed.error = error;
        return parsed;
    }

private:
    // A repeated option overrides the earlier one, except --set and --set-normalised, which
    // accumulate in order. A plain argument becomes the input only while none is set, so a second
    // one is reported as unknown, just like any unrecognised word starting with '-'.
    void readOption (const juce::String& option)
    {
        auto& options = parsed.options;

        if (option == "--help" || option == "-h")
            options.showHelp = true;
        else if (option == "--in" || option == "-i")
            options.input = fileFrom (value (option));
        else if (option == "--out" || option == "-o")
            options.output = fileFrom (value (option));
        else if (option == "--plot")
            options.plot = fileFrom (value (option));
        else if (option == "--plugin")
            options.plugin = pluginFrom (value (option));
        else if (option == "--preset")
            options.preset = fileFrom (value (option));
        else if (option == "--set")
            assignment (option, options.settings);
        else if (option == "--set-normalised")
            assignment (option, options.normalisedSettings);
        else if (option == "--rate")
            options.sampleRate = number (option, RenderOptions::lowestSampleRate, RenderOptions::highestSampleRate);
        else if (option == "--block")
            options.blockSize = (int) number (option, 1.0, 8192.0);
        else if (option == "--bpm")
            options.bpm = number (option, 20.0, 999.0);
        else if (option == "--tail")
            options.tailSeconds = number (option, 0.0, 3600.0);
        else if (! option.startsWith ("-") && options.input == juce::File())
            options.input = fileFrom (option);
        else
            error = "unknown option " + option + " (see --help)";
    }

    juce::String value (const juce::String& option)
    {
        // The next argument is taken even if it starts with '-', so "--out -x" names a file called
        // -x.
        if (position < arguments.size())
            return arguments[position++];

        error = option + " needs a value";
        return {};
    }

    double number (const juce::String& option, double lowest, double highest)
    {
        const auto text = value (option);
        const auto parsedNumber = numberFrom (text);

        // If the value was missing, value has already set an error, so only that first message
        // stands. On any error lowest is returned, and read then reports failure. "--block 512.7"
        // passes this check, and the caller's cast truncates it to 512.
        if (error.isEmpty() && (! parsedNumber || *parsedNumber < lowest || *parsedNumber > highest))
            error = option + " " + text + ": give a number from " + juce::String (lowest) + " to " + juce::String (highest);

        return parsedNumber.value_or (lowest);
    }

    void assignment (const juce::String& option, std::vector<RenderOptions::Assignment>& into)
    {
        const auto text = value (option);

        // As in number, an error left by a missing value is kept in preference to this one.
        if (const auto parsedAssignment = assignmentFrom (text))
            into.push_back (*parsedAssignment);
        else if (error.isEmpty())
            error = option + " " + text + ": give name=value";
    }

    // Held by reference, so the reader must not outlive the array; parse uses it within a single
    // expression.
    const juce::StringArray& arguments;
    int position = 0;
    RenderOptions::Parsed parsed;
    juce::String error;
};
} // namespace

RenderOptions::Parsed RenderOptions::parse (const juce::StringArray& arguments)
{
    return CommandLineReader (arguments).read();
}

juce::String RenderOptions::usage()
{
    return "Usage: ferrovex-render [--in input] --out output.wav [options]\n"
           "Renders audio offline through a plug-in hosted as a DAW hosts it. Without an input\n"
           "file it renders a built-in demo signal (drum hits and a chord). The plug-in runs on\n"
           "silence for a moment first, unrecorded, so the render starts as a DAW export does.\n"
           "Outputs appear only when complete, never in place of an input or of each other.\n"
           "\n"
           "  --in FILE              the audio to process: WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3\n"
           "                         and whatever else libsndfile reads; also the first plain\n"
           "                         argument. A mono file plays on both channels, a file with\n"
           "                         more channels gives its first two\n"
           "  --out FILE             the audio file to write, in the format its extension names:\n"
           "                         .wav (32-bit float), .flac (24-bit), .aiff (32-bit float),\n"
           "                         .ogg (Vorbis), .opus or .mp3 (required)\n"
           "  --plot FILE            also draw the input and output waveforms and the output's\n"
           "                         spectrogram into a PNG file\n"
           "  --plugin PATH|URI      a VST3 bundle or an installed LV2 plug-in's URI\n"
           "                         (default: the Ferrovex VST3 installed with this program,\n"
           "                         /usr/lib/vst3 for /usr/bin, or the one of the build it\n"
           "                         belongs to; else ~/.vst3/Ferrovex.vst3)\n"
           "  --preset FILE          a Ferrovex preset (.fvxp) to apply first\n"
           "  --set ID=VALUE         a parameter by identifier, in its own units (a choice or a\n"
           "                         switch by index or label), e.g. --set delay1_time=375\n"
           "  --set-normalised NAME=VALUE\n"
           "                         a parameter by name or identifier, 0 to 1, for any plug-in\n"
           "  --rate HZ              sample rate of the demo signal, 8000 to 384000 (default\n"
           "                         48000); an input file plays at its own rate\n"
           "  --block N              samples per block (default 512)\n"
           "  --bpm N                tempo the host reports to the plug-in (default 120)\n"
           "  --tail SECONDS         silence appended so the echoes ring out (default 2)\n"
           "  --help                 this text\n";
}
