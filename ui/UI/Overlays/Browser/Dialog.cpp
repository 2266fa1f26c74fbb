/*
 * Draws the common dialog backdrop: a half-transparent layer over the whole area, then a darker
 * rounded frame that reaches 10% of the panel's size beyond it on each side. styleButton gives a
 * subclass's button the shared look and adds it as a child.
 */
#include "ui/UI/Overlays/Browser/Dialog.h"

#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>

void Dialog::paint(juce::Graphics& g)
{
    const float cornerSize = 0.015f * (float) getHeight();
    g.setColour(Krelix::background.withAlpha(0.5f));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerSize);

    const float dx = 0.1f * panel.getWidth();
    const float dy = 0.1f * panel.getHeight();
    // The max keeps the frame's size from going negative. For example, a panel of 200 by 80 gets a
    // 240-by-96 frame that starts 20 pixels to the left of the panel and 8 pixels above it.
    const juce::Rectangle<float> frame(panel.getX() - dx, panel.getY() - dy, std::max(0.0f, panel.getWidth() + 2 * dx),
                                       std::max(0.0f, panel.getHeight() + 2 * dy));
    g.setColour(Krelix::blue.darker(2.0f));
    g.fillRoundedRectangle(frame, cornerSize);
}

void Dialog::styleButton(juce::TextButton& button)
{
    lookAndFeel.applyTo(button, Krelix::blue);
    addAndMakeVisible(button);
}
