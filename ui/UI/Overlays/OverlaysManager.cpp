/*
 * Owns the alert, the about box and the preset browser, and keeps at most one of them visible.
 * toOverlay maps a code to its overlay, and show, toggle and hideAll walk the overlays list. The
 * constructor fills that list from the owned pointers in alert, about, browser order.
 */
#include "ui/UI/Overlays/OverlaysManager.h"

OverlaysManager::OverlaysManager(PresetBrowserDelegate* browserDelegate, juce::XmlElement* appLogo, juce::Image image,
                                 bool showPackInfo, std::vector<juce::String> categories)
    : alert(std::make_unique<AlertOverlay>()),
      about(std::make_unique<AboutOverlay>(appLogo, image)),
      browser(std::make_unique<::PresetBrowser>(std::move(categories), showPackInfo))
{
    browser->setDelegate(browserDelegate);
    overlays = { alert.get(), about.get(), browser.get() };
}

OverlaysManager::~OverlaysManager() = default;

Overlay* OverlaysManager::toOverlay(EOverlay e) const
{
    switch (e)
    {
        case About: return about.get();
        case Alert: return alert.get();
        case PresetBrowser: return browser.get();
    }
    // A value outside the enum falls through the switch to null.
    return nullptr;
}

void OverlaysManager::show(EOverlay e)
{
    // With a null result, no overlay equals it, so every overlay is hidden.
    const Overlay* shown = toOverlay(e);
    for (Overlay* overlay : overlays)
        overlay->setVisible(overlay == shown);
}

bool OverlaysManager::toggle(EOverlay e)
{
    Overlay* toggled = toOverlay(e);
    if (toggled == nullptr)
        return false;
    // The new state is read before the others are hidden.
    const bool visible = !toggled->isVisible();
    for (Overlay* overlay : overlays)
        if (overlay != toggled)
            overlay->setVisible(false);
    toggled->setVisible(visible);
    return visible;
}

void OverlaysManager::hideAll()
{
    for (Overlay* overlay : overlays)
        overlay->setVisible(false);
}

void OverlaysManager::displayAlert(juce::String message)
{
    // The message is set before the alert shows.
    alert->setMessage(std::move(message));
    show(Alert);
}
