#pragma once

#include <algorithm>
#include <tuple>

// Work left for later that is bound by a chain of dependent steps (an envelope level,
// the damping filter of a delay line): anything with length(), step (i) for i from 0 to
// length() - 1, and finish() once the steps are done. Such chains are cheapest run in
// the loop of other chains, where their latencies overlap.

// Steps one chain alone through its length and finishes it.
template <typename Chain>
void runAlone (Chain& chain) noexcept
{
    for (int i = 0; i < chain.length(); ++i)
        chain.step (i);

    chain.finish();
}

// Several chains as one, held by value, so that a loop stepping a local copy keeps all
// their states in registers. The steps all of them have run together, with no test of
// each one's length; the steps the longer ones have beyond that run when they finish.
template <typename... Chains>
class ChainsTogether
{
    static_assert (sizeof... (Chains) > 0, "at least one chain");

public:
    explicit ChainsTogether (const Chains&... chainsToStep) noexcept
        : chains (chainsToStep...)
    {
    }

    int length() const noexcept
    {
        return std::apply ([] (const auto&... chain) { return std::min ({ chain.length()... }); }, chains);
    }

    void step (int i) noexcept
    {
        std::apply ([i] (auto&... chain) { (chain.step (i), ...); }, chains);
    }

    void finish() noexcept
    {
        const auto together = length();
        std::apply ([together] (auto&... chain) { (finishFrom (chain, together), ...); }, chains);
    }

private:
    template <typename Chain>
    static void finishFrom (Chain& chain, int stepped) noexcept
    {
        for (int i = stepped; i < chain.length(); ++i)
            chain.step (i);

        chain.finish();
    }

    std::tuple<Chains...> chains;
};
