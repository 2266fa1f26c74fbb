/*
 * Lays the floor grid and the grains view over the same content area and forwards the owner's
 * grains to the grains view. The background is added first, so the grains draw above it.
 */
#include "ui/UI/Controls/Granulizer/GranulizerViewContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

GranulizerViewContainer::GranulizerViewContainer(ParameterUI* parameter, std::string title)
    : UIContainer(parameter, std::move(title))
{
    addAndMakeVisible(background);
    addAndMakeVisible(grainsView);
}

void GranulizerViewContainer::paint(juce::Graphics&) {}

void GranulizerViewContainer::attach(juce::AudioProcessorValueTreeState&) {}

void GranulizerViewContainer::resized()
{
    UIContainer::resized();
    background.setBounds(getContentBounds());
    grainsView.setBounds(getContentBounds());
}

void GranulizerViewContainer::setGrains(int count, float** grains)
{
    grainsView.setGrains(count, grains);
}
