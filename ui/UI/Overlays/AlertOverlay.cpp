/*
 * Shows a message centred on the overlay's panel and hides the overlay on the next click anywhere
 * on it. setMessage both sets the text and shows the overlay, so callers need no separate call to
 * show it.
 */
#include "ui/UI/Overlays/AlertOverlay.h"

#include "ui/LookAndFeel/KrelixFonts.h"

AlertOverlay::AlertOverlay() : message(std::make_unique<juce::Label>())
{
    addAndMakeVisible(*message);
    message->setColour(juce::Label::textColourId, juce::Colours::white);
    message->setJustificationType(juce::Justification::centred);
    // The text covers the panel; its clicks must reach the overlay too.
    message->addMouseListener(this, false);
}

AlertOverlay::~AlertOverlay()
{
    // This undoes the mouse listener registration made in the constructor.
    message->removeMouseListener(this);
}

void AlertOverlay::resized()
{
    Overlay::resized();
    message->setBounds(panel);
    // The font height is 8% of the whole overlay's height, not of the panel's.
    message->setFont(Krelix::getFontLight().withHeight(0.08f * (float) getHeight()));
}

void AlertOverlay::mouseDown(const juce::MouseEvent&)
{
    setVisible(false);
}

void AlertOverlay::setMessage(juce::String text)
{
    message->setText(text, juce::dontSendNotification);
    setVisible(true);
}
