#pragma once

#include "ui/UI/ContainerBuilder.h"

// The instrument's control factory: builds every control kind 0 to 32 (ContainerType), the ten
// of the instrument's own design and those a design may ask for beyond them, and hands back null
// for any other kind.
//
// It never throws into the editor: a record whose parameters cannot make its control builds
// none, and a design-validation test names it. A record cannot make its control when its main
// parameter is missing or of the other class (a Parameter where the kind edits one, a ParameterUI
// where it shows display values), when it has fewer extras than its kind reads, or, for the
// waveform knob, no picture name. Exceptions: the waveshaper view takes no main parameter (it shows
// display values the editor pushes), the drop-down takes any, the simple button may have none (it
// then only reports clicks) and the double filter sorts its parameters by unit. An extra of the
// wrong class is passed on as null, keeping the extras' positions.
class SpraxContainerBuilder : public ContainerBuilder
{
public:
    UIContainer* build(ParameterBase* parameter, std::string label, int type, std::vector<ParameterBase*> extras,
                       std::vector<std::string> values, std::vector<juce::Colour> colours) override;
};
