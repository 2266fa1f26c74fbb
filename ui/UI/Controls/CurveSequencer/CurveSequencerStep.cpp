/*
 * Keeps one sequencer step's level and curve type in step with the tree and draws them. Tree
 * changes are parked by parameterChanged in pending slots on whatever thread reports them, and
 * update(), run on the editor's tick, takes them, repaints and tells the delegate the new level.
 * The user's edits go the other way: setValue and setCurve write the step's own copy at once and
 * hand the host parameter a new value through ParameterSetter. paint builds on resized's
 * valueArea, so the shape, the randomness bar and the playhead all scale with the level area
 * rather than the whole height.
 */
#include "ui/UI/Controls/CurveSequencer/CurveSequencerStep.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerStepDelegate.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/TreeListening.h"

#include <cmath>

CurveSequencerStep::CurveSequencerStep(int index, Parameter* value, Parameter* curve)
    : valueParameter(value), curveParameter(curve), index(index)
{
    // Settings exist only for the parameters given, so attach, the setters and parameterChanged
    // all skip a missing one.
    if (value != nullptr)
        valueSettings = std::make_unique<ParameterSettings>(*value);
    if (curve != nullptr)
        curveSettings = std::make_unique<ParameterSettings>(*curve);
    addAndMakeVisible(footer);
}

CurveSequencerStep::~CurveSequencerStep()
{
    // Listeners are removed only for the parameters attach actually found a host parameter for.
    if (tree == nullptr)
        return;
    if (valueHostParameter != nullptr)
        tree->removeParameterListener(valueSettings->identifier, this);
    if (curveHostParameter != nullptr)
        tree->removeParameterListener(curveSettings->identifier, this);
}

void CurveSequencerStep::attach(juce::AudioProcessorValueTreeState& newTree)
{
    // The current values arrive as changes do, and show at the next tick.
    if (valueSettings != nullptr)
        valueHostParameter = TreeListening::listen(newTree, valueSettings->identifier, *this);
    if (curveSettings != nullptr)
        curveHostParameter = TreeListening::listen(newTree, curveSettings->identifier, *this);
    // The tree is kept even if neither lookup found a host parameter; the setters also check the
    // host parameter before writing.
    tree = &newTree;
    needsRepaint = true;
}

void CurveSequencerStep::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Compared without building a string: this may run on the audio thread.
    if (valueSettings != nullptr && parameterID == valueSettings->identifier.c_str())
        pendingValue.store(newValue);
    else if (curveSettings != nullptr && parameterID == curveSettings->identifier.c_str())
        pendingCurve.store((int) std::lround(newValue));
}

float CurveSequencerStep::levelOf(float parameterValue) const
{
    const float span = rangeMaximum - rangeMinimum;
    // Maps the parameter's range onto 0 to 1: with a range of -1 to 1, a value of 0 gives 0.5. A
    // range of no width gives 0 instead of dividing by zero.
    return span != 0.0f ? (parameterValue - rangeMinimum) / span : 0.0f;
}

void CurveSequencerStep::setValue(float level)
{
    if (tree == nullptr || valueHostParameter == nullptr)
        return;
    // The shown level changes now; the parameter's own report comes back later through update().
    value = level;
    // The inverse of levelOf: level 0.25 in a range of -1 to 1 writes -0.5.
    ParameterSetter::setByUser(*tree, *valueHostParameter, level * (rangeMaximum - rangeMinimum) + rangeMinimum, false);
}

void CurveSequencerStep::setCurve(CurveSequencerStepFooter::CurveMode mode)
{
    if (tree == nullptr || curveHostParameter == nullptr)
        return;
    curveMode = mode;
    // The mode's whole number is the parameter value, matching the rounding in parameterChanged.
    ParameterSetter::setByUser(*tree, *curveHostParameter, (float) mode, false);
}

void CurveSequencerStep::setValueRange(float minimum, float maximum)
{
    rangeMinimum = minimum;
    rangeMaximum = maximum;
    value = levelOf(value);
}

void CurveSequencerStep::setRange(float newRange)
{
    range = newRange;
    repaint();
}

void CurveSequencerStep::setColor(juce::Colour newColour)
{
    colour = newColour;
    footer.setColor(newColour);
}

void CurveSequencerStep::setIsGrey(bool grey)
{
    isGrey = grey;
    footer.setIsGrey(grey);
    repaint();
}

void CurveSequencerStep::blinkStep(float ticks)
{
    // A flash needs a length of at least one tick to fade over.
    if (!(ticks >= 1.0f) || !std::isfinite(ticks))
        return;
    flash.start(ticks);
}

void CurveSequencerStep::update()
{
    float newValue = 0.0f;
    // Only a change stored since the last tick is taken, so a quiet tick costs nothing.
    if (pendingValue.take(newValue))
    {
        value = levelOf(newValue);
        needsRepaint = true;
    }
    int newMode = 0;
    if (pendingCurve.take(newMode))
    {
        curveMode = (CurveSequencerStepFooter::CurveMode) newMode;
        footer.curveMode = curveMode;
        needsRepaint = true;
    }
    // A tick that repaints for a change returns here, so a running flash skips its advance on that
    // tick.
    if (needsRepaint)
    {
        repaint(); // the footer with it
        // The delegate hears the level on every tick that shows a change, including one after
        // attach with no new value.
        if (delegate != nullptr)
            delegate->onValueSet(index, value);
        needsRepaint = false;
        return;
    }
    // Grey halts the flash where it is; paintShape then hides it.
    if (isGrey || !flash.isActive())
        return;
    flash.advance();
    repaint();
}

void CurveSequencerStep::resized()
{
    const float height = (float) getHeight();
    valueArea = { 0.0f, 0.0f, (float) getWidth(), valueAreaRatio * height };
    // With a height of 100 and a ratio of 0.88, the level area is 88 high and the footer sits at
    // 88, 12 high.
    footer.setBounds(0, (int) (valueAreaRatio * height), getWidth(), (int) ((1.0f - valueAreaRatio) * height));
}

void CurveSequencerStep::paint(juce::Graphics& g)
{
    paintShape(g);
    paintRange(g);
    // No playhead while grey or when the position is negative.
    if (isGrey || playheadPosition < 0.0f)
        return;
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    const float x = (float) getWidth() * playheadPosition;
    const float y = (1.0f - playheadLevel) * valueArea.getHeight();
    g.setColour(Krelix::white);
    g.fillRect(x - lineWidth / 2.0f, 0.0f, lineWidth, (float) getHeight());
    // The dot is eight line widths across, centred on the playhead's level.
    g.fillEllipse(x - 4.0f * lineWidth, y - 4.0f * lineWidth, 8.0f * lineWidth, 8.0f * lineWidth);
}

void CurveSequencerStep::paintShape(juce::Graphics& g)
{
    const float h = valueArea.getHeight();
    const float width = (float) getWidth();
    float start = value;
    float end = value;
    // Start and end are levels at the step's left and right edges; Hold and any unknown mode keep
    // both at the step's level.
    switch (curveMode)
    {
        case CurveSequencerStepFooter::LineToNext:
        case CurveSequencerStepFooter::SCurve: end = nextValue; break;
        case CurveSequencerStepFooter::LineUp: end = 1.0f; break;
        case CurveSequencerStepFooter::LineDown: start = 1.0f; break;
        default: break;
    }

    juce::Path shape;
    shape.startNewSubPath(0.0f, (1.0f - start) * h);
    if (curveMode == CurveSequencerStepFooter::SCurve)
        for (int i = 0; i <= 20; ++i)
        {
            const float t = (float) i / 20.0f;
            // A half-cosine from 0 to 1: t = 0 gives 0, t = 0.5 gives 0.5, t = 1 gives 1, so the
            // curve leaves and reaches its ends flat.
            const float k = std::sin(t * 3.1415927f - 1.5707964f) * 0.5f + 0.5f;
            shape.lineTo(t * width, ((1.0f - k) * (1.0f - start) + k * (1.0f - end)) * h);
        }
    shape.lineTo(width, (1.0f - end) * h);
    g.setColour(isGrey ? colour.withAlpha(0.2f) : colour);
    // Stroked before the path is extended, so the edges down to the reference level are filled but
    // never outlined.
    g.strokePath(shape, juce::PathStrokeType(1.5f * CommonLookAndFeel::getLineWidth()));

    // Closing down to the reference level fills between the segment and it, below or above
    // depending on which is higher.
    shape.lineTo(width, (1.0f - reference) * h);
    shape.lineTo(0.0f, (1.0f - reference) * h);
    shape.closeSubPath();
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(isGrey ? 0.2f : 0.5f), 0.0f, h / 2.0f,
                                           colour.withAlpha(isGrey ? 0.05f : 0.2f), 0.0f, h, false));
    g.fillPath(shape);

    // A flash halted by the grey state would otherwise stay lit.
    if (!isGrey && flash.getAlpha() > 0.0f)
        g.fillAll(juce::Colours::white.withAlpha(flash.getAlpha()));
}

void CurveSequencerStep::paintRange(juce::Graphics& g)
{
    const float h = valueArea.getHeight();
    // A bar of no length draws nothing rather than a round dot.
    if (isGrey || !(range * h > 0.0f))
        return;
    const float x = (float) getWidth() / 2.0f;
    const float level = (1.0f - value) * h;
    juce::Path bar;
    // The bar is centred on the level and spans range times the level area's height in all.
    bar.startNewSubPath(x, level + range * h / 2.0f);
    bar.lineTo(x, level - range * h / 2.0f);
    g.setColour(colour.brighter(0.3f).withAlpha(0.7f));
    g.strokePath(bar, juce::PathStrokeType(8.0f * CommonLookAndFeel::getLineWidth(), juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded));
}
