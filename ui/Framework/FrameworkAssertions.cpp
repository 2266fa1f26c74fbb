#include "ui/Framework/FrameworkAssertions.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
std::atomic<FrameworkAssertions::Handler> handler { nullptr };
std::atomic<unsigned long long> unloggedCount { 0 };
std::atomic<const char*> lastUnloggedFile { nullptr };
std::atomic<int> lastUnloggedLine { 0 };

// Any thread of a program with a message thread may be an audio thread: only the message thread
// itself logs there. A program without one runs no audio.
bool mayLog() noexcept
{
    return juce::MessageManager::getInstanceWithoutCreating() == nullptr
           || juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

void FrameworkAssertions::failed(const char* file, int line) noexcept
{
    if (const Handler set = handler.load(std::memory_order_acquire))
    {
        set(file, line);
        return;
    }
    if (mayLog())
    {
        // The framework has its log only in builds that keep its assertions (not the fuzz build).
       #if JUCE_LOG_ASSERTIONS || JUCE_DEBUG
        juce::logAssertion(file, line);
       #endif
        return;
    }
    lastUnloggedFile.store(file, std::memory_order_relaxed);
    lastUnloggedLine.store(line, std::memory_order_relaxed);
    unloggedCount.fetch_add(1, std::memory_order_release);
}

FrameworkAssertions::Handler FrameworkAssertions::setHandler(Handler newHandler) noexcept
{
    return handler.exchange(newHandler, std::memory_order_acq_rel);
}

unsigned long long FrameworkAssertions::getUnloggedCount() noexcept
{
    return unloggedCount.load(std::memory_order_acquire);
}

const char* FrameworkAssertions::getLastUnloggedFile() noexcept
{
    return lastUnloggedFile.load(std::memory_order_relaxed);
}

int FrameworkAssertions::getLastUnloggedLine() noexcept
{
    return lastUnloggedLine.load(std::memory_order_relaxed);
}
