#pragma once

#include "ui/UI/ParameterGroup.h"
#include "ui/UI/UIColumn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class LEDContainer;
class OnOffContainer;
class UIContainer;

// A titled, coloured panel of weighted columns, each a stack of control slots measured in rows.
// Its title row may carry a state switch (a parameter that has no slot of its own) and an activity
// LED; with stateGovernsSection its controls grey while the state switch is off, by an enable
// rule of its own that the editor evaluates with the design's.
//
// The editor hands it the controls of its parameters (addControl) and keeps them. A slot whose
// control never arrived stays empty: a design-validation test catches it, the editor does not.
class Section : public juce::Component
{
public:
    // Negative state and LED ids for none.
    Section(std::vector<UIColumn> columns, std::string title, juce::Colour colour, int stateParameter, int ledParameter,
            bool hideTitle, bool paintBackground, bool stateGovernsSection);
    ~Section() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The ids whose controls this section shows: the title-row switch (when it has no slot), the
    // LED, then every slot's id followed by its alternatives.
    std::vector<int> getParams() const;
    bool containsParam(int id) const;
    int getColumnCount() const { return (int) columns.size(); }

    // Shows the control: in the title row for the state switch without a slot (an
    // OnOffContainer) and the LED (an LEDContainer), else in its slot.
    void addControl(int id, UIContainer* container);
    // Gives every control the section's colour and hides the alternatives until a swap rule shows
    // one.
    void initControls();
    // Gives the section a new colour: its title, its background, and the controls of every slot
    // whose id is not in except (with the slot's alternatives, the state switch and the LED).
    void setColor(juce::Colour newColour, std::vector<int> except);

    juce::Colour getColour() const { return colour; }
    const std::string& getTitle() const { return title; }
    // The rule of the state switch; null without one. Owned by the section.
    ParameterGroup* getStateGroup() const { return stateGroup.get(); }
    OnOffContainer* getStateButton() const { return stateButton; }
    LEDContainer* getLED() const { return led; }

private:
    static bool checkIfStateParamIsInStack(const std::vector<UIColumn>& columns, int stateParameter);
    void initTitle();

    juce::Colour colour;
    std::unique_ptr<ParameterGroup> stateGroup;
    std::string title;
    std::vector<UIColumn> columns;
    juce::Label titleLabel;
    juce::Rectangle<int> innerArea;
    float titleHeight = 0.0f;
    std::map<int, UIContainer*> controls; // not owned
    bool hideTitle;
    bool paintBackground;
    bool stateGovernsSection;
    int stateParameter;
    int ledParameter;
    OnOffContainer* stateButton = nullptr; // not owned
    bool stateHasNoSlot = false;
    LEDContainer* led = nullptr; // not owned
};
