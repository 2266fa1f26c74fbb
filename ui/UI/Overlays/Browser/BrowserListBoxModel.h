#pragma once

#include "ui/UI/Overlays/Browser/BrowserListBoxItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class BrowserListBoxModel;
class Preset;
class PresetObject;

class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;
    virtual void onItemSelected(BrowserListBoxModel* model, PresetObject* object, int row) = 0;
    virtual void onPresetFav(Preset* preset) = 0;
};

// The content of one browser list (folders or presets): the objects in row order, the row
// backgrounds and one row component per visible row. The preset library owns the objects; the
// owner of the list hands it a new list whenever the library rebuilds its own.
class BrowserListBoxModel : public juce::ListBoxModel, public BrowserListBoxItemDelegate
{
public:
    BrowserListBoxModel() = default;
    ~BrowserListBoxModel() override = default;

    void setDelegate(BrowserListBoxModelDelegate* newDelegate) noexcept { delegate = newDelegate; }
    // The list box is refreshed by its owner.
    void setElements(std::vector<PresetObject*> newElements);
    const std::vector<PresetObject*>& getElements() const noexcept { return elements; }
    // The first row holding exactly this object; -1 when absent.
    int getIndexOfElement(PresetObject* object) const;

    int getNumRows() override;
    void paintListBoxItem(int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow(int rowNumber, bool isRowSelected,
                                            juce::Component* existingComponentToUpdate) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void onPresetFav(Preset* preset) override;

private:
    BrowserListBoxModelDelegate* delegate = nullptr; // not owned
    std::vector<PresetObject*> elements;             // not owned
};
