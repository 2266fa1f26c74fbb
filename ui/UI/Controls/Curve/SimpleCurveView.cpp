/*
 * Draws the curve of a curvature read from the tree at paint time, with a fainter curve for the
 * engine's modulated value and dots for the display-only values. update polls both feedback slots
 * and repaints only when one of them, or a flag set by a setter or a mouse handler, changed. The
 * mouse handlers change the curvature through ParameterSetter: mouseDown starts an undo step and
 * records the starting value and position, mouseDrag sets the starting value plus the drag
 * distance measured along the diagonal, and a double-click sets the default.
 */
#include "ui/UI/Controls/Curve/SimpleCurveView.h"

#include "dsp/Common/Math/DSPMath.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <algorithm>
#include <cmath>
#include <vector>

float SimpleCurveView::sigmoid(float x, float k)
{
    return KrelixDSP::responseCurve(x, k);
}

float SimpleCurveView::invertSigmoid(float y, float k)
{
    // Solving the curve for x gives x = (k + 1)y / (2k|y| + 1 - k). With k = 0, x = y; with k =
    // 0.5 and y = 0.5, x = 0.75 / 1 = 0.75; y = 1 always gives 1. At k = 1 with y = 0 this is 0 /
    // 0, which is why paint skips non-finite results.
    return (k + 1.0f) * y / (2.0f * k * std::fabs(y) + 1.0f - k);
}

void SimpleCurveView::attach(juce::AudioProcessorValueTreeState& newTree, juce::RangedAudioParameter* curvature,
                             FeedbackSlot modulated, FeedbackSlot feedback)
{
    tree = &newTree;
    curvatureHost = curvature;
    if (curvature != nullptr)
        defaultValue = curvature->convertFrom0to1(curvature->getDefaultValue());
    modulatedSource = modulated;
    feedbackSource = feedback;
    needsRepaint = true;
}

void SimpleCurveView::setUseNegativeCurve(bool negative)
{
    negativeCurve = negative;
    needsRepaint = true;
}

void SimpleCurveView::setFeedbackValuesCount(size_t count)
{
    feedbackValuesCount = std::min(count, maximumFeedbackValues);
}

size_t SimpleCurveView::getFeedbackValuesCount() const
{
    // A display-only parameter with fewer values than asked for has no more to read.
    return std::min(feedbackValuesCount, feedbackSource.size());
}

void SimpleCurveView::update()
{
    // A NaN never equals itself: it always counts as a change.
    for (size_t i = 0; i < getFeedbackValuesCount(); ++i)
    {
        const float value = feedbackSource.value(i);
        // The cached values start at 0 and are refreshed only one by one, and a changed value
        // marks a repaint.
        if (!(value == feedbackValues[i]))
        {
            feedbackValues[i] = value;
            needsRepaint = true;
        }
    }
    if (modulatedSource.exists())
    {
        const float value = modulatedSource.value();
        // The normalised value is what gets compared, so the conversion runs only when the
        // engine's value really moved.
        if (!(value == modulatedNormalised))
        {
            modulatedNormalised = value;
            // A proportion outside the range shows at its end; without a value there is no curve.
            if (curvatureHost != nullptr)
                modulatedValue = std::isnan(value) ? value : curvatureHost->convertFrom0to1(std::clamp(value, 0.0f, 1.0f));
            needsRepaint = true;
        }
    }
    if (needsRepaint)
    {
        repaint();
        needsRepaint = false;
    }
}

float SimpleCurveView::currentCurvature() const
{
    // Before attach there is no curvature to read, and the curve is drawn for k = 0.
    if (tree == nullptr || curvatureHost == nullptr)
        return 0.0f;
    return ParameterSetter::valueOf(*tree, *curvatureHost);
}

void SimpleCurveView::paintCurve(juce::Graphics& g, juce::Rectangle<float> area, float curvature, float alpha,
                                 bool isMain) const
{
    const float x0 = area.getX();
    const float y0 = area.getY();
    const float w = area.getWidth();
    const float h = area.getHeight();
    // In negative-curve mode the output spans -1 to 1, so it is scaled by half to fit the height:
    // s = 1 reaches the top, s = -1 reaches the bottom. Inputs f of 0 to 1 are also spread to -1
    // to 1.
    const float m = negativeCurve ? 0.5f : 1.0f;
    juce::Path curve;
    curve.startNewSubPath(x0, h);
    // Samples f = 0.00 to 0.99 in steps of 0.01; the final lineTo below closes the curve at the
    // top-right corner.
    for (int i = 0; i < 100; ++i)
    {
        const float f = (float) i / 100.0f;
        const float s = sigmoid(negativeCurve ? 2.0f * f - 1.0f : f, curvature);
        // At the ends of the curvature's range the curve is a step: its corner point is 0 / 0.
        if (std::isfinite(s))
            curve.lineTo(x0 + f * w, y0 + (1.0f - s) * m * h);
    }
    curve.lineTo(x0 + w, y0);

    const float lineWidth = CommonLookAndFeel::getLineWidth();
    g.setColour(mainColour.withAlpha(isGrey ? 0.1f : alpha));
    // The main curve is drawn thicker while the pointer is over the view.
    g.strokePath(curve, juce::PathStrokeType(lineWidth * (isMain && hovered ? 2.2f : 1.8f),
                                             juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SimpleCurveView::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    const float k = currentCurvature();
    paintCurve(g, bounds, k, 0.5f, true);
    // The modulated curve is drawn only when it is finite and differs from the curve already
    // drawn.
    if (modulatedSource.exists() && std::isfinite(modulatedValue) && modulatedValue != k)
        paintCurve(g, bounds, modulatedValue, 0.2f, false);

    if (feedbackSource.exists())
    {
        g.setColour(isGrey ? mainColour.withAlpha(0.4f) : mainColour);
        const float diameter = 5.0f * CommonLookAndFeel::getLineWidth();
        std::vector<float> drawn;
        for (size_t i = 0; i < getFeedbackValuesCount(); ++i)
        {
            const float e = feedbackValues[i];
            // Values outside -1 to 1 and NaN fail this test and get no dot, and a value already
            // drawn is skipped, so equal values share one dot.
            if (!(e >= -1.0f && e <= 1.0f) || std::find(drawn.begin(), drawn.end(), e) != drawn.end())
                continue;
            drawn.push_back(e);
            // Each value is an output level, so its dot sits at the input that gives that level on
            // the current curve.
            float x = invertSigmoid(e, k);
            float level = e;
            if (negativeCurve)
            {
                // This maps the bipolar range onto the box: e = -1 gives level 0 at the bottom, e
                // = 0 the middle and e = 1 the top.
                x = 0.5f * x + 0.5f;
                level = 0.5f * e + 0.5f;
            }
            // Output 0 has no single input on a step curve.
            if (!std::isfinite(x))
                continue;
            g.fillEllipse(juce::Rectangle<float>(diameter, diameter)
                              .withCentre({ bounds.getWidth() * x, bounds.getHeight() * (1.0f - level) }));
        }
    }

    g.setColour(juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f));
    g.drawRect(bounds, CommonLookAndFeel::getRectLineWidth());
}

void SimpleCurveView::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    needsRepaint = true;
}

void SimpleCurveView::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    needsRepaint = true;
}

void SimpleCurveView::mouseDown(const juce::MouseEvent& event)
{
    // Right-clicks are left alone and start no edit; without a tree or a curvature there is
    // nothing to set.
    if (event.mods.isRightButtonDown() || tree == nullptr || curvatureHost == nullptr)
        return;
    ParameterSetter::beginNewStep(*tree);
    mouseDownPosition = event.position;
    valueAtMouseDown = currentCurvature();
}

void SimpleCurveView::mouseDrag(const juce::MouseEvent& event)
{
    // The drag's component along the down-right diagonal, over half the diagonal. In a 200 by 100
    // view, half the diagonal is about 111.8, so a drag of 50 right and 50 down adds 0.7071 × 100
    // / 111.8 ≈ 0.63.
    const float halfDiagonal = 0.5f * std::hypot((float) getWidth(), (float) getHeight());
    if (event.mods.isRightButtonDown() || tree == nullptr || curvatureHost == nullptr || halfDiagonal <= 0.0f)
        return;
    const juce::Point<float> moved = event.position - mouseDownPosition;
    // Along the diagonal towards the bottom-right raises the curvature.
    ParameterSetter::setByUser(*tree, *curvatureHost, valueAtMouseDown + 0.7071f * (moved.x + moved.y) / halfDiagonal,
                               false);
}

void SimpleCurveView::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || tree == nullptr || curvatureHost == nullptr)
        return;
    // The default was converted to the curvature's units in attach.
    ParameterSetter::setByUser(*tree, *curvatureHost, defaultValue, false);
}
