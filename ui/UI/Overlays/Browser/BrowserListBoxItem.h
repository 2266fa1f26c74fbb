#pragma once

#include "ui/UI/Overlays/Browser/BrowserItemButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Preset;
class PresetObject;

class BrowserListBoxItemDelegate
{
public:
    virtual ~BrowserListBoxItemDelegate() = default;
    // The preset's favourite flag has just been changed by its star.
    virtual void onPresetFav(Preset* preset) = 0;
};

// One row of a browser list: the icon button and the object's name. The row itself lets clicks
// through to the list box, which selects the row; only the star takes its own clicks. The list
// box owns its rows and gives a reused row its new object.
class BrowserListBoxItem : public juce::Component
{
public:
    explicit BrowserListBoxItem(BrowserListBoxItemDelegate* delegate);
    ~BrowserListBoxItem() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Null for a row past the end of the list, which then shows nothing.
    void setObject(PresetObject* newObject);
    PresetObject* getObject() const noexcept { return object; }
    BrowserItemButton& getButton() noexcept { return *button; }

    // The star's click handler.
    void updateToggleState(PresetObject* clicked, BrowserItemButton* clickedButton);

private:
    BrowserListBoxItemDelegate* delegate; // not owned
    PresetObject* object = nullptr;       // not owned
    std::unique_ptr<BrowserItemButton> button;
};
