/*
 * Sends the process's standard error into a temporary file from construction until finish, which
 * puts the saved descriptor back and returns what was written. The destructor calls finish, and a
 * second finish returns nothing. If setup fails, nothing is captured.
 */
#include "StandardErrorCapture.h"

#include <fcntl.h>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    // Flushing first sends text already buffered to the real standard error.
    std::fflush (stderr);
    capture = std::tmpfile();

    if (capture == nullptr)
        return;

    // Close-on-exec keeps the saved copy out of child processes.
    savedDescriptor = ::fcntl (STDERR_FILENO, F_DUPFD_CLOEXEC, 0);

    if (savedDescriptor < 0 || ::dup2 (::fileno (capture), STDERR_FILENO) < 0)
    {
        if (savedDescriptor >= 0)
            ::close (savedDescriptor);

        savedDescriptor = -1;
        std::fclose (capture);
        capture = nullptr;
    }
}

StandardErrorCapture::~StandardErrorCapture() { finish(); }

juce::String StandardErrorCapture::finish()
{
    if (capture == nullptr)
        return {};

    // Flushing before restoring puts output still buffered into the file.
    std::fflush (stderr);
    ::dup2 (savedDescriptor, STDERR_FILENO);
    ::close (savedDescriptor);
    savedDescriptor = -1;

    juce::MemoryOutputStream text;
    std::rewind (capture);
    char chunk[4096];

    for (size_t count; (count = std::fread (chunk, 1, sizeof (chunk), capture)) > 0;)
        text.write (chunk, count);

    std::fclose (capture);
    capture = nullptr;
    return text.toString();
}
