/*
 * Checks ButtonLookAndFeel in two ways: its label layout as a pure function over a table of sizes,
 * and its drawing, by rendering buttons onto a sheet and probing the snapshot's pixels for
 * strokes, fills and ink in the palette's colours. The drawing tests are parameterised over three
 * editor scales, so each cell size goes through size() and every probe is a share of the cell
 * rather than a pixel count. ButtonSheet gives each button its own look-and-feel, set up through a
 * callback before the button is added, so one sheet can show several styles side by side.
 */
#include "LookAndFeelProbes.h"
#include "ui/LookAndFeel/ButtonLookAndFeel.h"

#include <functional>
#include <vector>

namespace
{
// Used by the probes to pick the bottom of a ring (an angle of pi).
constexpr float pi = juce::MathConstants<float>::pi;

// Angles run clockwise from the top on screen, where y grows downward: angle 0 gives centre + (0,
// -radius), the top, and pi gives centre + (0, radius), the bottom.
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
}

// The page selector's tabs.
void makeTab(ButtonLookAndFeel& look)
{
    // Selected tabs get a palette-white box with background-coloured text; the others get a blue
    // box with the off gradient and white text. No border is drawn, and the text scales with the
    // height.
    look.useCustomColors = true;
    look.onTextColor = Krelix::background;
    look.offTextColor = juce::Colours::white;
    look.onBoxColor = Krelix::white;
    look.offBoxColor = Krelix::blue;
    look.drawBorder = false;
    look.hasOffGradient = true;
    look.scaleTextToHeight = true;
}

// Buttons with a look-and-feel of their own each, on the editor's background.
class ButtonSheet
{
public:
    ButtonSheet(int width, int height) : widgets(width, height) {}

    // Returns the added button so a caller can set it further, as the text-button test does with
    // setState.
    template <typename ButtonType>
    ButtonType& add(const juce::String& text, juce::Rectangle<int> bounds, bool on,
                    const std::function<void(ButtonLookAndFeel&)>& setUp = {})
    {
        // Each look is held by unique_ptr, so the look-and-feel a button points to stays put when
        // the vector grows and reallocates.
        looks.push_back(std::make_unique<ButtonLookAndFeel>());
        // setUp runs before the button is attached, so the look is already configured when it is
        // first drawn.
        if (setUp)
            setUp(*looks.back());
        auto& button = widgets.add(std::make_unique<ButtonType>(text), *looks.back(), bounds);
        // dontSendNotification sets the state without calling the button's listeners.
        button.setToggleState(on, juce::dontSendNotification);
        return button;
    }

    Sheet& sheet() { return widgets.sheet; }

private:
    // Declared first: the buttons go before their look-and-feels.
    std::vector<std::unique_ptr<ButtonLookAndFeel>> looks;
    Widgets widgets;
};
} // namespace

TEST(ButtonLookAndFeel, ToggleLabelsSitInABoxOfTheLimitedFontHeight)
{
    // With a height of 30, the limits are 0.9 x 30 = 27 and 0.1 x 30 = 3, and the box is centred
    // vertically, truncated: (30 - 27) / 2 = 1.5 gives y 1, and (30 - 3) / 2 = 13.5 gives y 13.
    // With scaleTextToHeight, the font comes out at 18 while the box keeps its 20.
    const struct
    {
        const char* name;
        int width, height;
        float valueFont;
        bool scaleTextToHeight;
        float fontHeight;
        juce::Rectangle<int> box;
    } cases[] = {
        { "fits", 100, 30, 20, false, 20, { 0, 5, 100, 20 } },
        { "rescaled, same box", 100, 30, 20, true, 18, { 0, 5, 100, 20 } },
        { "limited to 0.9 of the height", 100, 30, 40, false, 27, { 0, 1, 100, 27 } },
        { "raised to 0.1 of the height", 100, 30, 2, false, 3, { 0, 13, 100, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto label = ButtonLookAndFeel::getToggleLabelLayout(c.width, c.height, c.valueFont, c.scaleTextToHeight);
        EXPECT_NEAR(label.fontHeight, c.fontHeight, 1e-4f);
        EXPECT_EQ(label.box, c.box);
    }
}

using ButtonLookAndFeelDrawing = EditorScaleTest;

TEST_P(ButtonLookAndFeelDrawing, SwitchesShowTheirBoxesAndLabels)
{
    // Row 0 holds plain switches (off, on, grey off, grey on); row 1 holds two tabs and two forced
    // squares (on, off).
    const int w = size(90), h = size(36), gap = size(8);
    ButtonSheet buttons(4 * (w + gap), 2 * (h + gap));
    const auto cell = [&](int column, int row) { return juce::Rectangle<int>(column * (w + gap), row * (h + gap), w, h); };
    const auto grey = [](ButtonLookAndFeel& look) { look.isGrey = true; };
    buttons.add<juce::ToggleButton>("", cell(0, 0), false);
    buttons.add<juce::ToggleButton>("", cell(1, 0), true);
    buttons.add<juce::ToggleButton>("", cell(2, 0), false, grey);
    buttons.add<juce::ToggleButton>("", cell(3, 0), true, grey);
    buttons.add<juce::ToggleButton>("FM", cell(0, 1), true, makeTab);
    buttons.add<juce::ToggleButton>("FILTER", cell(1, 1), false, makeTab);
    buttons.add<juce::ToggleButton>("SQ", cell(2, 1), true, [](ButtonLookAndFeel& look) { look.forceSquare = true; });
    buttons.add<juce::ToggleButton>("SQ", cell(3, 1), false, [](ButtonLookAndFeel& look) { look.forceSquare = true; });
    const juce::Image image = snapshot(buttons.sheet(), scaleName(scale()));

    const juce::Colour blue = Krelix::blue;
    const juce::Colour dimmed = blue.withAlpha(0.4f);
    // The same layout call the drawing makes for a w by h button, so the label probes look inside
    // the box the text was laid out in.
    const auto label = ButtonLookAndFeel::getToggleLabelLayout(w, h, CommonLookAndFeel::getValueFont().getHeight(), false);
    // Turns an offset inside a cell into a point on the sheet.
    const auto at = [&](juce::Rectangle<int> c, float x, float y) { return c.getPosition().toFloat() + juce::Point<float>(x, y); };
    const auto labelOf = [&](juce::Rectangle<int> c) { return label.box + c.getPosition(); };

    // Off: an outline and "OFF" in the main colour; on: a filled box and a black "ON"; grey: the same at 0.4.
    for (const bool isGrey : { false, true })
    {
        SCOPED_TRACE(isGrey ? "grey" : "active");
        const juce::Colour colour = isGrey ? dimmed : blue;
        const juce::Rectangle<int> off = cell(isGrey ? 2 : 0, 0), on = cell(isGrey ? 3 : 1, 0);
        // A quarter pixel in from the left edge at half height lands on the outline stroke.
        EXPECT_TRUE(strokeAt(image, at(off, 0.25f, h / 2.0f), colour));
        // Near the top-left corner but inside the box: off switches have no fill there.
        EXPECT_TRUE(pixelNear(image, at(off, 0.1f * w, 0.15f * h), Krelix::background));
        EXPECT_FALSE(inkOf(image, labelOf(off), colour, Krelix::background).isEmpty());
        // The colour of an on switch's fill is the switch colour blended over the background, so
        // the grey fill at alpha 0.4 comes out dimmer than the active one.
        const juce::Colour onFill = Krelix::background.overlaidWith(colour);
        EXPECT_TRUE(pixelNear(image, at(on, 0.1f * w, 0.15f * h), onFill));
        EXPECT_FALSE(inkOf(image, labelOf(on), juce::Colours::black, onFill).isEmpty());
    }

    // The page selector's tabs: the selected one in the palette's white with dark text, the
    // others a faint gradient with white text and no border.
    const juce::Rectangle<int> tab = cell(0, 1), otherTab = cell(1, 1);
    EXPECT_TRUE(pixelNear(image, at(tab, 0.1f * w, 0.15f * h), Krelix::white));
    EXPECT_FALSE(inkOf(image, labelOf(tab), Krelix::background, Krelix::white).isEmpty());
    // The off tab's fill runs from the darker blue at the top to blue at the bottom, both at alpha
    // 0.2. It is probed at x 0.5, where a border would be if one were drawn, on the top row, the
    // middle and the bottom row, with a tolerance of 3.
    const juce::ColourGradient gradient(blue.darker(1.5f).withAlpha(0.2f), 0.0f, 0.0f, blue.withAlpha(0.2f), 0.0f,
                                        (float) h, false);
    for (const float y : { 0.5f, 0.5f * (float) h, (float) h - 0.5f })
        EXPECT_TRUE(pixelNear(image, at(otherTab, 0.5f, y),
                              Krelix::background.overlaidWith(gradient.getColourAtPosition(y / (float) h)), 3))
            << y;

    // A forced square box of the smaller side, centred.
    for (const bool on : { true, false })
    {
        const juce::Rectangle<int> c = cell(on ? 2 : 3, 1);
        // A square box of side h starts (w - h) / 2 into the cell; a 90 by 36 cell would put it 27
        // in.
        const float left = (float) (w - h) / 2.0f;
        // Two pixels left of the square is still background, so the box does not span the whole
        // cell.
        EXPECT_TRUE(pixelNear(image, at(c, left - 2, 0.5f * h), Krelix::background));
        EXPECT_TRUE(pixelNear(image, at(c, left + 2, 0.15f * h), on ? blue : Krelix::background));
        if (!on)
        {
            // Only the off square is checked for its outline, on its left edge.
            EXPECT_TRUE(strokeAt(image, at(c, left + 0.25f, 0.5f * h), blue));
        }
    }
}

TEST_P(ButtonLookAndFeelDrawing, StateAndRecordButtonsDrawTheirSymbols)
{
    const int side = size(60), gap = size(10);
    ButtonSheet buttons(4 * (side + gap), side);
    const auto cell = [&](int column) { return juce::Rectangle<int>(column * (side + gap), 0, side, side); };
    // As the owners set them; the power symbol needs no icon flag.
    const auto state = [](ButtonLookAndFeel& look) {
        look.isStateButton = true;
        look.forceSquare = true;
        look.onText = look.offText = "";
    };
    const auto record = [](ButtonLookAndFeel& look) {
        look.isRecordButton = true;
        look.isIcon = true;
        look.onText = look.offText = "";
    };
    buttons.add<juce::ToggleButton>("", cell(0), true, state);
    buttons.add<juce::ToggleButton>("", cell(1), false, [&](ButtonLookAndFeel& look) {
        state(look);
        look.isIcon = true;
        look.isGrey = true;
    });
    buttons.add<juce::ToggleButton>("", cell(2), false, record);
    buttons.add<juce::ToggleButton>("", cell(3), true, record);
    const juce::Image image = snapshot(buttons.sheet(), scaleName(scale()));

    const float lineWidth = CommonLookAndFeel::getLineWidth();
    for (const bool on : { true, false })
    {
        SCOPED_TRACE(on ? "power on" : "power off, grey");
        const juce::Point<float> centre = cell(on ? 0 : 1).toFloat().getCentre();
        // The symbol's ring has a radius of 0.3 of the side.
        const float radius = 0.3f * (float) side;
        // Neither grey nor custom colours matter: only the state dims it.
        const juce::Colour colour = on ? Krelix::blue : Krelix::blue.withAlpha(0.4f);
        // The bottom of the ring; the next probe is the vertical stroke, half a radius above the
        // centre.
        EXPECT_TRUE(strokeAt(image, onCircle(centre, radius, pi), colour));
        EXPECT_TRUE(strokeAt(image, centre - juce::Point<float>(0.0f, radius / 2), colour));
        // Open at the top, beside the stroke.
        EXPECT_TRUE(pixelNear(image, onCircle(centre, radius, 0.3f), Krelix::background));
        // No box.
        EXPECT_TRUE(pixelNear(image, cell(on ? 0 : 1).toFloat().getTopLeft() + juce::Point<float>(1.5f, 1.5f), Krelix::background));
    }
    for (const bool on : { false, true })
    {
        SCOPED_TRACE(on ? "record on" : "record off");
        const juce::Point<float> centre = cell(on ? 3 : 2).toFloat().getCentre();
        // The record symbol's box is half the side; its white ring sits 4 line widths beyond the
        // box's half-side.
        const float s = 0.5f * (float) side;
        EXPECT_TRUE(strokeAt(image, onCircle(centre, s / 2 + 4 * lineWidth, pi), Krelix::white));
        // Between the symbol's box and the ring, 4 line widths out and 3 wide, a gap.
        EXPECT_TRUE(pixelNear(image, onCircle(centre, s / 2 + 1.25f * lineWidth, pi), Krelix::background));
        // 0.2 of the symbol box right of the centre is red in both states.
        EXPECT_TRUE(pixelNear(image, centre + juce::Point<float>(0.2f * s, 0.0f), juce::Colours::red));
        // A circle reaches further down than the stop square.
        EXPECT_EQ((bool) pixelNear(image, centre + juce::Point<float>(0.0f, 0.4f * s), juce::Colours::red), !on);
    }
}

TEST_P(ButtonLookAndFeelDrawing, TextButtonsArePillsThatLightUpAndTurnWhiteWhenPressed)
{
    const int w = size(90), h = size(30), gap = size(8);
    ButtonSheet buttons(4 * (w + gap), h);
    const auto cell = [&](int column) { return juce::Rectangle<int>(column * (w + gap), 0, w, h); };
    const auto grey = [](ButtonLookAndFeel& look) { look.isGrey = true; };
    buttons.add<juce::TextButton>("GO", cell(0), false);
    // setState forces the hover and pressed looks without any mouse input; the index of each cell
    // matches its colour in fills.
    buttons.add<juce::TextButton>("GO", cell(1), false).setState(juce::Button::buttonOver);
    buttons.add<juce::TextButton>("GO", cell(2), false).setState(juce::Button::buttonDown);
    buttons.add<juce::TextButton>("GO", cell(3), false, grey);
    const juce::Image image = snapshot(buttons.sheet(), scaleName(scale()));

    const juce::Colour fills[] = { Krelix::blue, Krelix::blue.brighter(0.4f), juce::Colours::white,
                                   Krelix::background.overlaidWith(Krelix::blue.withAlpha(0.4f)) };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const juce::Rectangle<float> c = cell(i).toFloat();
        // Inside the left round end, outside its corner.
        EXPECT_TRUE(pixelNear(image, c.getPosition() + juce::Point<float>(0.5f * (float) h, 0.5f * (float) h), fills[i]));
        // The cell's corner, outside the round end, stays background.
        EXPECT_TRUE(pixelNear(image, c.getPosition() + juce::Point<float>(0.5f, 0.5f), Krelix::background));
        // The middle 80 % of the pill's height, where the label's ink is looked for.
        const juce::Rectangle<int> box = cell(i).withSizeKeepingCentre(w, (int) (0.8f * (float) h));
        // Only the three active pills have their black label checked; the grey one's text is not
        // probed.
        if (i < 3)
        {
            EXPECT_FALSE(inkOf(image, box, juce::Colours::black, fills[i]).isEmpty());
        }
    }
}

TEST_P(ButtonLookAndFeelDrawing, IconsReplaceTheLabel)
{
    const char* names[] = { "sin",      "tri",           "saw",      "isaw",   "sqr",    "rand",
                            "lowpass",  "hipass",        "bandpass", "notch",  "lowshelf", "stop",
                            "rampUpAndDown", "rampDown", "rampUp",   "serial", "parallel2", "parallel4",
                            "forward",  "forward/forward", "forward/backward", "unknown" };
    const int w = size(60), h = size(40), columns = 6;
    const int count = (int) std::size(names);
    // Rows are rounded up: 22 names over 6 columns need 4 rows.
    ButtonSheet buttons(columns * w, (count + columns - 1) / columns * h);
    // Index i goes to column i % 6 and row i / 6, so forward, index 18, is in column 0 of row 3.
    const auto cell = [&](int i) { return juce::Rectangle<int>(i % columns * w, i / columns * h, w, h); };
    for (int i = 0; i < count; ++i)
        buttons.add<juce::ToggleButton>(names[i], cell(i), false, [](ButtonLookAndFeel& look) {
            look.isIcon = true;
            look.drawBorder = false;
        });
    const juce::Image image = snapshot(buttons.sheet(), scaleName(scale()));

    // Points on each drawing, as shares of the grid: x from 15 % to 85 % of the width.
    const auto point = [&](int i, float f, float v) {
        // f is a share of the drawing's span from 15 % to 85 % of the cell width; v is a share of
        // the cell height.
        return cell(i).getPosition().toFloat() + juce::Point<float>(0.15f * (float) w + f * 0.7f * (float) w, v * (float) h);
    };
    const juce::Colour white = juce::Colours::white;
    EXPECT_TRUE(strokeAt(image, point(4, 0.25f, 0.25f), white));   // sqr, the upper line
    EXPECT_TRUE(strokeAt(image, point(4, 0.75f, 0.75f), white));   // sqr, the lower line
    EXPECT_TRUE(strokeAt(image, point(6, 0.2f, 0.375f), white));   // lowpass, the pass band
    EXPECT_TRUE(strokeAt(image, point(11, 0.5f, 0.75f), white));   // stop, the floor
    EXPECT_TRUE(pixelNear(image, point(15, 0.75f, 0.5f), white));  // serial, the filled dot
    // forward: the head, filled, just behind its tip.
    EXPECT_TRUE(pixelNear(image, point(18, 1.0f, 0.5f) - juce::Point<float>(0.08f * (float) h, 0.0f), white));
    // An unknown name draws nothing at all.
    EXPECT_TRUE(inkOf(image, cell(count - 1), white, Krelix::background).isEmpty());
    // Neither white nor blue ink appears in the last cell.
    EXPECT_TRUE(inkOf(image, cell(count - 1), Krelix::blue, Krelix::background).isEmpty());
}

// Each drawing test runs at each of these editor scales, with the scale in its snapshot's name.
INSTANTIATE_TEST_SUITE_P(EditorScales, ButtonLookAndFeelDrawing, ::testing::Values(0.5f, 1.0f, 1.2f));

using ButtonLookAndFeelLabels = GuiTest;

TEST_F(ButtonLookAndFeelLabels, AreCutToTheCharacterLimit)
{
    // At scale 1 the ink's width in pixels can be compared directly with the font's measured
    // string width.
    setEditorScale(1.0f);
    const juce::String text = "ABCDEFGHIJKL";
    const struct
    {
        int limit;
        juce::String shown;
    } cases[] = { { 3, "ABC" }, { -1, text }, { 0, text }, { 20, text } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        // A fresh sheet and look for each case, so one limit cannot carry over to the next.
        ButtonSheet buttons(300, 30);
        buttons.add<juce::ToggleButton>(text, { 0, 0, 300, 30 }, false, [&c](ButtonLookAndFeel& look) {
            look.maxTextCharacterCount = c.limit;
            look.drawBorder = false;
        });
        const juce::Image image = snapshot(buttons.sheet(), "limit " + juce::String(c.limit));
        const auto label = ButtonLookAndFeel::getToggleLabelLayout(300, 30, CommonLookAndFeel::getValueFont().getHeight(), false);
        // The expected width is that of the shown text in the value font, at the height the layout
        // picks for a 300 by 30 button.
        const float width = CommonLookAndFeel::getValueFont().withHeight(label.fontHeight).getStringWidthFloat(c.shown);
        const juce::Rectangle<int> ink = inkOf(image, image.getBounds(), Krelix::blue, Krelix::background).getBounds();
        EXPECT_NEAR((float) ink.getWidth(), width, 4.0f);
        // Centred on the 300-pixel-wide button: its middle is at x 150.
        EXPECT_NEAR((float) ink.getCentreX(), 150.0f, 3.0f);
    }
}
