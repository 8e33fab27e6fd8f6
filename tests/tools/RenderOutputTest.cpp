// What the renderer writes, and what it never does to a user's files: replace an input
// or another output, replace what is not a regular file, leave a part-written file or
// a temporary one behind, or make folders for a render that failed.

#include "RenderToolFixture.h"

#include <functional>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed to posix_spawn below so the spawned renderer gets the same
// variables as the test, LV2_PATH among them.
extern char** environ;

namespace
{
// One output extension and the libsndfile format code the renderer is expected to write for it.
struct OutputFormatCase
{
    const char* extension;
    int format;
    // Only for lossless formats are the exact length and peak position checked, because encoders
    // such as Vorbis, Opus and MP3 may pad or shift the samples.
    bool lossless;
};

// Lets GoogleTest print the case as its extension, such as ".flac", when a test fails.
void PrintTo (const OutputFormatCase& testCase, std::ostream* os)
{
    *os << "." << testCase.extension;
}

class WrittenFormat : public RenderTool, public ::testing::WithParamInterface<OutputFormatCase>
{
};

TEST_P (WrittenFormat, FollowsTheExtensionOfTheOutput)
{
    const auto& written = GetParam();
    // The expectations below take this input as an impulse at sample 4800 in a 9600-sample file at
    // 48 kHz.
    const auto input = writeImpulse (48000.0, 4800, 9600);
    const auto target = folder.getChildFile (juce::String ("out.") + written.extension);

    // Copied, so that appending this test's options does not change the fixture's shared
    // arguments.
    auto arguments = singleEcho;
    arguments.addArray ({ "--in", input.getFullPathName(), "--out", target.getFullPathName(), "--set", "delay1_time=10", "--tail", "0.5" });
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    const auto rendered = readAudioFile (target);
    EXPECT_EQ (rendered.info.format, written.format);
    EXPECT_EQ (rendered.info.channels, 2);
    EXPECT_EQ (rendered.info.samplerate, 48000);

    if (written.lossless)
    {
        // Length = input + tail: 9600 + 0.5 s × 48000 = 9600 + 24000 = 33600 samples.
        EXPECT_EQ (rendered.samples.getNumSamples(), 9600 + 24000);
        // A 10 ms echo at 48 kHz comes 480 samples after the impulse at 4800, so the loudest
        // sample is at 5280.
        EXPECT_EQ (loudestSample (rendered.samples, 0), 4800 + 480);
    }

    // Whatever the codec, the file must carry real signal, with a peak above 0.1, and not silence.
    EXPECT_GT (rendered.samples.getMagnitude (0, 0, rendered.samples.getNumSamples()), 0.1f);
}

// The last lambda names each instance after its extension, so a case reads as, for example,
// Extensions/WrittenFormat.FollowsTheExtensionOfTheOutput/flac.
INSTANTIATE_TEST_SUITE_P (Extensions,
                          WrittenFormat,
                          ::testing::Values (OutputFormatCase { "wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, true },
                                             OutputFormatCase { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true },
                                             OutputFormatCase { "aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, true },
                                             OutputFormatCase { "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false },
                                             OutputFormatCase { "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false },
                                             OutputFormatCase { "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false }),
                          [] (const auto& testCase) { return std::string (testCase.param.extension); });

//==============================================================================
// Every way two of the renderer's files can be one: the same path, another spelling
// of it, a symbolic link, a hard link.
struct CollisionCase
{
    // Shown in the test name and printed by PrintTo.
    const char* name;
    // The option whose path is replaced by another name for the other file.
    const char* outputOption;
    // The option whose file is aliased; for --out it is a pre-existing file, so it can be linked
    // to and checked for change.
    const char* otherOption;
    // Builds the second name for the other file, from one of the four helpers below.
    std::function<juce::String (const juce::File& other)> sameFileAs;
};

void PrintTo (const CollisionCase& testCase, std::ostream* os) { *os << testCase.name; }

// Makes a symbolic link next to the file and returns the link's path. symlink does not need the
// target to exist, which the DanglingSymbolicLink case below relies on.
juce::String throughSymbolicLink (const juce::File& file)
{
    const auto link = file.getSiblingFile ("link-to-" + file.getFileName());
    ::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8());
    return link.getFullPathName();
}

// Gives the file a second directory entry for the same inode. Unlike symlink, link needs the file
// to exist already.
juce::String throughHardLink (const juce::File& file)
{
    const auto link = file.getSiblingFile ("second-name-of-" + file.getFileName());
    ::link (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8());
    return link.getFullPathName();
}

juce::String samePath (const juce::File& file) { return file.getFullPathName(); }

// Spells the same path through sub/.., for example /tmp/x/sub/../in.wav. The system resolves this
// only if sub exists, which is why the test creates it first.
juce::String throughParentFolder (const juce::File& file)
{
    return file.getParentDirectory().getFullPathName() + "/sub/../" + file.getFileName();
}

class CollidingPaths : public RenderTool, public ::testing::WithParamInterface<CollisionCase>
{
};

TEST_P (CollidingPaths, AreRefusedBeforeAnythingIsWritten)
{
    const auto& collision = GetParam();
    // Needed by throughParentFolder: without the sub folder, the path through sub/.. names no file
    // at all.
    folder.getChildFile ("sub").createDirectory();

    const auto input = writeImpulse (48000.0, 100, 4800, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "in.wav");
    const auto preset = writeText ("preset.fvxp", R"(<Ferrovex_State><PARAM id="delay1_time" value="10"/></Ferrovex_State>)");
    // Stands in for --out when --out is the file being aliased: a hard or symbolic link needs an
    // existing target, and its content is compared afterwards.
    const auto existingOutput = writeText ("other.wav", "an earlier output");
    const auto plot = folder.getChildFile ("plot.png");

    // A std::map keeps the options sorted, so the argument order is the same for every case: --in,
    // --out, --plot, --preset.
    std::map<juce::String, juce::String> paths { { "--in", input.getFullPathName() },
                                                 { "--preset", preset.getFullPathName() },
                                                 { "--out", folder.getChildFile ("out.wav").getFullPathName() },
                                                 { "--plot", plot.getFullPathName() } };

    // For --out, the existing file is used; for any other option, the path already in the map.
    const auto other = juce::String (collision.otherOption) == "--out" ? existingOutput : juce::File (paths[collision.otherOption]);
    paths[collision.otherOption] = other.getFullPathName();
    // The colliding option now names the other file by another path, or by the same one.
    paths[collision.outputOption] = collision.sameFileAs (other);

    juce::StringArray arguments;
    for (const auto& [option, path] : paths)
        arguments.addArray ({ option, path });

    // Taken after the links are made, so both the content check and the file list count the links
    // as already present.
    juce::MemoryBlock before;
    other.loadFileAsData (before);
    const auto filesBefore = everythingIn (folder);

    const auto outcome = runRenderer (arguments);

    EXPECT_EQ (outcome.exitCode, 1) << outcome.printed;
    // The message names the refused option in parentheses, then the option whose file it is.
    EXPECT_TRUE (outcome.printed.contains (juce::String ("(") + collision.outputOption + "): it is the file given to " + collision.otherOption))
        << outcome.printed;
    // After trim, no newline is left: the refusal is a single line.
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line: " << outcome.printed;

    juce::MemoryBlock after;
    other.loadFileAsData (after);
    EXPECT_EQ (after, before) << "the other file is untouched";
    // No output, plot or temporary file was created.
    EXPECT_EQ (everythingIn (folder), filesBefore);
}

INSTANTIATE_TEST_SUITE_P (
    EveryPair,
    CollidingPaths,
    ::testing::Values (CollisionCase { "OutIsIn", "--out", "--in", samePath },
                       CollisionCase { "OutIsInThroughAnotherSpelling", "--out", "--in", throughParentFolder },
                       CollisionCase { "OutIsInThroughASymbolicLink", "--out", "--in", throughSymbolicLink },
                       CollisionCase { "OutIsInThroughAHardLink", "--out", "--in", throughHardLink },
                       CollisionCase { "PlotIsIn", "--plot", "--in", samePath },
                       CollisionCase { "PlotIsInThroughASymbolicLink", "--plot", "--in", throughSymbolicLink },
                       CollisionCase { "OutIsPreset", "--out", "--preset", samePath },
                       CollisionCase { "OutIsPresetThroughAHardLink", "--out", "--preset", throughHardLink },
                       CollisionCase { "PlotIsPreset", "--plot", "--preset", samePath },
                       CollisionCase { "PlotIsOut", "--plot", "--out", samePath },
                       CollisionCase { "PlotIsOutThroughAHardLink", "--plot", "--out", throughHardLink }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Neither output exists yet, and neither does the folder new, so the two paths cannot be matched
// by the file they name. Only by their spelling, with new/../new reduced, can they be seen to be
// one.
TEST_F (RenderTool, RefusesAnOutputThatNamesTheOtherOutputBeforeEitherExists)
{
    const auto target = folder.getChildFile ("new/render.wav");
    const auto outcome = runRenderer ({ "--out", target.getFullPathName(), "--plot", folder.getFullPathName() + "/new/../new/render.wav" });

    EXPECT_EQ (outcome.exitCode, 1) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains ("(--plot): it is the file given to --out as well")) << outcome.printed;
    // A refused render makes no folders, not even the one both paths would need.
    EXPECT_FALSE (folder.getChildFile ("new").exists());
}

//==============================================================================
struct TargetCase
{
    // Names the test instance.
    const char* name;
    // Creates the unsuitable target inside the test folder and returns its path.
    std::function<juce::File (const juce::File& folder)> makeTarget;
    // The reason the renderer is expected to give after the target's path.
    const char* message;
};

void PrintTo (const TargetCase& testCase, std::ostream* os) { *os << testCase.name; }

class UnsuitableTarget : public RenderTool, public ::testing::WithParamInterface<TargetCase>
{
};

TEST_P (UnsuitableTarget, IsRefusedAndLeftAsItIs)
{
    const auto& unsuitable = GetParam();
    const auto target = unsuitable.makeTarget (folder);
    struct stat before {};
    // lstat rather than stat, so a symbolic link is examined itself and not what it points to; it
    // also works for a dangling link.
    ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &before), 0);
    const auto filesBefore = everythingIn (folder);

    const auto outcome = runRenderer ({ "--out", target.getFullPathName(), "--tail", "0" });

    EXPECT_EQ (outcome.exitCode, 1) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains ("cannot write " + target.getFullPathName() + ": " + unsuitable.message)) << outcome.printed;

    struct stat after {};
    ASSERT_EQ (::lstat (target.getFullPathName().toRawUTF8(), &after), 0);
    // The same inode shows the renderer did not put a new file in the target's place, for example
    // by renaming a temporary file over it.
    EXPECT_EQ (after.st_ino, before.st_ino) << "the same file, not a new one in its place";
    // Also catches a change in the target's type, such as a link turned into a regular file, or in
    // its permissions.
    EXPECT_EQ (after.st_mode, before.st_mode);
    EXPECT_EQ (everythingIn (folder), filesBefore);
}

// HardLinkedFile targets real.wav once it has a second name, so its link count is 2. Writing it
// would change, or split from, the other name.
INSTANTIATE_TEST_SUITE_P (
    NotRegularFiles,
    UnsuitableTarget,
    ::testing::Values (
        TargetCase { "NamedPipe", [] (const auto& f) { const auto pipe = f.getChildFile ("pipe.wav"); ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600); return pipe; }, "it is not a regular file but a device, a pipe or a socket" },
        TargetCase { "SymbolicLink", [] (const auto& f) { const auto real = f.getChildFile ("real.wav"); real.replaceWithText ("x"); return juce::File (throughSymbolicLink (real)); }, "it is a symbolic link" },
        TargetCase { "DanglingSymbolicLink", [] (const auto& f) { return juce::File (throughSymbolicLink (f.getChildFile ("nowhere.wav"))); }, "it is a symbolic link" },
        TargetCase { "HardLinkedFile", [] (const auto& f) { const auto real = f.getChildFile ("real.wav"); real.replaceWithText ("x"); throughHardLink (real); return real; }, "it has 2 hard links" },
        TargetCase { "Folder", [] (const auto& f) { const auto sub = f.getChildFile ("sub.wav"); sub.createDirectory(); return sub; }, "it is a folder" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
TEST_F (RenderTool, ReplacesAnOutputWholeKeepingItsPermissions)
{
    // The impulse is at sample 100 of a 4800-sample input.
    const auto input = writeImpulse (48000.0, 100, 4800);
    writeText ("out.wav", "an earlier render");
    ::chmod (output.getFullPathName().toRawUTF8(), 0640);

    // The earlier text file is at the output path and set to 0640 just before this render.
    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(), "--tail", "0" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    struct stat info {};
    ASSERT_EQ (::stat (output.getFullPathName().toRawUTF8(), &info), 0);
    // Only the permission bits are compared, and they stay 0640 even though the content is
    // replaced whole.
    EXPECT_EQ (info.st_mode & 0777, 0640u);
    // With --tail 0 the output is exactly the input's 4800 samples, so nothing of the earlier file
    // survives.
    EXPECT_EQ (readAudioFile (output).samples.getNumSamples(), 4800);
    // Only the input and the output remain, so no temporary file is left after a successful
    // replace.
    EXPECT_EQ (everythingIn (folder).joinIntoString (", "), input.getFullPathName() + ", " + output.getFullPathName());
}

TEST_F (RenderTool, CreatesTheOutputsFoldersOnlyWhenTheRenderSucceeds)
{
    const auto target = folder.getChildFile ("renders/today/out.wav");
    const auto plot = folder.getChildFile ("pictures/out.png");

    // delay1_time=5000 is expected to make this render fail, after both outputs would need new
    // folders.
    const auto failed = runRenderer ({ "--out", target.getFullPathName(), "--plot", plot.getFullPathName(), "--set", "delay1_time=5000" });
    EXPECT_EQ (failed.exitCode, 1) << failed.printed;
    // An empty list: neither renders/today nor pictures was made, and no temporary file remains.
    EXPECT_EQ (everythingIn (folder), juce::StringArray()) << "no folder and no temporary file";

    // The same outputs with a valid render: the missing folders are now created.
    const auto succeeded = runRenderer ({ "--out", target.getFullPathName(), "--plot", plot.getFullPathName(), "--tail", "0" });
    ASSERT_EQ (succeeded.exitCode, 0) << succeeded.printed;
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (plot.existsAsFile());
}

// The temporary name does not grow with the target's, so a name at the file system's
// limit of 255 bytes can still be written.
TEST_F (RenderTool, WritesAFileWhoseNameIsAsLongAsNamesCanBe)
{
    // 251 characters plus ".wav" make a 255-byte name, the limit the comment above gives.
    const auto target = folder.getChildFile (juce::String::repeatedString ("n", 251) + ".wav");
    const auto outcome = runRenderer ({ "--out", target.getFullPathName(), "--tail", "0" });

    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;
    EXPECT_TRUE (target.existsAsFile());
}

// Interrupted by the system or the user, a render leaves neither its output nor any
// temporary file behind.
TEST_F (RenderTool, LeavesNothingBehindWhenTerminated)
{
    // The folder is empty again after each signal, so the second pass starts as the first did.
    for (const auto signalNumber : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        const auto plot = folder.getChildFile ("plot.png");
        // Kept as std::string so that data() gives the writable char* that posix_spawn's argv
        // takes. A 3000 s tail keeps the render running long enough to be interrupted.
        std::vector<std::string> words { FERROVEX_RENDER_PATH, "--out", output.getFullPathName().toStdString(),
                                         "--plot", plot.getFullPathName().toStdString(), "--tail", "3000" };
        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        argv.push_back (nullptr);

        pid_t child = 0;
        // Spawned directly rather than through runRenderer, because the test needs the child's pid
        // to signal it.
        ASSERT_EQ (posix_spawn (&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);

        // Until both temporary files exist and the render is under way.
        for (int waited = 0; waited < 30000 && everythingIn (folder).size() < 2; waited += 10)
            juce::Thread::sleep (10);

        // A further pause after both files appear, so the signal arrives while rendering is under
        // way rather than during setup.
        juce::Thread::sleep (200);
        // Exactly two entries at this point: the temporary files for the output and the plot.
        ASSERT_EQ (everythingIn (folder).size(), 2) << everythingIn (folder).joinIntoString (", ");

        ::kill (child, signalNumber);
        int status = 0;
        ::waitpid (child, &status, 0);

        // The renderer must end by the signal itself, not by an ordinary exit, so a parent sees it
        // was interrupted.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << "it ends as the signal ends a program";
        // Both temporary files are gone, and neither the output nor the plot was created.
        EXPECT_EQ (everythingIn (folder), juce::StringArray());
    }
}
} // namespace
