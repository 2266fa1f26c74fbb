/*
 * Paints a control's buttons from the settings the control writes into this instance. A toggle
 * button first picks its box: a small centred square for the power or record symbol, otherwise the
 * whole button or a centred square of its smaller side. It then fills or outlines that box and
 * draws, in this order of priority, the power symbol, the record symbol, a named icon or a text
 * label. A text button gets a pill background and a label. Named icons are built on IconGrid,
 * which maps shares of the box to pixels, and end as one stroked path plus a list of filled
 * shapes. Sizes and line widths come from the shared scale in CommonLookAndFeel, and grey mode
 * fades the pill, box and icon colours.
 */
#include "ui/LookAndFeel/ButtonLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Alpha of a faded colour, used both for grey controls and for an off power symbol.
constexpr float dimmedAlpha = 0.4f;
// The power symbol's arc leaves its top open for the stroke: 36° to 324° from twelve o'clock.
constexpr float powerArcStart = 0.62831855f;
constexpr float powerArcEnd = 5.6548667f;

// With width 80, height 40 and side 40, the square spans x 20 to 60 and y 0 to 40.
juce::Rectangle<float> centredSquare(float side, float width, float height)
{
    return juce::Rectangle<float>(side, side).withCentre({ width / 2.0f, height / 2.0f });
}

// Named icons are drawn on a grid: x from 15 % to 85 % of the box's width, y as a share of its height.
class IconGrid
{
public:
    // With a 100 × 40 box, x0 = 15, x1 = 85 and span = 70; height is the full box height, with no
    // vertical margin.
    IconGrid(float boxWidth, float boxHeight)
        : x0(0.15f * boxWidth), x1(0.85f * boxWidth), span(0.7f * boxWidth), height(boxHeight)
    {
    }

    // In a 100 × 40 box, at(0.5, 0.25) is (50, 10). Shares outside 0 to 1 land outside the grid.
    juce::Point<float> at(float f, float v) const { return { x0 + f * span, v * height }; }

    // Each call opens its own subpath at its first point, so separate polylines are never joined
    // to each other; an empty list adds nothing.
    void polyline(juce::Path& path, std::initializer_list<std::pair<float, float>> points) const
    {
        bool first = true;
        for (const auto& [f, v] : points)
        {
            if (first)
                path.startNewSubPath(at(f, v));
            else
                path.lineTo(at(f, v));
            first = false;
        }
    }

    // A filter response: straight lines, one cubic curve, straight lines.
    void response(juce::Path& path, std::initializer_list<std::pair<float, float>> lead, std::pair<float, float> c1,
                  std::pair<float, float> c2, std::pair<float, float> end,
                  std::initializer_list<std::pair<float, float>> tail = {}) const
    {
        // The cubic continues from the lead's last point, and the tail continues from the curve's
        // end.
        polyline(path, lead);
        path.cubicTo(at(c1.first, c1.second), at(c2.first, c2.second), at(end.first, end.second));
        for (const auto& [f, v] : tail)
            path.lineTo(at(f, v));
    }

    // The diameter is a fifth of the span, so a dot's size follows the box width, not its height;
    // callers fill the result rather than stroke it.
    juce::Path dot(float f, float v) const
    {
        juce::Path path;
        const float diameter = 0.2f * span;
        path.addEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(at(f, v)));
        return path;
    }

    // Takes pixel points, not grid shares, so callers can size arrowheads from the box height.
    static juce::Path head(juce::Point<float> tip, juce::Point<float> back1, juce::Point<float> back2)
    {
        juce::Path path;
        path.addTriangle(tip, back1, back2);
        return path;
    }

    const float x0, x1, span, height;
};
} // namespace

// The value-font height is clamped to 10–90 % of the button height, and the label box is that
// clamped height, centred vertically across the full width. Height 30 and font 40 give limited 27
// and a box at y 1 (1.5 truncated) that is 27 high; with scaleTextToHeight the font becomes 18
// while the box stays 27 high.
ButtonLookAndFeel::LabelLayout ButtonLookAndFeel::getToggleLabelLayout(int width, int height, float valueFontHeight,
                                                                       bool scaleTextToHeight)
{
    const float h = (float) height;
    const float limited = juce::jlimit(0.1f * h, 0.9f * h, valueFontHeight);
    // A rescaled font keeps the box of the limited one.
    const float fontHeight = scaleTextToHeight ? 0.6f * h : limited;
    return { fontHeight, { 0, (int) ((h - limited) / 2.0f), width, (int) limited } };
}

juce::Colour ButtonLookAndFeel::dimmedWhenGrey(juce::Colour colour) const
{
    return isGrey ? colour.withAlpha(dimmedAlpha) : colour;
}

// The passed background colour is ignored: the fill is mainColour, or white while pressed, and a
// press wins over a hover. A corner size of half the height makes the short ends semicircles.
void ButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    juce::Colour colour = mainColour;
    if (shouldDrawButtonAsDown)
        colour = juce::Colours::white;
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter(0.4f);
    g.setColour(dimmedWhenGrey(colour));
    const float height = (float) button.getHeight();
    g.fillRoundedRectangle(0.0f, 0.0f, (float) button.getWidth(), height, 0.5f * height);
}

juce::Font ButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    const juce::Font font = getValueFont();
    return scaleTextToHeight ? font.withHeight(0.9f * (float) buttonHeight) : font;
}

void ButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const int width = button.getWidth();
    const float height = (float) button.getHeight();
    const juce::Font font = getTextButtonFont(button, button.getHeight());
    // This clamp applies whatever getTextButtonFont returned, so the scaled 0.9 font ends at 0.8.
    // A 30-pixel button draws at 24 in a band from y 3, fitted to at most two lines.
    const float h = juce::jlimit(0.1f * height, 0.8f * height, font.getHeight());
    g.setFont(font.withHeight(h));
    g.setColour(juce::Colours::black);
    g.drawFittedText(button.getButtonText(), 0, (int) (height / 2.0f - h / 2.0f), width, (int) h,
                     juce::Justification::centred, 2);
}

void ButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const bool on = button.getToggleState();
    const float width = (float) button.getWidth();
    const float height = (float) button.getHeight();
    const float smaller = std::min(width, height);

    // For state and record buttons this colour never fills anything, because their symbols set
    // their own.
    g.setColour(dimmedWhenGrey(useCustomColors ? (on ? onBoxColor : offBoxColor) : mainColour));

    juce::Rectangle<float> box;
    // A button that is both a state and a record button gets the smaller square, 0.3 of its
    // smaller side, and shows the power symbol.
    if (isStateButton)
        box = centredSquare(isRecordButton ? 0.3f * smaller : 0.6f * smaller, width, height);
    else if (isRecordButton)
        box = centredSquare(0.5f * smaller, width, height);
    else
    {
        // Only plain toggles fill or outline a box. With forceSquare, an 80 × 40 button gets a 40
        // × 40 box at x 20.
        box = forceSquare ? centredSquare(smaller, width, height) : juce::Rectangle<float>(width, height);
        if (on)
        {
            // The label drawn later takes the colour set here, on top of the solid fill.
            g.fillRect(box);
            g.setColour(useCustomColors ? onTextColor : juce::Colours::black);
        }
        else
        {
            // The gradient stays the current fill: the border and, without custom colours, the
            // label take it too.
            if (hasOffGradient)
            {
                // The gradient runs from a darkened offBoxColor at the top to offBoxColor at the
                // bottom, both at 20 % alpha.
                g.setGradientFill(juce::ColourGradient(offBoxColor.darker(1.5f).withAlpha(0.2f), 0.0f, 0.0f,
                                                       offBoxColor.withAlpha(0.2f), 0.0f, height, false));
                g.fillRect(box);
            }
            // Half the line width, taken after the one-pixel floor, so the border can be half a
            // pixel thick.
            if (drawBorder)
                g.drawRect(box, getRectLineWidth());
            // Without custom colours and without the gradient, the off label is drawn in the box
            // colour chosen above.
            if (useCustomColors)
                g.setColour(offTextColor);
        }
    }

    // The two symbols follow their own flags, so a state or record button needs no icon name.
    if (isStateButton)
        drawPowerSymbol(g, box, on);
    else if (isRecordButton)
        drawRecordSymbol(g, box, on);
    else if (isIcon)
        drawNamedIcon(g, button.getButtonText(), box.getWidth(), box.getHeight());
    else
    {
        juce::String text = button.getButtonText();
        // A button with its own text always shows that text; onText and offText are used only when
        // it is empty.
        if (text.isEmpty())
            text = on ? onText : offText;
        // With a limit of 3, "Sawtooth" becomes "Saw".
        if (maxTextCharacterCount > 0 && text.length() > maxTextCharacterCount)
            text = text.substring(0, maxTextCharacterCount);
        const juce::Font font = getValueFont();
        // The label is laid out over the whole button rather than the box, so a forced-square box
        // does not narrow it.
        const LabelLayout label = getToggleLabelLayout(button.getWidth(), button.getHeight(), font.getHeight(),
                                                       scaleTextToHeight);
        g.setFont(font.withHeight(label.fontHeight));
        g.drawFittedText(text, label.box, juce::Justification::centred, 2);
    }
}

void ButtonLookAndFeel::drawPowerSymbol(juce::Graphics& g, juce::Rectangle<float> box, bool on) const
{
    // Neither grey nor custom colours change it: off is told by its faintness alone.
    g.setColour(on ? mainColour : mainColour.withAlpha(dimmedAlpha));
    const juce::Point<float> centre = box.getCentre();
    // The radius is half the box width, so the arc touches the box sides, and the stem rises from
    // the centre to the top edge through the arc's gap.
    const float radius = box.getWidth() / 2.0f;
    juce::Path symbol;
    symbol.startNewSubPath(centre);
    symbol.lineTo(centre.x, box.getY());
    // startAsNewSubPath keeps the arc apart from the stem, so no line joins the stem's top to the
    // arc's first end.
    symbol.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, powerArcStart, powerArcEnd, true);
    g.strokePath(symbol, juce::PathStrokeType(1.5f * getLineWidth(), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

void ButtonLookAndFeel::drawRecordSymbol(juce::Graphics& g, juce::Rectangle<float> box, bool on) const
{
    const float lineWidth = getLineWidth();
    const float side = box.getWidth();
    g.setColour(Krelix::white);
    // The ring sits four line widths outside the box and is stroked three line widths thick. With
    // line width 2 and a 20-pixel box, it is a 36-pixel circle 6 pixels thick; isGrey and the
    // custom colours change neither it nor the symbol.
    g.drawEllipse(box.expanded(4.0f * lineWidth), 3.0f * lineWidth);
    g.setColour(juce::Colours::red);
    // On draws a red rounded square 0.6 of the side, inset 0.2 on every edge so it stays centred;
    // off draws a red circle filling the box.
    if (on)
        g.fillRoundedRectangle(box.getX() + 0.2f * side, box.getY() + 0.2f * side, 0.6f * side, 0.6f * side,
                               3.0f * lineWidth);
    else
        g.fillEllipse(box);
}

void ButtonLookAndFeel::drawNamedIcon(juce::Graphics& g, const juce::String& name, float boxWidth,
                                      float boxHeight) const
{
    const IconGrid grid(boxWidth, boxHeight);
    const float lineWidth = getLineWidth();
    const float bh = boxHeight;
    juce::Path path;
    std::vector<juce::Path> filled;
    // The branch heights of the routing diagrams.
    const float branches[] = { 0.6875f, 0.5625f, 0.4375f, 0.3125f };

    // Names are matched exactly, case included. A name that matches no branch leaves both the path
    // and the shape list empty, so nothing visible is drawn.
    if (name == "sin")
    {
        // The path takes 200 points from share 0 to 0.995 and swings a quarter of the height about
        // the middle, rising first.
        path.startNewSubPath(grid.at(0.0f, 0.5f));
        // A little over one period.
        for (int i = 0; i < 200; ++i)
            path.lineTo(grid.at((float) i / 200.0f,
                                0.5f - 0.25f * std::sin((float) i / (200.0f * 0.15707963267948966f))));
    }
    else if (name == "tri")
        grid.polyline(path, { { 0, 0.5f }, { 0.25f, 0.25f }, { 0.75f, 0.75f }, { 1, 0.5f } });
    else if (name == "saw")
        grid.polyline(path, { { 0, 0.75f }, { 1, 0.25f }, { 1, 0.75f } });
    else if (name == "isaw")
        grid.polyline(path, { { 0, 0.25f }, { 1, 0.75f }, { 1, 0.25f } });
    else if (name == "sqr")
        grid.polyline(path, { { 0, 0.5f }, { 0, 0.25f }, { 0.5f, 0.25f }, { 0.5f, 0.75f }, { 1, 0.75f }, { 1, 0.5f } });
    else if (name == "rand")
    {
        // Fixed steps, snapped to whole pixels, so the icon never changes between paints.
        const int heights[] = { 400, 753, 104, 333, 912, 543 };
        // Each of the six steps is a sixth of the span wide. Its height is 0.75 of the box height
        // plus heights[k] thousandths of fall, in whole pixels. With a 40-pixel box, fall is -20,
        // and 400 gives 400 * -20 / 1000 = -8, so y = 30 - 8 = 22.
        path.startNewSubPath(grid.at(0.0f, 0.5f));
        const int fall = (int) (-0.5f * bh);
        for (int k = 0; k < 6; ++k)
        {
            const float y = 0.75f * bh + (float) (heights[k] * fall / 1000);
            // Consecutive points share an x, which draws the vertical risers between steps.
            path.lineTo((float) (int) (grid.x0 + (float) k * grid.span / 6.0f), y);
            path.lineTo((float) (int) (grid.x0 + (float) (k + 1) * grid.span / 6.0f), y);
        }
    }
    else if (name == "lowpass")
        grid.response(path, { { 0, 0.375f }, { 0.4f, 0.375f } }, { 0.69f, 0.375f }, { 0.7f, 0 }, { 1, 0.75f });
    else if (name == "hipass")
        grid.response(path, { { 0, 0.75f } }, { 0.3f, 0 }, { 0.29f, 0.375f }, { 0.6f, 0.375f }, { { 1, 0.375f } });
    else if (name == "bandpass")
        grid.response(path, { { 0, 0.75f }, { 0.25f, 0.75f } }, { 0.5f, 0.175f }, { 0.5f, 0.175f }, { 0.75f, 0.75f },
                      { { 1, 0.75f } });
    else if (name == "notch")
        grid.response(path, { { 0, 0.375f }, { 0.35f, 0.375f } }, { 0.5f, 0.825f }, { 0.5f, 0.825f },
                      { 0.65f, 0.375f }, { { 1, 0.375f } });
    else if (name == "lowshelf")
        grid.response(path, { { 0, 0.575f }, { 0.25f, 0.575f } }, { 0.5f, 0.575f }, { 0.5f, 0.375f },
                      { 0.75f, 0.375f }, { { 1, 0.375f } });
    else if (name == "stop")
        grid.polyline(path, { { 0, 0.25f }, { 0.2f, 0.25f }, { 0.2f, 0.75f }, { 0.8f, 0.75f }, { 0.8f, 0.25f }, { 1, 0.25f } });
    else if (name == "rampUpAndDown")
        grid.polyline(path, { { 0, 0.25f }, { 0.2f, 0.25f }, { 0.4f, 0.75f }, { 0.6f, 0.75f }, { 0.8f, 0.25f }, { 1, 0.25f } });
    else if (name == "rampDown")
        grid.polyline(path, { { 0, 0.25f }, { 0.2f, 0.25f }, { 0.5f, 0.75f }, { 0.8f, 0.75f }, { 0.8f, 0.25f }, { 1, 0.25f } });
    else if (name == "rampUp")
        grid.polyline(path, { { 0, 0.25f }, { 0.2f, 0.25f }, { 0.2f, 0.75f }, { 0.5f, 0.75f }, { 0.8f, 0.25f }, { 1, 0.25f } });
    else if (name == "serial")
    {
        // The trunk runs from the right edge to the middle; four branches fan from there to the
        // left edge at the branch heights, and a dot sits on the trunk.
        grid.polyline(path, { { 1, 0.5f }, { 0.5f, 0.5f } });
        for (const float v : branches)
            grid.polyline(path, { { 0.5f, 0.5f }, { 0.25f, v }, { 0, v } });
        filled.push_back(grid.dot(0.75f, 0.5f));
    }
    else if (name == "parallel2")
    {
        grid.polyline(path, { { 1, 0.5f }, { 0.75f, 0.5f } });
        for (const float b : { 0.625f, 0.375f })
        {
            grid.polyline(path, { { 0.75f, 0.5f }, { 0.5f, b }, { 0.25f, b } });
            grid.polyline(path, { { 0.25f, b }, { 1.0f / 6.0f, b + 0.0625f }, { 0, b + 0.0625f } });
            grid.polyline(path, { { 0.25f, b }, { 1.0f / 6.0f, b - 0.0625f }, { 0, b - 0.0625f } });
            filled.push_back(grid.dot(0.5f, b));
        }
    }
    else if (name == "parallel4")
    {
        grid.polyline(path, { { 1, 0.5f }, { 0.75f, 0.5f } });
        for (const float v : branches)
        {
            // Each of the four branches levels off at 0.5 and carries its dot at 0.25.
            grid.polyline(path, { { 0.75f, 0.5f }, { 0.5f, v }, { 0, v } });
            filled.push_back(grid.dot(0.25f, v));
        }
    }
    else if (name == "forward")
    {
        // The head's tip sits on the right edge and its back corners sit a to the left, a above
        // and a below; a 40-pixel box gives a = 8.
        grid.polyline(path, { { 0, 0.5f }, { 1, 0.5f } });
        grid.polyline(path, { { 1, 0.25f }, { 1, 0.75f } });
        const float a = 0.2f * bh;
        filled.push_back(IconGrid::head({ grid.x1, 0.5f * bh }, { grid.x1 - a, 0.5f * bh - a },
                                        { grid.x1 - a, 0.5f * bh + a }));
    }
    else if (name == "forward/forward" || name == "forward/backward")
    {
        const float a = 0.2f * bh;
        const float upper = 0.5f * bh - a;
        const float lower = 0.5f * bh + a;
        // Each line stops one line width short of its tip. There the head is two line widths tall,
        // so the line's butt end, half a line width to each side, stays inside the head.
        path.startNewSubPath(grid.x0, upper);
        path.lineTo(grid.x1 - lineWidth, upper);
        filled.push_back(IconGrid::head({ grid.x1, upper }, { grid.x1 - a, 0.5f * bh }, { grid.x1 - a, upper - a }));
        if (name == "forward/forward")
        {
            path.startNewSubPath(grid.x0, lower);
            path.lineTo(grid.x1 - lineWidth, lower);
            filled.push_back(IconGrid::head({ grid.x1, lower }, { grid.x1 - a, 0.5f * bh }, { grid.x1 - a, lower + a }));
        }
        else
        {
            // The backward arrow points left: its tip sits at x0, and its line starts one line
            // width to the right of it.
            path.startNewSubPath(grid.x0 + lineWidth, lower);
            path.lineTo(grid.x1, lower);
            filled.push_back(IconGrid::head({ grid.x0, lower }, { grid.x0 + a, 0.5f * bh }, { grid.x0 + a, lower + a }));
        }
    }

    // Filled shapes go first and share the stroke's colour, pure white faded when grey.
    g.setColour(dimmedWhenGrey(juce::Colours::white));
    for (const juce::Path& shape : filled)
        g.fillPath(shape);
    // Mitered joins and butt ends keep the corners and line ends square.
    g.strokePath(path, juce::PathStrokeType(lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
