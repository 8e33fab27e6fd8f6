// ferrovex-bench-peers: Ferrovex's processing cost beside the stereo delays that Debian
// packages, all hosted alike through the framework's VST3 and LV2 hosting. Prints a
// Markdown table. Options: --seconds S (default 60), --repetitions N (default 7).

#include "Contender.h"
#include "PeerBenchmark.h"
#include "PluginHost.h"
#include "ResultTable.h"

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PeerBenchmark::Settings settings;

    for (int i = 1; i + 1 < argc; ++i)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);

        if (option == "--seconds")
            settings.seconds = juce::jmax (1.0, value.getDoubleValue());
        else if (option == "--repetitions")
            settings.repetitions = juce::jmax (1, value.getIntValue());
    }

    const PeerBenchmark::PassThrough passThrough { PASS_THROUGH_VST3_PATH,
                                                   PASS_THROUGH_LV2_URI,
                                                   juce::File (PASS_THROUGH_LV2_PATH).getParentDirectory() };

    const auto report = PeerBenchmark (settings).run (Contender::all (PluginHost::vst3Bundle().getFullPathName(), PluginHost::lv2Uri), passThrough);
    std::cout << ResultTable::format (report, settings);
    return 0;
}
