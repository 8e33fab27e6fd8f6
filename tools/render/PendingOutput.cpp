#include "PendingOutput.h"

PendingOutput::PendingOutput (const juce::File& targetFile) : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile) {}

juce::Result PendingOutput::prepare()
{
    if (target.isDirectory())
        return cannotWrite ("it is a folder");

    if (const auto folder = target.getParentDirectory(); ! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return cannotWrite (created.getErrorMessage());

    if (openStream() == nullptr)
        return cannotWrite ("permission denied, or no such folder");

    return juce::Result::ok();
}

juce::Result PendingOutput::writeWav (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto stream = openStream();

    if (stream == nullptr)
        return cannotWrite ("cannot create the file");

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return cannotWrite ("the WAV format refuses " + juce::String (sampleRate) + " Hz");

    // The writer owns the stream from here and closes it.
    stream.release();

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
        return cannotWrite ("the disk refused the data");

    return juce::Result::ok();
}

juce::Result PendingOutput::writePng (const juce::Image& image)
{
    auto stream = openStream();

    if (stream == nullptr)
        return cannotWrite ("cannot create the file");

    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, *stream))
        return cannotWrite ("the disk refused the data");

    stream->flush();
    return stream->getStatus().wasOk() ? juce::Result::ok() : cannotWrite (stream->getStatus().getErrorMessage());
}

juce::Result PendingOutput::publish()
{
    return temporary.overwriteTargetFileWithTemporary() ? juce::Result::ok()
                                                        : cannotWrite ("cannot move the finished file into place");
}

juce::Result PendingOutput::cannotWrite (const juce::String& reason) const
{
    return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + reason);
}

std::unique_ptr<juce::FileOutputStream> PendingOutput::openStream()
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        return nullptr;

    stream->setPosition (0);
    stream->truncate();
    return stream;
}
