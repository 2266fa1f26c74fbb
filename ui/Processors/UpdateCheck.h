#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

// Asks the maker's web service for the latest version and the update link: two plain-text GET
// requests, <address>/version answered with "major.minor.patch" and <address>/link answered with
// an http or https address. An answer is kept only when both replies are well formed; otherwise
// (no service, an error status, a timeout, anything else in the replies) both texts are empty.
//
// Threads: ask runs on a background task and blocks it for at most a few timeouts; cancel may
// come from any other thread at any time and makes a running ask return promptly with nothing.
class UpdateCheck
{
public:
    struct Answer
    {
        juce::String latestVersion;
        juce::String updateLink;
    };

    // Long enough for a slow connection, short enough that nobody waits on a dead service.
    static constexpr int defaultTimeoutMilliseconds = 3000;
    // A version or a link is a short line; anything longer is no answer of the service.
    static constexpr int maximumReplyBytes = 512;

    explicit UpdateCheck(int timeoutMilliseconds = defaultTimeoutMilliseconds);
    ~UpdateCheck();

    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Nothing is asked unless the address is an http or https address.
    Answer ask(const juce::String& address);
    // Ends a running request and every later one.
    void cancel();

    // Three numbers of decimal digits separated by dots, nothing else.
    static bool isVersion(const juce::String& text);
    // An http or https address with a host, made of printable characters without blanks.
    static bool isWebLink(const juce::String& text);

private:
    // The reply's body, trimmed; empty on any failure.
    juce::String fetch(const juce::URL& url);

    const int timeoutMilliseconds;
    std::atomic<bool> cancelled { false };
    std::mutex requestLock; // guards current
    juce::WebInputStream* current = nullptr;
};
