/*
 * Adds a trigger parameter to the XY pad. The constructor copies the trigger's settings for the
 * view, attach finds its host parameter and registers this container as a listener, and the
 * destructor unregisters only if that registration took place.
 */
#include "ui/UI/Controls/XY/TimeStopXYControlContainer.h"

TimeStopXYControlContainer::TimeStopXYControlContainer(Parameter* x, Parameter* y, Parameter* trigger,
                                                       std::string name)
    : XYControlContainer<TimeStopXYControlView>(x, y, std::move(name))
{
    view->triggerParameter = trigger;
    // Without a trigger the settings stay null, and attach stops right after the base attach.
    if (trigger != nullptr)
        triggerSettings = std::make_unique<XYControlView::ParameterSettings>(*trigger);
    view->triggerSettings = triggerSettings.get();
}

TimeStopXYControlContainer::~TimeStopXYControlContainer()
{
    if (triggerTree != nullptr)
        triggerTree->removeParameterListener(triggerSettings->identifier, this);
}

void TimeStopXYControlContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    XYControlContainer<TimeStopXYControlView>::attach(tree);
    if (triggerSettings == nullptr)
        return;
    view->triggerHostParameter = tree.getParameter(triggerSettings->identifier);
    if (view->triggerHostParameter == nullptr)
        return;
    // Its changes only ask the view for a repaint.
    tree.addParameterListener(triggerSettings->identifier, this);
    triggerTree = &tree;
}

void TimeStopXYControlContainer::setSpeed(float speed)
{
    view->setSpeed(speed);
}

void TimeStopXYControlContainer::setIsTriggerHolding(bool holding)
{
    view->setIsTriggerHolding(holding);
}
