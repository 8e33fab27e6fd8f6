#pragma once

#include <juce_core/juce_core.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <array>
#include <vector>

// Call stacks taken inside the allocator or a lock function, from a RealtimeObserver,
// to tell which code did what the counter counted. Taking one never allocates once
// the unwinder is loaded; describing one does.

// The module a code address belongs to, as the dynamic loader knows it.
inline juce::String moduleOf (const void* address)
{
    Dl_info info {};
    return dladdr (address, &info) != 0 && info.dli_fname != nullptr ? juce::String (info.dli_fname) : juce::String();
}

inline bool isSameFile (const char* path, const juce::File& file)
{
    std::error_code error;
    return std::filesystem::equivalent (path, file.getFullPathName().toStdString(), error);
}

// The addresses a loaded module's code and data occupy, found by the module's file, so
// that a frame can be placed without allocating.
struct ModuleRange
{
    std::uintptr_t start = 0, end = 0;

    bool contains (const void* address) const noexcept
    {
        const auto value = reinterpret_cast<std::uintptr_t> (address);
        return value >= start && value < end;
    }

    // Empty when that file is not loaded (another copy of the module may be). The file
    // is matched by what it is, not by its path: the loader knows a module by the path
    // it was opened through, which may pass through links.
    static ModuleRange ofLoaded (const juce::File& moduleFile)
    {
        struct Search
        {
            juce::File file;
            ModuleRange found;
        } search { moduleFile, {} };

        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);

            if (info->dlpi_name == nullptr || ! juce::File::isAbsolutePath (info->dlpi_name) || ! isSameFile (info->dlpi_name, s.file))
                return 0;

            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];

                if (segment.p_type != PT_LOAD)
                    continue;

                const auto start = (std::uintptr_t) (info->dlpi_addr + segment.p_vaddr);
                const auto end = start + (std::uintptr_t) segment.p_memsz;
                s.found.start = s.found.start == 0 ? start : std::min (s.found.start, start);
                s.found.end = std::max (s.found.end, end);
            }

            return 1;
        }, &search);

        return search.found;
    }
};

// A call stack taken inside the allocator or a lock function.
struct CallStack
{
    static constexpr int maximumDepth = 32;
    std::array<void*, maximumDepth> frames {};
    int depth = 0;

    void take() noexcept { depth = backtrace (frames.data(), maximumDepth); }

    bool operator== (const CallStack& other) const noexcept
    {
        return depth == other.depth && std::equal (frames.begin(), frames.begin() + depth, other.frames.begin());
    }

    // The module that called the allocator or the lock function: that of the first
    // frame outside the test executable, which holds the counter and the host, and
    // outside a sanitizer's runtime, which allocates in a sanitizer build.
    juce::String callerModule() const
    {
        const auto executable = moduleOf (reinterpret_cast<const void*> (&moduleOf));

        for (int i = 0; i < depth; ++i)
            if (const auto module = moduleOf (frames[(size_t) i]); module != executable && ! isSanitizerRuntime (module))
                return module;

        return executable;
    }

    // Whether the module's code was running, at any depth.
    bool passesThrough (const ModuleRange& module) const noexcept
    {
        return std::any_of (frames.begin(), frames.begin() + depth, [&] (const void* frame) { return module.contains (frame); });
    }

    static bool isSanitizerRuntime (const juce::String& module)
    {
        const auto name = juce::File (module).getFileName();
        return name.startsWith ("libasan") || name.startsWith ("libtsan") || name.startsWith ("libubsan");
    }

    juce::String describe() const
    {
        juce::String text;
        auto** symbols = backtrace_symbols (frames.data(), depth);

        for (int i = 0; i < depth && symbols != nullptr; ++i)
            text << "\n      " << symbols[i];

        std::free (symbols);
        return text;
    }
};

// The distinct call stacks of one kind of event, each with how often it came.
class StackTally
{
public:
    explicit StackTally (const char* eventName) : event (eventName) {}

    void add() noexcept
    {
        CallStack stack;
        stack.take();
        add (stack);
    }

    void add (const CallStack& stack) noexcept
    {
        for (size_t i = 0; i < size; ++i)
            if (entries[i].stack == stack)
            {
                ++entries[i].count;
                return;
            }

        if (size < entries.size())
            entries[size++] = { stack, 1 };
    }

    juce::String describe() const
    {
        juce::String text;

        for (size_t i = 0; i < size; ++i)
            text << "\n  " << entries[i].count << " x " << event << ", from:" << entries[i].stack.describe();

        return text;
    }

    std::vector<CallStack> stacks() const
    {
        std::vector<CallStack> all;

        for (size_t i = 0; i < size; ++i)
            all.push_back (entries[i].stack);

        return all;
    }

private:
    struct Entry
    {
        CallStack stack;
        long long count = 0;
    };

    const char* event;
    std::array<Entry, 16> entries {};
    size_t size = 0;
};

// The first call of backtrace loads the unwinder, which allocates: done once before
// anything is counted.
inline void loadUnwinder()
{
    std::array<void*, 4> frames {};
    backtrace (frames.data(), (int) frames.size());
}
