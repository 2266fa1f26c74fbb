#pragma once

#include "ui/LookAndFeel/SliderLookAndFeel.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/Slider/CustomSlider.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;

// A titled bar slider (control kind 0), and the base of the knobs. The framework's attachment
// keeps the slider and the host parameter in step on the message thread: it takes the range and
// the default (a double-click returns to it) and makes every drag one host gesture, which the
// processor records as one undo step. While the kernel keeps a display value for the parameter,
// every editor tick shows its modulation.
class SliderContainer : public UIContainer
{
public:
    // reversed: the slider runs from maximum to minimum. values: one text per whole value, shown
    // instead of the parameter's own.
    SliderContainer(Parameter* parameter, std::string title, bool reversed, std::vector<std::string> values);
    // A titled bar bound to nothing: attaching it binds nothing, and it shows no modulation.
    explicit SliderContainer(std::string title);
    ~SliderContainer() override;

    void resized() override;
    void setParameter(ParameterBase* newParameter) override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    // Shows a changed modulated value; nothing, and no repaint, while it stays the same.
    void update() override;

    // Narrows the slider by the label height less 6 pixels, centred.
    void setForceAdapt(bool adapt);
    // A horizontal or vertical bar; a centred one fills from the middle and shows no value text.
    void setIsHorizontal(bool horizontal, bool centred);
    // Shown instead of the value; an empty text shows the value again.
    void setValueText(juce::String text);
    const juce::String& getValueText() const { return lookAndFeel.valueText; }

    juce::Slider& getSlider() { return *slider; }

protected:
    SliderLookAndFeel lookAndFeel; // declared before the slider, which it outlives
    std::unique_ptr<CustomSlider> slider;
    bool forceAdapt = false;
    FeedbackSlot modulation;
    float lastModulatedValue = 0.0f;
};
