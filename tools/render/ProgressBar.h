#pragma once

#include <juce_core/juce_core.h>

// A one-line progress bar on stderr, redrawn in place, shown only when stderr is a
// terminal (never into a log or a pipe) and only for renders long enough to wait for.
class ProgressBar
{
public:
    explicit ProgressBar (double secondsOfAudio);
    ~ProgressBar();

    void show (double proportionDone);

    static constexpr double shortestShownSeconds = 20.0;

private:
    const bool enabled;
    int lastPercent = -1;

    JUCE_DECLARE_NON_COPYABLE (ProgressBar)
};
