// What the renderer reads: every format libsndfile reads, as a stereo signal; and
// damaged or crafted files, each refused with one line, quickly and without writing.

#include "RenderToolFixture.h"

#include <functional>
#include <sys/stat.h>

namespace
{
// One input format for the parameterised render test: gtest gives each case its name, and the rest
// decides how the input is written and what the result is checked against.
struct FormatCase
{
    const char* name;
    int format;
    double sampleRate;
    bool storesEverySample; // or codes the signal, so that a click comes out smeared or lost
};

// gtest prints the case by this name in failure messages instead of dumping the struct's bytes.
void PrintTo (const FormatCase& testCase, std::ostream* os) { *os << testCase.name; }

class RenderedFormat : public RenderTool, public ::testing::WithParamInterface<FormatCase>
{
};

// A click where the format holds every sample, and otherwise a burst of a 1 kHz tone,
// which every codec keeps, 100 ms in.
TEST_P (RenderedFormat, PlaysTheInputThroughThePlugin)
{
    const auto& format = GetParam();
    // The sound starts 100 ms in and the file is twice that long: at 44100 Hz that is sample 4410
    // of 8820.
    const auto soundAt = (int) (format.sampleRate / 10);
    const auto length = 2 * soundAt;
    const auto input = folder.getChildFile ("input");

    // Lossless formats get a single click, so the exact sample of its echo can be checked; lossy
    // codecs would smear or drop a one-sample click.
    if (format.storesEverySample)
    {
        writeImpulse (format.sampleRate, soundAt, length, format.format, input.getFileName());
    }
    else
    {
        // The burst lasts a quarter of the lead-in, 25 ms, at amplitude 0.5 on both channels,
        // starting at soundAt.
        juce::AudioBuffer<float> burst (2, length);
        burst.clear();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < soundAt / 4; ++i)
                burst.setSample (channel, soundAt + i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / (float) format.sampleRate));

        writeAudioFile (input, burst, format.sampleRate, format.format);
    }

    auto arguments = singleEcho;
    arguments.addArray ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(), "--set", "delay1_time=10", "--tail", "0.5" });
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;
    // A complete file must not be reported as shorter than its header claims, whatever the format.
    EXPECT_FALSE (outcome.printed.contains ("shorter")) << "a whole file holds what its header claims: " << outcome.printed;

    const auto rendered = readAudioFile (output).samples;
    // delay1_time=10 puts the echo 10 ms after the sound: sampleRate / 100 samples, 441 at 44100
    // Hz.
    const auto echoAt = soundAt + (int) (format.sampleRate / 100);

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        EXPECT_GT (rendered.getMagnitude (channel, 0, rendered.getNumSamples()), 0.1f) << "the input is heard, not silence";
        EXPECT_LT (rendered.getMagnitude (channel, 0, soundAt), 0.01f) << "and nothing before it";

        if (format.storesEverySample)
        {
            // With the single echo configuration, the loudest output sample is expected exactly at
            // the echo, not at the click itself.
            EXPECT_EQ (loudestSample (rendered, channel), echoAt);
        }
    }

    if (format.storesEverySample)
    {
        // The half-second tail adds sampleRate / 2 frames: at 48000 Hz a 9600-frame input renders
        // 33600 frames.
        EXPECT_EQ (rendered.getNumSamples(), length + (int) (format.sampleRate / 2)) << "every frame of the input and the tail";
    }
}

// Covers PCM from 8 to 32 bits, float and double, mu-law and A-law, both ADPCM variants, RF64,
// AIFF, FLAC, Vorbis, Opus and MP3; the name lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P (
    WhatLibsndfileReads,
    RenderedFormat,
    ::testing::Values (FormatCase { "WavUnsigned8Bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100.0, true },
                       FormatCase { "Wav16Bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100.0, true },
                       FormatCase { "Wav24Bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000.0, true },
                       FormatCase { "Wav32Bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 48000.0, true },
                       FormatCase { "Wav64BitFloat", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000.0, true },
                       FormatCase { "WavMuLaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000.0, true },
                       FormatCase { "WavALaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000.0, true },
                       FormatCase { "WavImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050.0, false },
                       FormatCase { "WavMsAdpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050.0, false },
                       FormatCase { "Rf64Float", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 48000.0, true },
                       FormatCase { "Aiff16Bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100.0, true },
                       FormatCase { "AiffCFloat", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100.0, true },
                       FormatCase { "Flac16Bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100.0, true },
                       FormatCase { "Flac24Bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 192000.0, true },
                       FormatCase { "OggVorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100.0, false },
                       FormatCase { "OggOpus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000.0, false },
                       FormatCase { "Mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100.0, false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// A canonical WAV file's bytes, with whatever its header claims.
struct WavHeader
{
    int formatTag = 1; // PCM
    int channels = 2;
    juce::uint32 sampleRate = 48000;
    int bitsPerSample = 16;
    int blockAlign = 4;
    juce::uint32 dataBytesClaimed = 0; // 0: the bytes that follow
};

// Writes the 44-byte canonical header followed by the data. Only the data chunk's size takes the
// claim; the RIFF size always follows the bytes actually written.
juce::MemoryBlock wavFile (const WavHeader& header, const juce::MemoryBlock& data)
{
    juce::MemoryOutputStream file;
    // A zero claim means honest: the data chunk's size is the real byte count.
    const auto dataBytes = header.dataBytesClaimed != 0 ? header.dataBytesClaimed : (juce::uint32) data.getSize();
    file.write ("RIFF", 4);
    // 36 is the header's length after the RIFF size field up to the data bytes: 4 for "WAVE", 24
    // for the fmt chunk, 8 for the data chunk's header.
    file.writeInt ((int) (36 + data.getSize()));
    file.write ("WAVEfmt ", 8);
    file.writeInt (16);
    file.writeShort ((short) header.formatTag);
    file.writeShort ((short) header.channels);
    file.writeInt ((int) header.sampleRate);
    // The byte rate is derived as sampleRate × blockAlign, for example 48000 × 4 = 192000 for
    // 16-bit stereo.
    file.writeInt ((int) (header.sampleRate * (juce::uint32) header.blockAlign));
    file.writeShort ((short) header.blockAlign);
    file.writeShort ((short) header.bitsPerSample);
    file.write ("data", 4);
    file.writeInt ((int) dataBytes);
    // The data follows the header straight away; with no data at all the result is exactly 44
    // bytes, which HeaderOnly relies on.
    file << data;
    return file.getMemoryBlock();
}

// About 19 KB of quiet noise: what a crafted header's claims are measured against.
juce::MemoryBlock someBytes()
{
    // The fixed seed makes the bytes the same on every run; 19000 bytes are 4750 frames of 16-bit
    // stereo.
    juce::MemoryBlock data (19000);
    juce::Random (7).fillBitsRandomly (data.getData(), data.getSize());

    // Read as little-endian 16-bit samples, the odd bytes are the high bytes; keeping only their
    // two low bits limits every sample to 0..1023, about 3% of full scale.
    for (size_t i = 1; i < data.getSize(); i += 2)
        data[i] = (char) (data[i] & 0x03);

    return data;
}

// Two seconds of noise at 48 kHz in a libsndfile format, of which the file keeps the
// first part, as a download or a copy that stopped does.
juce::File writeCutShort (const RenderTool& tool, const juce::String& name, int format, double keptProportion)
{
    // 96000 frames at 48000 Hz: two seconds.
    juce::AudioBuffer<float> noise (2, 96000);
    juce::Random random (3);

    // Uniform noise in [-0.25, 0.25), seeded so that every run writes the same file.
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < noise.getNumSamples(); ++sample)
            noise.setSample (channel, sample, 0.5f * random.nextFloat() - 0.25f);

    const auto whole = tool.folder.getChildFile ("whole");
    writeAudioFile (whole, noise, 48000.0, format);
    juce::MemoryBlock bytes;
    whole.loadFileAsData (bytes);
    whole.deleteFile();
    // The kept proportion is applied to the encoded bytes, headers included: 0.5 keeps the first
    // half of the file, while 1.0 keeps the whole file.
    return tool.writeBytes (name, bytes.getData(), (size_t) ((double) bytes.getSize() * keptProportion));
}

class DamagedInput;

struct DamagedCase
{
    const char* name;
    // Builds the input inside the test's folder, either through the fixture's writers or by naming
    // a path directly.
    std::function<juce::File (const DamagedInput&, const juce::File& folder)> makeInput;
    const char* message;
};

void PrintTo (const DamagedCase& testCase, std::ostream* os) { *os << testCase.name; }

class DamagedInput : public RenderTool, public ::testing::WithParamInterface<DamagedCase>
{
public:
    juce::File writeWav (const juce::String& name, const WavHeader& header) const
    {
        // Every crafted WAV carries the same 19000 bytes of quiet noise, whatever its header
        // claims about them.
        const auto bytes = wavFile (header, someBytes());
        return writeBytes (name, bytes.getData(), bytes.getSize());
    }

    // A whole FLAC file with a stretch of its middle overwritten.
    juce::File writeFlacDamagedInside (const juce::String& name) const
    {
        // Starts from a whole, valid FLAC file so that only the overwritten stretch is wrong.
        const auto file = writeCutShort (*this, name, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);

        // XOR-flips 200 bytes starting at the middle of the file, well past the headers and into
        // the encoded frames.
        for (auto i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 200; ++i)
            bytes[i] = (char) (bytes[i] ^ 0x5a);

        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    // A FLAC file whose header claims 2^35 frames.
    juce::File writeFlacClaimingTooMuch (const juce::String& name) const
    {
        const auto file = writeCutShort (*this, name, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);

        // STREAMINFO follows "fLaC" and its block header; its total samples are the low
        // 36 bits of the big-endian 64-bit word 10 bytes in.
        constexpr size_t field = 4 + 4 + 10;
        // The field starts at byte 18, so its top four bits are the low nibble of byte 21. Setting
        // that nibble to 8 and zeroing bytes 22–25 leaves only bit 35 set: 2^35 = 34359738368
        // frames, the number the expected message names.
        bytes[field + 3] = (char) ((bytes[field + 3] & 0xf0) | 0x08);

        for (size_t i = field + 4; i < field + 8; ++i)
            bytes[i] = 0;

        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};

TEST_P (DamagedInput, IsRefusedInOneLineWithoutWritingAnything)
{
    const auto& damaged = GetParam();
    // The input is made before the snapshot, so the comparison afterwards sees any file the
    // renderer adds, output or temporary.
    const auto input = damaged.makeInput (*this, folder);
    const auto before = everythingIn (folder);

    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName() });

    // Exit code 1 specifically: a signal or an abort gives a different code, and a hang would
    // never return here.
    EXPECT_EQ (outcome.exitCode, 1) << "an error, not a crash or a hang: " << outcome.printed;
    EXPECT_TRUE (outcome.printed.startsWith ("ferrovex-render: cannot read " + input.getFullPathName())) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains (damaged.message)) << outcome.printed;
    // Trailing whitespace is trimmed first, so one line with its final newline still passes.
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line: " << outcome.printed;
    EXPECT_EQ (everythingIn (folder), before) << "no output and no temporary file is left";
}

// Covers absurd channel counts, bit depths and sample rates; FLAC headers that lie or frames that
// are damaged; files cut short; files with no audio; text; and paths that are missing, a folder, a
// device or a pipe.
INSTANTIATE_TEST_SUITE_P (
    CraftedAndDamaged,
    DamagedInput,
    ::testing::Values (
        DamagedCase { "TensOfThousandsOfChannels", [] (const auto& tool, const auto&) { return tool.writeWav ("many.wav", { 1, 40000, 48000, 16, 80000 }); }, "" },
        DamagedCase { "ThousandsOfChannels", [] (const auto& tool, const auto&) { return tool.writeWav ("some.wav", { 1, 1000, 48000, 16, 2000 }); }, "claims 1000 channels (at most 256" },
        DamagedCase { "TensOfThousandsOfBits", [] (const auto& tool, const auto&) { return tool.writeWav ("bits.wav", { 1, 2, 48000, 40000, 10000 }); }, "" },
        DamagedCase { "TwoGigahertz", [] (const auto& tool, const auto&) { return tool.writeWav ("fast.wav", { 1, 2, 2000000000, 16, 4 }); }, "a sample rate of 2000000000 Hz (the renderer plays 8000 to 384000 Hz)" },
        DamagedCase { "HundredMegahertz", [] (const auto& tool, const auto&) { return tool.writeWav ("quick.wav", { 1, 2, 100000000, 16, 4 }); }, "a sample rate of 100000000 Hz" },
        DamagedCase { "OneHertz", [] (const auto& tool, const auto&) { return tool.writeWav ("slow.wav", { 1, 2, 1, 16, 4 }); }, "a sample rate of 1 Hz" },
        DamagedCase { "FlacClaimingMoreThanItHolds", [] (const auto& tool, const auto&) { return tool.writeFlacClaimingTooMuch ("long.flac"); }, "its header claims 34359738368 frames, more than its" },
        DamagedCase { "FlacDamagedInside", [] (const auto& tool, const auto&) { return tool.writeFlacDamagedInside ("damaged.flac"); }, "the file is damaged" },
        DamagedCase { "FlacCutBeforeItsAudio", [] (const auto& tool, const auto&) { return writeCutShort (tool, "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.02); }, "the file ends before any of the audio its header claims" },
        DamagedCase { "OggCutShort", [] (const auto& tool, const auto&) { return writeCutShort (tool, "cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.5); }, "its length cannot be found" },
        DamagedCase { "HeaderOnly", [] (const auto& tool, const auto&) { return tool.writeBytes ("empty.wav", wavFile ({}, {}).getData(), 44); }, "it holds no audio" },
        DamagedCase { "Text", [] (const auto& tool, const auto&) { return tool.writeText ("text.wav", "This is text, not sound."); }, "it is not an audio file that libsndfile reads" },
        DamagedCase { "Missing", [] (const auto&, const auto& f) { return f.getChildFile ("none.wav"); }, "no such file" },
        DamagedCase { "Folder", [] (const auto&, const auto& f) { f.getChildFile ("folder.wav").createDirectory(); return f.getChildFile ("folder.wav"); }, "it is a folder" },
        DamagedCase { "Device", [] (const auto&, const auto&) { return juce::File ("/dev/zero"); }, "it is not a regular file" },
        DamagedCase { "NamedPipe", [] (const auto&, const auto& f) { ::mkfifo (f.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600); return f.getChildFile ("pipe.wav"); }, "it is not a regular file" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Only the audio that is there: a data chunk that claims more than the file holds
// ends where the file does, and is not padded with silence.
TEST_F (RenderTool, PlaysNoMoreThanTheFileHoldsWhateverItsHeaderClaims)
{
    const auto data = someBytes();
    // Honest header fields for 16-bit stereo at 48 kHz, but a data chunk claiming 500000000 bytes
    // against the 19000 that follow.
    const auto bytes = wavFile ({ 1, 2, 48000, 16, 4, 500000000 }, data);
    const auto input = writeBytes ("claims-more.wav", bytes.getData(), bytes.getSize());

    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(), "--tail", "1" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    // 19000 bytes / 4 per frame = 4750 frames actually present, plus 48000 for the one-second
    // tail: 52750 frames.
    EXPECT_EQ (readAudioFile (output).samples.getNumSamples(), (int) data.getSize() / 4 + 48000);
    // 4750 / 48000 = 0.099 s, printed rounded to two places as 0.10.
    EXPECT_TRUE (outcome.printed.startsWith ("claims-more.wav -> out.wav | claims-more.wav is shorter than its header claims "
                                             "(it holds 19000 of 500000000 bytes of audio): 0.10 s played | "))
        << outcome.printed;
}

// A file cut short, whatever the format records its length in: the audio that is there
// plays, neither padded nor cut further, and the summary line says how much that was.
struct CutShortCase
{
    const char* name;
    const char* fileName;
    int format;
    const char* claim; // how the summary gives what the header claims
};

void PrintTo (const CutShortCase& testCase, std::ostream* os) { *os << testCase.name; }

class CutShortInput : public RenderTool, public ::testing::WithParamInterface<CutShortCase>
{
};

TEST_P (CutShortInput, PlaysWhatIsThereAndSaysHowMuch)
{
    const auto& cut = GetParam();
    // Keeps the first half of the encoded bytes of two seconds of noise.
    const auto input = writeCutShort (*this, cut.fileName, cut.format, 0.5);
    const auto present = readAudioFile (input).samples.getNumSamples();
    // Half the bytes should decode to more than a quarter of the audio (0.5 s) and less than all
    // of it (2 s); otherwise the cut did not land inside the audio.
    ASSERT_GT (present, 24000);
    ASSERT_LT (present, 96000);

    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(), "--tail", "0" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    // The output has exactly the frames the decoder finds: with --tail 0 nothing is added, and
    // nothing is lost.
    EXPECT_EQ (readAudioFile (output).samples.getNumSamples(), present);
    EXPECT_TRUE (outcome.printed.startsWith (juce::String (cut.fileName) + " -> out.wav | " + cut.fileName + " is shorter than its header claims ("
                                             + cut.claim)) << outcome.printed;
    // The duration is present / 48000 to two places; for example 48000 frames present would read
    // "1.00 s played".
    EXPECT_TRUE (outcome.printed.contains ("): " + juce::String (present / 48000.0, 2) + " s played | ")) << outcome.printed;
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "all in the summary line: " << outcome.printed;
}

INSTANTIATE_TEST_SUITE_P (
    HeaderLengthAndFileLength,
    CutShortInput,
    ::testing::Values (CutShortCase { "Wav16Bit", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "it holds " },
                       CutShortCase { "WavImaAdpcm", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, "it holds " },
                       CutShortCase { "Rf64Float", "cut.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, "it holds " },
                       CutShortCase { "AiffCFloat", "cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "it holds " },
                       CutShortCase { "Flac16Bit", "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "2.00 s)" },
                       CutShortCase { "Mp3", "cut.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "2.00 s)" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Samples of 12 and 20 bits lie in 16- and 24-bit containers, their low bits unused:
// they must sound as the same samples in a float file do.
TEST_F (RenderTool, ReadsTwelveAndTwentyBitSamples)
{
    // The impulse sits at 100 ms of a 200 ms file at 48 kHz.
    constexpr int impulseAt = 4800, length = 9600;
    auto arguments = singleEcho;
    arguments.addArray ({ "--out", output.getFullPathName(), "--set", "delay1_time=10", "--tail", "0" });

    // Renders the same impulse from a float file first, as the reference for both packed bit
    // depths.
    auto withFloats = arguments;
    withFloats.addArray ({ "--in", writeImpulse (48000.0, impulseAt, length).getFullPathName() });
    ASSERT_EQ (runRenderer (withFloats).exitCode, 0);
    const auto expected = readAudioFile (output).samples;

    for (const auto bits : { 12, 20 })
    {
        SCOPED_TRACE (std::to_string (bits) + " bits");
        // 12-bit samples lie in 2-byte containers and 20-bit samples in 3-byte ones; the buffer
        // starts zeroed, so every other sample is silence.
        const auto bytesPerSample = bits <= 16 ? 2 : 3;
        juce::MemoryBlock data ((size_t) (length * 2 * bytesPerSample), true);
        // Half of full scale in the container: 1 << 14 = 16384 of 32768 for 2 bytes, 1 << 22 of
        // 2^23 for 3 bytes.
        const auto halfScale = 1 << (8 * bytesPerSample - 2);

        // Writes the value little-endian, byte by byte, into both channels of the frame at
        // impulseAt; samples are interleaved, so frame f's channel c begins at (f × 2 + c) ×
        // bytesPerSample.
        for (int channel = 0; channel < 2; ++channel)
            for (int byte = 0; byte < bytesPerSample; ++byte)
                data[(size_t) ((impulseAt * 2 + channel) * bytesPerSample + byte)] = (char) ((halfScale >> (8 * byte)) & 0xff);

        // The header states the real bit depth (12 or 20) while blockAlign gives the container
        // width: 4 or 6 bytes per stereo frame.
        const auto bytes = wavFile ({ 1, 2, 48000, bits, 2 * bytesPerSample }, data);
        auto withBits = arguments;
        withBits.addArray ({ "--in", writeBytes ("bits.wav", bytes.getData(), bytes.getSize()).getFullPathName() });
        const auto outcome = runRenderer (withBits);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

        const auto rendered = readAudioFile (output).samples;
        ASSERT_EQ (rendered.getNumSamples(), length);
        // 480 samples is the 10 ms echo delay at 48 kHz.
        EXPECT_EQ (loudestSample (rendered, 0), impulseAt + 480);

        // Sample by sample to within 1e-6 of the float reference, so a wrong scale for the unused
        // low bits would show.
        for (int sample = 0; sample < length; ++sample)
            ASSERT_NEAR (rendered.getSample (0, sample), expected.getSample (0, sample), 1.0e-6f) << "at " << sample;
    }
}

// Of six channels, the first two play, and the summary says so.
TEST_F (RenderTool, PlaysTheFirstTwoOfManyChannelsAndSaysWhichItUses)
{
    // Each channel has its own marker, so the output shows which input channels reached which
    // output channel.
    juce::AudioBuffer<float> sixChannels (6, 9600);
    sixChannels.clear();
    sixChannels.setSample (0, 1000, 0.5f);
    sixChannels.setSample (1, 2000, 0.5f);

    // The last four channels are louder than the first two, so any of them mixed in would take
    // over the loudest sample.
    for (int channel = 2; channel < 6; ++channel)
        sixChannels.setSample (channel, 3000, 0.9f);

    const auto input = folder.getChildFile ("six.wav");
    writeAudioFile (input, sixChannels, 48000.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    auto arguments = singleEcho;
    arguments.addArray ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(), "--set", "delay1_time=10", "--tail", "0" });
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;
    // Channels are numbered from 1 in the summary line.
    EXPECT_TRUE (outcome.printed.startsWith ("six.wav (channels 1 and 2 of 6) -> out.wav")) << outcome.printed;

    const auto rendered = readAudioFile (output).samples;
    EXPECT_EQ (loudestSample (rendered, 0), 1000 + 480);
    EXPECT_EQ (loudestSample (rendered, 1), 2000 + 480);
    // Checks the 1000 samples from 3000, where the other channels' clicks would appear.
    EXPECT_LT (rendered.getMagnitude (0, 3000, 1000), 1.0e-3f) << "the other channels are not mixed in";
}
} // namespace
