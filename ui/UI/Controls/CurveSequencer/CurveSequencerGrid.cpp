/*
 * Draws the guide lines with their labels, the step dividers and the footer line over the steps,
 * and turns the user's presses into edits of the steps. Line heights come from lineY, which scales
 * each line's distance from referenceValue by 1 / amount. mouseDown starts an undo step and fixes
 * whether the gesture works on levels or on the footer. A level drag sets the level of each step
 * the pointer crosses, optionally snapped to the nearest line. A footer drag copies the pressed
 * step's curve type, and a release on the pressed footer cycles its type.
 */
#include "ui/UI/Controls/CurveSequencer/CurveSequencerGrid.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerStep.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <algorithm>
#include <cmath>

CurveSequencerGrid::CurveSequencerGrid()
    : lines { { 1.0f, "1" },         { 0.75f, "3/4" }, { 2.0f / 3.0f, "2/3" }, { 0.5f, "1/2" },
              { 1.0f / 3.0f, "1/3" }, { 0.25f, "1/4" }, { 0.0f, "0" } }
{
    for (const Line& line : lines)
    {
        // One label per line, created hidden and filled in with the line's text.
        addLabel();
        labels.back()->setText(line.label, juce::dontSendNotification);
    }
}

CurveSequencerGrid::~CurveSequencerGrid() = default;

void CurveSequencerGrid::addLabel()
{
    auto label = std::make_unique<juce::Label>();
    label->setFont(labelFont);
    label->setJustificationType(juce::Justification::right);
    // Labels let clicks through, so presses on them still reach the grid.
    label->setInterceptsMouseClicks(false, false);
    addChildComponent(*label);
    labels.push_back(std::move(label));
}

void CurveSequencerGrid::setLength(int newLength)
{
    length = newLength;
    repaint();
}

void CurveSequencerGrid::setAmount(float newAmount)
{
    amount = newAmount;
    layoutLabels();
    repaint();
}

void CurveSequencerGrid::setReferenceValue(float newReference)
{
    referenceValue = newReference;
    layoutLabels();
    repaint();
}

void CurveSequencerGrid::setIsGrey(bool grey)
{
    isGrey = grey;
    repaint();
}

void CurveSequencerGrid::setLines(std::vector<Line> newLines)
{
    lines = std::move(newLines);
    // Labels are only ever added, never removed: all of them are blanked first, and any beyond the
    // new line count stay blank and are hidden by layoutLabels.
    for (auto& label : labels)
        label->setText({}, juce::dontSendNotification);
    while (labels.size() < lines.size())
        addLabel();
    // An empty list counts as uniform without calling front. Uniform alpha lets paint stroke all
    // the lines as one path.
    allLinesSameAlpha = std::all_of(lines.begin(), lines.end(),
                                    [this](const Line& line) { return line.alpha == lines.front().alpha; });
    for (size_t i = 0; i < lines.size(); ++i)
        labels[i]->setText(lines[i].label, juce::dontSendNotification);
    layoutLabels();
    repaint();
}

void CurveSequencerGrid::resized()
{
    // The label font is 6% of the grid's height, so a 200 px grid gets 12 px text.
    labelFont = Krelix::getFontLight().withHeight(0.06f * (float) getHeight());
    for (auto& label : labels)
        label->setFont(labelFont);
    layoutLabels();
}

float CurveSequencerGrid::lineY(const Line& line) const
{
    const float bodyHeight = getBodyHeight();
    // With body height B, reference r and amount a, a line at value v sits at (1 - r)B + (r - v)B
    // / a. For B = 100, r = 0.5 and a = 1, v = 1 lands at 0 and v = 0 at 100. With a = 0.5, v =
    // 0.75 reaches the top. An amount below 0.01 is treated as 0.01, so a zero amount never
    // divides by zero.
    return (1.0f - referenceValue) * bodyHeight
           + (referenceValue - line.value) * bodyHeight / std::max(amount, 0.01f);
}

void CurveSequencerGrid::layoutLabels()
{
    const float fontHeight = labelFont.getHeight();
    for (size_t i = 0; i < labels.size(); ++i)
    {
        juce::Label& label = *labels[i];
        const float y = i < lines.size() ? lineY(lines[i]) : 0.0f;
        // A label is hidden when it has no line or when its line falls below the body, into the
        // footer.
        if (i >= lines.size() || y > getBodyHeight())
        {
            label.setVisible(false);
            continue;
        }
        // The box is two font heights tall. A labelBelow label starts at its line; any other
        // label's box ends half a font height below the line, so its text sits above it.
        label.setBounds(0, (int) (lines[i].labelBelow ? y : y - 1.5f * fontHeight), getWidth(),
                        (int) (2.0f * fontHeight));
        label.setVisible(true);
    }
}

void CurveSequencerGrid::paint(juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float bodyHeight = getBodyHeight();
    const auto lineColour = [this](float alpha) {
        // A grey grid draws every line at alpha 0.1; otherwise each line's alpha is scaled by 0.8
        // and kept within 0 to 1.
        return juce::Colours::white.withAlpha(isGrey ? 0.1f : juce::jlimit(0.0f, 1.0f, alpha * 0.8f));
    };

    juce::Path guides;
    for (const Line& line : lines)
    {
        const float y = lineY(line);
        if (y > bodyHeight)
            continue;
        // With mixed alphas the path holds one line at a time and is stroked in that line's
        // colour; with uniform alpha the lines accumulate and are stroked once after the loop.
        if (!allLinesSameAlpha)
            guides.clear();
        guides.startNewSubPath(0.0f, y);
        guides.lineTo(width, y);
        if (!allLinesSameAlpha)
        {
            g.setColour(lineColour(line.alpha));
            g.strokePath(guides, juce::PathStrokeType(0.5f));
        }
    }
    if (allLinesSameAlpha && !lines.empty())
    {
        g.setColour(lineColour(lines.front().alpha));
        g.strokePath(guides, juce::PathStrokeType(0.5f));
    }

    const float rectLineWidth = CommonLookAndFeel::getRectLineWidth();
    juce::Path dividers;
    // One divider at the left edge of each active step, plus a horizontal line where the footer
    // starts; the rectangle below closes the right edge.
    for (int i = 0; i < length; ++i)
    {
        const float x = (float) i * width / (float) length;
        dividers.startNewSubPath(x, 0.0f);
        dividers.lineTo(x, height);
    }
    dividers.startNewSubPath(0.0f, bodyHeight);
    dividers.lineTo(width, bodyHeight);
    g.setColour(juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f));
    g.strokePath(dividers, juce::PathStrokeType(rectLineWidth));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, width, height), rectLineWidth);
}

bool CurveSequencerGrid::isTouchingFooter(juce::Point<int> point) const
{
    return (float) point.y > getBodyHeight();
}

int CurveSequencerGrid::getTouchIndex(juce::Point<int> point) const
{
    // The pointer's column among the active steps: 320 px, length 8 and x = 100 give floor(2.5) =
    // 2. Positions left or right of the grid clamp to the first or last active step, and with no
    // steps or zero width the index is 0.
    const int last = std::min(length, (int) steps.size()) - 1;
    if (last < 0 || getWidth() <= 0)
        return 0;
    const int index = (int) std::floor((float) length * (float) point.x / (float) getWidth());
    return juce::jlimit(0, last, index);
}

Parameter* CurveSequencerGrid::getParameterForTouchEvent(const juce::MouseEvent& event)
{
    const juce::Point<int> point = event.getEventRelativeTo(this).getPosition();
    const size_t index = (size_t) getTouchIndex(point);
    // Only an empty step list reaches this test, since the index is otherwise clamped within
    // range.
    if (index >= steps.size())
        return nullptr;
    return isTouchingFooter(point) ? steps[index]->getCurveParameter() : steps[index]->getValueParameter();
}

void CurveSequencerGrid::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // Everything until the release forms one undo step.
    if (tree != nullptr)
        ParameterSetter::beginNewStep(*tree);
    mouseDownPosition = event.getPosition();
    // The footer choice is fixed at the press: a drag that later leaves the footer still edits
    // curve types, and one that enters it still edits levels.
    touchingFooter = isTouchingFooter(mouseDownPosition);
    downIndex = getTouchIndex(mouseDownPosition);
    // The press alone already edits the step under it, just as a drag would.
    mouseDrag(event);
}

void CurveSequencerGrid::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || steps.empty())
        return;
    CurveSequencerStep& step = *steps[(size_t) getTouchIndex(event.getPosition())];
    if (touchingFooter)
    {
        // Each step the pointer passes takes the pressed step's curve type; the pressed step
        // itself changes only when the press is released.
        if (step.getIndex() != downIndex && downIndex >= 0 && (size_t) downIndex < steps.size())
            step.setCurve(steps[(size_t) downIndex]->getCurveMode());
        return;
    }
    const float bodyHeight = getBodyHeight();
    if (!(bodyHeight > 0.0f))
        return;
    // The top of the body is level 1 and its bottom is 0: with B = 100, y = 25 gives 0.75, and a
    // drag into the footer gives 0.
    float level = juce::jlimit(0.0f, 1.0f, (bodyHeight - event.position.y) / bodyHeight);
    if (snap.load(std::memory_order_relaxed))
    {
        // The nearest guide line as the steps see it; with none nearer than 1 the top.
        float bestDistance = 1.0f;
        float result = 1.0f;
        for (const Line& line : lines)
        {
            // The inverse of lineY's mapping gives the level a line is drawn at: r = 0.5 and a =
            // 0.5 put v = 0.75 at 0.25 / 0.5 + 0.5 = 1. The nearest such level wins, and on a tie
            // the earlier line keeps it.
            const float target = (line.value - referenceValue) / std::max(amount, 0.01f) + referenceValue;
            if (std::fabs(level - target) < bestDistance)
            {
                result = target;
                bestDistance = std::fabs(level - target);
            }
        }
        level = result;
    }
    step.setValue(level);
}

void CurveSequencerGrid::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // A footer press released on the step it began on cycles that step's curve type: modes below
    // SCurve advance by one, and SCurve or higher goes back to Hold.
    if (touchingFooter && !steps.empty() && getTouchIndex(event.getPosition()) == downIndex)
    {
        CurveSequencerStep& step = *steps[(size_t) downIndex];
        const int mode = step.getCurveMode();
        step.setCurve(mode >= CurveSequencerStepFooter::SCurve ? CurveSequencerStepFooter::Hold
                                                               : (CurveSequencerStepFooter::CurveMode) (mode + 1));
    }
    // The next press sets this flag again from its own position.
    touchingFooter = false;
}
