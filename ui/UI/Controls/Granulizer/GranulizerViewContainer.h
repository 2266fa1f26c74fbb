#pragma once

#include "ui/UI/Controls/Granulizer/GrainsComponent.h"
#include "ui/UI/Controls/Granulizer/GranulizerViewBackground.h"
#include "ui/UI/Controls/UIContainer.h"

#include <string>

class ParameterUI;

// The grains of a granular engine over a floor grid (control kind 18). It binds no parameter and
// needs no editor tick: its owner hands it the grains, and it redraws them 30 times a second.
class GranulizerViewContainer : public UIContainer
{
public:
    GranulizerViewContainer(ParameterUI* parameter, std::string title);

    // Draws nothing: no side ticks, no icon.
    void paint(juce::Graphics& g) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;

    // count entries of ten floats each; see GrainsComponent.
    void setGrains(int count, float** grains);

    GranulizerViewBackground& getBackground() { return background; }
    GrainsComponent& getGrainsView() { return grainsView; }

private:
    GranulizerViewBackground background;
    GrainsComponent grainsView;
};
