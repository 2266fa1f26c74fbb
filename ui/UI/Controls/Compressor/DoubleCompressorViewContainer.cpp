/*
 * Hosts a DoubleCompressorWindow and feeds it what it draws: the threshold host parameters and the
 * level record at attach, and the slopes, knee, level buffer and lower-part visibility from the
 * owner. The window reads peakViewShown through a pointer into this container. The view state and
 * mute both feed that flag and the grey state, and each of their setters recomputes both.
 */
#include "ui/UI/Controls/Compressor/DoubleCompressorViewContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

DoubleCompressorViewContainer::DoubleCompressorViewContainer(ParameterUI* parameter, Parameter* upper, Parameter* lower,
                                                             std::string title)
    : UIContainer(parameter, std::move(title)), upper(upper), lower(lower)
{
    // The window reads the flag through this pointer each time it paints.
    window.peakViewShown = &peakViewShown;
    addAndMakeVisible(window);
    updatesOnTimer = true;
}

void DoubleCompressorViewContainer::mouseDown(const juce::MouseEvent& event)
{
    // A right press offers the two thresholds instead of the display-only parameter.
    offerOnRightPress(event, { upper, lower });
}

void DoubleCompressorViewContainer::resized()
{
    UIContainer::resized();
    window.setBounds(getContentBounds());
}

void DoubleCompressorViewContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    window.tree = &tree;
    if (upper != nullptr)
        window.upper = tree.getParameter(upper->name);
    if (lower != nullptr)
        window.lower = tree.getParameter(lower->name);
    // The level record is taken whatever its size; the window reads only its first value.
    if (parameter != nullptr)
        window.level = FeedbackSlot::find(tree, parameter->id);
}

void DoubleCompressorViewContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    window.mainColour = colour;
}

void DoubleCompressorViewContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    window.isGrey = grey;
}

void DoubleCompressorViewContainer::update()
{
    window.update();
}

void DoubleCompressorViewContainer::setAboveRatio(float ratio)
{
    // Example: a ratio of 4 gives a slope of 0.25.
    window.slopeAbove = 1.0f / ratio;
}

void DoubleCompressorViewContainer::setBelowRatio(float ratio)
{
    window.slopeBelow = 1.0f / ratio;
}

void DoubleCompressorViewContainer::setKneeValue(float decibels)
{
    window.knee = decibels;
}

void DoubleCompressorViewContainer::setPeakBuffer(const float* levels)
{
    window.ownerLevel = levels;
}

void DoubleCompressorViewContainer::setBelowCompressorVisibility(bool visible)
{
    window.lowerVisible = visible;
    // Calling update here lets the window take the new flag and repaint now rather than at the
    // next tick.
    update();
}

void DoubleCompressorViewContainer::setCompressorViewState(bool on)
{
    viewState = on;
    computePeakViewState();
    computeGreyState();
}

void DoubleCompressorViewContainer::setCompressorViewMute(bool muted)
{
    mute = muted;
    computePeakViewState();
    computeGreyState();
}

void DoubleCompressorViewContainer::computePeakViewState()
{
    // The level shows only while the view is on and not muted.
    peakViewShown = viewState && !mute;
}

void DoubleCompressorViewContainer::computeGreyState()
{
    // Grey follows the view state alone; muting does not grey the control.
    setIsGrey(!viewState);
}
