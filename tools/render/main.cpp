// ferrovex-render: renders audio offline through a plug-in hosted the way a DAW hosts
// it (the Ferrovex VST3 of this build unless told otherwise), from a WAV file or a
// built-in demo signal, into a 32-bit float WAV file and optionally a picture.

#include "RenderJob.h"
#include "RenderOptions.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = RenderOptions::parse (arguments);

    if (parsed.options.showHelp)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    if (parsed.error.isNotEmpty())
    {
        std::cerr << "ferrovex-render: " << parsed.error << "\n";
        return 2;
    }

    // Hosted plug-ins expect the framework's message thread; this one is it.
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::String summary;
    const auto result = RenderJob (parsed.options).run (summary);

    if (result.failed())
    {
        std::cerr << "ferrovex-render: " << result.getErrorMessage() << "\n";
        return 1;
    }

    std::cout << summary << "\n";
    return 0;
}
