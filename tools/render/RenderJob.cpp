/*
 * Runs one render from start to end. run opens the input, checks and prepares the outputs, loads
 * the plug-in, builds the runner, applies the settings, renders and finishes, stopping at the
 * first step whose Result fails and returning it. The input is either an AudioFileReader or a
 * generated demo buffer, and readInput hides which. render streams chunks through the runner into
 * the writer while the two SignalLevels, the optional PlotData and the ProgressBar see the same
 * chunks. finishOutputs encodes the picture and publishes the outputs, and summarise reads the
 * counters and timings that render left behind.
 */
#include "RenderJob.h"

#include "DemoSignal.h"
#include "FileIdentity.h"
#include "PluginHost.h"
#include "PluginRunner.h"
#include "PluginSettings.h"
#include "ProgressBar.h"
#include "WaveformPlot.h"

#include <cmath>
#include <ctime>

namespace
{
// About a fifth of a second at 44.1 kHz: few enough reads and writes to stream quickly,
// little enough memory for any length.
constexpr int framesPerChunk = 8192;

// std::clock measures the processor time the process has used, not time passed, so render can set
// it beside the wall clock.
double processorSeconds() { return (double) std::clock() / CLOCKS_PER_SEC; }

// These pointers do not own anything and stay valid only while owned does; in run, instances is
// declared before the runner, so it outlives the runner and the settings that use them.
std::vector<juce::AudioPluginInstance*> pointersTo (const std::vector<std::unique_ptr<juce::AudioPluginInstance>>& owned)
{
    std::vector<juce::AudioPluginInstance*> pointers;

    for (const auto& instance : owned)
        pointers.push_back (instance.get());

    return pointers;
}

// The Ferrovex VST3 installed with this program (/usr/lib/vst3 for /usr/bin, as the
// package lays them out) or of the build it belongs to, else the user's own.
juce::String defaultPlugin()
{
    const auto own = PluginHost::vst3Bundle();
    const auto users = PluginHost::userVst3Bundle();
    // The bundle belonging to this program wins whenever it exists. The user's bundle is taken
    // only when it exists and the own one does not; if neither exists, the own path is returned,
    // so the load error names it.
    return (own.isDirectory() || ! users.isDirectory() ? own : users).getFullPathName();
}

// An option name paired with its file, so that a refusal can say which two options collide.
struct NamedFile
{
    const char* option;
    juce::File file;
};
} // namespace

RenderJob::RenderJob (RenderOptions optionsToRun) : options (std::move (optionsToRun)), audioOutput (options.output) {}

juce::Result RenderJob::run (juce::String& summary)
{
    // The input comes first because the sample rate it sets is needed by the writer and by the
    // plug-in.
    if (const auto opened = openInput(); opened.failed())
        return opened;

    // Paths are checked before prepareOutputs runs, so a refused output is never prepared.
    if (const auto checked = checkOutputPaths(); checked.failed())
        return checked;

    if (const auto prepared = prepareOutputs(); prepared.failed())
        return prepared;

    PluginHost host;
    const auto plugin = options.plugin.isNotEmpty() ? options.plugin : defaultPlugin();
    const auto instances = host.loadForStereo (plugin, sampleRate, options.blockSize);

    // An empty result is how loading reports failure, and host.lastError says why.
    if (instances.empty())
        return juce::Result::fail ("cannot load the plug-in " + plugin + ": " + host.lastError());

    // addIfNotAlreadyThere keeps a repeated note from appearing twice, and an empty description is
    // removed next, so notes holds only lines worth printing.
    notes.addIfNotAlreadyThere (host.describeCopiesOf (plugin));
    notes.removeEmptyStrings();

    // Prepared first and set up afterwards, as a DAW does: some hosted formats set
    // their controls anew when they are prepared.
    PluginRunner runner (pointersTo (instances), sampleRate, options.blockSize, options.bpm);

    if (const auto configured = configure (pointersTo (instances)); configured.failed())
        return configured;

    if (const auto rendered = render (runner); rendered.failed())
        return rendered;

    if (const auto finished = finishOutputs(); finished.failed())
        return finished;

    // summary is written only when every step has succeeded.
    summary = summarise();
    return juce::Result::ok();
}

juce::Result RenderJob::openInput()
{
    // With no --in, the demo signal is generated whole in memory at --rate or at the default rate.
    if (options.input == juce::File())
    {
        sampleRate = options.sampleRate.value_or (RenderOptions::demoSampleRate);
        demoSignal = DemoSignal::generate (sampleRate, options.bpm);
        return juce::Result::ok();
    }

    juce::String error;
    inputFile = AudioFileReader::open (options.input, RenderOptions::lowestSampleRate, RenderOptions::highestSampleRate, error);

    if (inputFile == nullptr)
        return juce::Result::fail (error);

    sampleRate = inputFile->getSampleRate();

    // A file always plays at its own rate, and a --rate that disagrees is an error rather than a
    // resample: a 44100 Hz file fails with --rate 48000 and passes with --rate 44100.
    if (options.sampleRate && *options.sampleRate != sampleRate)
        return juce::Result::fail (options.input.getFileName() + " is at " + juce::String (juce::roundToInt (sampleRate))
                                   + " Hz and plays at its own rate: leave out --rate or give --rate "
                                   + juce::String (juce::roundToInt (sampleRate)));

    return juce::Result::ok();
}

// By what the file system says the paths lead to, not by how they are spelt, so that
// no link, relative path or second name lets an output replace an input.
juce::Result RenderJob::checkOutputPaths() const
{
    // --out is always present, so outputs starts with it; --plot joins it only when asked for.
    std::vector<NamedFile> inputs, outputs { { "--out", options.output } };

    if (options.input != juce::File())
        inputs.push_back ({ "--in", options.input });

    if (options.preset != juce::File())
        inputs.push_back ({ "--preset", options.preset });

    if (options.plot != juce::File())
        outputs.push_back ({ "--plot", options.plot });

    // Each output is compared with every input and with every output before it, so each pair is
    // tried once, and the first clash ends the check.
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto identity = FileIdentity::of (outputs[i].file);
        const auto refusal = "cannot write " + outputs[i].file.getFullPathName() + " (" + outputs[i].option + "): ";

        for (const auto& input : inputs)
            if (identity == FileIdentity::of (input.file))
                return juce::Result::fail (refusal + "it is the file given to " + input.option + ", which would be lost");

        for (size_t j = 0; j < i; ++j)
            if (identity == FileIdentity::of (outputs[j].file))
                return juce::Result::fail (refusal + "it is the file given to " + outputs[j].option + " as well");
    }

    // The extension is checked only after the identities, so a collision between paths is reported
    // before a wrong format.
    return AudioFileWriter::checkExtension (options.output);
}

juce::Result RenderJob::prepareOutputs()
{
    if (const auto prepared = audioOutput.prepare(); prepared.failed())
        return prepared;

    juce::String error;
    // The writer is given the pending output rather than the path, and the file appears only when
    // finishOutputs publishes it.
    writer = AudioFileWriter::open (audioOutput, sampleRate, error);

    if (writer == nullptr)
        return juce::Result::fail (error);

    if (options.plot == juce::File())
        return juce::Result::ok();

    // Sized from the header's length, so that its stretches start near the size they will end at.
    plotData.emplace (WaveformPlot::plotColumns, expectedLength());
    return plotOutput.emplace (options.plot).prepare();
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

// The input and then the tail, in chunks of whole blocks, so that every block but the
// last is as long as the host's blocks.
juce::Result RenderJob::render (PluginRunner& runner)
{
    // The pre-roll goes through the runner but never reaches the writer, the levels or the plot.
    // Because it is whole blocks, the blocks that follow fall on the input where they would
    // without it.
    runner.process (PluginRunner::silence (preRollFrames()));

    auto tailFramesLeft = tailFrames();
    const auto expectedFrames = expectedLength();
    // The bar decides from the expected length in seconds whether to appear at all.
    ProgressBar progressBar ((double) expectedFrames / sampleRate);

    // A whole number of blocks near framesPerChunk. With blockSize 512, 8192 / 512 = 16 blocks, or
    // 8192 frames; with 3000, 8192 / 3000 = 2 blocks, or 6000 frames; jmax keeps at least one
    // block.
    const auto chunkFrames = options.blockSize * juce::jmax (1, framesPerChunk / options.blockSize);
    juce::AudioBuffer<float> played (PluginRunner::numChannels, chunkFrames), output (PluginRunner::numChannels, chunkFrames);
    auto inputEnded = false;

    const auto inPluginBefore = runner.timeInPlugins();
    const auto processorStart = processorSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();

    for (;;)
    {
        // Restored to full size on every pass, since the last chunk shrinks it; avoidReallocating
        // reuses the same memory.
        played.setSize (PluginRunner::numChannels, chunkFrames, false, false, true);
        int framesOfInput = 0;

        if (! inputEnded)
        {
            if (const auto read = readInput (played, chunkFrames, framesOfInput); read.failed())
                return read;

            // A short read marks the end. The input is not read again, and the tail fills this
            // chunk and the ones after it.
            inputEnded = framesOfInput < chunkFrames;
        }

        // The tail fills what the input left. With 8192-frame chunks, 3000 input frames and 96000
        // tail frames left, this chunk takes 5192 frames of the tail.
        const auto framesOfTail = (int) juce::jmin ((juce::int64) (chunkFrames - framesOfInput), tailFramesLeft);
        const auto numFrames = framesOfInput + framesOfTail;

        // The count is zero only once the input has ended and the tail is used up.
        if (numFrames == 0)
            break;

        tailFramesLeft -= framesOfTail;
        // The tail part is cleared to silence, since readInput writes only framesOfInput frames.
        played.clear (framesOfInput, framesOfTail);
        // Shrunk with its content kept, so that the runner, the writer and the collectors see
        // exactly numFrames frames.
        played.setSize (PluginRunner::numChannels, numFrames, true, false, true);
        // Only the input's own frames are counted, so the appended silence does not lower the
        // input's RMS.
        inputLevels.add (played, framesOfInput);

        runner.process (played, output);

        if (const auto written = writer->write (output, numFrames); written.failed())
            return written;

        outputLevels.add (output, numFrames);

        if (plotData)
            plotData->add (played, output, numFrames);

        framesRendered += numFrames;
        // jmax avoids a division by zero for an empty input with no tail. show clamps the percent,
        // so a header that understates the length still ends at 100.
        progressBar.show ((double) framesRendered / (double) juce::jmax ((juce::int64) 1, expectedFrames));
    }

    // The timings cover only the streamed chunks; the pre-roll and plug-in loading fall outside
    // them.
    timing.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    timing.processorSeconds = processorSeconds() - processorStart;
    timing.inPlugin = runner.timeInPlugins() - inPluginBefore;
    return juce::Result::ok();
}

juce::Result RenderJob::readInput (juce::AudioBuffer<float>& block, int numFrames, int& framesRead)
{
    if (inputFile != nullptr)
        return inputFile->read (block, numFrames, framesRead);

    // The demo buffer is read on from where the last call stopped. Near its end fewer frames come
    // back than were asked for, and once it is exhausted none do, which render takes as the end of
    // the input.
    framesRead = juce::jmin (numFrames, demoSignal.getNumSamples() - demoFramesRead);

    for (int channel = 0; channel < PluginRunner::numChannels; ++channel)
        block.copyFrom (channel, 0, demoSignal, channel, demoFramesRead, framesRead);

    demoFramesRead += framesRead;
    return juce::Result::ok();
}

juce::Result RenderJob::finishOutputs()
{
    // Both files are fully written before either is published, so a failure to draw or encode the
    // picture leaves nothing published.
    if (const auto finished = writer->finish(); finished.failed())
        return finished;

    if (plotData)
    {
        // finish must come before draw, so that the last columns have their spectra.
        plotData->finish();
        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (WaveformPlot::draw (*plotData, sampleRate), png))
            return plotOutput->cannotWrite ("the picture could not be encoded");

        if (const auto written = plotOutput->write (png.getData(), png.getDataSize()); written.failed())
            return written;
    }

    if (const auto published = audioOutput.publish(); published.failed())
        return published;

    return plotOutput ? plotOutput->publish() : juce::Result::ok();
}

juce::String RenderJob::summarise() const
{
    const auto seconds = (double) framesRendered / sampleRate;
    const auto frames = (double) juce::jmax ((juce::int64) 1, framesRendered);
    const auto plot = options.plot != juce::File() ? " + " + options.plot.getFileName() : juce::String();
    // Only a non-empty shortfall adds its field to the summary.
    const auto shortfall = inputFile != nullptr ? inputFile->describeShortfall() : juce::String();

    // The realtime factor divides the audio seconds by the wall seconds, floored at a nanosecond:
    // 60 s of audio rendered in 2 s reads 30.0x. frames is floored at 1, so an empty render cannot
    // divide by zero in the per-frame figure.
    return describeInput() + " -> " + options.output.getFileName() + plot
         + (shortfall.isNotEmpty() ? " | " + shortfall : juce::String())
         + " | in " + inputLevels.describe()
         + " | out " + outputLevels.describe()
         + " | " + juce::String (seconds, 2) + " s of audio at " + juce::String (juce::roundToInt (sampleRate)) + " Hz"
         + ", CPU " + juce::String (timing.processorSeconds, 3) + " s"
         + ", " + juce::String (seconds / juce::jmax (timing.wallSeconds, 1.0e-9), 1) + "x realtime"
         + ", " + juce::String ((double) timing.inPlugin.count() / frames, 1) + " ns per stereo frame in the plug-in";
}

juce::String RenderJob::describeInput() const
{
    if (inputFile == nullptr)
        return "demo signal";

    const auto channels = inputFile->getNumChannels();
    // Only a file with more than two channels is described further, naming the two that were
    // played.
    return options.input.getFileName() + (channels > 2 ? " (channels 1 and 2 of " + juce::String (channels) + ")" : juce::String());
}

// Rounded to the nearest frame: 2 s at 44100 Hz is 88200 frames.
juce::int64 RenderJob::tailFrames() const { return std::llround (options.tailSeconds * sampleRate); }

juce::int64 RenderJob::expectedLength() const
{
    // This is the length the header gives, which the file may not actually deliver, so it serves
    // only for sizing and progress.
    const auto inputFrames = inputFile != nullptr ? inputFile->getLengthInFrames() : (juce::int64) demoSignal.getNumSamples();
    return inputFrames + tailFrames();
}

int RenderJob::preRollFrames() const
{
    // Rounded up to whole blocks: 0.3 s at 48000 Hz is 14400 frames, or 28.125 blocks of 512,
    // which becomes 29 blocks, or 14848 frames.
    const auto blocks = (int) std::ceil (preRollSeconds * sampleRate / options.blockSize);
    return blocks * options.blockSize;
}
