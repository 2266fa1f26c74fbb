/*
 * Builds one SliderContainer per non-null parameter and lays the columns out as equal slices of
 * the inner width. The first four sliders feed the ADSRShape drawn in front of them. The
 * parameters and sliders vectors share indices, so a right-click's x position maps back to its
 * parameter by column. attach binds every slider to the tree and then refreshes the outline once.
 */
#include "ui/UI/Controls/ADSR/ADSRContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/UIContainerDelegate.h"

ADSRContainer::ADSRContainer(Parameter* first, std::vector<Parameter*> others, std::string title)
    : UIContainer(first, std::move(title))
{
    setDisplayTitle(false);
    // A design may hand over a parameter of the wrong class as null: it gets no column.
    if (first != nullptr)
        parameters.push_back(first);
    for (Parameter* other : others)
        if (other != nullptr)
            parameters.push_back(other);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto slider = std::make_unique<SliderContainer>(parameters[i], "", false, std::vector<std::string> {});
        slider->setUseMargins(false, false);
        // Only the first four shape the outline, so only their changes refresh it, and only they
        // lose their titles.
        if (i < 4)
        {
            slider->setDisplayTitle(false);
            slider->getSlider().onValueChange = [this] { valueDidChange(); };
        }
        else if (parameters[i]->name.find("Velocity") != std::string::npos)
            slider->setTitle("VELOCITY");
        addAndMakeVisible(*slider);
        sliders.push_back(std::move(slider));
    }
    // In front of the sliders, letting every click through to them.
    addChildComponent(shape);
    // Added hidden and shown only when four sliders exist to draw.
    shape.setVisible(hasOutline());
}

void ADSRContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // The timer flag is set when the tree holds a feedback slot for the first parameter's id.
    if (!parameters.empty() && FeedbackSlot::find(tree, parameters.front()->id).exists())
        updatesOnTimer = true;
    for (auto& slider : sliders)
        slider->attach(tree);
    // The attachment reports no change for a value the slider already had.
    valueDidChange();
}

void ADSRContainer::update()
{
    for (auto& slider : sliders)
        slider->update();
}

void ADSRContainer::setMainColor(juce::Colour colour)
{
    for (auto& slider : sliders)
        slider->setMainColor(colour);
}

float ADSRContainer::getValueForParameter(int i) const
{
    juce::Slider& slider = sliders[(size_t) i]->getSlider();
    // Uses the slider's own mapping, so a skewed range gives the knob's position, not its value.
    return (float) slider.valueToProportionOfLength(slider.getValue());
}

void ADSRContainer::valueDidChange()
{
    // With fewer than four sliders, reading slider 3 would index past the end.
    if (!hasOutline())
        return;
    shape.setValues(getValueForParameter(0), getValueForParameter(1), getValueForParameter(2),
                    getValueForParameter(3));
}

void ADSRContainer::resized()
{
    UIContainer::resized();
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float count = (float) sliders.size();
    // Count is taken before this check, but it is divided by only after it.
    if (sliders.empty())
        return;
    const float left = getLeftMargin();
    const float marginTop = getTopMargin();
    const float top = marginTop + labelHeight;
    const float inner = width - 2.0f * left;
    const float bottom = height - getBottomMargin();

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const bool extra = i >= 4;
        // Example: width 500 with five sliders gives a pad of 15, so the extra column starts 7.5
        // px into its slice and is 7.5 px narrower; extra columns also start higher, at the top
        // margin.
        const float pad = extra ? 0.15f * width / count : 0.0f;
        const float y = extra ? marginTop : top;
        sliders[i]->setBounds((int) (left + (float) i * inner / count + pad / 2.0f), (int) y,
                              (int) (inner / count - pad / 2.0f), (int) (bottom - y));
        // Laid out again even at an unchanged size: the editor's scale may have changed.
        sliders[i]->resized();
    }
    const float line = CommonLookAndFeel::getLineWidth();
    // The outline spans the first four slices: with five sliders, four fifths of the inner width.
    shape.setBounds((int) left, (int) (top + line), (int) (inner * 4.0f / count), (int) (bottom - (top + line)));
}

void ADSRContainer::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown() || delegate == nullptr || sliders.empty() || !isNewPress(event))
        return;
    const float x = event.getEventRelativeTo(this).position.x;
    const float width = (float) getWidth();
    const float count = (float) sliders.size();
    // The column is the first whose right edge exceeds x. Example: width 400, four sliders, x 150:
    // 100 fails and 200 passes, giving the second parameter.
    for (size_t i = 0; i < sliders.size(); ++i)
        if ((float) (i + 1) * width / count > x)
        {
            delegate->onRightClickOnControl({ ControlParameter(parameters[i]->name, parameters[i]) });
            return;
        }
}
