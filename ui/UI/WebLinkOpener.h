#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The one road from a button to the browser. Addresses come from the update service, preset packs
// and our own constants; only an http or https address with a host (UpdateCheck::isWebLink) is
// handed on, so no link can start another program or open a local file. Message thread only.
class WebLinkOpener
{
public:
    // What actually opens an address; the default starts the user's browser.
    using Launcher = std::function<void(const juce::URL&)>;

    // Opens the address; false, with nothing opened, when it is refused.
    static bool open(const juce::String& address);

    // Replaces the launcher for its lifetime and then restores the one before it: tests record
    // what would open instead of starting a browser.
    class ScopedLauncher
    {
    public:
        explicit ScopedLauncher(Launcher launcher);
        ~ScopedLauncher();

        ScopedLauncher(const ScopedLauncher&) = delete;
        ScopedLauncher& operator=(const ScopedLauncher&) = delete;

    private:
        Launcher previous;
    };
};
