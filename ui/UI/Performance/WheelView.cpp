/*
 * Wraps a vertical 0-to-1 slider and sends its changes to the delegate with the wheel's type.
 * Values from the host are stored by setValue() and applied by update() with an asynchronous
 * notification, so they reach the delegate as user moves do. The pitch wheel is put back to 0.5
 * each time a drag ends.
 */
#include "ui/UI/Performance/WheelView.h"

namespace
{
constexpr double pitchWheelCentre = 0.5;
}

WheelView::WheelView(WheelViewDelegate* delegate, WheelViewDelegate::WheelType type)
    : delegate(delegate),
      type(type),
      slider(std::make_unique<juce::Slider>(juce::Slider::LinearVertical, juce::Slider::NoTextBox))
{
    // The look-and-feel is a member, so the destructor must detach it from the slider.
    slider->setLookAndFeel(&lookAndFeel);
    slider->setRange(0.0, 1.0);
    slider->addListener(this);
    if (type == WheelViewDelegate::pitchWheel)
        slider->setValue(pitchWheelCentre, juce::dontSendNotification);
    addAndMakeVisible(*slider);
}

WheelView::~WheelView()
{
    // Removing the listener first stops a pending notification from reaching a half-destroyed
    // view.
    slider->removeListener(this);
    slider->setLookAndFeel(nullptr);
}

void WheelView::paint(juce::Graphics&) {}

void WheelView::resized()
{
    slider->setBounds(getLocalBounds());
}

void WheelView::setValue(float value) noexcept
{
    pendingValue.store(value);
}

void WheelView::update()
{
    float value = 0.0f;
    // The slider moves only when take() yields a value, so ticks with nothing new leave it where
    // it is.
    if (pendingValue.take(value))
        slider->setValue(value, juce::sendNotificationAsync);
}

void WheelView::sliderValueChanged(juce::Slider*)
{
    if (delegate != nullptr)
        delegate->onWheelValueChanged(type, (float) slider->getValue());
}

void WheelView::sliderDragEnded(juce::Slider*)
{
    // Spring-back goes through the normal notification path, so the delegate hears the centre
    // value.
    if (type == WheelViewDelegate::pitchWheel)
        slider->setValue(pitchWheelCentre, juce::sendNotificationAsync);
}
