#pragma once

// Every per-block scratch buffer of the signal path holds this many samples more than
// the largest block the host announced.
constexpr int scratchMargin = 16;

constexpr int scratchLength (int maximumBlockSize) noexcept
{
    return maximumBlockSize + scratchMargin;
}
