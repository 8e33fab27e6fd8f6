#pragma once

#include <cstddef>
#include <type_traits>

namespace qlon
{
// Runs a block's channels two at a time, so that each pair steps side by side in one
// loop and the chains of dependent steps of its two channels overlap; an odd last
// channel runs alone. run (first, numChannels) takes the pair's first channel and the
// number of channels as a compile-time constant.
template <typename Run>
void forChannelPairs (size_t numChannels, Run&& run)
{
    size_t first = 0;

    for (; first + 2 <= numChannels; first += 2)
        run (first, std::integral_constant<size_t, 2> {});

    if (first < numChannels)
        run (first, std::integral_constant<size_t, 1> {});
}
} // namespace qlon
