/*
 * Draws the knob and bar sliders and keeps the paths they need between paints. Each paint first
 * runs dropCacheOnChange, which empties the ring or fill, the modulation path and the image path
 * when the value or the bounds differ from the last paint; setModulatedValue empties them too. The
 * draw methods rebuild only the paths that are empty, then fill or stroke them in mainColour and
 * white, dimmed while isGrey is set. A knob with hasImage goes through drawImage, which picks a
 * builder by imageName; each builder writes imagePath only while it is empty, and drawImage
 * strokes the result.
 */
#include "ui/LookAndFeel/SliderLookAndFeel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The ring spans ±162° from twelve o'clock before it is turned: its 36° gap sits at six o'clock,
// where the dot is, and both end up pointing at the value.
constexpr float ringHalfAngle = 2.8274336f;
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float dimmedAlpha = 0.4f;

// Image paths are sampled at 41 points.
constexpr int imagePoints = 41;

// The first point of a builder's loop starts the subpath and every later point joins it with a
// straight line, so each image is one open polyline.
void addPoint(juce::Path& path, bool first, float x, float y)
{
    if (first)
        path.startNewSubPath(x, y);
    else
        path.lineTo(x, y);
}

// Orders the corners so the rectangle is valid whichever way the fill runs: a bipolar fill from a
// centre at 50 to a pointer at 30 gives spanning(50, 0, 30, 20), a rectangle from x 30 to 50.
juce::Rectangle<float> spanning(float left, float top, float right, float bottom)
{
    return juce::Rectangle<float>::leftTopRightBottom(std::min(left, right), std::min(top, bottom),
                                                      std::max(left, right), std::max(top, bottom));
}
} // namespace

// The radius comes from integer halves of the bounds, and the ring sits one margin inside it.
// Width 61, height 80 and margin 4 give outerRadius 30, ringRadius 26 and a dot 4.68 wide. The
// modulation band is 3.2 thick around radius 28.4, so it covers 26.8 to 30. The dot's rest centre
// lies 1.5 diameters above the ring's bottom, the middle of the ellipse drawRotarySlider adds.
SliderLookAndFeel::KnobGeometry SliderLookAndFeel::getKnobGeometry(int x, int y, int width, int height,
                                                                   float verticalMargin, float valueFontHeight)
{
    KnobGeometry knob {};
    knob.centre = { (float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height };
    knob.outerRadius = std::min(width / 2, height / 2);
    knob.ringRadius = (float) knob.outerRadius - verticalMargin;
    knob.dotDiameter = 0.18f * knob.ringRadius;
    knob.dotCentreAtRest = { knob.centre.x, knob.centre.y + knob.ringRadius - 1.5f * knob.dotDiameter };
    knob.modulationRadius = (float) knob.outerRadius - 0.4f * verticalMargin;
    knob.modulationThickness = 0.8f * verticalMargin;
    knob.fontHeight = std::min(valueFontHeight, 0.4f * (float) height);
    // The middle half of the width, from the knob's own left edge.
    knob.textBox = { (int) (0.25f * (float) width), (int) (knob.centre.y - knob.fontHeight / 2.0f),
                     (int) (0.5f * (float) width), (int) knob.fontHeight };
    return knob;
}

void SliderLookAndFeel::setModulatedValue(float value, bool modulated)
{
    modulatedValue = value;
    isModulated = modulated;
    // All three paths are emptied, not only the modulation arc, because dropCacheOnChange compares
    // only value and bounds and would otherwise keep the old arc.
    knobPath.clear();
    modulationPath.clear();
    imagePath.clear();
}

juce::String SliderLookAndFeel::textValue(juce::Slider& slider) const
{
    if (valueText.isNotEmpty())
        return valueText;
    if (!stringValues.empty())
    {
        // Truncation is toward zero: 2.7 picks entry 2, and -0.5 becomes -0, which is not below 0,
        // so it picks entry 0. A value of -1, or one at or past the list's size, gives an empty
        // text.
        const double index = std::trunc(slider.getValue());
        if (index < 0.0 || index >= (double) stringValues.size())
            return {};
        return juce::String(stringValues[(size_t) index]);
    }
    return updateValueText((float) slider.getValue());
}

juce::Slider::SliderLayout SliderLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

juce::Colour SliderLookAndFeel::dimmedWhenGrey(juce::Colour colour) const
{
    return isGrey ? colour.withAlpha(dimmedAlpha) : colour;
}

void SliderLookAndFeel::dropCacheOnChange(juce::Slider& slider, int x, int y, int width, int height)
{
    // Compared at the precision the value is kept in: a value that a float cannot hold exactly
    // (0.3) would otherwise rebuild every path at every paint.
    const float value = (float) slider.getValue();
    // Colours are not part of any path and are set anew at each paint, so only geometry inputs
    // need comparing here.
    if (value == lastValue && x == lastX && y == lastY && width == lastWidth && height == lastHeight)
        return;
    lastValue = value;
    lastX = x;
    lastY = y;
    lastWidth = width;
    lastHeight = height;
    knobPath.clear();
    modulationPath.clear();
    imagePath.clear();
}

void SliderLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    dropCacheOnChange(slider, x, y, width, height);

    const float verticalMargin = getVerticalMargin();
    const juce::Font valueFont = getValueFont();
    const KnobGeometry knob = getKnobGeometry(x, y, width, height, verticalMargin, valueFont.getHeight());
    const float range = rotaryEndAngle - rotaryStartAngle;
    // The framework's angles run clockwise from twelve o'clock and sliderPos is a 0..1 proportion:
    // start -2.5, end 2.5 and position 0.75 give 1.25 radians.
    const float angle = rotaryStartAngle + sliderPos * range;
    const float cx = knob.centre.x;
    const float cy = knob.centre.y;
    const bool showsModulation = !isGrey && isModulated;

    if (knobPath.isEmpty())
    {
        const float r = knob.ringRadius;
        const float d = knob.dotDiameter;
        knobPath.addCentredArc(cx, cy, r, r, 0.0f, -ringHalfAngle, ringHalfAngle, true);
        knobPath.addEllipse(cx - 0.5f * d, cy + r - 2.0f * d, d, d);
        knobPath.applyTransform(juce::AffineTransform::rotation(angle - pi, cx, cy));
    }
    // Built whenever it is missing, not only with the ring: a knob that leaves the grey state
    // keeps its cached ring but must show its modulation at once.
    if (showsModulation && modulationPath.isEmpty())
    {
        // diff is in the same 0..1 proportion, so the arc runs from the pointer toward the
        // modulated value on either side. Position 0.5, modulated 0.75 and a range of 5 radians
        // give an arc from 0 to 1.25 radians before it is turned to start at the pointer; 0.25
        // gives -1.25 to 0.
        const float diff = modulatedValue - sliderPos;
        const float radius = knob.modulationRadius;
        modulationPath.addCentredArc(cx, cy, radius, radius, 0.0f, std::min(diff, 0.0f) * range,
                                     std::max(diff, 0.0f) * range, true);
        modulationPath.applyTransform(juce::AffineTransform::rotation(angle, cx, cy));
    }

    const juce::PathStrokeType::JointStyle mitered = juce::PathStrokeType::mitered;
    const juce::PathStrokeType::EndCapStyle butt = juce::PathStrokeType::butt;
    if (showsModulation)
    {
        g.setColour(mainColour.darker(1.0f));
        g.strokePath(modulationPath, juce::PathStrokeType(knob.modulationThickness, mitered, butt));
    }
    g.setColour(dimmedWhenGrey(mainColour));
    g.strokePath(knobPath, juce::PathStrokeType(getLineWidth(), mitered, butt));

    g.setColour(dimmedWhenGrey(juce::Colours::white));
    g.setFont(valueFont.withHeight(knob.fontHeight));
    if (hasImage)
        drawImage(g, x, y, width, height, slider);
    else
        g.drawFittedText(textValue(slider), knob.textBox, juce::Justification::centred, 2);
}

void SliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    dropCacheOnChange(slider, x, y, width, height);

    const bool vertical = style != juce::Slider::LinearHorizontal;
    const bool showsModulation = !isGrey && isModulated;
    const float left = (float) x;
    const float top = (float) y;
    const float w = (float) width;
    const float h = (float) height;

    if (knobPath.isEmpty())
    {
        // Any style but LinearHorizontal is drawn vertically, and here sliderPos is a pixel
        // coordinate. A vertical fill runs from the pointer down to the bottom; a horizontal one
        // runs from the left edge, or from the integer centre x + width / 2 when bipolar, to the
        // pointer.
        if (vertical)
            knobPath.addRectangle(spanning(left, sliderPos, left + w, top + h));
        else if (!isBipolar)
            knobPath.addRectangle(spanning(left, top, sliderPos, top + h));
        else
            knobPath.addRectangle(spanning((float) (x + width / 2), top, sliderPos, top + h));
    }
    if (showsModulation && modulationPath.isEmpty())
    {
        // The modulation bar is the middle tenth across the bar, from the pointer to the modulated
        // value scaled by the size: on a horizontal bar 100 wide, modulatedValue 0.7 ends it at x
        // 70; on a vertical bar 100 high it ends at y 30.
        if (vertical)
            modulationPath.addRectangle(
                spanning(left + 0.45f * w, sliderPos, left + 0.55f * w, h * (1.0f - modulatedValue)));
        else
            modulationPath.addRectangle(spanning(sliderPos, top + 0.45f * h, modulatedValue * w, top + 0.55f * h));
    }

    const juce::Colour gradientTop = isGrey ? mainColour.withAlpha(0.4f) : mainColour;
    const juce::Colour gradientBottom = mainColour.withAlpha(isGrey ? 0.1f : 0.6f);
    // The gradient runs down from half the height to the full height, so everything above the
    // middle is gradientTop.
    g.setGradientFill(juce::ColourGradient(gradientTop, 0.0f, h / 2.0f, gradientBottom, 0.0f, h, false));
    g.fillPath(knobPath);

    if (showsModulation)
    {
        g.setColour(mainColour.darker(1.0f));
        g.fillPath(modulationPath);
    }

    const float lineWidth = getLineWidth();
    g.setColour(dimmedWhenGrey(juce::Colours::white));
    g.drawRect(juce::Rectangle<float>(left, top, w, h), getRectLineWidth());

    // Only a horizontal bipolar bar gets the thumb, two line widths wide and 70% of the height;
    // every bipolar bar returns before the value text.
    if (!vertical && isBipolar)
        g.fillRoundedRectangle(sliderPos - lineWidth, top + 0.15f * h, 2.0f * lineWidth, 0.7f * h, 0.8f * lineWidth);
    if (isBipolar)
        return;

    const juce::Font valueFont = getValueFont();
    const float unlimitedHeight = valueFont.getHeight();
    const float fontHeight = std::min(unlimitedHeight, 0.45f * w);
    g.setFont(valueFont.withHeight(fontHeight));
    juce::Rectangle<int> box;
    if (vertical)
    {
        // Just above the fill, or inside it when the fill reaches the top.
        const float boxTop = sliderPos < unlimitedHeight ? sliderPos : sliderPos - fontHeight;
        box = { 0, (int) boxTop, width, (int) fontHeight };
    }
    else
    {
        // Ending where the fill ends, or starting there near the left edge.
        const float boxLeft = sliderPos < 2.0f * unlimitedHeight ? sliderPos : sliderPos - 2.0f * fontHeight;
        box = { (int) boxLeft, y, (int) (2.0f * fontHeight), height };
    }
    g.drawFittedText(textValue(slider), box, juce::Justification::centred, 2);
}

void SliderLookAndFeel::drawImage(juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    // Names other than waveform must match exactly. An unmatched name builds nothing, and the
    // stroke at the end then draws an empty path.
    const juce::String name(imageName);
    if (name == "shape")
        drawShape(g, x, y, width, height, slider);
    else if (name == "doublefilter")
        drawDoubleFilter(g, x, y, width, height, slider);
    else if (name == "warmth")
        drawWarmth(g, x, y, width, height, slider);
    else if (name.startsWith("waveform"))
    {
        juce::StringArray tokens;
        tokens.addTokens(name, "|", "\"");
        std::vector<Oscillators> oscillators;
        bool duty = false;
        // A bare "waveform" morphs sine, triangle, sawtooth and square. Any extra token turns this
        // default off, so "waveform|duty" has no oscillators and draws nothing.
        if (tokens.size() < 2)
            oscillators = { sine, triangle, sawtooth, square };
        const std::pair<const char*, Oscillators> names[] = {
            { "cos", cosine }, { "sin", sine }, { "tri", triangle }, { "saw", sawtooth }, { "sqr", square },
        };
        for (int i = 1; i < tokens.size(); ++i)
        {
            if (tokens[i] == "duty")
                duty = true;
            // Unknown tokens are skipped. A repeated name is added again, and in drawWaveForm its
            // later entry overwrites the earlier one's weight.
            for (const auto& [token, oscillator] : names)
                if (tokens[i] == token)
                    oscillators.push_back(oscillator);
        }
        drawWaveForm(g, x, y, width, height, slider, oscillators, duty);
    }
    g.strokePath(imagePath, juce::PathStrokeType(2.0f * getLineWidth()));
}

void SliderLookAndFeel::drawShape(juce::Graphics&, int x, int y, int width, int height, juce::Slider& slider)
{
    if (!imagePath.isEmpty())
        return;
    // A pulse whose flat top widens as the value falls.
    const float v = (float) slider.getValue() / 100.0f;
    // s falls from 10 at value 0 to 10/6 at value 100, and o, each half's sideways shift, rises
    // from 0 to about 0.417. Points left of the peak move left by o and the rest move right, so
    // the curve jumps across a flat top 2o·w/3 wide: none at value 0, about 0.28 of the width at
    // value 100. Both ends stay w/6 from the centre.
    const float s = 20.0f / (2.0f * (5.0f * v + 1.0f));
    const float o = (1.0f - 2.0f * s / 20.0f) * 0.5f;
    const float w = (float) width;
    const float h = (float) height;
    for (int i = -20; i <= 20; ++i)
    {
        const float t = (float) i / 40.0f;
        const float u = (2.0f * t * s / 20.0f + (i < 0 ? -o : o)) * w;
        const float px = (float) (x + width / 2) + u / 3.0f;
        const float py = (float) y + 0.6f * h - (std::cos(twoPi * t) + 1.0f) * 0.5f * h * 0.25f;
        addPoint(imagePath, i == -20, px, py);
    }
}

void SliderLookAndFeel::drawWarmth(juce::Graphics&, int x, int y, int width, int height, juce::Slider& slider)
{
    if (!imagePath.isEmpty())
        return;
    // A saturation curve that bends harder as the value grows.
    const float k = ((float) slider.getValue() / 100.0f) * 0.5f * 10.0f + 0.01f;
    for (int i = -20; i <= 20; ++i)
    {
        const float t = (float) i / 20.0f;
        const float px = (float) (x + width / 2) + t * (float) width * 0.15f;
        const float py = (float) (y + height / 2) - std::tanh(k * t) / std::tanh(k) * (float) height * 0.15f;
        addPoint(imagePath, i == -20, px, py);
    }
}

void SliderLookAndFeel::drawDoubleFilter(juce::Graphics&, int, int, int width, int height, juce::Slider& slider)
{
    if (!imagePath.isEmpty())
        return;
    // A band-pass outline: above the middle value the low edge rises, below it the high edge falls.
    const float w = (float) width;
    const float h = (float) height;
    const float v = (float) slider.getValue();
    // Drawn from the context's origin, since x and y are not used. With the raw value, v 0.5 puts
    // the edges at 0.36 and 0.64 of the width; v 1 moves the low edge to 0.542, and v 0 moves the
    // high edge to 0.458.
    const float low = 0.36f * w + std::max(v - 0.5f, 0.0f) * 0.28f * w * 1.3f;
    const float high = 0.64f * w - (0.5f - std::min(v, 0.5f)) * 0.28f * w * 1.3f;
    const float e = 0.04f * w;
    imagePath.startNewSubPath(low - e, 0.64f * h);
    imagePath.quadraticTo(low, 0.36f * h, low + e, 0.36f * h);
    imagePath.lineTo(high - e, 0.36f * h);
    imagePath.quadraticTo(high, 0.36f * h, high + e, 0.64f * h);
}

void SliderLookAndFeel::drawWaveForm(juce::Graphics&, int, int, int width, int height, juce::Slider& slider,
                                     const std::vector<Oscillators>& oscillators, bool duty)
{
    if (!imagePath.isEmpty() || oscillators.empty())
        return;
    const int n = (int) oscillators.size();
    const int m = n - 1;
    float v = (float) slider.getValue();

    // With duty, the first n/(n + 1) of the range morphs the shapes and the rest narrows the square
    // from half to 0.15 of the period.
    float threshold = 0.5f;
    if (duty)
    {
        // With four oscillators b is 0.8. Value 0.4 morphs at 0.5 with the square at half; value
        // 0.9 ends the morph at 1 and puts the square's edge at 0.325; value 1 puts it at 0.15.
        const float b = (float) n / (float) (n + 1);
        threshold = 0.5f - 0.35f * (std::max(b, std::min(v, 1.0f)) - b) / (1.0f - b);
        v = std::max(std::min(v / b, 1.0f), 0.0f);
    }

    // A triangular cross-fade, 1 where the value meets an entry's place in the list. A single
    // oscillator has nothing to fade to and is drawn alone.
    std::array<float, 5> weights {};
    if (m == 0)
        weights[(size_t) oscillators.front()] = 1.0f;
    else
        for (int i = 0; i < n; ++i)
        {
            const float place = (float) i / (float) m;
            // With four entries, m is 3. At value 0.5, the entries at places 1/3 and 2/3 each get
            // 0.5 and the others get 0. Between two places the neighbours' weights add to 1, which
            // keeps the curve on the centre line, since the centre is weighted too. Weights are
            // stored by oscillator kind, matching the order of the shapes array.
            const float rising = std::min((v - place + 1.0f / (float) m) * (float) m, 1.0f);
            const float falling = 1.0f - std::min((v - place) * (float) m, 1.0f);
            weights[(size_t) oscillators[(size_t) i]] = std::max(0.0f, std::min(falling, rising));
        }

    const float w = (float) width;
    const float h = (float) height;
    const float amplitude = -0.32f * h;
    const float centre = 0.5f * h;
    const auto wrapped = [](float phase) { return phase > 1.0f ? phase - 1.0f : phase; };
    for (int k = 0; k < imagePoints; ++k)
    {
        const float t = (float) k / 40.0f;
        const float triangleWrap = wrapped(t + 0.25f);
        // Each shape spans one period over t from 0 to 1. The triangle is shifted a quarter period
        // so it starts at 0 and rises, and the sawtooth is shifted half a period so it is 0 at
        // both ends. The square is 0 at the first and last points, +1 up to threshold and -1
        // after.
        const float shapes[5] = {
            std::cos(twoPi * t),
            std::sin(twoPi * t),
            4.0f * std::min(triangleWrap, 1.0f - triangleWrap) - 1.0f,
            2.0f * wrapped(t + 0.5f) - 1.0f,
            (k == 0 || k == imagePoints - 1) ? 0.0f : (t <= threshold ? 1.0f : -1.0f),
        };
        float py = 0.0f;
        for (size_t kind = 0; kind < weights.size(); ++kind)
            py += weights[kind] * (centre + 0.5f * amplitude * shapes[kind]);
        addPoint(imagePath, k == 0, 0.34f * w + (float) k * 0.32f * w / 40.0f, py);
    }
}
