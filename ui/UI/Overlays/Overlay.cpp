/*
 * Draws a translucent rounded panel and hides the overlay on any click outside it. Each resize
 * resets panel to the full bounds, so a subclass sets its smaller panel afterwards.
 */
#include "ui/UI/Overlays/Overlay.h"

#include "ui/LookAndFeel/KrelixPalette.h"

void Overlay::mouseDown(const juce::MouseEvent& event)
{
    if (!panel.contains(event.getPosition()))
        setVisible(false);
}

void Overlay::paint(juce::Graphics& g)
{
    g.setColour(Krelix::background.withAlpha(alpha));
    g.fillRoundedRectangle(panel.toFloat(), 0.015f * (float) panel.getHeight());
}

void Overlay::resized()
{
    panel = getLocalBounds();
}
