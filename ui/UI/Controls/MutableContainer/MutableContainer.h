#pragma once

#include "ui/UI/Controls/Knob/KnobContainer.h"
#include "ui/UI/Controls/MutableContainer/MutableConfiguration.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/Radio/RadioContainer.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/Controls/UIContainer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Parameter;

// One panel over up to three parameters whose controls change with a named mode (control kind
// 23). It owns three sliders and three knobs (on the first three parameters), a radio selector
// and an on/off button (both on the second), and stacks the controls the current mode lists, with
// the titles, defaults, ranges and units the mode gives them. Until its owner hands it a
// configuration and a mode it shows nothing.
//
// Position i of a mode's list shows parameter i: its value text in the mode's units, the control
// it greys while it is 0, and its right-click. The tree's values arrive on any thread; each
// position keeps only its latest, which the next editor tick shows.
class MutableContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // One stacked control: its share of the height.
    struct Control
    {
        UIContainer* control = nullptr; // one of the eight
        int weight = 0;
    };

    // The controls go on the first three parameters; a shorter list leaves the rest unbound.
    MutableContainer(std::vector<Parameter*> parameters, std::string title);
    ~MutableContainer() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // The modes, kept by the owner while this container lives; shown from the next setMutation.
    void setConfiguration(const MutableConfiguration::Modes* modes);
    // Shows the mode's controls, with its titles and defaults and the parameters' current values; a
    // mode the configuration lacks shows nothing.
    void setMutation(std::string newMode);
    void updateControls();
    // Shows parameter position's value on the control at that position.
    void updateValue(int position, float value);

    const std::string& getMutation() const { return mode; }
    const std::vector<Control>& getActiveControls() const { return activeControls; }
    SliderContainer& getSlider(int index) { return *sliders[(size_t) index]; }
    KnobContainer& getKnob(int index) { return *knobs[(size_t) index]; }
    RadioContainer& getRadio() { return *radio; }
    OnOffContainer& getOnOffButton() { return *onOffButton; }

private:
    static constexpr int controlledParameters = 3;

    // The current mode's entries; null when the mode is missing.
    const std::vector<const MutableConfiguration::Control*>* currentEntries() const;
    // The current mode's entry at a position; null where it has none.
    const MutableConfiguration::Control* entryAt(size_t position) const;
    std::vector<UIContainer*> allControls() const;
    // The sum of the active controls' weights.
    int totalWeight() const;

    const MutableConfiguration::Modes* configuration = nullptr; // not owned
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::string mode = "Volume";
    std::array<std::unique_ptr<SliderContainer>, controlledParameters> sliders;
    std::array<std::unique_ptr<KnobContainer>, controlledParameters> knobs;
    std::unique_ptr<RadioContainer> radio;
    std::unique_ptr<OnOffContainer> onOffButton;
    std::vector<Control> activeControls;
    std::vector<Parameter*> parameters;                      // not owned; null entries stay unbound
    std::vector<juce::RangedAudioParameter*> hostParameters; // same positions, filled by attach
    // One per parameter position, made at construction: the listener never allocates.
    std::unique_ptr<PendingValue<float>[]> pendingValues;
};
