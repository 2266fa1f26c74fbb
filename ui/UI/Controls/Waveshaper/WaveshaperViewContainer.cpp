/*
 * Holds a WaveshaperWindow and writes its public fields directly. The colour, grey, algorithm and
 * value setters copy into the window and repaint it only when something changed. attach looks up
 * the two edit parameters in the tree. Without them the window's drag does nothing and it draws no
 * offset line.
 */
#include "ui/UI/Controls/Waveshaper/WaveshaperViewContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

WaveshaperViewContainer::WaveshaperViewContainer(Parameter* parameter, std::string title)
    : UIContainer(parameter, std::move(title))
{
    // Both constructors pass through here, so the window is always a child.
    addAndMakeVisible(window);
}

WaveshaperViewContainer::WaveshaperViewContainer(Parameter* parameter, Parameter* vertical, Parameter* horizontal,
                                                 std::string title)
    : WaveshaperViewContainer(parameter, std::move(title))
{
    // The delegating constructor has already added the window; only the two edit parameters are
    // added here.
    window.verticalParameter = vertical;
    window.horizontalParameter = horizontal;
}

void WaveshaperViewContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // The tree is stored even without edit parameters, so a press still begins an undo step.
    window.tree = &tree;
    if (window.verticalParameter == nullptr || window.horizontalParameter == nullptr)
        return;
    window.verticalHostParameter = tree.getParameter(window.verticalParameter->name);
    // A name missing from the tree gives null here, with the same effect.
    window.horizontalHostParameter = tree.getParameter(window.horizontalParameter->name);
}

void WaveshaperViewContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin();
    const float top = getTopMargin();
    // The curve takes the title's place too: the instrument's view has an empty title.
    window.setBounds((int) left, (int) top, (int) ((float) getWidth() - left - getRightMargin()),
                     (int) ((float) getHeight() - top - getBottomMargin()));
}

void WaveshaperViewContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    window.mainColour = colour;
}

void WaveshaperViewContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    window.isGrey = grey;
}

void WaveshaperViewContainer::setAlgorithm(WaveshaperWindow::Algorithm algorithm)
{
    // An unchanged algorithm returns without a repaint.
    if (algorithm == window.algorithm)
        return;
    window.algorithm = algorithm;
    window.repaint();
}

void WaveshaperViewContainer::setValues(float offset, float depth, float period, float strength)
{
    bool changed = false;
    // A NaN never equals itself: it always counts as a change.
    const auto store = [&changed](float& field, float value) {
        if (!(field == value))
        {
            field = value;
            changed = true;
        }
    };
    store(window.offset, offset);
    store(window.depth, depth);
    store(window.period, period);
    store(window.strength, strength);
    // One repaint covers all four fields, however many changed.
    if (changed)
        window.repaint();
}
