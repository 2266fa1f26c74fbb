#pragma once

#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"
#include "ui/UI/Overlays/Overlay.h"

#include <memory>

// The about box: the application's logo, the product's title and version, and a link to the
// maker's web site. A click inside it hides nothing: its panel is its whole area.
class AboutOverlay : public Overlay
{
public:
    // appLogo: an SVG document (may be null, and is not kept); transparentLogo stands in for it.
    AboutOverlay(juce::XmlElement* appLogo, juce::Image transparentLogo);
    ~AboutOverlay() override;

    void resized() override;

    // The logo shown: the drawable button for an SVG logo, else the image.
    juce::Component& getLogo() noexcept;
    juce::Label& getTitleLabel() noexcept { return *title; }
    juce::Label& getVersionLabel() noexcept { return *version; }
    juce::HyperlinkButton& getLink() noexcept { return *link; }
    juce::Component& getTopPanel() noexcept { return *topPanel; }
    PresetButtonLookAndFeel& getLinkLookAndFeel() noexcept { return lookAndFeel; }

private:
    // The overlays' buttons' look, for the link; declared before it, which it outlives. The labels
    // keep the framework's: its label font would replace the title's and the version's own.
    PresetButtonLookAndFeel lookAndFeel;
    std::unique_ptr<juce::Component> topPanel;
    std::unique_ptr<juce::Drawable> logoDrawable;
    std::unique_ptr<juce::DrawableButton> logoButton;
    std::unique_ptr<juce::ImageComponent> logoImage;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::Label> version;
    std::unique_ptr<juce::HyperlinkButton> link;
};
