/*
 * Opens checked web addresses through one replaceable launcher, a function-local static that
 * ScopedLauncher swaps out and later restores, so nested scopes must end in reverse order.
 */
#include "ui/UI/WebLinkOpener.h"

#include "ui/Processors/UpdateCheck.h"

#include <utility>

namespace
{
WebLinkOpener::Launcher& currentLauncher()
{
    static WebLinkOpener::Launcher launcher = [](const juce::URL& url) { url.launchInDefaultBrowser(); };
    return launcher;
}
} // namespace

bool WebLinkOpener::open(const juce::String& address)
{
    if (!UpdateCheck::isWebLink(address))
        return false;
    currentLauncher()(juce::URL(address));
    return true;
}

WebLinkOpener::ScopedLauncher::ScopedLauncher(Launcher launcher)
    : previous(std::exchange(currentLauncher(), std::move(launcher)))
{
}

WebLinkOpener::ScopedLauncher::~ScopedLauncher()
{
    currentLauncher() = std::move(previous);
}
