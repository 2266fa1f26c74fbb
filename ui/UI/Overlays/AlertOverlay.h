#pragma once

#include "ui/UI/Overlays/Overlay.h"

#include <memory>

// A one-line message over the page that any click dismisses, on the text too.
class AlertOverlay : public Overlay
{
public:
    AlertOverlay();
    ~AlertOverlay() override;

    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;

    // Shows the overlay with this message.
    void setMessage(juce::String text);

    juce::Label& getMessageLabel() noexcept { return *message; }

private:
    std::unique_ptr<juce::Label> message;
};
