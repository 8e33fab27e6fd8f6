#pragma once

#include "PeerBenchmark.h"

// The benchmark's report as a Markdown table, with Ferrovex's cost relative to each
// peer, followed by the host's cost that was taken away and Ferrovex's targets.
class ResultTable
{
public:
    static juce::String format (const PeerBenchmark::Report& report, const PeerBenchmark::Settings& settings);

private:
    static juce::String row (const PeerBenchmark::Result& result,
                             const PeerBenchmark::Result* ferrovexDefault,
                             const PeerBenchmark::Result* ferrovexWorst,
                             double sampleRate);
    static juce::String targets (const PeerBenchmark::Report& report);
};
