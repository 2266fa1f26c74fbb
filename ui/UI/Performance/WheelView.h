#pragma once

#include "ui/LookAndFeel/WheelLookAndFeel.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Performance/WheelViewDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A pitch or modulation wheel beside the on-screen keyboard: a vertical slider from 0 (bottom) to
// 1 (top) that reports each new position to its delegate. The pitch wheel starts in the middle
// and springs back there when let go; the modulation wheel starts at the bottom and stays where
// it is left.
//
// Threads: setValue may run on the audio thread (the host's wheels); it only stores the value
// for update(), on the editor's tick, which moves the slider. The slider then reports the new
// position asynchronously, like a position set by the user.
class WheelView : public juce::Component, private juce::Slider::Listener
{
public:
    // The delegate may be null.
    WheelView(WheelViewDelegate* delegate, WheelViewDelegate::WheelType type);
    ~WheelView() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    void setValue(float value) noexcept;
    void update();

    juce::Slider& getSlider() { return *slider; }
    WheelViewDelegate::WheelType getType() const noexcept { return type; }

private:
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;

    WheelViewDelegate* const delegate; // not owned
    WheelLookAndFeel lookAndFeel;      // declared before the slider, which it outlives
    const WheelViewDelegate::WheelType type;
    std::unique_ptr<juce::Slider> slider;
    PendingValue<float> pendingValue;
};
