/*
 * Tests the slider look-and-feel in four ways: the knob geometry from getKnobGeometry, the text
 * chosen by textValue, the rendered knobs and bars at three editor scales, and the paths cached
 * between repaints. The drawing tests place sliders on a Sheet and take one snapshot. They then
 * probe pixels with strokeAt, pixelNear and inkOf, using expected positions worked out from the
 * same geometry function and the local angle helpers. InspectableSliderLookAndFeel exposes the
 * cached paths, so the cache tests can check what a paint built and whether a later paint rebuilt
 * it.
 */
#include "LookAndFeelProbes.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/SliderLookAndFeel.h"

#include <functional>
#include <vector>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The drawing cache, for tests that check what was built.
class InspectableSliderLookAndFeel : public SliderLookAndFeel
{
public:
    using SliderLookAndFeel::imagePath;
    using SliderLookAndFeel::knobPath;
    using SliderLookAndFeel::modulationPath;
};

// Builds a rotary knob with no text box and a range of 0 to maximum. The value is set without
// notification, so no listener runs before the test places the knob. A value of 50 with maximum
// 100 sits at proportion 0.5, the same as 0.5 of 1.
std::unique_ptr<juce::Slider> makeKnob(double value, double maximum = 1.0)
{
    auto knob = std::make_unique<juce::Slider>(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob->setRange(0.0, maximum);
    knob->setValue(value, juce::dontSendNotification);
    return knob;
}

// Same idea for a linear bar with range minimum to 1. The tests pass the value as a share of that
// range, so 0.75 puts the fill edge three quarters along.
std::unique_ptr<juce::Slider> makeBar(juce::Slider::SliderStyle style, double value, double minimum = 0.0)
{
    auto bar = std::make_unique<juce::Slider>(style, juce::Slider::NoTextBox);
    bar->setRange(minimum, 1.0);
    bar->setValue(value, juce::dontSendNotification);
    return bar;
}

// The framework's default rotary angles, which no control changes.
float knobAngle(float proportion)
{
    // Proportion 0 gives 1.2π (about seven o'clock in onCircle's convention), 0.5 gives 2π
    // (straight up) and 1 gives 2.8π (about five o'clock). The sweep is 1.6π, and 0.75 lands at
    // 2.4π, a fifth of a turn clockwise past twelve.
    return 1.2f * pi + proportion * 1.6f * pi;
}

// A point at a radius and an angle measured clockwise from twelve o'clock.
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float angle)
{
    // Screen y grows downwards, so y uses −cos and angle 0 points up. For example, π/2 gives
    // (centre.x + radius, centre.y), which is three o'clock.
    return centre + juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
}
} // namespace

TEST(SliderLookAndFeel, KnobGeometryFollowsTheBoundsAndTheMargin)
{
    // Every row keeps the same relations. ringRadius is outerRadius minus the margin (30 − 4 = 26,
    // 25 − 5 = 20). The modulation ring lies 0.4 of a margin inside the outer radius and is 0.8 of
    // a margin thick (28.4 and 3.2 for margin 4). The dot is 0.18 of the ring radius across, and
    // its rest centre is 0.73 of the ring radius below the centre (4.68 and 18.98 for 26).
    const struct
    {
        const char* name;
        int x, y, width, height;
        float verticalMargin, fontHeight;
        float cx, cy;
        int outerRadius;
        float ringRadius, dotDiameter, dotDistance, modulationRadius, modulationThickness, textFont;
        juce::Rectangle<int> textBox;
    } cases[] = {
        { "60 x 60, margin 4", 0, 0, 60, 60, 4, 20, 30, 30, 30, 26, 4.68f, 18.98f, 28.4f, 3.2f, 20, { 15, 20, 30, 20 } },
        // The smaller half-extent makes the ring; the text spans the middle half of the full width.
        { "wide, at an offset", 10, 4, 81, 50, 5, 22.76f, 50.5f, 29, 25, 20, 3.6f, 14.6f, 23, 4, 20, { 20, 19, 40, 20 } },
        // The font never grows past 0.4 of the height.
        { "small", 0, 0, 30, 30, 2.504f, 22.76f, 15, 15, 15, 12.496f, 2.2493f, 9.122f, 13.998f, 2.003f, 12, { 7, 9, 15, 12 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The centre is the middle of the offset bounds: 10 + 81/2 = 50.5 and 4 + 50/2 = 29.
        // outerRadius is half the smaller side, 25.
        const auto knob = SliderLookAndFeel::getKnobGeometry(c.x, c.y, c.width, c.height, c.verticalMargin, c.fontHeight);
        EXPECT_NEAR(knob.centre.x, c.cx, 1e-4f);
        EXPECT_NEAR(knob.centre.y, c.cy, 1e-4f);
        EXPECT_EQ(knob.outerRadius, c.outerRadius);
        EXPECT_NEAR(knob.ringRadius, c.ringRadius, 1e-3f);
        EXPECT_NEAR(knob.dotDiameter, c.dotDiameter, 1e-3f);
        EXPECT_NEAR(knob.dotCentreAtRest.x, c.cx, 1e-4f);
        // The dot's rest centre shares the centre's x, so only its vertical distance needs
        // comparing.
        EXPECT_NEAR(knob.dotCentreAtRest.y - knob.centre.y, c.dotDistance, 1e-3f);
        EXPECT_NEAR(knob.modulationRadius, c.modulationRadius, 1e-3f);
        EXPECT_NEAR(knob.modulationThickness, c.modulationThickness, 1e-3f);
        // The font is the given height capped at 0.4 of the bounds' height. So 20 stays 20 for
        // height 60, while 22.76 drops to 20 for height 50 and to 12 for height 30.
        EXPECT_NEAR(knob.fontHeight, c.textFont, 1e-4f);
        // In the square rows the box starts a quarter in, is half the width wide and is one font
        // height tall, centred on the centre. For 60 × 60 that gives x = 15, width 30 and y = 30 −
        // 20/2 = 20.
        EXPECT_EQ(knob.textBox, c.textBox);
    }
}

TEST(SliderLookAndFeel, TextIsTheFixedTextThenTheValueStringThenTheParameterText)
{
    // The range is 0 to 10 dB. Its stringFromValue(2.7) is the text expected when a row falls
    // through to the parameter.
    Parameter gain(0, "Gain", 0.0f, 10.0f, 0.0f, UnitDecibels, {});
    const juce::String gainText(gain.stringFromValue(2.7f));
    const std::vector<std::string> names { "sine", "triangle", "saw" };
    // The rows walk the priority. A non-empty valueText wins. Next comes stringValues, indexed by
    // the truncated slider value (2.7 → 2 → "saw", 0.4 → 0 → "sine"); index 3 is past the three
    // names and gives an empty string. Next comes the bound parameter's text. With none of these,
    // the text is empty.
    const struct
    {
        const char* name;
        juce::String valueText;
        std::vector<std::string> stringValues;
        Parameter* parameter;
        double value;
        juce::String expected;
    } cases[] = {
        { "fixed text wins", "FREE", names, &gain, 1, "FREE" },
        { "value string at the truncated value", "", names, &gain, 2.7, "saw" },
        { "value string at zero", "", names, nullptr, 0.4, "sine" },
        { "value past the list shows nothing", "", names, &gain, 3.0, "" },
        { "parameter text", "", {}, &gain, 2.7, gainText },
        { "nothing bound", "", {}, nullptr, 2.7, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh look, so no field set for an earlier row carries over.
        SliderLookAndFeel lookAndFeel;
        lookAndFeel.valueText = c.valueText;
        lookAndFeel.stringValues = c.stringValues;
        lookAndFeel.parameter = c.parameter;
        const auto knob = makeKnob(c.value, 10.0);
        EXPECT_EQ(lookAndFeel.textValue(*knob), c.expected);
    }
}

using SliderLookAndFeelDrawing = EditorScaleTest;

TEST_P(SliderLookAndFeelDrawing, KnobsShowRingPointerModulationAndText)
{
    const int side = size(80);
    // Plain, modulated, grey and modulated, a parameter's text, then the four images.
    std::vector<InspectableSliderLookAndFeel> looks(8);
    Parameter amount(0, "Amount", 0.0f, 100.0f, 0.0f, UnitPercent, {});
    std::vector<std::unique_ptr<juce::Slider>> knobs;
    Sheet sheet(side * (int) looks.size(), side);
    const char* images[] = { "waveform", "shape", "warmth", "doublefilter" };
    const double imageValues[] = { 0.4, 40, 60, 0.7 };
    const double imageMaxima[] = { 1, 100, 100, 1 };
    for (size_t i = 0; i < looks.size(); ++i)
    {
        auto& look = looks[i];
        // Knob 3 has an empty valueText, so its text comes from the Amount parameter at 50 of 100.
        look.valueText = i == 3 ? "" : "ABC";
        look.parameter = &amount;
        if (i >= 4)
        {
            look.hasImage = true;
            look.imageName = images[i - 4];
        }
        // Knobs 1 and 2 are modulated to 0.75. Knob 2 is also grey, and grey must hide the arc.
        if (i == 1 || i == 2)
            look.setModulatedValue(0.75f, true);
        look.isGrey = i == 2;
        // All four non-image knobs sit at proportion 0.5 (50 of 100 or 0.5 of 1), so one pointer
        // angle serves every one of them.
        knobs.push_back(i >= 4 ? makeKnob(imageValues[i - 4], imageMaxima[i - 4]) : makeKnob(i == 3 ? 50 : 0.5, i == 3 ? 100 : 1));
        // The vector is sized once and never grows, so &look stays valid. It is declared before
        // knobs, so every knob is destroyed while its look still exists.
        knobs.back()->setLookAndFeel(&look);
        sheet.place(*knobs.back(), { (int) i * side, 0, side, side });
    }
    const juce::Image image = snapshot(sheet, scaleName(scale()));

    // Expected positions use the margin and font of the current scale, so the probes scale with
    // the drawing.
    const float verticalMargin = CommonLookAndFeel::getVerticalMargin();
    const auto knob = SliderLookAndFeel::getKnobGeometry(0, 0, side, side, verticalMargin,
                                                         CommonLookAndFeel::getValueFont().getHeight());
    const float pointer = knobAngle(0.5f);
    const juce::Colour blue = Krelix::blue;
    const juce::Colour dimmed = blue.withAlpha(0.4f);
    // Only knobs 0 to 2 are probed here. Knob 3 is drawn but not checked, and the images have
    // their own loop below.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Cell i starts i sides to the right.
        const juce::Point<float> centre = knob.centre + juce::Point<float>((float) (i * side), 0.0f);
        const bool grey = i == 2;
        // The ring opposite the pointer; its gap at the pointer; the dot in the gap.
        EXPECT_TRUE(strokeAt(image, onCircle(centre, knob.ringRadius, pointer + pi), grey ? dimmed : blue));
        EXPECT_TRUE(pixelNear(image, onCircle(centre, knob.ringRadius, pointer), Krelix::background));
        const float dotDistance = knob.dotCentreAtRest.y - knob.centre.y;
        // Adding half the diameter to the distance probes the dot's outer edge along the pointer.
        EXPECT_TRUE(strokeAt(image, onCircle(centre, dotDistance + knob.dotDiameter / 2, pointer), grey ? dimmed : blue));

        // The modulation arc runs clockwise from the pointer to 0.75, never the other way; none when grey.
        const float modulated = knobAngle(0.75f);
        const bool showsModulation = i == 1;
        // The midpoint of 2π and 2.4π is 2.2π, inside the clockwise arc, so the arc colour must
        // appear there exactly when the knob shows modulation.
        EXPECT_EQ((bool) strokeAt(image, onCircle(centre, knob.modulationRadius, (pointer + modulated) / 2),
                                  blue.darker(1.0f)),
                  showsModulation);
        // 2π − 0.2π = 1.8π mirrors the probe on the counter-clockwise side, which must stay free
        // of the arc on every knob.
        EXPECT_FALSE(strokeAt(image, onCircle(centre, knob.modulationRadius, pointer - (modulated - pointer) / 2),
                              blue.darker(1.0f)));

        // The text, white or dimmed, inside the middle half of the width.
        const juce::Rectangle<int> textBox = knob.textBox + juce::Point<int>(i * side, 0);
        const juce::Colour textColour = juce::Colours::white.withAlpha(grey ? 0.4f : 1.0f);
        // Ink is searched 4 pixels around the box but must lie within 1 pixel of it. Text spilling
        // out of the middle half of the width fails.
        const juce::Rectangle<int> ink = inkOf(image, textBox.expanded(4), textColour, Krelix::background).getBounds();
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_TRUE(textBox.expanded(1).contains(ink)) << ink.toString() << " outside " << textBox.toString();
        if (grey)
        {
            // When grey, not a single pixel may be full white, so the text must really be dimmed.
            EXPECT_TRUE(inkOf(image, textBox, juce::Colours::white, Krelix::background).isEmpty());
        }
    }
    // The images, stroked in the text's white.
    for (size_t i = 4; i < looks.size(); ++i)
    {
        SCOPED_TRACE(images[i - 4]);
        // Painting an image knob must leave its cached path non-empty.
        EXPECT_FALSE(looks[i].imagePath.isEmpty());
        // A square half the side across, centred in the cell, then shifted into cell i.
        const juce::Rectangle<int> middle = juce::Rectangle<int>(side / 2, side / 2).withCentre({ side / 2, side / 2 });
        EXPECT_FALSE(inkOf(image, middle + juce::Point<int>((int) i * side, 0), juce::Colours::white, Krelix::background)
                         .isEmpty());
    }
}

TEST_P(SliderLookAndFeelDrawing, BarsFillFromTheValueWithTheTextBesideTheFill)
{
    const int length = size(200);
    const int thickness = size(40);
    struct Bar
    {
        const char* name;
        juce::Slider::SliderStyle style;
        double value;
        bool bipolar, modulated, grey;
    };
    // Three vertical bars, then three horizontal ones. Rows 0, 2 and 3 are modulated to 0.8, and
    // only row 2 is grey.
    const Bar bars[] = {
        { "vertical", juce::Slider::LinearVertical, 0.5, false, true, false },
        { "vertical near the top", juce::Slider::LinearVertical, 0.97, false, false, false },
        { "vertical grey", juce::Slider::LinearVertical, 0.5, false, true, true },
        { "horizontal", juce::Slider::LinearHorizontal, 0.75, false, true, false },
        { "bipolar at the centre", juce::Slider::LinearHorizontal, 0.5, true, false, false },
        { "bipolar low", juce::Slider::LinearHorizontal, 0.25, true, false, false },
    };
    const size_t count = std::size(bars);
    std::vector<SliderLookAndFeel> looks(count);
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    const int gap = size(10);
    // Three vertical bars side by side, three horizontal ones under each other to their right.
    Sheet sheet(3 * (thickness + gap) + length + gap, length);
    std::vector<juce::Rectangle<int>> bounds;
    for (size_t i = 0; i < count; ++i)
    {
        const Bar& bar = bars[i];
        looks[i].valueText = "ABC";
        looks[i].isBipolar = bar.bipolar;
        looks[i].isGrey = bar.grey;
        if (bar.modulated)
            looks[i].setModulatedValue(0.8f, true);
        const bool vertical = bar.style == juce::Slider::LinearVertical;
        // i % 3 picks the slot. Vertical bars 0–2 sit side by side from x = 0. Horizontal bars 3–5
        // stack downwards at x = 3 × (thickness + gap).
        const int slot = (int) i % 3;
        bounds.push_back(vertical ? juce::Rectangle<int>(slot * (thickness + gap), 0, thickness, length)
                                  : juce::Rectangle<int>(3 * (thickness + gap), slot * (thickness + gap), length,
                                                         thickness));
        sliders.push_back(makeBar(bar.style, bar.value));
        // As with the knobs, the looks vector is fixed in size and declared before the sliders, so
        // each look outlives its slider.
        sliders.back()->setLookAndFeel(&looks[i]);
        sheet.place(*sliders.back(), bounds.back());
    }
    const juce::Image image = snapshot(sheet, scaleName(scale()));

    const juce::Colour blue = Krelix::blue;
    const juce::Colour white = juce::Colours::white;
    const juce::Colour overBackground = Krelix::background;
    // The fill colour as it appears over the background, for probes where white sits on the fill.
    const juce::Colour overFill = Krelix::background.overlaidWith(blue);
    const float unlimitedFont = CommonLookAndFeel::getValueFont().getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    for (size_t i = 0; i < count; ++i)
    {
        const Bar& bar = bars[i];
        SCOPED_TRACE(bar.name);
        const juce::Rectangle<int> area = bounds[i];
        const float w = (float) area.getWidth(), h = (float) area.getHeight();
        // Text height is capped at 0.45 of the width. For a vertical bar the width is the
        // thickness, so the cap binds much sooner there than on a horizontal bar.
        const float fontHeight = std::min(unlimitedFont, 0.45f * w);
        const auto at = [&area](float x, float y) { return area.getPosition().toFloat() + juce::Point<float>(x, y); };
        const juce::Colour fillTop = bar.grey ? blue.withAlpha(0.4f) : blue;
        const juce::Colour textColour = white.withAlpha(bar.grey ? 0.4f : 1.0f);
        const bool vertical = bar.style == juce::Slider::LinearVertical;
        // The fill edge, relative to the bar's origin. Vertical bars fill from the bottom, so 0.5
        // gives h/2 and 0.97 gives 0.03h. Horizontal bars fill from the left, so 0.75 gives 0.75w.
        const float position = vertical ? (float) (1.0 - bar.value) * h : (float) bar.value * w;

        // The white outline (dimmed when grey), on the right edge, over whatever lies there.
        const bool filledAtOutline = vertical && position < 0.3f * h;
        EXPECT_TRUE(strokeAt(image, at(w - 0.25f, 0.3f * h), textColour, filledAtOutline ? overFill : overBackground));

        if (vertical)
        {
            // The gradient starts at full strength half way down and fades to 0.6 at the bottom.
            EXPECT_TRUE(pixelNear(image, at(0.25f * w, std::max(position, h / 2) + 1),
                                  Krelix::background.overlaidWith(fillTop), 3));
            EXPECT_TRUE(pixelNear(image, at(0.25f * w, h - 1.5f),
                                  Krelix::background.overlaidWith(blue.withAlpha(bar.grey ? 0.1f : 0.6f)), 4));
            // The modulation bar, 10 % wide and centred, from the value up to the modulated 0.8.
            EXPECT_EQ((bool) pixelNear(image, at(0.5f * w, (position + 0.2f * h) / 2), blue.darker(1.0f)),
                      bar.modulated && !bar.grey);
            // The text sits just above the fill, or inside it when the fill nearly reaches the top.
            const bool inside = position < unlimitedFont;
            const float boxTop = inside ? position : position - fontHeight;
            const auto box = juce::Rectangle<int>(0, (int) boxTop, area.getWidth(), (int) fontHeight) + area.getPosition();
            // The search box is narrowed by 2 pixels per side and grown by 4 vertically. The ink
            // must then lie within 1 pixel of the box vertically and 1 pixel inside it
            // horizontally.
            const auto ink = inkOf(image, box.expanded(-2, 4), textColour, inside ? overFill : overBackground).getBounds();
            EXPECT_FALSE(ink.isEmpty());
            EXPECT_TRUE(box.expanded(-1, 1).contains(ink)) << ink.toString() << " outside " << box.toString();
            if (!inside)
            {
                // Two pixels above the box is still plain background, with no fill or text.
                EXPECT_TRUE(pixelNear(image, at(0.25f * w, boxTop - 2), Krelix::background));
            }
        }
        else if (!bar.bipolar)
        {
            // Both probes sit at 0.1h, clear of the centred modulation bar: 4 pixels left of the
            // edge must be fill and 2 pixels right of it background.
            EXPECT_TRUE(pixelNear(image, at(position - 4, 0.1f * h), overFill, 3));
            EXPECT_TRUE(pixelNear(image, at(position + 2, 0.1f * h), overBackground));
            // The modulation bar, 10 % tall and centred, from the value to the modulated 0.8.
            EXPECT_TRUE(pixelNear(image, at((position + 0.8f * w) / 2, 0.5f * h), blue.darker(1.0f)));
            // The text ends where the fill ends.
            const auto box = juce::Rectangle<int>((int) (position - 2 * fontHeight), 0, (int) (2 * fontHeight),
                                                  area.getHeight()) + area.getPosition();
            const auto ink = inkOf(image, area.reduced(2), white, overFill).getBounds();
            EXPECT_FALSE(ink.isEmpty());
            EXPECT_TRUE(box.expanded(1).contains(ink)) << ink.toString() << " outside " << box.toString();
        }
        else
        {
            // Filled from the centre to the value, a white thumb at the value, never a text.
            const float centre = (float) (area.getWidth() / 2);
            // Only the low bar has a fill to probe, half way between its value and the centre. At
            // 0.5 the fill has no width.
            if (bar.value < 0.5)
            {
                EXPECT_TRUE(pixelNear(image, at((position + centre) / 2, 0.1f * h), overFill, 3));
            }
            // Both ends stay background, so the fill never runs past the centre or the value.
            EXPECT_TRUE(pixelNear(image, at(0.1f * w, 0.1f * h), overBackground));
            EXPECT_TRUE(pixelNear(image, at(0.9f * w, 0.1f * h), overBackground));
            // The white thumb sits at the value: over the fill for the low bar, over the
            // background for the centred one.
            EXPECT_TRUE(strokeAt(image, at(position, 0.5f * h), white, bar.value < 0.5 ? overFill : overBackground));
            // Apart from the thumb, widened by the line width plus 2 to 3 pixels, the inner area
            // has no white ink at all. So the "ABC" valueText is not drawn on bipolar bars.
            // area.reduced(3) keeps the outline out of the search.
            const int thumbLeft = (int) (position - lineWidth) - 2;
            const int thumbRight = (int) (position + lineWidth) + 3;
            const juce::Rectangle<int> inner = area.reduced(3);
            for (const auto& part : { inner.withRight(area.getX() + thumbLeft), inner.withLeft(area.getX() + thumbRight) })
                for (const juce::Colour under : { overBackground, overFill })
                    EXPECT_TRUE(inkOf(image, part, white, under).isEmpty()) << part.toString();
        }
    }
}

// Every drawing test runs at editor scales 0.5, 1 and 1.2.
INSTANTIATE_TEST_SUITE_P(EditorScales, SliderLookAndFeelDrawing, ::testing::Values(0.5f, 1.0f, 1.2f));

using SliderLookAndFeelCache = GuiTest;

TEST_F(SliderLookAndFeelCache, AnUnchangedKnobRepaintsFromItsPaths)
{
    // The ring's bounds tell the margin it was built with: a new margin alone leaves the cached
    // ring, while a new value, new bounds or new modulation rebuild it. 0.3 has no exact float:
    // the cache must hold all the same.
    const struct
    {
        const char* name;
        std::function<void(juce::Slider&, SliderLookAndFeel&)> change;
        // Half the smaller side of the bounds: 60/2 = 30, or 56/2 = 28 after the bounds change.
        int outerRadius;
    } changes[] = {
        { "nothing", [](juce::Slider&, SliderLookAndFeel&) {}, 30 },
        { "value", [](juce::Slider& knob, SliderLookAndFeel&) { knob.setValue(0.31, juce::dontSendNotification); }, 30 },
        { "bounds", [](juce::Slider& knob, SliderLookAndFeel&) { knob.setBounds(0, 0, 56, 60); }, 28 },
        { "modulation", [](juce::Slider&, SliderLookAndFeel& look) { look.setModulatedValue(0.5f, true); }, 30 },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        // Each row paints first at scale 1, so the ring is built with that margin. The scale then
        // moves to 1.2 before the change and the second paint.
        setEditorScale(1.0f);
        const float firstMargin = CommonLookAndFeel::getVerticalMargin();
        InspectableSliderLookAndFeel look;
        const auto knob = makeKnob(0.3);
        knob->setLookAndFeel(&look);
        Sheet sheet(60, 60);
        sheet.place(*knob, { 0, 0, 60, 60 });
        snapshot(sheet, "first");

        setEditorScale(1.2f);
        c.change(*knob, look);
        snapshot(sheet, c.name);
        // Every row except "nothing" must rebuild with the 1.2 margin. The unchanged knob must
        // keep the ring built with the first margin.
        const bool rebuilt = juce::String(c.name) != "nothing";
        const float margin = rebuilt ? CommonLookAndFeel::getVerticalMargin() : firstMargin;
        // The arc reaches three and nine o'clock at these values.
        EXPECT_NEAR(look.knobPath.getBounds().getWidth(), 2 * ((float) c.outerRadius - margin), 0.05f);
    }
}

TEST_F(SliderLookAndFeelCache, AKnobLeavingTheGreyStateShowsItsModulationAtOnce)
{
    setEditorScale(1.0f);
    InspectableSliderLookAndFeel look;
    const auto knob = makeKnob(0.5);
    knob->setLookAndFeel(&look);
    Sheet sheet(60, 60);
    sheet.place(*knob, { 0, 0, 60, 60 });
    // Grey and modulated before the first paint, so the modulation path must stay empty.
    look.isGrey = true;
    look.setModulatedValue(0.75f, true);
    snapshot(sheet, "grey");
    EXPECT_TRUE(look.modulationPath.isEmpty());

    // Only the grey flag changes, and setModulatedValue is not called again, yet the next paint
    // must draw the arc.
    look.isGrey = false;
    const juce::Image image = snapshot(sheet, "active");
    const auto geometry = SliderLookAndFeel::getKnobGeometry(0, 0, 60, 60, CommonLookAndFeel::getVerticalMargin(), 20);
    // knobAngle(0.625) is half way between the value 0.5 and the modulated 0.75, so the probe
    // lands inside the arc.
    EXPECT_TRUE(strokeAt(image, onCircle(geometry.centre, geometry.modulationRadius, knobAngle(0.625f)),
                         Krelix::blue.darker(1.0f)));
}

TEST_F(SliderLookAndFeelCache, ImagesAreBuiltFromTheValueAndTheName)
{
    setEditorScale(1.0f);
    const float side = 100.0f;
    // A point of a waveform image at step k of 40, its height as a share of the knob's height.
    const float third = 1.0f / 3.0f;
    // Each row expects a y of 0.5 minus 0.16 times the wave, so +1 gives 0.34 and −1 gives 0.66.
    // Step 5 is an eighth of the cycle, where the sine is sin(π/4), the triangle 0.5 and the saw
    // 0.25. For "waveform|sin|sqr|duty", a third is half sine and half square, and two thirds is a
    // full square. At 1 the square's high part ends at 0.15 of the cycle, so step 10 (a quarter)
    // is low while step 5 (an eighth) is still high.
    const struct
    {
        const char* name;
        const char* imageName;
        double value;
        int step;
        float expectedY;
    } waveforms[] = {
        { "sine at 0", "waveform", 0.0, 5, 0.5f - 0.16f * std::sin(pi / 4) },
        { "triangle and saw at 0.5", "waveform", 0.5, 5, 0.5f - 0.16f * (0.5f * 0.5f + 0.5f * 0.25f) },
        { "square at 1", "waveform", 1.0, 5, 0.34f },
        { "square, second half", "waveform", 1.0, 30, 0.66f },
        { "square ends at zero", "waveform", 1.0, 40, 0.5f },
        { "sine and square half way", "waveform|sin|sqr|duty", third, 5, 0.5f - 0.16f * (0.5f * std::sin(pi / 4) + 0.5f) },
        { "full square at two thirds", "waveform|sin|sqr|duty", 2 * third, 10, 0.34f },
        { "square narrowed to 0.15", "waveform|sin|sqr|duty", 1.0, 10, 0.66f },
        { "square still up before 0.15", "waveform|sin|sqr|duty", 1.0, 5, 0.34f },
        { "a single saw", "waveform|saw", 0.7, 5, 0.5f - 0.16f * 0.25f },
    };
    for (const auto& c : waveforms)
    {
        SCOPED_TRACE(c.name);
        InspectableSliderLookAndFeel look;
        look.hasImage = true;
        look.imageName = c.imageName;
        const auto knob = makeKnob(c.value);
        knob->setLookAndFeel(&look);
        Sheet sheet((int) side, (int) side);
        sheet.place(*knob, { 0, 0, (int) side, (int) side });
        snapshot(sheet, c.name);
        const auto points = pointsOf(look.imagePath);
        // ASSERT ends the row when the count differs, so indexing by step never runs past the end.
        ASSERT_EQ(points.size(), 41u);
        // Points are spread evenly from 0.34 to 0.66 of the side. At side 100, step 5 lies at 34 +
        // 5 × 0.8 = 38.
        EXPECT_NEAR(points[(size_t) c.step].x, 0.34f * side + (float) c.step * 0.32f * side / 40, 1e-3f);
        EXPECT_NEAR(points[(size_t) c.step].y, c.expectedY * side, 2e-3f * side);
    }

    // The other images, by the box they fill; an unknown name draws neither image nor text.
    const struct
    {
        const char* imageName;
        double value, maximum;
        // Expected bounds in a 100-pixel cell. "shape" is a third of the side wide and centred,
        // spanning 50 ± 16.67. An empty rectangle means the path must be empty.
        juce::Rectangle<float> bounds;
    } images[] = {
        { "doublefilter", 0.5, 1, { 32, 36, 36, 28 } },
        { "warmth", 50, 100, { 35, 35, 30, 30 } },
        { "shape", 0, 100, { 50 - 100.0f / 6, 35, 100.0f / 3, 25 } },
        { "waveform|foo", 0.5, 1, {} },
        { "nothing", 0.5, 1, {} },
    };
    for (const auto& c : images)
    {
        SCOPED_TRACE(c.imageName);
        InspectableSliderLookAndFeel look;
        look.hasImage = true;
        look.imageName = c.imageName;
        look.valueText = "ABC";
        const auto knob = makeKnob(c.value, c.maximum);
        knob->setLookAndFeel(&look);
        Sheet sheet((int) side, (int) side);
        sheet.place(*knob, { 0, 0, (int) side, (int) side });
        const juce::Image image = snapshot(sheet, c.imageName);
        const juce::Rectangle<float> bounds = look.imagePath.getBounds();
        EXPECT_NEAR(bounds.getX(), c.bounds.getX(), 0.01f);
        EXPECT_NEAR(bounds.getY(), c.bounds.getY(), 0.01f);
        EXPECT_NEAR(bounds.getWidth(), c.bounds.getWidth(), 0.01f);
        EXPECT_NEAR(bounds.getHeight(), c.bounds.getHeight(), 0.01f);
        if (c.bounds.isEmpty())
        {
            // valueText is "ABC", yet the central 50 × 50 must hold no white: an unusable image
            // name draws no text either.
            EXPECT_TRUE(inkOf(image, { 25, 25, 50, 50 }, juce::Colours::white, Krelix::background).isEmpty());
        }
    }
}
