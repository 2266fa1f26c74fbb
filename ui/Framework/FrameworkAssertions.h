#pragma once

// The framework includes this header ahead of its own in every unit that includes it
// (JUCE_APP_CONFIG_HEADER), so that its assertions report here instead of building and logging a
// message wherever they fire. The build keeps the framework's assertions in Release; left to the
// framework, a failed one on the audio thread would allocate its message and write it to stderr.
//
// Where a failed assertion goes:
//   - to the handler, when one is set (the test programs set one that fails the running test);
//   - otherwise, on the message thread or in a program without one (a command-line tool), to the
//     framework's log, as before;
//   - otherwise (the audio thread, any other thread of a plug-in), nowhere but a count and the
//     place of the last one, kept in atomics: nothing is allocated, locked or written.
class FrameworkAssertions
{
public:
    // Called on the thread the assertion fired on.
    using Handler = void (*)(const char* file, int line);

    static void failed(const char* file, int line) noexcept;
    // Returns the handler set before; null for none.
    static Handler setHandler(Handler handler) noexcept;

    // The assertions that went nowhere, and the file and line of the last of them.
    static unsigned long long getUnloggedCount() noexcept;
    static const char* getLastUnloggedFile() noexcept;
    static int getLastUnloggedLine() noexcept;
};

#define JUCE_LOG_CURRENT_ASSERTION ::FrameworkAssertions::failed(__FILE__, __LINE__);
