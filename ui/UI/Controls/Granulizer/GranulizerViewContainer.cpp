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
    const float left = getLeftMargin();
    const float top = getTopMargin();
    const juce::Rectangle<int> content((int) left, (int) (top + labelHeight),
                                       (int) ((float) getWidth() - (left + getRightMargin())),
                                       (int) ((float) getHeight() - labelHeight - (top + getBottomMargin())));
    background.setBounds(content);
    grainsView.setBounds(content);
}

void GranulizerViewContainer::setGrains(int count, float** grains)
{
    grainsView.setGrains(count, grains);
}
