#pragma once

#include "ui/UI/ContainerBuilder.h"

// The instrument's control factory: builds the ten control kinds of its design (slider, knob,
// on/off button, filter pad, radio selector, peak meter, drop-down list, curve sequencer,
// waveshaper view, envelope editor) and hands back null for any other kind.
//
// It never throws into the editor: a record whose parameters cannot make its control (a main
// parameter of the wrong class, too few extras) builds none, and a design-validation test names
// it. The waveshaper view alone takes no main parameter: it shows display values the editor
// pushes. An extra of the wrong class is passed on as null, keeping the extras' positions.
class SpraxContainerBuilder : public ContainerBuilder
{
public:
    UIContainer* build(ParameterBase* parameter, std::string label, int type, std::vector<ParameterBase*> extras,
                       std::vector<std::string> values, std::vector<juce::Colour> colours) override;
};
