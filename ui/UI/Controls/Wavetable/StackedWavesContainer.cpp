/*
 * Lays out a StackedWavesWindow with a vertical slider for the first parameter at its right, a
 * horizontal slider for the second below it and a 2D/3D toggle in the corner between them, and
 * passes attach, update and colour changes on to all of them. The toggle's click is the one path
 * to the window's mode: updateVisualisationMode reads the toggle, copies it into the owner's flag
 * when one was handed over, and tells the window, which rebuilds its paths at its next update. A
 * right press on the container offers whichever of the two parameters exist to the delegate.
 */
#include "ui/UI/Controls/Wavetable/StackedWavesContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/UIContainerDelegate.h"

#include <vector>

StackedWavesContainer::StackedWavesContainer(Parameter* first, Parameter* second, std::string title,
                                             std::unique_ptr<StackedWavesWindow> window, bool stacked,
                                             float sideShare, float bottomShare)
    : UIContainer(first, title),
      window(std::move(window)),
      verticalSlider(first, title, false, {}),
      horizontalSlider(second, title, false, {}),
      first(first),
      second(second),
      sideShare(sideShare),
      bottomShare(bottomShare)
{
    updatesOnTimer = true;
    setDisplayTitle(false);
    verticalSlider.setDisplayTitle(false);
    horizontalSlider.setDisplayTitle(false);

    modeLookAndFeel.onText = "3D";
    modeLookAndFeel.offText = "2D";
    modeLookAndFeel.mainColour = mainColour;
    modeLookAndFeel.isGrey = isGrey;
    // The starting state is set without notification, so the window keeps the mode it was built
    // with; WavetableViewContainer passes true, matching WavetableWindow's own default.
    modeButton.setToggleState(stacked, juce::dontSendNotification);
    modeButton.onClick = [this] { updateVisualisationMode(); };
    modeButton.setLookAndFeel(&modeLookAndFeel);

    addAndMakeVisible(*this->window);
    addAndMakeVisible(verticalSlider);
    addAndMakeVisible(horizontalSlider);
    addAndMakeVisible(modeButton);

    verticalSlider.setUseMargins(true, false, false, false);
    horizontalSlider.setUseMargins(false, false);
    horizontalSlider.setIsHorizontal(true, false);
}

StackedWavesContainer::~StackedWavesContainer()
{
    // Detaches the look-and-feel so the button is left with no pointer to it while the members are
    // torn down.
    modeButton.setLookAndFeel(nullptr);
}

void StackedWavesContainer::setStackedFlag(bool* stacked)
{
    stackedFlag = stacked;
    // With sendNotification the click handler runs only if the state actually changes; it then
    // switches the window and writes the same value back into the flag. A null flag leaves the
    // toggle as it is.
    if (stacked != nullptr)
        modeButton.setToggleState(*stacked, juce::sendNotification);
}

void StackedWavesContainer::updateVisualisationMode()
{
    const bool stacked = modeButton.getToggleState();
    if (stackedFlag != nullptr)
        *stackedFlag = stacked;
    window->setVisualisationMode(stacked);
}

void StackedWavesContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    window->attach(tree, first, second);
    verticalSlider.attach(tree);
    horizontalSlider.attach(tree);
}

void StackedWavesContainer::update()
{
    window->update();
    verticalSlider.update();
    horizontalSlider.update();
}

void StackedWavesContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    modeLookAndFeel.mainColour = colour;
    window->mainColour = colour;
    window->repaint();
    verticalSlider.setMainColor(colour);
    horizontalSlider.setMainColor(colour);
    modeButton.repaint();
}

void StackedWavesContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin();
    const float top = getTopMargin();
    const float w = (float) getWidth() - left - getRightMargin();
    const float h = (float) getHeight() - top - getBottomMargin();
    // Example: 200 px wide with 10 px side margins gives w = 180, so a 0.11 side share makes the
    // vertical slider 19.8 px wide and a 0.09 bottom share makes the strip 16.2 px tall, whatever
    // the height.
    const float side = sideShare * w;
    const float bottom = bottomShare * w; // the bottom strip follows the width too
    // The left margin is the gap between the window and the strip below it.
    const float stripY = top + h - bottom + left;
    // The window, the vertical slider and the horizontal slider all get w - side or h - bottom, so
    // the three meet without overlap.
    window->setBounds((int) left, (int) top, (int) (w - side), (int) (h - bottom));
    verticalSlider.setBounds((int) (left + w - side), (int) top, (int) side, (int) (h - bottom));
    horizontalSlider.setBounds((int) left, (int) stripY, (int) (w - side), (int) bottom);
    // The toggle sits in the strip's row under the vertical slider, shifted in by half a left
    // margin and narrowed by a whole one, which leaves a half-margin gap on each side of it.
    modeButton.setBounds((int) (left + w - side + 0.5f * left), (int) stripY, (int) (side - left), (int) bottom);
}

void StackedWavesContainer::mouseDown(const juce::MouseEvent& event)
{
    // Left presses, and presses that isNewPress rejects, never reach the delegate.
    if (!event.mods.isRightButtonDown() || delegate == nullptr || !isNewPress(event))
        return;
    std::vector<ControlParameter> offered;
    for (Parameter* p : { first, second })
        if (p != nullptr)
            offered.emplace_back(convertStringForDisplay(p->name), p);
    // With both parameters null nothing is offered and the delegate is not called.
    if (!offered.empty())
        delegate->onRightClickOnControl(offered);
}
