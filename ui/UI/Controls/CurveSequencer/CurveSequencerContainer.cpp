/*
 * Builds 16 CurveSequencerStep components and one CurveSequencerGrid laid over them. The grid
 * takes the presses and drags and sets values on the steps through the non-owning pointers it
 * holds. Each step reports a new value back through onValueSet, which keeps the previous step's
 * nextValue, the level its curve leads into. That link wraps from step 0 to the last active step,
 * so setSequencerLength recomputes every link. The remaining setters forward display settings to
 * the grid and the steps and repaint them.
 */
#include "ui/UI/Controls/CurveSequencer/CurveSequencerContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/UIContainerDelegate.h"

#include <algorithm>
#include <cmath>

CurveSequencerContainer::CurveSequencerContainer(Parameter* first, std::vector<Parameter*> others, std::string title)
    : UIContainer(first, std::move(title)), grid(std::make_unique<CurveSequencerGrid>())
{
    updatesOnTimer = true;
    std::vector<Parameter*> list { first };
    list.insert(list.end(), others.begin(), others.end());
    // Curve types exist only with exactly 32 parameters. With 16 there are levels only; with 20
    // the four extra are ignored; with fewer than 16 the remaining steps get null parameters.
    const bool hasCurves = list.size() == 2 * stepCount;
    // A height ratio below 1 leaves room at the bottom of each step for the footer strip of curve
    // types.
    stepHeightRatio = hasCurves ? 0.88f : 1.0f;
    for (size_t i = 0; i < (size_t) stepCount; ++i)
    {
        auto step = std::make_unique<CurveSequencerStep>((int) i, i < list.size() ? list[i] : nullptr,
                                                         hasCurves ? list[i + stepCount] : nullptr);
        step->delegate = this;
        step->valueAreaRatio = stepHeightRatio;
        // The grid is added after the steps, so it lies in front of them and receives the mouse
        // events.
        grid->steps.push_back(step.get());
        addAndMakeVisible(*step);
        steps.push_back(std::move(step));
    }
    grid->stepHeightRatio = stepHeightRatio;
    addAndMakeVisible(*grid);
}

CurveSequencerContainer::~CurveSequencerContainer() = default;

void CurveSequencerContainer::paint(juce::Graphics&) {}

void CurveSequencerContainer::resized()
{
    UIContainer::resized();
    const juce::Rectangle<int> content = getContentBounds();
    const int left = content.getX();
    const int top = content.getY();
    const int width = content.getWidth();
    const int height = content.getHeight();
    grid->setBounds(content);
    // Steps are sized by the active length, not by 16: 320 px and length 8 give 40 px each.
    // Positions are floored and widths ceiled, so neighbouring steps overlap by a pixel rather
    // than leave a gap.
    const float stepWidth = (float) width / (float) sequencerLength;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        steps[i]->setBounds((int) (std::floor(stepWidth * (float) i) + (float) left), top, (int) std::ceil(stepWidth),
                            height);
        steps[i]->setVisible((int) i < sequencerLength);
    }
}

void CurveSequencerContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // The grid keeps the tree so it can begin undo steps for the user's edits.
    grid->tree = &tree;
    for (auto& step : steps)
        step->attach(tree);
}

void CurveSequencerContainer::update()
{
    for (auto& step : steps)
        step->update();
}

void CurveSequencerContainer::onValueSet(int index, float value)
{
    if (index < 0 || (size_t) index >= steps.size())
        return;
    // Step 0's predecessor is the last active step, so with length 8 an edit of step 0 updates
    // step 7. A LineDown curve on the edited step makes the predecessor lead into level 1 instead
    // of the new value.
    const int previous = index == 0 ? sequencerLength - 1 : index - 1;
    CurveSequencerStep& before = *steps[(size_t) previous];
    before.nextValue = steps[(size_t) index]->getCurveMode() == CurveSequencerStepFooter::LineDown ? 1.0f : value;
    before.repaint();
}

void CurveSequencerContainer::setSequencerLength(int length)
{
    // A length of 0 would leave no step to lay out, divide the width by zero and name step -1.
    sequencerLength = juce::jlimit(1, stepCount, length);
    grid->setLength(sequencerLength);
    // Every link is rebuilt, because the wrap from step 0 now targets a different last step.
    for (int i = 0; i < sequencerLength; ++i)
    {
        const CurveSequencerStep& step = *steps[(size_t) i];
        steps[(size_t) (i == 0 ? sequencerLength - 1 : i - 1)]->nextValue =
            step.getCurveMode() == CurveSequencerStepFooter::LineDown ? 1.0f : step.getValue();
    }
    resized();
}

void CurveSequencerContainer::setResolution(float stepsPerBeat)
{
    // This test also refuses NaN, because a comparison with NaN is false.
    if (!(stepsPerBeat > 0.0f))
        return;
    resolution = stepsPerBeat;
    updateColors();
    repaint();
}

void CurveSequencerContainer::setAmount(float amount)
{
    grid->setAmount(amount);
}

void CurveSequencerContainer::setRandomness(float newRandomness)
{
    randomness = newRandomness;
    for (auto& step : steps)
        step->setRange(randomness);
}

void CurveSequencerContainer::setSnap(bool snap)
{
    grid->setSnap(snap);
}

void CurveSequencerContainer::setLines(std::vector<CurveSequencerGrid::Line> lines)
{
    grid->setLines(std::move(lines));
}

void CurveSequencerContainer::setStepsRange(float minimum, float maximum)
{
    // Equal bounds are refused: with them a level could not be turned into a value.
    if (!(maximum != minimum))
        return;
    for (auto& step : steps)
        step->setValueRange(minimum, maximum);
}

void CurveSequencerContainer::setReferecenceValues(float gridReference, float stepReference)
{
    gridReferenceValue = gridReference;
    grid->setReferenceValue(gridReference);
    for (auto& step : steps)
    {
        step->reference = stepReference;
        step->repaint();
    }
}

void CurveSequencerContainer::blinkStep(int index)
{
    if (index < 0 || (size_t) index >= steps.size())
        return;
    // The flash lasts 12 / resolution, but never less than 1: a resolution of 4 gives 3, and 16
    // gives 1.
    steps[(size_t) index]->blinkStep(std::max(12.0f / resolution, 1.0f));
}

void CurveSequencerContainer::reset()
{
    if (grid->tree == nullptr)
        return;
    // One undo step for all of them, never a continuation of the user's last edit.
    ParameterSetter::beginNewStep(*grid->tree);
    for (auto& step : steps)
        step->setValue(gridReferenceValue);
}

void CurveSequencerContainer::updateColors()
{
    const juce::Colour first = mainColour;
    const juce::Colour second = mainColour.darker(0.3f);
    // A colour group is resolution steps long. Below one step per beat it is scaled by 4 and then
    // by 16: 0.5 gives 2, 0.1 gives floor(1.6) = 1, and 0.01 gives 0 at each scale, so all 16
    // steps form one group.
    int group = (int) std::floor(resolution);
    if (group == 0)
        group = (int) std::floor(4.0f * resolution);
    if (group == 0)
        group = (int) std::floor(16.0f * resolution);
    if (group <= 0)
        group = stepCount;
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i]->setColor(((int) i / group) % 2 == 0 ? first : second);
}

void CurveSequencerContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    for (auto& step : steps)
        step->setColor(colour);
    // updateColors then overwrites each step's colour with the main colour and a darker shade,
    // alternating by group.
    updateColors();
}

void CurveSequencerContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    for (auto& step : steps)
        step->setIsGrey(grey);
    grid->setIsGrey(grey);
}

void CurveSequencerContainer::mouseDown(const juce::MouseEvent& event)
{
    // Only a right press opens the value-entry overlay, for the parameter under the pointer: the
    // curve type in the footer, the level above it.
    if (!event.mods.isRightButtonDown() || delegate == nullptr || !isNewPress(event))
        return;
    if (Parameter* touched = grid->getParameterForTouchEvent(event))
        delegate->onRightClickOnControl({ ControlParameter(juce::String(touched->name), touched) });
}
