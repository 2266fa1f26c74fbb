/*
 * Draws a waveshaper's transfer curve over a grid spanning -range to +range on both axes, and
 * turns a drag into edits of two parameters. paint() recomputes the centre and ±1 positions each
 * time and builds the grid once per size. It then rebuilds the curve for the chosen algorithm,
 * mostly through drawShaped, which samples 201 inputs. mouseDown records the press and both
 * parameter values. mouseDrag sets both parameters from those values plus the pointer's offset.
 */
#include "ui/UI/Controls/Waveshaper/WaveshaperWindow.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <cmath>

namespace
{
// Inputs run from -range to +range in steps of range / 100.
constexpr int halfPointCount = 100;
// An input is i / pointsPerUnit = i · range / 100, so i = ±100 gives ±range and i = 50 gives range
// / 2.
constexpr float pointsPerUnit = (float) halfPointCount / WaveshaperWindow::range;

// Outside -1 to 1 the fixed values replace the formula, keeping the polynomials flat past the ±1
// lines.
float limited(float x, float below, float above, float inside)
{
    return x < -1.0f ? below : (x > 1.0f ? above : inside);
}
} // namespace

void WaveshaperWindow::resized()
{
    // Only the grid lives across paints; offset and curve are rebuilt each paint but cleared here
    // as well.
    gridPath.clear();
    offsetPath.clear();
    curvePath.clear();
}

void WaveshaperWindow::updateGeometry()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    centreX = 0.5f * w;
    centreY = 0.5f * h;
    // The window spans 2 · range units across, so ±1 lies w / (2 · range) pixels from the centre;
    // for w 400 and a range of 2 that is x 100 and 300.
    minusOneX = centreX - w / (2.0f * range);
    plusOneX = centreX + w / (2.0f * range);
    // Screen y grows downward, so -1 lies below the centre and +1 above it.
    minusOneY = centreY + h / (2.0f * range);
    plusOneY = centreY - h / (2.0f * range);
}

juce::Point<float> WaveshaperWindow::pointAt(float x, float y) const
{
    // Input runs left to right and output bottom to top; pointAt(-range, y) lands on x 0 and
    // pointAt(range, y) on the right edge.
    return { centreX + x * (float) getWidth() / (2.0f * range), centreY - (float) getHeight() * y / (2.0f * range) };
}

void WaveshaperWindow::addCurvePoint(juce::Point<float> point)
{
    // Shapes fed with values beyond their range could run off to infinity; such points are left out.
    if (std::isfinite(point.x) && std::isfinite(point.y))
        curvePath.lineTo(point);
}

void WaveshaperWindow::drawShaped(Shape shape, bool ripple)
{
    // The period's sum is formed in double: the ripple's frequency was tuned that way.
    const float p = (float) ((double) (5.0f * period) + 0.1);
    // The curve starts at the left edge on the -1 line and ends on the right edge at the +1 line,
    // joined to the first and last samples.
    curvePath.startNewSubPath(0.0f, minusOneY);
    for (int i = -halfPointCount; i <= halfPointCount; ++i)
    {
        const float x = (float) i / pointsPerUnit;
        float y = shape(x, strength);
        if (ripple)
            y = y + 0.3f * depth * std::sin(y * 15.707964f * p);
        addCurvePoint(pointAt(x, y));
    }
    curvePath.lineTo((float) getWidth(), plusOneY);
}

void WaveshaperWindow::drawHardClip()
{
    drawShaped([](float x, float) { return limited(x, -1.0f, 1.0f, x); }, true);
}

void WaveshaperWindow::drawSoftClip()
{
    // At x = 1 the formula gives 1.5 · (1 - 1/3) = 1, the clamp value, so the curve meets the
    // clamp without a step.
    drawShaped([](float x, float) { return limited(x, -1.0f, 1.0f, 1.5f * (x - 0.3333333f * x * x * x)); }, true);
}

void WaveshaperWindow::drawHyperbolicTangent()
{
    drawShaped(
        [](float x, float s) {
            // Dividing by tanh(k) sends x = ±1 to ±1 at every strength; strength 0 gives k = 0.5.
            const float k = 10.0f * s + 0.5f;
            return std::tanh(k * x) / std::tanh(k);
        },
        true);
}

void WaveshaperWindow::drawExponential()
{
    drawShaped(
        [](float x, float s) {
            const float k = 10.0f * s + 0.5f;
            // Both branches give 0 at x = 0 and approach ±1 for large inputs.
            return x > 0.0f ? 1.0f - std::exp(-k * x) : std::exp(k * x) - 1.0f;
        },
        true);
}

void WaveshaperWindow::drawSinoidFold()
{
    // Reaches ±1 at x = ±1 and folds back beyond, so it is left unclamped.
    drawShaped([](float x, float) { return std::sin(x * juce::MathConstants<float>::pi * 0.5f); }, true);
}

void WaveshaperWindow::drawPolynomialOrder2()
{
    // These are the Chebyshev polynomials T2 to T5; each clamp value equals the polynomial at ±1,
    // so the curve stays continuous there.
    drawShaped([](float x, float) { return limited(x, 1.0f, 1.0f, 2.0f * x * x - 1.0f); }, true);
}

void WaveshaperWindow::drawPolynomialOrder3()
{
    drawShaped([](float x, float) { return limited(x, -1.0f, 1.0f, 4.0f * x * x * x - 3.0f * x); }, true);
}

void WaveshaperWindow::drawPolynomialOrder4()
{
    drawShaped([](float x, float) { return limited(x, 1.0f, 1.0f, 8.0f * x * x * x * x - 8.0f * x * x + 1.0f); }, true);
}

void WaveshaperWindow::drawPolynomialOrder5()
{
    drawShaped(
        [](float x, float) {
            return limited(x, -1.0f, 1.0f, 16.0f * x * x * x * x * x - 20.0f * x * x * x + 5.0f * x);
        },
        true);
}

void WaveshaperWindow::drawSigmoid()
{
    drawShaped(
        [](float x, float s) {
            const float k = -0.98f * s;
            // Strength 0 gives k = 0 and the straight line y = x; at x = 1 the formula reduces to
            // (1 - k) / (1 - k) = 1 for every k.
            return (1.0f - k) * x / (-2.0f * k * std::fabs(x) + k + 1.0f);
        },
        true);
}

void WaveshaperWindow::drawPower()
{
    // An odd power law: the negative half is the positive one mirrored through the centre.
    const float exponent = 1.0f - 0.75f * strength;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    curvePath.startNewSubPath(0.0f, minusOneY);
    // The negative half runs from -range in towards the centre using positive x, so pow never sees
    // a negative base; n = 0 is drawn by the second loop.
    for (int n = halfPointCount; n >= 1; --n)
    {
        const float x = (float) n / pointsPerUnit;
        const float y = std::pow(x, exponent);
        addCurvePoint({ centreX - x * w / (2.0f * range), centreY + h * y / (2.0f * range) });
    }
    for (int n = 0; n <= halfPointCount; ++n)
    {
        const float x = (float) n / pointsPerUnit;
        addCurvePoint(pointAt(x, std::pow(x, exponent)));
    }
    curvePath.lineTo(w, plusOneY);
}

void WaveshaperWindow::drawAsym1()
{
    // An arctangent tilted towards the negative side, with one raised-cosine bump over the positive
    // inputs up to range / 3. Precision is mixed as the shape was tuned.
    const float g = 4.0f * strength + 1.0f;
    const float a = std::atan(g);
    curvePath.startNewSubPath(0.0f, minusOneY);
    for (int i = -halfPointCount; i <= halfPointCount; ++i)
    {
        const float x = (float) i / pointsPerUnit;
        // At x = 1 the core reaches 1 / (0.1 · strength + 1).
        const float core = std::atan(g * x) / ((0.1f * strength + 1.0f) * a);
        const float slope = -0.15f * strength;
        const float tilt =
            (float) (((double) std::atan(2.0f * x + 1.0f) / 1.1071487177940906 + 1.0) * (double) slope + 1.0);
        float y = core * tilt;
        // Samples 0 to 33 cover inputs from 0 to 0.33 · range.
        if (i >= 0 && i <= 33)
            y += (float) ((double) strength
                          * (1.0 - std::cos((double) (6.0f * x) * juce::MathConstants<double>::pi / (double) range))
                          * (double) 0.26f);
        addCurvePoint(pointAt(x, y));
    }
    curvePath.lineTo((float) getWidth(), plusOneY);
}

void WaveshaperWindow::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    // Geometry is recomputed every paint, so it follows any size change.
    updateGeometry();

    // The grid holds the centre lines and the ±1 lines on both axes, kept until resized() clears
    // it.
    if (gridPath.isEmpty())
    {
        gridPath.startNewSubPath(centreX, 0.0f);
        gridPath.lineTo(centreX, h);
        gridPath.startNewSubPath(0.0f, centreY);
        gridPath.lineTo(w, centreY);
        gridPath.startNewSubPath(minusOneX, 0.0f);
        gridPath.lineTo(minusOneX, h);
        gridPath.startNewSubPath(0.0f, minusOneY);
        gridPath.lineTo(w, minusOneY);
        gridPath.startNewSubPath(plusOneX, 0.0f);
        gridPath.lineTo(plusOneX, h);
        gridPath.startNewSubPath(0.0f, plusOneY);
        gridPath.lineTo(w, plusOneY);
    }
    g.setColour(juce::Colours::grey);
    g.strokePath(gridPath, juce::PathStrokeType(0.5f * lineWidth, juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));

    // The offset line shows only when the vertical parameter was found at attach, the same
    // condition that enables the drag.
    if (verticalHostParameter != nullptr)
    {
        offsetPath.clear();
        const float y = centreY - offset * h / (2.0f * range);
        offsetPath.startNewSubPath(0.0f, y);
        offsetPath.lineTo(w, y);
        g.setColour(juce::Colours::white);
        g.strokePath(offsetPath, juce::PathStrokeType(lineWidth));
    }

    // The curve is rebuilt every paint, since the values can change on each tick.
    curvePath.clear();
    switch (algorithm)
    {
        case HardClip: drawHardClip(); break;
        case SoftClip: drawSoftClip(); break;
        case HyperbolicTangent: drawHyperbolicTangent(); break;
        case Exponential: drawExponential(); break;
        case SinoidFold: drawSinoidFold(); break;
        case PolynomialOrder2: drawPolynomialOrder2(); break;
        case PolynomialOrder3: drawPolynomialOrder3(); break;
        case PolynomialOrder4: drawPolynomialOrder4(); break;
        case PolynomialOrder5: drawPolynomialOrder5(); break;
        case Sigmoid: drawSigmoid(); break;
        case Power: drawPower(); break;
        case Asym1: drawAsym1(); break;
        // An unknown algorithm leaves the curve empty: only grid, offset line and frame show.
        default: break;
    }
    // Grey dims only the curve to 40%; grid, offset line and frame keep their colours.
    g.setColour(isGrey ? mainColour.withAlpha(0.4f) : mainColour);
    g.strokePath(curvePath, juce::PathStrokeType(1.5f * lineWidth, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));

    g.setColour(juce::Colours::white);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), CommonLookAndFeel::getRectLineWidth());
}

void WaveshaperWindow::mouseDown(const juce::MouseEvent& event)
{
    // Right presses are left to the container's right-click handling.
    if (event.mods.isRightButtonDown())
        return;
    // The undo step begins whenever a tree is set, before the check for the edit parameters.
    if (tree != nullptr)
        ParameterSetter::beginNewStep(*tree);
    if (tree == nullptr || verticalHostParameter == nullptr || horizontalHostParameter == nullptr)
        return;
    mouseDownX = event.x;
    mouseDownY = event.y;
    // Drags are measured from these values, so they are taken once per press.
    verticalAtMouseDown = ParameterSetter::valueOf(*tree, *verticalHostParameter);
    horizontalAtMouseDown = ParameterSetter::valueOf(*tree, *horizontalHostParameter);
}

void WaveshaperWindow::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || verticalHostParameter == nullptr || horizontalHostParameter == nullptr
        || tree == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float dx = (float) (event.x - mouseDownX);
    const float dy = (float) (event.y - mouseDownY);
    // Computed from the values at the press, never accumulated, so a drag back returns exactly.
    const float vertical = verticalAtMouseDown + dy / ((float) getHeight() / (2.0f * range)) * -100.0f;
    // A drag across the full width adds range to the horizontal value.
    const float horizontal = horizontalAtMouseDown + dx / ((float) getWidth() / range);
    ParameterSetter::setByUser(*tree, *verticalHostParameter, vertical, false);
    ParameterSetter::setByUser(*tree, *horizontalHostParameter, horizontal, false);
}
