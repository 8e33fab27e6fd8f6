/*
 * Draws a text bar on stderr, rewriting its own line with a carriage return. show redraws only
 * when the whole percent changes, and the destructor blanks the line if anything was drawn.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int barWidth = 40;
}

ProgressBar::ProgressBar (double secondsOfAudio)
    : enabled (secondsOfAudio >= shortestShownSeconds && isatty (STDERR_FILENO) != 0)
{
}

ProgressBar::~ProgressBar()
{
    // Clears the bar's line, so the summary that follows starts on a clean one.
    if (enabled && lastPercent >= 0)
        std::fprintf (stderr, "\r%*s\r", barWidth + 16, "");
}

void ProgressBar::show (double proportionDone)
{
    const auto percent = juce::jlimit (0, 100, (int) (proportionDone * 100.0));

    if (! enabled || percent == lastPercent)
        return;

    lastPercent = percent;
    // At 37 percent, 37 * 40 / 100 fills 14 of the 40 cells, and the other 26 show as dashes.
    const auto filled = percent * barWidth / 100;
    std::fprintf (stderr, "\rrendering [%s%s] %3d%%",
                  juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString ("-", barWidth - filled).toRawUTF8(),
                  percent);
    std::fflush (stderr);
}
