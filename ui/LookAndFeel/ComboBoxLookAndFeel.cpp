/*
 * Gives a drop-down's combo box a light font of fixed height and paints nothing of the box itself.
 * Its pop-up becomes a panel tinted with menuColor, holding cells whose shade tells ticked,
 * highlighted or plain. The item and header drawers share getPopupMenuFont, whose height
 * hasImageItems selects.
 */
#include "ui/LookAndFeel/ComboBoxLookAndFeel.h"

#include "ui/LookAndFeel/KrelixFonts.h"

namespace
{
constexpr float comboBoxFontHeight = 20.0f;
constexpr float popupFontHeight = 22.0f;
constexpr float imagePopupFontHeight = 46.0f;
} // namespace

juce::Font ComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return Krelix::getFontLight().withHeight(comboBoxFontHeight);
}

juce::Font ComboBoxLookAndFeel::getPopupMenuFont()
{
    return Krelix::getFontLight().withHeight(hasImageItems ? imagePopupFontHeight : popupFontHeight);
}

void ComboBoxLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

void ComboBoxLookAndFeel::positionComboBoxText(juce::ComboBox&, juce::Label&)
{
}

juce::PopupMenu::Options ComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    // Enough columns that none exceeds itemsPerColumn: 45 items give 45 / 20 + 1 = 3, and 40 also
    // give 3, since the integer division adds a column at exact multiples.
    return CommonLookAndFeel::getOptionsForComboBoxPopupMenu(box, label)
        .withMinimumNumColumns(box.getNumItems() / itemsPerColumn + 1);
}

void ComboBoxLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int height)
{
    // The opaque background goes first, so the translucent gradient, fading from 25 % alpha at the
    // top to 5 % at the bottom, tints a known base.
    g.fillAll(Krelix::background);
    g.setGradientFill(juce::ColourGradient(menuColor.withAlpha(0.25f), 0.0f, 0.0f, menuColor.withAlpha(0.05f), 0.0f,
                                           (float) height, false));
    g.fillAll();
}

void ComboBoxLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                            bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                            const juce::String&, const juce::Drawable* icon,
                                            const juce::Colour* textColour)
{
    // A drop-down that colours its items hands each its own colour.
    const juce::Colour base = textColour != nullptr ? *textColour : menuColor;
    juce::Colour fill = base;
    // A ticked item keeps the full base colour; others turn brighter when highlighted and darker
    // otherwise, and all are drawn at 70 % alpha.
    if (!isTicked)
        fill = isHighlighted ? base.brighter(0.2f) : base.darker(1.0f);
    g.setColour(fill.withAlpha(0.7f));
    g.fillRect(area);

    if (icon != nullptr)
    {
        icon->drawWithin(g, juce::Rectangle<float>((float) area.getWidth(), (float) area.getHeight()),
                         juce::RectanglePlacement::centred, 1.0f);
        // Image items stop here, with no text over the picture.
        return;
    }
    g.setFont(getPopupMenuFont());
    g.setColour(juce::Colours::white);
    g.drawText(text, area, juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont(getPopupMenuFont());
    g.setColour(juce::Colours::white);
    g.drawText(sectionName, area, juce::Justification::centredLeft, true);
}
