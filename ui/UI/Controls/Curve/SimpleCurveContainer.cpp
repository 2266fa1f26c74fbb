/*
 * Connects a curvature parameter, an optional display-only parameter and an optional mode
 * parameter to a SimpleCurveView and a small RadioContainer. attach finds the parameters in the
 * tree, hands the view their host parameter and feedback slots, and registers this object as a
 * listener for the curvature and, when the tree has it, the mode. parameterChanged only stores
 * what arrives, on whatever thread sends it. update, on the editor tick, takes the stored values
 * into the view and then lets the view poll and repaint. setUseNegativeCurve pins the mode, after
 * which mode changes are still received but ignored.
 */
#include "ui/UI/Controls/Curve/SimpleCurveContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/TreeListening.h"

#include <cmath>

SimpleCurveContainer::SimpleCurveContainer(Parameter* curvature, std::string title, ParameterUI* feedback,
                                           Parameter* mode)
    : UIContainer(curvature, title), feedbackParameter(feedback)
{
    addAndMakeVisible(view);
    updatesOnTimer = true;
    if (mode != nullptr)
    {
        modeSelector = std::make_unique<RadioContainer>(mode, title, std::vector<std::string> {});
        // Three characters per button and no title keep the selector small enough for the corner
        // resized gives it.
        modeSelector->setMaxTextCharacterCount(3);
        modeSelector->setDisplayTitle(false);
        addAndMakeVisible(*modeSelector);
    }
}

SimpleCurveContainer::~SimpleCurveContainer()
{
    // tree is set only once attach found the curvature in the tree, so a null tree means no
    // listener was ever added and there is nothing to remove.
    if (tree == nullptr)
        return;
    tree->removeParameterListener(parameter->name, this);
    // listensToMode is set only after the mode listener was really added, so this removal always
    // matches an addition.
    if (listensToMode)
        tree->removeParameterListener(modeSelector->getParameter()->name, this);
}

void SimpleCurveContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    if (parameter == nullptr)
        return;
    juce::RangedAudioParameter* curvature = TreeListening::listen(newTree, parameter->name, *this);
    // A tree without the curvature leaves tree null and attaches neither the view nor the mode
    // selector.
    if (curvature == nullptr)
        return;
    tree = &newTree;
    // The modulated slot is looked up by the curvature's id; with no display-only parameter the
    // view gets an empty slot and draws no dots.
    view.attach(newTree, curvature, FeedbackSlot::find(newTree, parameter->id),
                feedbackParameter != nullptr ? FeedbackSlot::find(newTree, feedbackParameter->id) : FeedbackSlot());
    if (modeSelector == nullptr)
        return;
    modeSelector->attach(newTree);
    ParameterBase* mode = modeSelector->getParameter();
    // The mode is listened to only when the tree has it; otherwise the curve keeps its current
    // mode.
    if (juce::RangedAudioParameter* host = newTree.getParameter(mode->name))
    {
        newTree.addParameterListener(mode->name, this);
        listensToMode = true;
        // The host value is normalised, so rounding picks negative-curve mode from 0.5 upwards: 0
        // stays unipolar, 1 becomes bipolar.
        if (!negativeCurveFixed)
            view.setUseNegativeCurve(std::round(host->getValue()) != 0.0f);
    }
}

void SimpleCurveContainer::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Compared as characters: no string is made on the audio thread.
    if (parameterID == parameter->name.c_str())
        pendingCurvature.store(newValue);
    else
        pendingMode.store(newValue);
}

void SimpleCurveContainer::update()
{
    float value = 0.0f;
    // The value itself is not used, since the view reads the curvature from the tree when it
    // paints; its arrival only marks a repaint.
    if (pendingCurvature.take(value))
        view.setValue(value);
    // A fixed mode is decided here, on the message thread, where it is set.
    if (pendingMode.take(value) && !negativeCurveFixed)
        view.setUseNegativeCurve(std::round(value) != 0.0f);
    // This runs on every tick, even when nothing is pending, because the view polls the modulated
    // and display-only values itself.
    view.update();
    if (modeSelector != nullptr)
        modeSelector->update();
}

void SimpleCurveContainer::setUseNegativeCurve(bool negative)
{
    // The flag is set before the view is told, so a mode value taken in a later update can no
    // longer undo this choice.
    negativeCurveFixed = true;
    view.setUseNegativeCurve(negative);
}

void SimpleCurveContainer::setFeedbackValuesCount(unsigned long count)
{
    view.setFeedbackValuesCount((size_t) count);
}

void SimpleCurveContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    view.mainColour = colour;
    if (modeSelector != nullptr)
        modeSelector->setMainColor(colour);
}

void SimpleCurveContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    view.isGrey = grey;
    if (modeSelector != nullptr)
        modeSelector->setIsGrey(grey);
}

void SimpleCurveContainer::resized()
{
    UIContainer::resized();
    // The view fills the space under the label inside the margins. The selector takes the right
    // fifth of that width and a quarter of the view's height for each button, anchored to the
    // bottom: w = 100, h = 80 and two buttons give a 20 by 40 box at x = left + 80.
    const float left = getLeftMargin();
    const float top = getTopMargin() + labelHeight;
    const float w = (float) getWidth() - left - getRightMargin();
    const float h = (float) getHeight() - labelHeight - getTopMargin() - getBottomMargin();
    view.setBounds((int) left, (int) top, (int) w, (int) h);
    if (modeSelector != nullptr)
    {
        const float selectorHeight = 0.25f * h * (float) modeSelector->buttonsCount();
        modeSelector->setBounds((int) (left + w - 0.2f * w), (int) (top + h - selectorHeight), (int) (0.2f * w),
                                (int) selectorHeight);
    }
}
