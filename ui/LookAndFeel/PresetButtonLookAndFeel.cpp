/*
 * Styles the preset bar's buttons from colours stored on each button: applyTo installs this
 * look-and-feel and writes the fill, pressed fill and outline, which drawButtonBackground reads
 * back. Toggles become pills with a white label. AppNameButtonLookAndFeel draws the product title
 * and version instead of the button's text.
 */
#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"

#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Processors/ProductInfo.h"

#include <algorithm>

namespace
{
constexpr float highlightBrightening = 0.08f;
} // namespace

void PresetButtonLookAndFeel::applyTo(juce::TextButton& button, juce::Colour outline)
{
    // The button only points at this object, so, as the framework requires, it must outlive the
    // button or be removed from it first.
    button.setLookAndFeel(this);
    button.setColour(juce::TextButton::buttonColourId, Krelix::background.brighter(0.04f));
    // textColourOnId carries the outline colour here, not a text colour.
    button.setColour(juce::TextButton::textColourOnId, outline);
    button.setColour(juce::TextButton::buttonOnColourId, Krelix::background);
}

void PresetButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    juce::Colour fill = button.findColour(juce::TextButton::buttonColourId);
    if (shouldDrawButtonAsDown)
        fill = button.findColour(juce::TextButton::buttonOnColourId);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter(highlightBrightening);

    const int height = button.getHeight();
    const juce::Rectangle<float> bounds(0.0f, 0.0f, (float) button.getWidth(), (float) height);
    // Integer division, so a 30-pixel button gets corners of 7, not 7.5.
    const float cornerSize = (float) (height / 4);
    g.setColour(fill);
    g.fillRoundedRectangle(bounds, cornerSize);

    juce::Colour outline = button.findColour(juce::TextButton::textColourOnId);
    if (!button.isEnabled())
        outline = outline.darker(0.4f);
    g.setColour(outline);
    g.drawRoundedRectangle(bounds, cornerSize, 2.0f);
}

juce::Font PresetButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return Krelix::getFontLight().withHeight(0.7f * (float) buttonHeight);
}

juce::Font PresetButtonLookAndFeel::getLabelFont(juce::Label& label)
{
    return Krelix::getFontLight().withHeight(0.8f * (float) label.getHeight());
}

void PresetButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                               bool shouldDrawButtonAsHighlighted, bool)
{
    juce::Colour fill = button.findColour(button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                  : juce::TextButton::buttonColourId);
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter(highlightBrightening);

    // The body is inset 2 pixels at the sides and 1 at top and bottom, never below zero; a corner
    // of half its height makes it a pill.
    const int w = std::max(button.getWidth() - 4, 0);
    const int h = std::max(button.getHeight() - 2, 0);
    const juce::Rectangle<int> body(2, 1, w, h);
    g.setColour(fill);
    g.fillRoundedRectangle(body.toFloat(), (float) (h / 2));

    const juce::Colour outline = button.findColour(juce::TextButton::textColourOffId);
    // The outline is drawn only when textColourOffId is not transparent black, at a width of 4 %
    // of the body height.
    if (outline != juce::Colours::transparentBlack)
    {
        g.setColour(outline);
        g.drawRoundedRectangle(body.toFloat(), (float) (h / 2), 0.04f * (float) h);
    }

    const juce::Font valueFont = getValueFont();
    // Capped at 60 % of the body height, so a 20-pixel body draws at 12 at most.
    g.setFont(valueFont.withHeight(std::min(valueFont.getHeight(), 0.6f * (float) h)));
    g.setColour(juce::Colours::white);
    g.drawFittedText(button.getButtonText(), body, juce::Justification::centred, 2);
}

void AppNameButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const int w = std::max(button.getWidth() - 4, 0);
    const int h = std::max(button.getHeight() - 4, 0);
    const juce::Rectangle<int> box(2, 2, w, h);

    g.setColour(juce::Colours::white);
    g.setFont(Krelix::getFontLight().withHeight(0.72f * (float) h));
    // Title and version share one box inset by 2: the title sits top-left at 72 % of its height,
    // and the version sits bottom-left in blue at 42 %.
    g.drawFittedText(ProductInfo::title, box, juce::Justification::topLeft, 2);

    g.setColour(Krelix::blue);
    g.setFont(Krelix::getFontLight().withHeight(0.42f * (float) h));
    g.drawFittedText(juce::String("v") + ProductInfo::getVersion(), box, juce::Justification::bottomLeft, 2);
}
