#pragma once

#include <algorithm>
#include <tuple>

// Work left for later that is bound by a chain of dependent steps (an envelope level,
// the damping filter of a delay line): anything with length(), step (i) for i from 0 to
// length() - 1, and finish() once the steps are done. Such chains are cheapest run in
// the loop of other chains, where their latencies overlap.

// Steps one chain alone through its length and finishes it. The steps go to a local
// copy: no sample written through a pointer can then be part of its state, so the
// compiler keeps that state in registers.
template <typename Chain>
void runAlone (Chain& chain) noexcept
{
    auto local = chain;

    for (int i = 0; i < local.length(); ++i)
        local.step (i);

    local.finish();
    chain = local;
}

// Several chains as one, held by value, so that a loop stepping a local copy keeps all
// their states in registers. Each chain is stepped through its own length only: the
// test at every step goes the same way for long stretches and costs next to nothing,
// where leaving a longer chain's steps to run alone afterwards would lose the overlap.
template <typename... Chains>
class ChainsTogether
{
public:
    explicit ChainsTogether (const Chains&... chainsToStep) noexcept
        : chains (chainsToStep...)
    {
    }

    int length() const noexcept
    {
        return std::apply ([] (const auto&... chain) { return std::max ({ 0, chain.length()... }); }, chains);
    }

    void step (int i) noexcept
    {
        std::apply ([i] (auto&... chain) { (stepWithin (chain, i), ...); }, chains);
    }

    void finish() noexcept
    {
        std::apply ([] (auto&... chain) { (chain.finish(), ...); }, chains);
    }

private:
    template <typename Chain>
    static void stepWithin (Chain& chain, int i) noexcept
    {
        if (i < chain.length())
            chain.step (i);
    }

    std::tuple<Chains...> chains;
};
