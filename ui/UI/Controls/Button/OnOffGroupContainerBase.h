#pragma once

#include "ui/UI/Controls/Button/SimpleButtonContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;

// A grid of on/off buttons, filled row by row, with an optional select-all button in the cell
// after them. The last visible cell fills the rest of its row, so with two columns an odd count
// ends in one button across the whole row. The buttons listen to the tree themselves: the group
// only passes the editor's attach and ticks on to them.
class OnOffGroupContainerBase : public UIContainer
{
public:
    // values are for the subclasses.
    OnOffGroupContainerBase(std::vector<Parameter*> parameters, std::string title, std::vector<std::string> values);
    ~OnOffGroupContainerBase() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;

    // At least one: a count of 0 is taken as 1.
    void setColumnsCount(unsigned long count);
    // Shows the first count cells and hides the rest; 0 shows every cell.
    void setVisibleButtonCount(unsigned long count);
    // Button i takes lists[i] as its on and off texts; the select-all button keeps its own.
    void setStringValues(std::vector<std::vector<std::string>> lists);

    size_t buttonCount() const { return buttons.size(); }
    OnOffContainer& getButton(size_t index) { return *buttons[index]; }
    SimpleButtonContainer* getSelectAllButton() { return selectAllButton.get(); }

protected:
    // Takes the button, shown without title and margins.
    void addButton(std::unique_ptr<OnOffContainer> button);

    std::unique_ptr<SimpleButtonContainer> selectAllButton; // null unless added
    std::vector<std::unique_ptr<OnOffContainer>> buttons;
    unsigned long columnsCount = 2;
    unsigned long visibleButtonCount = 0;
};
