/*
 * Builds a bar slider, reversed if asked, and draws it through its own SliderLookAndFeel, which
 * receives the colour, greying, text values, value text and parameter. attach binds the slider to
 * the tree through the framework's attachment and looks up a feedback slot. When a slot exists,
 * editor ticks read it in update and pass each changed modulated value to the look-and-feel.
 * Setters that change drawing state repaint, and those that change shape run resized again.
 */
#include "ui/UI/Controls/Slider/SliderContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/Slider/ReverseSlider.h"

SliderContainer::SliderContainer(Parameter* parameter, std::string title, bool reversed,
                                 std::vector<std::string> values)
    : UIContainer(parameter, std::move(title)),
      slider(reversed ? std::make_unique<ReverseSlider>() : std::make_unique<CustomSlider>())
{
    slider->setSliderStyle(juce::Slider::LinearVertical);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 78, 30);
    lookAndFeel.mainColour = mainColour;
    // The look-and-feel must outlive this pointer; the destructor clears it first.
    slider->setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(*slider);
    lookAndFeel.stringValues = std::move(values);
    lookAndFeel.parameter = parameter;
}

SliderContainer::SliderContainer(std::string title) : SliderContainer(nullptr, std::move(title), false, {})
{
}

SliderContainer::~SliderContainer()
{
    // Detaches the look-and-feel and drops the attachment, a base member that would otherwise be
    // destroyed after the slider it is bound to.
    slider->setLookAndFeel(nullptr);
    attachment.reset();
}

void SliderContainer::setParameter(ParameterBase* newParameter)
{
    UIContainer::setParameter(newParameter);
    // Null when the new parameter is not a Parameter; the look-and-feel then has no parameter.
    lookAndFeel.parameter = dynamic_cast<Parameter*>(newParameter);
}

void SliderContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    if (parameter == nullptr)
        return;
    // A name the tree does not hold leaves the slider unbound rather than stop the editor.
    if (newTree.getParameter(parameter->name) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(newTree, parameter->name,
                                                                                            *slider);
    modulation = FeedbackSlot::find(newTree, parameter->id);
    // Only a parameter with a feedback slot gets editor ticks.
    if (modulation.exists())
        updatesOnTimer = true;
}

void SliderContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    lookAndFeel.mainColour = colour;
    repaint();
}

void SliderContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    lookAndFeel.isGrey = grey;
    repaint();
}

void SliderContainer::update()
{
    // The slot found at attach stays valid: the kernel outlives the editor.
    if (!showsModulation || !modulation.exists())
        return;
    const float value = modulation.value();
    // A NaN never equals itself: it always counts as a change.
    if (value == lastModulatedValue)
        return;
    lastModulatedValue = value;
    lookAndFeel.setModulatedValue(value, modulation.isModulated());
    repaint();
}

void SliderContainer::setForceAdapt(bool adapt)
{
    forceAdapt = adapt;
    resized();
}

void SliderContainer::setIsHorizontal(bool horizontal, bool centred)
{
    slider->setSliderStyle(horizontal ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    lookAndFeel.isBipolar = centred;
    resized();
}

void SliderContainer::setValueText(juce::String text)
{
    lookAndFeel.valueText = text;
    repaint();
}

void SliderContainer::resized()
{
    UIContainer::resized();
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float label = labelHeight;
    // Knobs keep their ring inside their own margin: the container's margins are not applied.
    const bool rotary = slider->getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag;
    const float left = rotary ? 0.0f : getLeftMargin();
    const float right = rotary ? 0.0f : getRightMargin();
    const float top = rotary ? 0.0f : getTopMargin();
    const float bottom = rotary ? 0.0f : getBottomMargin();

    int w = (int) (width - (left + right));
    if (forceAdapt)
        w = (int) ((float) w - label + 6.0f);
    const int h = (int) ((float) (int) (height - (bottom + top)) - label);
    // Centred horizontally under the label. With width 100, margins of 5, label 20 and forceAdapt
    // set, w is 90 - 20 + 6 = 76 at x 12; with height 200 and margins of 5, the slider is 170 tall
    // at y 25.
    slider->setBounds((getWidth() - w) / 2, (int) (label + top), w, h);
}
