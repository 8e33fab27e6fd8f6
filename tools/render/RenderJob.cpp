#include "RenderJob.h"

#include "DemoSignal.h"
#include "InputAudio.h"
#include "PendingOutput.h"
#include "PluginHost.h"
#include "PluginRunner.h"
#include "PluginSettings.h"
#include "ProgressBar.h"
#include "SignalLevels.h"
#include "WaveformPlot.h"

#include <ctime>

namespace
{
juce::AudioBuffer<float> withSilenceAppended (const juce::AudioBuffer<float>& signal, int extraSamples)
{
    juce::AudioBuffer<float> longer (signal.getNumChannels(), signal.getNumSamples() + extraSamples);
    longer.clear();

    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
        longer.copyFrom (channel, 0, signal, channel, 0, signal.getNumSamples());

    return longer;
}

double processorSeconds() { return (double) std::clock() / CLOCKS_PER_SEC; }

std::vector<juce::AudioPluginInstance*> pointersTo (const std::vector<std::unique_ptr<juce::AudioPluginInstance>>& owned)
{
    std::vector<juce::AudioPluginInstance*> pointers;

    for (const auto& instance : owned)
        pointers.push_back (instance.get());

    return pointers;
}
} // namespace

RenderJob::RenderJob (RenderOptions optionsToRun) : options (std::move (optionsToRun)) {}

juce::Result RenderJob::run (juce::String& summary)
{
    if (const auto read = readInput(); read.failed())
        return read;

    PendingOutput audioFile (options.output);
    std::optional<PendingOutput> plotFile;
    std::vector<PendingOutput*> outputs { &audioFile };

    if (options.plot != juce::File())
        outputs.push_back (&plotFile.emplace (options.plot));

    for (auto* pending : outputs)
        if (const auto prepared = pending->prepare(); prepared.failed())
            return prepared;

    PluginHost host;
    const auto plugin = options.plugin.isNotEmpty() ? options.plugin : PluginHost::vst3Bundle().getFullPathName();
    const auto instances = host.loadForStereo (plugin, sampleRate, options.blockSize);

    if (instances.empty())
        return juce::Result::fail ("cannot load the plug-in " + plugin + ": " + host.lastError());

    if (const auto configured = configure (pointersTo (instances)); configured.failed())
        return configured;

    const auto played = withSilenceAppended (input, juce::roundToInt (options.tailSeconds * sampleRate));
    Timing timing;
    const auto output = play (pointersTo (instances), played, timing);

    if (const auto written = audioFile.writeWav (output, sampleRate); written.failed())
        return written;

    if (plotFile)
        if (const auto drawn = plotFile->writePng (WaveformPlot::draw (played, output, sampleRate)); drawn.failed())
            return drawn;

    for (auto* pending : outputs)
        if (const auto published = pending->publish(); published.failed())
            return published;

    summary = summarise (output, played.getNumSamples(), timing);
    return juce::Result::ok();
}

juce::AudioBuffer<float> RenderJob::play (const std::vector<juce::AudioPluginInstance*>& instances,
                                          const juce::AudioBuffer<float>& played,
                                          Timing& timing) const
{
    PluginRunner runner (instances, sampleRate, options.blockSize, options.bpm);
    ProgressBar progressBar (played.getNumSamples() / sampleRate);

    const auto processorStart = processorSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    auto output = runner.process (played, {}, [&progressBar] (double done) { progressBar.show (done); });

    timing.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    timing.processorSeconds = processorSeconds() - processorStart;
    timing.inPlugin = runner.timeInPlugins();
    return output;
}

juce::String RenderJob::summarise (const juce::AudioBuffer<float>& output, int numSamples, const Timing& timing) const
{
    const auto seconds = numSamples / sampleRate;
    const auto plot = options.plot != juce::File() ? " + " + options.plot.getFileName() : juce::String();

    return describeInput() + " -> " + options.output.getFileName() + plot
         + " | in " + SignalLevels::of (input).describe()
         + " | out " + SignalLevels::of (output).describe()
         + " | " + juce::String (seconds, 2) + " s of audio at " + juce::String (juce::roundToInt (sampleRate)) + " Hz"
         + ", CPU " + juce::String (timing.processorSeconds, 3) + " s"
         + ", " + juce::String (seconds / juce::jmax (timing.wallSeconds, 1.0e-9), 1) + "x realtime"
         + ", " + juce::String ((double) timing.inPlugin.count() / numSamples, 1) + " ns per stereo frame in the plug-in";
}

juce::Result RenderJob::readInput()
{
    if (options.input == juce::File())
    {
        sampleRate = options.sampleRate.value_or (RenderOptions::demoSampleRate);
        input = DemoSignal::generate (sampleRate, options.bpm);
        return juce::Result::ok();
    }

    auto audio = InputAudio::read (options.input);

    if (audio.error.isNotEmpty())
        return juce::Result::fail (audio.error);

    if (options.sampleRate && *options.sampleRate != audio.sampleRate)
        return juce::Result::fail (options.input.getFileName() + " is at " + juce::String (juce::roundToInt (audio.sampleRate))
                                   + " Hz and plays at its own rate: leave out --rate or give --rate "
                                   + juce::String (juce::roundToInt (audio.sampleRate)));

    input = std::move (audio.samples);
    sampleRate = audio.sampleRate;
    return juce::Result::ok();
}

// The preset first, so that single settings can change what it sets.
juce::Result RenderJob::configure (const std::vector<juce::AudioPluginInstance*>& instances) const
{
    PluginSettings settings (instances);

    if (options.preset != juce::File())
        if (const auto applied = settings.applyPreset (options.preset); applied.failed())
            return applied;

    for (const auto& [identifier, value] : options.settings)
        if (const auto set = settings.set (identifier, value); set.failed())
            return set;

    for (const auto& [name, value] : options.normalisedSettings)
        if (const auto set = settings.setNormalised (name, value); set.failed())
            return set;

    return juce::Result::ok();
}

juce::String RenderJob::describeInput() const
{
    return options.input == juce::File() ? juce::String ("demo signal") : options.input.getFileName();
}
