/*
 * Turns a benchmark report into a seven-column Markdown table with one row per result, followed by
 * a line on the signal and the host costs and then a list of targets. Ferrovex's default and
 * worst-case results are found by name and divided by each peer's own time to fill the ratio
 * columns. The targets compare them with the cheapest measured peer of the plain kind and of the
 * rich kind. A missing Ferrovex row, or a peer time of zero or below, yields n/a or "not measured"
 * instead of a ratio.
 */
#include "ResultTable.h"

#include <initializer_list>

namespace
{
using Result = PeerBenchmark::Result;
using Kind = Contender::Kind;

// Negative times, which are left when the host cost exceeds a contender's median, print as 0.0.
juce::String nanoseconds (double value) { return juce::String (juce::jmax (0.0, value), 1); }

// A ratio above 1 means Ferrovex costs more than the peer: 150 ns against 200 ns prints 0.75.
juce::String ratio (const Result* ferrovex, const Result& peer)
{
    if (ferrovex == nullptr || ferrovex->error.isNotEmpty() || peer.error.isNotEmpty() || peer.ownNsPerFrame <= 0.0)
        return "n/a";

    return juce::String (ferrovex->ownNsPerFrame / peer.ownNsPerFrame, 2);
}

// The returned pointer points into report.results, and the first exact name match wins.
const Result* named (const PeerBenchmark::Report& report, const juce::String& name)
{
    for (const auto& result : report.results)
        if (result.contender.name == name)
            return &result;

    return nullptr;
}

// The measured peer of this kind that costs least.
const Result* cheapest (const PeerBenchmark::Report& report, Kind kind)
{
    const Result* found = nullptr;

    // Strict less-than keeps the earlier entry on a tie; the result is null when no peer of that
    // kind loaded.
    for (const auto& result : report.results)
        if (result.contender.kind == kind && result.error.isEmpty()
            && (found == nullptr || result.ownNsPerFrame < found->ownNsPerFrame))
            found = &result;

    return found;
}

// A ratio the measured one should stay within: a goal, a limit or a target.
struct Bound
{
    const char* name;
    double ratio;
};

// A bound is met when the ratio is at or under it: 90 ns against 120 ns gives 0.75, which meets a
// goal of 0.75 and a limit of 1.5.
juce::String verdict (const Result* ferrovex, const Result* peer, std::initializer_list<Bound> bounds, const juce::String& what)
{
    if (ferrovex == nullptr || peer == nullptr || peer->ownNsPerFrame <= 0.0)
        return "- " + what + ": not measured\n";

    const auto measured = ferrovex->ownNsPerFrame / peer->ownNsPerFrame;
    auto line = "- " + what + " (" + peer->contender.name + "): " + juce::String (measured, 2);

    for (const auto& bound : bounds)
        line << ", " << bound.name << " at most " << juce::String (bound.ratio, 2) << ": " << (measured <= bound.ratio ? "met" : "missed");

    return line + "\n";
}
} // namespace

juce::String ResultTable::format (const PeerBenchmark::Report& report, const PeerBenchmark::Settings& settings)
{
    const auto* ferrovexDefault = named (report, "Ferrovex (default)");
    const auto* ferrovexWorst = named (report, "Ferrovex (worst case)");

    juce::String table;
    table << "| Plug-in | Instances | ns per stereo frame (own) | Realtime factor | Ferrovex default / it | Ferrovex worst case / it | Measured elsewhere (ns) |\n"
          << "|---|---:|---:|---:|---:|---:|---:|\n";

    for (const auto& result : report.results)
        table << row (result, ferrovexDefault, ferrovexWorst, settings.sampleRate);

    table << "\n"
          << juce::roundToInt (settings.seconds) << " s of stereo noise bursts over a sweep at " << juce::roundToInt (settings.sampleRate)
          << " Hz, blocks of " << settings.blockSize << ", median of " << settings.repetitions << " rounds. "
          << "Host's cost taken away (a pass-through plug-in, per instance): VST3 " << nanoseconds (report.hostNsPerFrameVst3)
          << " ns, LV2 " << nanoseconds (report.hostNsPerFrameLv2) << " ns per stereo frame.\n\n"
          << targets (report);
    return table;
}

juce::String ResultTable::row (const Result& result, const Result* ferrovexDefault, const Result* ferrovexWorst, double sampleRate)
{
    const auto reference = result.contender.referenceNs ? juce::String (*result.contender.referenceNs, 1) : juce::String ("");

    if (result.error.isNotEmpty())
        return "| " + result.contender.name + " | | not loaded: " + result.error.replaceCharacters ("|\n", "/ ") + " | | | | " + reference + " |\n";

    // This is how many times faster than real time the contender runs: 100 ns per frame at 48 kHz
    // needs 4.8 ms per second of audio, so it prints 208x.
    const auto realtime = result.ownNsPerFrame > 0.0 ? juce::String (juce::roundToInt (1.0e9 / (result.ownNsPerFrame * sampleRate))) + "x" : juce::String ("n/a");
    const auto isFerrovex = result.contender.kind == Kind::ferrovex;

    return "| " + result.contender.name + " | " + juce::String (result.instances) + " | " + nanoseconds (result.ownNsPerFrame)
         + " | " + realtime + " | " + (isFerrovex ? juce::String() : ratio (ferrovexDefault, result)) + " | "
         + (isFerrovex ? juce::String() : ratio (ferrovexWorst, result)) + " | " + reference + " |\n";
}

// The labels are fixed text and do not follow edits to the contender list, while the peers
// compared are whatever cheapest picks.
juce::String ResultTable::targets (const PeerBenchmark::Report& report)
{
    const auto* ferrovexDefault = named (report, "Ferrovex (default)");
    const auto* ferrovexWorst = named (report, "Ferrovex (worst case)");
    const auto* plain = cheapest (report, Kind::plainPeer);
    const auto* rich = cheapest (report, Kind::richPeer);

    return "Targets:\n"
         + verdict (ferrovexDefault, plain, { { "goal", 0.75 }, { "limit", 1.5 } },
                    "Ferrovex default / cheapest of a-Delay, Calf Vintage Delay, ZamDelay")
         + verdict (ferrovexWorst, plain, { { "goal", 1.0 }, { "limit", 2.0 } },
                    "Ferrovex worst case / cheapest of a-Delay, Calf Vintage Delay, ZamDelay")
         + verdict (ferrovexDefault, rich, { { "target", 1.0 } }, "Ferrovex default / cheapest richer peer")
         + verdict (ferrovexWorst, rich, { { "target", 1.0 } }, "Ferrovex worst case / cheapest richer peer");
}
