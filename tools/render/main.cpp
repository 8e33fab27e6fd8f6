// ferrovex-render: renders audio offline through a plug-in hosted the way a DAW hosts
// it (the Ferrovex VST3 installed with it unless told otherwise), from an audio file or a
// built-in demo signal, into an audio file and optionally a picture.

#include "PendingOutput.h"
#include "RenderJob.h"
#include "RenderOptions.h"

#include <iostream>

namespace
{
constexpr int longestMessage = 400;

// One line, however long the path or whatever text it quotes: control characters become
// spaces and the middle of an overlong message gives way, keeping the reason at its end.
juce::String asOneLine (const juce::String& message)
{
    juce::String line;

    for (auto character : message)
        line += juce::CharacterFunctions::isPrintable (character) || character > 127 ? character : (juce::juce_wchar) ' ';

    if (line.length() <= longestMessage)
        return line;

    return line.substring (0, longestMessage / 2 - 2) + " ... " + line.substring (line.length() - longestMessage / 2 + 3);
}

int fail (const juce::String& message, int exitCode)
{
    std::cerr << "ferrovex-render: " << asOneLine (message) << "\n";
    return exitCode;
}
} // namespace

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
        return fail (parsed.error, 2);

    PendingOutput::removeTemporaryFilesOnSignals();

    // Hosted plug-ins expect the framework's message thread; this one is it.
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::String summary;
    RenderJob job (parsed.options);
    const auto result = job.run (summary);

    for (const auto& note : job.getNotes())
        std::cerr << "ferrovex-render: " << asOneLine (note) << "\n";

    if (result.failed())
        return fail (result.getErrorMessage(), 1);

    std::cout << summary << "\n";
    return 0;
}
