/*
 * Paints a blue fill across the progress share of the width, a white frame, and the percentage
 * text centred in the middle half of the bar.
 */
#include "ui/UI/Controls/StatusBar/StatusBar.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <cmath>

void StatusBar::paint(juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    g.setColour(Krelix::blue);
    g.fillRect(0.0f, 0.0f, width * progress, height);
    g.setColour(juce::Colours::white);
    g.drawRect(0.0f, 0.0f, width, height, CommonLookAndFeel::getRectLineWidth());
    g.setFont(Krelix::getFontRegular());
    g.drawText(getText(), juce::Rectangle<float>(0.25f * width, 0.0f, 0.5f * width, height), juce::Justification::centred,
               true);
}

juce::String StatusBar::getText() const
{
    // A rounded percentage: a progress of 0.125 shows 13%, and the default 0.5 shows 50%.
    return "DOWNLOADING ... " + juce::String((int) std::round(100.0f * progress)) + "%";
}
