#pragma once

#include "ui/LookAndFeel/CommonLookAndFeel.h"

// Installed on the combo box inside a drop-down list control. The combo box itself draws nothing
// (the control paints its own frame, title and arrows); this look-and-feel gives it its font and
// dresses the pop-up menu that opens from it in the control's colour, in columns of at most 20
// items. Its fonts keep fixed heights whatever the editor's scale. Message thread only.
class ComboBoxLookAndFeel : public CommonLookAndFeel
{
public:
    // A pop-up lists at most this many items per column.
    static constexpr int itemsPerColumn = 20;

    ComboBoxLookAndFeel() = default;
    ~ComboBoxLookAndFeel() override = default;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    // The current choice is told by its full-strength fill alone: no tick, arrow or shortcut.
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    // Leaves the text label where it is.
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;

    // The pop-up's base colour. The drop-down control writes it (not mainColour, which this
    // look-and-feel never reads) at construction and whenever its own colour changes.
    juce::Colour menuColor = Krelix::blue;
    // The items are images: the pop-up uses its large font and draws no item text.
    bool hasImageItems = false;
};
