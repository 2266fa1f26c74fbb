/*
 * Connects a CompressorWindow to the tree. attach gives the window the tree, the record of display
 * values and the two host parameters it drags, and each editor tick calls the window's update.
 */
#include "ui/UI/Controls/Compressor/CompressorViewContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

CompressorViewContainer::CompressorViewContainer(ParameterUI* parameter, Parameter* first, Parameter* second,
                                                 std::string title)
    : UIContainer(parameter, std::move(title)), first(first), second(second)
{
    addAndMakeVisible(window);
    updatesOnTimer = true;
}

void CompressorViewContainer::resized()
{
    UIContainer::resized();
    // The window fills the content area.
    window.setBounds(getContentBounds());
}

void CompressorViewContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    window.tree = &tree;
    if (parameter != nullptr)
    {
        // The five values are read as one record: a parameter with fewer has none of them.
        const FeedbackSlot values = FeedbackSlot::find(tree, parameter->id);
        if (values.size() >= CompressorWindow::valueCount)
            window.values = values;
    }
    if (first != nullptr)
        window.first = tree.getParameter(first->name);
    if (second != nullptr)
        window.second = tree.getParameter(second->name);
}

void CompressorViewContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    // If the colour is unchanged, the repaint is skipped.
    if (window.mainColour == colour)
        return;
    window.mainColour = colour;
    window.repaint();
}

void CompressorViewContainer::update()
{
    window.update();
}
