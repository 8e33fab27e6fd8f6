#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// One plug-in as the benchmark measures it: what to load, how to set it, and what to
// compare it with.
struct Contender
{
    enum class Kind
    {
        ferrovex,
        plainPeer, // a delay with about Ferrovex's default features
        richPeer,  // a delay with more features, which Ferrovex must beat outright
        otherPeer  // measured for reference, no target
    };

    juce::String name;
    juce::String plugin; // a VST3 bundle's path or an LV2 URI
    Kind kind;
    std::vector<std::pair<juce::String, juce::String>> settings; // identifier, value in its own units
    std::optional<double> referenceNs;                          // ns per stereo frame measured elsewhere

    // Ferrovex at its defaults and at its most expensive (and, to show that the format
    // costs nothing, its LV2 at its defaults), then the peers that Debian packages, each
    // set to about 250/375 ms, 50 % feedback, damping on, 50 % wet.
    static std::vector<Contender> all (const juce::String& ferrovexVst3, const juce::String& ferrovexLv2);
};
