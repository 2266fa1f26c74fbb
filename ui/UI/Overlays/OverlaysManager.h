#pragma once

#include "ui/UI/Overlays/AboutOverlay.h"
#include "ui/UI/Overlays/AlertOverlay.h"
#include "ui/UI/Overlays/Browser/PresetBrowser.h"

#include <memory>
#include <vector>

// The header's three overlays (the alert, the about box and the preset browser), of which at
// most one shows at a time. It makes them but adds them to no component: the editor does.
class OverlaysManager
{
public:
    enum EOverlay : int
    {
        About = 0,
        Alert = 1,
        PresetBrowser = 2,
    };

    OverlaysManager(PresetBrowserDelegate* browserDelegate, juce::XmlElement* appLogo, juce::Image image,
                    bool showPackInfo, std::vector<juce::String> categories);
    ~OverlaysManager();

    OverlaysManager(const OverlaysManager&) = delete;
    OverlaysManager& operator=(const OverlaysManager&) = delete;

    // Null for a code that names no overlay.
    Overlay* toOverlay(EOverlay e) const;
    // Shows this overlay and hides the others; a code without an overlay hides them all.
    void show(EOverlay e);
    // Flips this overlay, hides the others, and answers whether it now shows; false, with
    // nothing changed, for a code without an overlay.
    bool toggle(EOverlay e);
    void hideAll();
    // Shows the alert with this message, and nothing else.
    void displayAlert(juce::String message);

    AboutOverlay& getAbout() const noexcept { return *about; }
    AlertOverlay& getAlert() const noexcept { return *alert; }
    ::PresetBrowser& getBrowser() const noexcept { return *browser; }
    // The alert, the about box and the browser, in that order.
    const std::vector<Overlay*>& getOverlays() const noexcept { return overlays; }

private:
    std::vector<Overlay*> overlays;
    std::unique_ptr<AlertOverlay> alert;
    std::unique_ptr<AboutOverlay> about;
    std::unique_ptr<::PresetBrowser> browser;
};
