#pragma once

#include "ui/Editors/EditableParameter.h"
#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"
#include "ui/UI/Overlays/ControlEditorParameterDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

// One row of the value-entry overlay: the parameter's name, a field with its current value in the
// units shown beside it, "OK" and "Set to default value". Confirming (OK or Return) sets the
// parameter from the typed number as one undo step. A rate without ShowHertz is shown and typed
// as its period in milliseconds. Message thread only.
class ControlEditorParameter : public juce::Component
{
public:
    // The row sets the parameters of this tree.
    explicit ControlEditorParameter(juce::AudioProcessorValueTreeState& tree);
    ~ControlEditorParameter() override;

    void resized() override;

    // Shows the entry's current value, name and unit. When the row shows, the value field takes
    // the keyboard focus with its whole text selected, so typing replaces it.
    void setControl(EditableParameter entry);
    // The unit text beside the value field, in UTF-8: milliseconds stay "ms" at any size.
    static std::string getUnitString(Parameter* parameter);

    // Sets the parameter from the field's text and tells the delegate. Text that reads as no
    // finite number (say "nan" or "1e999") changes nothing and leaves the row as it is; any other
    // value is kept inside the parameter's range, and a period of 0 or less sets the fastest rate.
    void onConfirm();
    // Sets the parameter's default, whatever the field holds, and tells the delegate.
    void onSetToDefault();

    juce::Label& getNameLabel() noexcept { return *nameLabel; }
    juce::TextEditor& getValueField() noexcept { return *valueField; }
    juce::Label& getUnitLabel() noexcept { return *unitLabel; }
    juce::TextButton& getOkButton() noexcept { return *okButton; }
    juce::TextButton& getDefaultButton() noexcept { return *defaultButton; }

    ControlEditorParameterDelegate* delegate = nullptr; // the overlay; not owned

private:
    bool showsPeriod() const;
    void assign(float plainValue);
    void finish();

    // A custom range shows the host parameter's position 0..1 mapped onto the record's own range;
    // these are the position of a shown value and back.
    float positionOf(float shownValue) const;
    float shownValueOf(float position) const;

    juce::AudioProcessorValueTreeState& tree;
    juce::RangedAudioParameter* hostParameter = nullptr; // the tree's; not owned
    ControlParameter control;                             // the row's parameter and any custom range
    PresetButtonLookAndFeel lookAndFeel; // for the field and the buttons, which it outlives
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::TextEditor> valueField;
    std::unique_ptr<juce::Label> unitLabel;
    std::unique_ptr<juce::TextButton> okButton;
    std::unique_ptr<juce::TextButton> defaultButton;
};
