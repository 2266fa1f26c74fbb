#pragma once

#include "ui/LookAndFeel/ComboBoxLookAndFeel.h"
#include "ui/UI/Controls/DropdownList/CustomArrowButton.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/UIContainer.h"

#include <map>
#include <string>
#include <vector>

class DropdownListContainerDelegate;
class Parameter;

// A choice parameter as the text (or picture) of its current item between a "previous" and a
// "next" arrow (control kind 16). A click on the item opens the pop-up list of all items, where a
// different choice is an undo step of its own; the arrows step to the neighbouring item, wrapping
// at both ends, and continue the current undo step rather than begin one. The value is the item's
// position in the list (item ids are positions + 1).
//
// It listens to the parameter tree itself: the value arrives on whichever thread changed it and
// is only stored there; the next editor tick shows it.
class DropdownListContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    struct DropdownItem
    {
        std::string title;
        bool isSectionHeader = false; // a heading: not an item, not selectable
    };

    // The items are the parameter's own names of its whole values; when it names none, titles,
    // spaced before each capital ("SawDown" shows as "Saw Down"). colours: one per item, or none
    // for every item in the main colour.
    DropdownListContainer(ParameterBase* parameter, std::string title, std::vector<std::string> titles,
                          std::vector<juce::Colour> colours);
    ~DropdownListContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Every item in the main colour from now on; later setColors calls change nothing.
    void forceUseMainColor();
    void useArrows(bool use);
    // The items show as these pictures, one per item, in the list and in the control.
    void initWithImages(std::vector<juce::Image> images);
    void setTitles(std::vector<std::string> titles);
    // Each key a heading over its titles, in key order.
    void setTitles(std::map<std::string, std::vector<std::string>> groups);
    void setTitles(std::vector<DropdownItem> items);
    // One colour per item; an item beyond the list takes the main colour. Nothing while the main
    // colour is forced or the items are pictures.
    void setColors(std::vector<juce::Colour> colours);
    // Shows the item at the next tick; for a list bound to no parameter.
    void setIndex(int index);

    void onPreviousClick();
    void onNextClick();
    void onDropdownItemSelected();

    int getIndex() const { return selectedIndex; }
    const juce::StringArray& getItemTexts() const { return itemTexts; }
    juce::Label& getLabel() { return label; }
    juce::ImageComponent& getImageView() { return imageView; }
    juce::ComboBox& getComboBox() { return comboBox; }
    CustomArrowButton& getPreviousArrow() { return previousArrow; }
    CustomArrowButton& getNextArrow() { return nextArrow; }

    DropdownListContainerDelegate* selectionDelegate = nullptr; // not owned

private:
    void rebuildWithColours(const std::vector<juce::Colour>& colours);
    void addItem(int id, const juce::String& text, juce::Colour colour);
    void applyShownColour();
    // The arrows' step: written without an undo step of its own.
    void stepTo(int index);
    // A choice in a list bound to no parameter.
    void notifySelection(int index);

    Parameter* choiceParameter = nullptr; // not owned; null for a display-only parameter
    bool arrowsOn = true;
    bool useItemColours = false;
    bool mainColourForced = false;
    ComboBoxLookAndFeel lookAndFeel; // declared before the combo box, which it outlives
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    juce::StringArray itemTexts; // selectable items only, in list order
    std::vector<juce::Image> images;
    int selectedIndex = 0; // message thread
    PendingValue<int> pending;
    juce::Label label;
    juce::ImageComponent imageView;
    juce::ComboBox comboBox;
    CustomArrowButton previousArrow { "previous", 0.5f, Krelix::blue };
    CustomArrowButton nextArrow { "next", 0.0f, Krelix::blue };
};
