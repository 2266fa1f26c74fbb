/*
 * Binds a DoubleSliderView to two tree parameters and relays calls to it. The constructor gives
 * the view both parameters and their settings. attach drops the settings of any end the tree
 * lacks, registers this container as listener for the rest, and only then gives the view the tree.
 * Tree callbacks and editor ticks go straight to the view, which stores values and applies them
 * later. Right presses become a list of the bound ends, handed to the delegate.
 */
#include "ui/UI/Controls/Slider/DoubleSliderContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/TreeListening.h"
#include "ui/UI/Controls/UIContainerDelegate.h"

DoubleSliderContainer::DoubleSliderContainer(Parameter* low, Parameter* high, std::string title,
                                             std::vector<juce::Colour> colours)
    : UIContainer(low, std::move(title)), view(std::make_unique<DoubleSliderView>())
{
    // The editor's tick calls update, which applies the values that parameterChanged stored.
    updatesOnTimer = true;
    addAndMakeVisible(*view);
    view->lowParameter = low;
    view->highParameter = high;
    if (low != nullptr)
        view->lowSettings = std::make_unique<DoubleSliderView::ParameterSettings>(*low);
    if (high != nullptr)
        view->highSettings = std::make_unique<DoubleSliderView::ParameterSettings>(*high);
    view->setRegionColours(colours);
}

DoubleSliderContainer::~DoubleSliderContainer()
{
    // valueTreeState is set only by attach, so before attach no listener was registered; ends
    // whose settings attach dropped are skipped, matching the ones it listened to.
    if (view->valueTreeState == nullptr)
        return;
    for (const auto* settings : { view->lowSettings.get(), view->highSettings.get() })
        if (settings != nullptr)
            view->valueTreeState->removeParameterListener(settings->identifier, this);
}

void DoubleSliderContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // An end the tree does not hold stays unbound. Its settings go before anything listens: the
    // listener reads both ends' settings, on any thread, from the moment it is registered.
    for (std::unique_ptr<DoubleSliderView::ParameterSettings>* settings : { &view->lowSettings, &view->highSettings })
        if (*settings != nullptr && tree.getParameter((*settings)->identifier) == nullptr)
            settings->reset();
    if (view->lowSettings != nullptr)
        view->lowHostParameter = TreeListening::listen(tree, view->lowSettings->identifier, *this);
    if (view->highSettings != nullptr)
        view->highHostParameter = TreeListening::listen(tree, view->highSettings->identifier, *this);
    // Set last: the view writes to the tree only once this is non-null.
    view->valueTreeState = &tree;
}

void DoubleSliderContainer::parameterChanged(const juce::String& parameterID, float newValue)
{
    view->parameterChanged(parameterID, newValue);
}

void DoubleSliderContainer::update()
{
    view->update();
}

void DoubleSliderContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    view->isGrey = grey;
}

void DoubleSliderContainer::setIsGrey(const std::vector<bool>& regions)
{
    view->setRegionGrey(regions);
}

void DoubleSliderContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin();
    const float top = getTopMargin();
    // Placed below the label and inside the margins: with width 200 and side margins of 10 each,
    // the view is 180 wide.
    view->setBounds((int) left, (int) (top + labelHeight), (int) ((float) getWidth() - (left + getRightMargin())),
                    (int) ((float) getHeight() - labelHeight - (top + getBottomMargin())));
}

void DoubleSliderContainer::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown() || delegate == nullptr || !isNewPress(event))
        return;
    // The low end comes first, and each end is listed only if its settings survived attach.
    std::vector<ControlParameter> records;
    if (view->lowSettings != nullptr)
        records.emplace_back(convertStringForDisplay(view->lowSettings->identifier), view->lowParameter);
    if (view->highSettings != nullptr)
        records.emplace_back(convertStringForDisplay(view->highSettings->identifier), view->highParameter);
    delegate->onRightClickOnControl(records);
}
