#include "AudioFileReader.h"

#include "StandardErrorCapture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Lossless and lossy compression can pack digital silence into very few bytes, but
// never more frames into one byte than this.
constexpr juce::int64 mostCompressedFramesPerByte = 8192;

// The fewest bits a sample takes in a format that stores every sample in the same
// number of bits (or at least one bit, as DWVW does), or 0 for a compressed format.
int smallestBitsPerSample (int format)
{
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
        return 0;

    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW: case SF_FORMAT_DPCM_8:
            return 8;
        case SF_FORMAT_PCM_16: case SF_FORMAT_DPCM_16:
            return 16;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT:
            return 32;
        case SF_FORMAT_DOUBLE:
            return 64;
        case SF_FORMAT_VORBIS: case SF_FORMAT_OPUS: case SF_FORMAT_MPEG_LAYER_I: case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III: case SF_FORMAT_ALAC_16: case SF_FORMAT_ALAC_20: case SF_FORMAT_ALAC_24:
        case SF_FORMAT_ALAC_32:
            return 0;
        default:
            return 1;
    }
}

// The most frames that a file of this size can hold in its format.
juce::int64 mostFramesIn (juce::int64 fileBytes, const SF_INFO& info)
{
    const auto bits = smallestBitsPerSample (info.format);

    if (bits == 0)
        return fileBytes * mostCompressedFramesPerByte;

    return fileBytes * 8 / ((juce::int64) bits * info.channels);
}

juce::String formatName (int format, int command)
{
    SF_FORMAT_INFO description {};
    description.format = format;

    if (sf_command (nullptr, command, &description, sizeof (description)) != 0 || description.name == nullptr)
        return "an unknown format";

    return description.name;
}

int openRegularFile (const juce::File& file, juce::String& error)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
    {
        error = errno == ENOENT ? juce::String ("no such file") : juce::String (std::strerror (errno));
        return -1;
    }

    struct stat info {};

    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = S_ISDIR (info.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close (descriptor);
        return -1;
    }

    // Opened without waiting, in case it was a pipe; a regular file reads as usual.
    ::fcntl (descriptor, F_SETFL, ::fcntl (descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

bool isMpeg (int format) { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }

juce::int64 littleEndian (const unsigned char* bytes, int count)
{
    juce::int64 value = 0;

    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];

    return value;
}

juce::int64 bigEndian (const unsigned char* bytes, int count)
{
    juce::int64 value = 0;

    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];

    return value;
}

// Reading a crafted file's chunks stops somewhere.
constexpr int mostChunksRead = 1000;

// Where the audio chunk of a RIFF (WAV), RF64 or FORM (AIFF, AIFF-C) file says its audio
// ends, against where the file does: libsndfile plays what the file holds, and does not
// tell when that is less. Nothing is claimed for other formats, or where no audio chunk
// begins within the file.
AudioFileReader::AudioChunk audioChunkOf (int descriptor, juce::int64 fileBytes)
{
    // "RF64", size, "WAVE", "ds64", its size, the RIFF's 64-bit size, the data's 64-bit size.
    unsigned char header[36] {};

    if (::pread (descriptor, header, sizeof (header), 0) != (ssize_t) sizeof (header))
        return {};

    const auto isRf64 = std::memcmp (header, "RF64", 4) == 0;
    const auto isAiff = std::memcmp (header, "FORM", 4) == 0;

    if (! isRf64 && ! isAiff && std::memcmp (header, "RIFF", 4) != 0)
        return {};

    // After the file's first twelve bytes, each chunk is an identifier, a size and that
    // many bytes, padded to an even number.
    juce::int64 offset = 12;

    for (int chunks = 0; chunks < mostChunksRead && offset + 8 <= fileBytes; ++chunks)
    {
        unsigned char chunk[8] {};

        if (::pread (descriptor, chunk, sizeof (chunk), (off_t) offset) != (ssize_t) sizeof (chunk))
            return {};

        auto size = isAiff ? bigEndian (chunk + 4, 4) : littleEndian (chunk + 4, 4);

        if (std::memcmp (chunk, isAiff ? "SSND" : "data", 4) == 0)
        {
            if (isRf64 && size == 0xffffffff)
                size = littleEndian (header + 28, 8);

            return { size, juce::jmin (size, fileBytes - offset - 8) };
        }

        offset += 8 + size + (size & 1);
    }

    return {};
}

// What is wrong with the header's claims, or nothing.
juce::String checkClaims (const SF_INFO& info, juce::int64 fileBytes, double lowestRate, double highestRate)
{
    if (info.channels < 1 || info.channels > AudioFileReader::maximumChannels)
        return "its header claims " + juce::String (info.channels) + " channels (at most "
             + juce::String (AudioFileReader::maximumChannels) + " can be read)";

    if (info.samplerate < lowestRate || info.samplerate > highestRate)
        return "its header claims a sample rate of " + juce::String (info.samplerate) + " Hz (the renderer plays "
             + juce::String (lowestRate) + " to " + juce::String (highestRate) + " Hz)";

    if (info.frames == SF_COUNT_MAX)
        return "its length cannot be found: the file is damaged or cut short";

    if (info.frames <= 0)
        return "it holds no audio";

    if (info.frames > mostFramesIn (fileBytes, info))
        return "its header claims " + juce::String (info.frames) + " frames, more than its " + juce::String (fileBytes)
             + " bytes can hold";

    return {};
}
} // namespace

std::unique_ptr<AudioFileReader> AudioFileReader::open (const juce::File& file, double lowestRate, double highestRate, juce::String& error)
{
    const auto cannotRead = [&file, &error] (const juce::String& reason)
    {
        error = "cannot read " + file.getFullPathName() + ": " + reason;
        return nullptr;
    };

    juce::String reason;
    const auto descriptor = openRegularFile (file, reason);

    if (descriptor < 0)
        return cannotRead (reason);

    // The MP3 decoder prints its own warnings on reading some headers.
    SF_INFO info {};
    StandardErrorCapture decoderMessages;
    auto* sndfile = sf_open_fd (descriptor, SFM_READ, &info, SF_FALSE);
    decoderMessages.finish();

    if (sndfile == nullptr)
    {
        ::close (descriptor);
        return cannotRead ("it is not an audio file that libsndfile reads (" + juce::String (sf_strerror (nullptr)).trim() + ")");
    }

    std::unique_ptr<AudioFileReader> reader (new AudioFileReader (file, descriptor, sndfile, info));

    if (const auto problem = checkClaims (info, file.getSize(), lowestRate, highestRate); problem.isNotEmpty())
        return cannotRead (problem);

    return reader;
}

AudioFileReader::AudioFileReader (const juce::File& fileToRead, int openedDescriptor, SNDFILE* openedFile, const SF_INFO& info)
    : file (fileToRead),
      descriptor (openedDescriptor),
      sndfile (openedFile),
      format (info.format),
      numChannels (info.channels),
      sampleRate (info.samplerate),
      lengthInFrames (info.frames),
      fileBytes (fileToRead.getSize()),
      audioChunk (audioChunkOf (openedDescriptor, fileBytes))
{
}

AudioFileReader::~AudioFileReader()
{
    sf_close (sndfile);
    ::close (descriptor);
}

juce::String AudioFileReader::describeFormat() const
{
    const auto container = formatName (format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO).upToFirstOccurrenceOf (" (", false, false);
    return container + " (" + formatName (format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO) + ")";
}

juce::Result AudioFileReader::read (juce::AudioBuffer<float>& stereo, int numFrames, int& framesRead)
{
    interleaved.resize ((size_t) numFrames * (size_t) numChannels);
    {
        std::optional<StandardErrorCapture> decoderMessages;

        if (isMpeg (format))
            decoderMessages.emplace();

        framesRead = (int) sf_readf_float (sndfile, interleaved.data(), numFrames);
    }

    // A decoder that fails where the file ends has met a file cut short, not a damaged one.
    if (framesRead < numFrames && sf_error (sndfile) != SF_ERR_NO_ERROR && ! hasReachedTheFileEnd())
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": the file is damaged ("
                                   + juce::String (sf_strerror (sndfile)).trim() + ")");

    framesReadSoFar += framesRead;

    if (framesRead < numFrames && framesReadSoFar == 0)
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": the file ends before any of the audio its header claims");

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto source = juce::jmin (channel, numChannels - 1);
        auto* samples = stereo.getWritePointer (channel);

        for (int frame = 0; frame < framesRead; ++frame)
            samples[frame] = interleaved[(size_t) (frame * numChannels + source)];
    }

    return juce::Result::ok();
}

juce::String AudioFileReader::describeShortfall() const
{
    const auto played = secondsOf (framesReadSoFar) + " s played";

    if (audioChunk.presentBytes < audioChunk.claimedBytes)
        return file.getFileName() + " is shorter than its header claims (it holds " + juce::String (audioChunk.presentBytes)
             + " of " + juce::String (audioChunk.claimedBytes) + " bytes of audio): " + played;

    if (framesReadSoFar < lengthInFrames)
        return file.getFileName() + " is shorter than its header claims (" + secondsOf (lengthInFrames) + " s): " + played;

    return {};
}

bool AudioFileReader::hasReachedTheFileEnd() const { return ::lseek (descriptor, 0, SEEK_CUR) >= fileBytes; }

juce::String AudioFileReader::secondsOf (juce::int64 frames) const { return juce::String ((double) frames / sampleRate, 2); }
