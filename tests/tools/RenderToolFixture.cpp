/*
 * Helpers for tests that run the renderer as a separate program and inspect what it leaves behind.
 * runRenderer starts the executable at FERROVEX_RENDER_PATH with one pipe on its stdout and
 * stderr. It polls the child until the child exits or is killed at the deadline, then returns the
 * exit status, the output and the peak memory. readAudioFile and writeAudioFile convert between
 * libsndfile's interleaved frames and juce::AudioBuffer channels, and they report errors through
 * gtest. The RenderTool write helpers put their files in the fixture's per-test folder, which
 * SetUp must have created first.
 */
#include "RenderToolFixture.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Two minutes, in the millisecond units of juce::Time::getMillisecondCounter, against which the
// deadline is measured.
constexpr juce::uint32 longestRenderMs = 120000;

// Whatever the pipe holds now, without waiting for more.
void drain (int descriptor, juce::MemoryOutputStream& into)
{
    char chunk[4096];

    // Reads until the pipe is empty. With O_NONBLOCK set, read fails with EAGAIN at that point,
    // and it returns 0 once every write end is closed; only a read interrupted by a signal is
    // retried.
    for (;;)
    {
        const auto count = ::read (descriptor, chunk, sizeof (chunk));

        if (count > 0)
            into.write (chunk, (size_t) count);
        else if (count == 0 || errno != EINTR)
            return;
    }
}
} // namespace

// Tests copy this list and append their own input, output and delay time, so these settings come
// first on the command line.
const juce::StringArray singleEcho { "--set", "mix_mode=3", "--set", "master_dry_wet=100", "--set", "delay1_feed=0" };

// Through posix_spawn and wait4 rather than the framework's child process, for the
// child's own peak memory; a renderer that hangs is killed after two minutes.
RenderOutcome runRenderer (const juce::StringArray& arguments)
{
    // argv[0] is the renderer's own path, which posix_spawn also uses as the program to run. words
    // must outlive argv, because argv's pointers point into its strings.
    std::vector<std::string> words { FERROVEX_RENDER_PATH };

    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    // posix_spawn expects the argument array to end with a null pointer.
    argv.push_back (nullptr);

    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return { -1, "no pipe for the renderer's output" };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Both streams go into one pipe, so printed holds stdout and stderr together in a single
    // stream.
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
    // After the dup2 actions, the child closes its copies of both original ends, so its only write
    // ends are its stdout and stderr.
    posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose (&actions, pipeEnds[1]);

    pid_t child = 0;
    const auto spawned = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    // Once the spawn has returned, the file actions are no longer needed, and the parent drops its
    // write end so that only the child holds write ends.
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    // posix_spawn reports failure through its return value, not errno; the read end is closed so
    // this path keeps no descriptor open.
    if (spawned != 0)
    {
        ::close (pipeEnds[0]);
        return { -1, "could not start " + juce::String (FERROVEX_RENDER_PATH) };
    }

    ::fcntl (pipeEnds[0], F_SETFL, O_NONBLOCK);
    // The non-blocking mode set just above lets drain return as soon as the pipe is empty, instead
    // of stalling the polling loop.
    const auto deadline = juce::Time::getMillisecondCounter() + longestRenderMs;
    juce::MemoryOutputStream printed;
    int status = 0;
    struct rusage usage {};

    // With WNOHANG, wait4 returns 0 while the child runs. Draining on every pass keeps the pipe
    // from filling, because a full pipe would block a child that prints a lot in write, and it
    // would never exit. After the deadline, SIGKILL is sent on each pass until the child is
    // reaped.
    while (::wait4 (child, &status, WNOHANG, &usage) != child)
    {
        drain (pipeEnds[0], printed);

        if (juce::Time::getMillisecondCounter() > deadline)
            ::kill (child, SIGKILL);

        juce::Thread::sleep (5);
    }

    // Output written between the last drain and the child's exit is still in the pipe.
    drain (pipeEnds[0], printed);
    ::close (pipeEnds[0]);

    RenderOutcome outcome;
    // A child killed at the deadline by SIGKILL, signal 9, gives 128 + 9 = 137.
    outcome.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    outcome.printed = printed.toString();
    // Taken from the rusage that wait4 filled in for this child alone, not for the test process.
    outcome.peakMemoryKb = usage.ru_maxrss;
    return outcome;
}

ReadAudio readAudioFile (const juce::File& file)
{
    ReadAudio audio;
    // sf_open fills audio.info with the file's frame count, channels, rate and format.
    auto* sndfile = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &audio.info);

    if (sndfile == nullptr)
    {
        // ADD_FAILURE records the failure and lets the test go on; the caller gets a buffer with
        // no channels.
        ADD_FAILURE() << file.getFullPathName() << " cannot be read: " << sf_strerror (nullptr);
        return audio;
    }

    // One float per channel per frame, interleaved as libsndfile delivers them.
    std::vector<float> interleaved ((size_t) (audio.info.frames * audio.info.channels));
    // framesRead, not info.frames, sizes the buffer, so a short read leaves no unread zeros at its
    // end.
    const auto framesRead = (int) sf_readf_float (sndfile, interleaved.data(), audio.info.frames);
    sf_close (sndfile);

    audio.samples.setSize (audio.info.channels, framesRead);

    // De-interleaves: frame f of channel c sits at f * channels + c, so for stereo, frame 3 of the
    // right channel is index 7.
    for (int channel = 0; channel < audio.info.channels; ++channel)
        for (int frame = 0; frame < framesRead; ++frame)
            audio.samples.setSample (channel, frame, interleaved[(size_t) (frame * audio.info.channels + channel)]);

    return audio;
}

void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int format)
{
    SF_INFO info {};
    // libsndfile takes an integer rate, so a fractional rate is truncated.
    info.samplerate = (int) sampleRate;
    info.channels = samples.getNumChannels();
    info.format = format;

    auto* sndfile = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    // A failed ASSERT_NE returns only from this helper; the calling test goes on running.
    ASSERT_NE (sndfile, nullptr) << sf_strerror (nullptr);

    std::vector<float> interleaved ((size_t) (samples.getNumSamples() * samples.getNumChannels()));

    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        for (int frame = 0; frame < samples.getNumSamples(); ++frame)
            interleaved[(size_t) (frame * samples.getNumChannels() + channel)] = samples.getSample (channel, frame);

    // Every frame must be accepted and the close must succeed, or the file may be incomplete.
    EXPECT_EQ (sf_writef_float (sndfile, interleaved.data(), samples.getNumSamples()), samples.getNumSamples());
    EXPECT_EQ (sf_close (sndfile), 0);
}

int loudestSample (const juce::AudioBuffer<float>& audio, int channel)
{
    // Gives the index of the largest magnitude on the channel. On ties the earliest index wins
    // because the comparison is strict, and an empty buffer gives 0.
    int loudest = 0;

    for (int sample = 0; sample < audio.getNumSamples(); ++sample)
        if (std::abs (audio.getSample (channel, sample)) > std::abs (audio.getSample (channel, loudest)))
            loudest = sample;

    return loudest;
}

juce::StringArray everythingIn (const juce::File& folder)
{
    // The recursive listing is sorted case-sensitively, so two snapshots of the same tree compare
    // equal whatever order the iterator yields.
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getFullPathName());

    paths.sort (false);
    return paths;
}

juce::File RenderTool::writeImpulse (double sampleRate, int impulseAt, int length, int format, const juce::String& name) const
{
    // Both channels carry the impulse, and impulseAt must lie between 0 and length - 1. For
    // writeImpulse (48000, 4800, 48000), the click of height 0.5 falls 0.1 s into a one-second
    // file.
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    audio.setSample (0, impulseAt, impulseHeight);
    audio.setSample (1, impulseAt, impulseHeight);

    const auto file = folder.getChildFile (name);
    writeAudioFile (file, audio, sampleRate, format);
    return file;
}

juce::File RenderTool::writeText (const juce::String& name, const juce::String& text) const
{
    // The name is taken relative to the fixture's folder, and an existing file of that name is
    // replaced.
    const auto file = folder.getChildFile (name);
    file.replaceWithText (text);
    return file;
}

juce::File RenderTool::writeBytes (const juce::String& name, const void* data, size_t size) const
{
    // Replaces any existing file with exactly size bytes from data.
    const auto file = folder.getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}
