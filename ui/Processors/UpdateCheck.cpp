/*
 * Checks the service address, then fetches the version and the link one after the other through
 * fetch, and stops at the first failure with an empty Answer. fetch opens a web stream and
 * registers it under the lock so that cancel can abort it. It reads at most one byte past the
 * reply limit, then unregisters the stream. The cancelled flag is checked before a stream is
 * registered and again after it finishes, so a cancel between the two requests also stops the
 * second.
 */
#include "ui/Processors/UpdateCheck.h"

namespace
{
const int maximumLinkLength = 2048;
// Nine digits reach at most 999999999, below the int maximum of 2147483647.
const int maximumVersionDigits = 9; // keeps every part inside an int

bool startsWithWebScheme(const juce::String& text)
{
    return text.startsWithIgnoreCase("http://") || text.startsWithIgnoreCase("https://");
}
} // namespace

UpdateCheck::UpdateCheck(int timeout) : timeoutMilliseconds(timeout) {}

UpdateCheck::~UpdateCheck() = default;

bool UpdateCheck::isVersion(const juce::String& text)
{
    const juce::StringArray parts = juce::StringArray::fromTokens(text, ".", "");
    if (parts.size() != 3)
        return false;
    for (const juce::String& part : parts)
        if (part.isEmpty() || part.length() > maximumVersionDigits || !part.containsOnly("0123456789"))
            return false;
    return true;
}

bool UpdateCheck::isWebLink(const juce::String& text)
{
    if (text.length() > maximumLinkLength || !startsWithWebScheme(text))
        return false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        // Printable ASCII only: no blanks, controls or look-alike characters in an address a
        // button will open.
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    const juce::String host = text.fromFirstOccurrenceOf("://", false, false).initialSectionNotContaining("/?#");
    return host.isNotEmpty();
}

UpdateCheck::Answer UpdateCheck::ask(const juce::String& address)
{
    if (!isWebLink(address))
        return {};
    const juce::String base = address.trimCharactersAtEnd("/");
    const juce::String version = fetch(juce::URL(base + "/version"));
    if (!isVersion(version))
        return {};
    const juce::String link = fetch(juce::URL(base + "/link"));
    if (!isWebLink(link))
        return {};
    return { version, link };
}

void UpdateCheck::cancel()
{
    std::lock_guard<std::mutex> lock(requestLock);
    cancelled.store(true);
    if (current != nullptr)
        current->cancel();
}

juce::String UpdateCheck::fetch(const juce::URL& url)
{
    juce::WebInputStream stream(url, false);
    // Redirects are not followed: the reply must come from the address the settings name.
    stream.withConnectionTimeout(timeoutMilliseconds).withNumRedirectsToFollow(0);
    {
        std::lock_guard<std::mutex> lock(requestLock);
        if (cancelled.load())
            return {};
        current = &stream;
    }

    // One spare byte lets a too-long reply be seen: reading continues until received passes
    // maximumReplyBytes, and the check below rejects it.
    char reply[maximumReplyBytes + 1] = {};
    int received = 0;
    const bool answered = stream.connect(nullptr) && stream.getStatusCode() == 200;
    if (answered)
        while (received <= maximumReplyBytes)
        {
            const int n = stream.read(reply + received, maximumReplyBytes + 1 - received);
            if (n <= 0)
                break;
            received += n;
        }

    {
        // Unregistered before the local stream is destroyed, so cancel never reaches a stream that
        // has gone.
        std::lock_guard<std::mutex> lock(requestLock);
        current = nullptr;
    }
    // Cancelled is checked again because a cancel during the read can leave a partial reply.
    if (!answered || cancelled.load() || received > maximumReplyBytes)
        return {};
    return juce::String::fromUTF8(reply, received).trim();
}
