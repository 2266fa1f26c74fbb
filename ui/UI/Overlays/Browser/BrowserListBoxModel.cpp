/*
 * Backs a juce::ListBox with a plain vector of object pointers. The list box asks the model for
 * the row count, the row backgrounds and the row components. The model reports selection changes
 * and favourite changes to its delegate. Rows it creates get the model itself as their delegate,
 * so star clicks pass through onPresetFav to the model's delegate.
 */
#include "ui/UI/Overlays/Browser/BrowserListBoxModel.h"

#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>

void BrowserListBoxModel::setElements(std::vector<PresetObject*> newElements)
{
    elements = std::move(newElements);
}

int BrowserListBoxModel::getIndexOfElement(PresetObject* object) const
{
    // This is a linear search. An object listed twice is found at its first row.
    const auto found = std::find(elements.begin(), elements.end(), object);
    return found == elements.end() ? -1 : (int) (found - elements.begin());
}

int BrowserListBoxModel::getNumRows()
{
    return (int) elements.size();
}

void BrowserListBoxModel::paintListBoxItem(int rowNumber, juce::Graphics& g, int width, int height,
                                           bool rowIsSelected)
{
    // The list box may paint rows past the end of the list; they keep the list's background.
    if (!juce::isPositiveAndBelow(rowNumber, (int) elements.size()))
        return;
    // Rows are striped: even rows are brightened by 0.04 and odd rows by 0.08. The selection
    // colour replaces both.
    juce::Colour colour = Krelix::background.brighter(rowNumber % 2 == 0 ? 0.04f : 0.08f);
    if (rowIsSelected)
        colour = Krelix::blue;
    g.setColour(colour);
    g.fillRect(1, 1, width - 2, height - 2);
}

juce::Component* BrowserListBoxModel::refreshComponentForRow(int rowNumber, bool,
                                                             juce::Component* existingComponentToUpdate)
{
    // The list box owns the components returned here and hands back only those this method made,
    // so the cast holds.
    auto* item = static_cast<BrowserListBoxItem*>(existingComponentToUpdate);
    if (item == nullptr)
        item = new BrowserListBoxItem(this);
    // Rows past the end still get a component, which holds null and so paints nothing.
    item->setObject(juce::isPositiveAndBelow(rowNumber, (int) elements.size()) ? elements[(size_t) rowNumber]
                                                                                : nullptr);
    return item;
}

void BrowserListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    // A row past the end can be reported while the list box has not yet caught up with a
    // shorter list: it stands for no object.
    if (delegate != nullptr && juce::isPositiveAndBelow(lastRowSelected, (int) elements.size()))
        delegate->onItemSelected(this, elements[(size_t) lastRowSelected], lastRowSelected);
}

void BrowserListBoxModel::onPresetFav(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetFav(preset);
}
