/*
 * A list row that shows an object's name beside its icon button, and turns a click on a preset's
 * star into a favourite change passed up to the delegate. The list box model creates rows and
 * calls setObject each time a row is reused for another object.
 */
#include "ui/UI/Overlays/Browser/BrowserListBoxItem.h"

#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/Preset/Preset.h"

BrowserListBoxItem::BrowserListBoxItem(BrowserListBoxItemDelegate* itemDelegate)
    : delegate(itemDelegate), button(std::make_unique<BrowserItemButton>())
{
    addAndMakeVisible(*button);
    // The row itself takes no clicks, but its children may.
    setInterceptsMouseClicks(false, true);
    // The handler reads the row's object when clicked, so a reused row never acts on the
    // object it showed before.
    button->onClick = [this] { updateToggleState(object, button.get()); };
}

BrowserListBoxItem::~BrowserListBoxItem() = default;

void BrowserListBoxItem::setObject(PresetObject* newObject)
{
    object = newObject;
    button->object = newObject;
    // A null object keeps the button's previous enabled state; the button paints nothing for it
    // anyway.
    if (object == nullptr)
        return;
    if (auto* preset = dynamic_cast<Preset*>(object))
    {
        // Only preset rows get a clickable star. Folder icons are disabled and let clicks through,
        // so a click on a folder icon selects the row.
        button->setEnabled(true);
        button->setInterceptsMouseClicks(true, true);
        // This mirrors the favourite flag without firing onClick, so showing a row never changes a
        // favourite.
        button->setToggleState(preset->favourite, juce::dontSendNotification);
    }
    else
    {
        button->setEnabled(false);
        button->setInterceptsMouseClicks(false, false);
    }
    repaint();
}

void BrowserListBoxItem::updateToggleState(PresetObject* clicked, BrowserItemButton* clickedButton)
{
    auto* preset = dynamic_cast<Preset*>(clicked);
    if (preset == nullptr)
        return;
    // The toggle has already flipped when onClick runs, so its new state is the preset's new flag.
    preset->setIsFavorite(clickedButton->getToggleState());
    if (delegate != nullptr)
        delegate->onPresetFav(preset);
}

void BrowserListBoxItem::resized()
{
    const int h = getHeight();
    // The button is a square of the row's height less a one-pixel margin on each side. For
    // example, a 30-pixel row gets a 28-by-28 button.
    button->setBounds(1, 1, h - 2, h - 2);
}

void BrowserListBoxItem::paint(juce::Graphics& g)
{
    if (object == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    g.setFont(Krelix::getFontLight().withHeight(0.75f * (float) h));
    g.setColour(juce::Colours::white);
    // The name starts 6 pixels past the button's right edge and is cut short with an ellipsis if
    // it does not fit.
    g.drawText(object->name, 6 + (h - 2), 1, w - 6 - (h - 2), h - 2, juce::Justification::centredLeft, true);
}
