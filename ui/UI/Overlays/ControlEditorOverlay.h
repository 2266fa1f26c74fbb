#pragma once

#include "ui/Editors/EditableParameter.h"
#include "ui/UI/Overlays/ControlEditorParameterDelegate.h"
#include "ui/UI/Overlays/Overlay.h"

#include <memory>
#include <vector>

class ControlEditorParameter;

// The value-entry overlay a right-click on a control opens: a blue panel in the middle of the page
// with one row per parameter of the control, at most two, side by side. A row's OK, Return or
// "Set to default value" closes it; so does a click outside the panel, which changes nothing.
// Message thread only.
class ControlEditorOverlay : public Overlay, public ControlEditorParameterDelegate
{
public:
    // The rows set the parameters of this tree.
    explicit ControlEditorOverlay(juce::AudioProcessorValueTreeState& tree);
    ~ControlEditorOverlay() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void onConfirm() override;

    // One row per entry, the first on the left; entries past the second are not shown. The first
    // row's field ends with the keyboard focus when the overlay shows.
    void setControls(std::vector<EditableParameter> list);

    ControlEditorParameter& getRow(int index) const { return *rows[(size_t) index]; }
    const std::vector<EditableParameter>& getParameters() const noexcept { return parameters; }

private:
    std::vector<std::unique_ptr<ControlEditorParameter>> rows; // always two
    std::vector<EditableParameter> parameters;
};
