/*
 * Tests the momentary pad that writes PadX and PadY from where it is pressed and holds Trigger on
 * while the press lasts. The fixture builds a pad attached to the tree with red as its main
 * colour, sizes it and ticks it once; helpers turn pad positions, view points and gauge angles
 * into container coordinates. Tests press, drag and release through TestWindow, set processor
 * values and ticks, and check values, undo, delegate records, labels, repaint counts and snapshot
 * pixels for the read-out's curve, the growing square, the speed gauge, the holding pulse and the
 * gauge path at each scale.
 */
#include "support/TestWindow.h"
#include "support/WidgetFixture.h"
#include "ui/UI/Controls/XY/TimeStopXYControlContainer.h"

#include <cmath>
#include <memory>

namespace
{
using Id = WidgetParameterList;

// The momentary pad over PadX (-100 to 100), PadY (0 to 10) and Trigger (0 to 1).
class TimeStopXYControlContainerTest : public WidgetTest
{
protected:
    std::unique_ptr<TimeStopXYControlContainer> make(int width = 240, int height = 200)
    {
        // The pad is built over PadX, PadY and Trigger, in that order.
        auto pad = std::make_unique<TimeStopXYControlContainer>(parameter(Id::PadX), parameter(Id::PadY),
                                                                parameter(Id::Trigger), "stop");
        pad->delegate = &delegate;
        pad->attach(tree());
        pad->setMainColor(Krelix::red);
        pad->setSize(width, height);
        // One tick before use, so each test starts after one frame has run.
        tick(*pad);
        return pad;
    }

    // A point of the view at pad position (x, y), in the container's coordinates.
    static juce::Point<float> at(TimeStopXYControlContainer& pad, float x, float y)
    {
        const juce::Rectangle<float> view = pad.getView().getBounds().toFloat();
        // y runs upward from the view's bottom: (0.75, 0.25) maps to PadX 50 on -100 to 100 and
        // PadY 2.5 on 0 to 10.
        return { view.getX() + x * view.getWidth(), view.getBottom() - y * view.getHeight() };
    }

    // A point of the view, in the container's coordinates.
    static juce::Point<float> inView(TimeStopXYControlContainer& pad, float x, float y)
    {
        return pad.getView().getPosition().toFloat() + juce::Point<float>(x, y);
    }

    // The middle of the gauge's spiral band at an angle clockwise from 12 o'clock, in the view.
    static juce::Point<float> onGauge(const juce::Component& view, float degrees)
    {
        const float h = (float) view.getHeight();
        // The band's middle lies 0.388 of the view's height from the centre.
        const float radius = 0.388f * h;
        const float angle = juce::degreesToRadians(degrees);
        // Clockwise from 12 o'clock: x grows with sin and y shrinks with cos, so 90 degrees lies
        // radius pixels right of the centre. Integer halves match the view's pixel centre.
        return { (float) (view.getWidth() / 2) + radius * std::sin(angle),
                 (float) (view.getHeight() / 2) - radius * std::cos(angle) };
    }
};
} // namespace

TEST_F(TimeStopXYControlContainerTest, APressSwitchesTheTriggerOnAndSetsXYAndTheReleaseOnlySwitchesItOff)
{
    auto pad = make();
    TestWindow window(*pad);
    window.press(at(*pad, 0.75f, 0.25f));
    // Trigger switches on at the press itself, before any drag.
    EXPECT_EQ(processor->value("Trigger"), 1.0f);
    EXPECT_NEAR(processor->value("PadX"), 50.0f, 1.0f);
    EXPECT_NEAR(processor->value("PadY"), 2.5f, 0.1f);
    window.drag(at(*pad, 0.25f, 0.5f));
    EXPECT_NEAR(processor->value("PadX"), -50.0f, 1.0f);
    window.release();
    // The release switches the trigger off but leaves X and Y where the drag ended.
    EXPECT_EQ(processor->value("Trigger"), 0.0f);
    EXPECT_NEAR(processor->value("PadX"), -50.0f, 1.0f);
    EXPECT_NEAR(processor->value("PadY"), 5.0f, 0.1f);
    EXPECT_FALSE(pad->getView().getIsDragging());

    // One undo returns X and Y to 0 and leaves nothing more to undo, so the whole gesture is one
    // step.
    processor->undo();
    EXPECT_EQ(processor->value("PadX"), 0.0f);
    EXPECT_EQ(processor->value("PadY"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(TimeStopXYControlContainerTest, ARightPressOffersXAndYAndNeitherTriggersNorMovesThePad)
{
    auto pad = make();
    TestWindow window(*pad);
    window.click(at(*pad, 0.5f, 0.5f), TestWindow::right());
    ASSERT_EQ(delegate.received.size(), 1u);
    // Exactly two records, X then Y; Trigger is not offered.
    ASSERT_EQ(delegate.received[0].size(), 2u);
    EXPECT_EQ(delegate.received[0][0].parameter, parameter(Id::PadX));
    EXPECT_EQ(delegate.received[0][1].parameter, parameter(Id::PadY));
    EXPECT_EQ(processor->value("Trigger"), 0.0f);
    EXPECT_EQ(processor->value("PadX"), 0.0f);
    // No undo step is left behind by a right click.
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(TimeStopXYControlContainerTest, WhileTriggeredTheReadOutShowsYAsATimeAndOnlyAFullTriggerDrawsTheCurve)
{
    auto pad = make();
    processor->set("PadY", 5.0f);
    struct Case
    {
        float trigger;
        float x;
        const char* readOut;
        bool curve;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, "", false },
        { 0.5f, 0.0f, "1025ms", false },
        { 1.0f, 0.0f, "1025ms", true }, // a late fall: the curve hugs the box's top
        { 1.0f, 1.0f, "1025ms", true }, // an early fall
    };
    for (const Case& c : cases)
    {
        processor->set("Trigger", c.trigger);
        processor->set("PadX", -100.0f + 200.0f * c.x);
        tick(*pad);
        EXPECT_EQ(pad->getView().getTimeLabel().getText(), c.readOut) << c.trigger;

        const juce::Image image = snapshotOnBackground(*pad, "trigger " + juce::String(c.trigger) + " x " + juce::String(c.x));
        // The read-out box is laid out from the view's size: a row of 0.1 h above a bottom margin,
        // one column wide.
        const float h = (float) pad->getView().getHeight();
        const float w = (float) pad->getView().getWidth();
        const float row = 0.1f * h;
        const float column = 0.16f * w;
        const float margin = 0.015f * w;
        // The box's top is one row plus the margin above the view's bottom.
        const float boxTop = h - row - margin;
        // The box's right side, and the curve at its middle: 0.5 to the power 5 or 1 / 2.2 of the row.
        EXPECT_EQ(pixelNear(image, inView(*pad, column + margin, boxTop + 0.5f * row), juce::Colours::white, 60), c.curve)
            << c.trigger;
        if (c.curve)
        {
            // At half the column the curve falls 0.5 to the fifth, about 0.03 of the row, for PadX
            // -100, and 0.5 to the 1 / 2.2, about 0.73, for PadX 100.
            const float fall = std::pow(0.5f, c.x == 0.0f ? 5.0f : 1.0f / 2.2f);
            EXPECT_TRUE(pixelNear(image, inView(*pad, 0.5f * column + margin, boxTop + fall * row), juce::Colours::white, 60))
                << c.x;
        }
    }
}

TEST_F(TimeStopXYControlContainerTest, TheSquareGrowsWhileTheTriggerIsOn)
{
    // A 600 x 600 pad keeps the two squares' edges several pixels apart.
    auto pad = make(600, 600);
    const float h = (float) pad->getView().getHeight();
    const juce::Point<float> centre = pad->getView().getBounds().toFloat().getCentre();
    // Between the half sides of the two squares, h / 7.2 and h / 6.8.
    const juce::Point<float> edge = centre + juce::Point<float>(0.5f * (h / 7.2f + h / 6.8f), 0.0f);
    for (float trigger : { 0.0f, 0.3f })
    {
        processor->set("Trigger", trigger);
        tick(*pad);
        const juce::Image image = snapshotOnBackground(*pad, "trigger " + juce::String(trigger));
        EXPECT_TRUE(pixelNear(image, centre, juce::Colours::white, 3)) << trigger;
        // The point between the two edges is white only while the trigger is non-zero.
        EXPECT_EQ(pixelNear(image, edge, juce::Colours::white, 3), trigger != 0.0f) << trigger;
    }
}

TEST_F(TimeStopXYControlContainerTest, TheGaugeShowsTheSpeedsShareOfATurnFromTwelveOClock)
{
    auto pad = make();
    struct Case
    {
        float speed;
        // The probes sit at 45 degrees plus 90 per quadrant, halfway through each quarter turn.
        bool shown[4]; // 1:30, 4:30, 7:30, 10:30
    };
    // A share of a turn: 0.25 covers the first quarter clockwise, 0.5 the first two, and -0.25 the
    // last quarter, counter-clockwise from 12.
    const Case cases[] = {
        { -1.0f, { true, true, true, true } }, // the default: all of it
        { 0.0f, { false, false, false, false } },
        { 0.25f, { true, false, false, false } },
        { 0.5f, { true, true, false, false } },
        { -0.25f, { false, false, false, true } },
    };
    for (const Case& c : cases)
    {
        // -1 marks the pad's starting state: setSpeed is not called, and the whole band shows.
        if (c.speed != -1.0f)
            pad->setSpeed(c.speed);
        const juce::Image image = snapshotOnBackground(*pad, "speed " + juce::String(c.speed));
        for (int quadrant = 0; quadrant < 4; ++quadrant)
        {
            const juce::Point<float> point = pad->getView().getPosition().toFloat()
                                             + onGauge(pad->getView(), 45.0f + 90.0f * (float) quadrant);
            EXPECT_EQ(pixelNear(image, point, Krelix::red, 3), c.shown[quadrant]) << c.speed << " " << quadrant;
            if (!c.shown[quadrant])
            {
                // An unshown quadrant shows the plain background, not a faded band.
                EXPECT_TRUE(pixelNear(image, point, Krelix::background, 3)) << c.speed << " " << quadrant;
            }
        }
    }
}

TEST_F(TimeStopXYControlContainerTest, HoldingPulsesEveryTickUntilItIsCleared)
{
    auto pad = make();
    TimeStopXYControlView& view = pad->getView();
    pad->setIsTriggerHolding(true);
    EXPECT_EQ(view.getHoldingLabel().getText(), "HOLDING...");
    // Setting holding does not advance the counter; only ticks do.
    EXPECT_EQ(view.getFrameCounter(), 0);
    for (int frame = 1; frame <= 3; ++frame)
    {
        tick(*pad);
        EXPECT_EQ(view.getFrameCounter(), frame);
        const juce::Image image = snapshotOnBackground(*pad, "holding frame " + juce::String(frame));
        // The pulse's alpha runs from 0.2 to 0.6; frame 1 gives 0.2 + 0.2 * (cos 0.4 + 1), about
        // 0.58.
        const float alpha = 0.2f + 0.2f * (std::cos(0.4f * (float) frame) + 1.0f);
        EXPECT_TRUE(pixelNear(image, inView(*pad, 10.0f, 10.0f), onBackground(juce::Colours::white.withAlpha(alpha)), 3))
            << frame;
    }

    // Clearing holding empties the label, resets the counter and stops the repaints.
    pad->setIsTriggerHolding(false);
    EXPECT_EQ(view.getHoldingLabel().getText(), "");
    RepaintCounter repaints(view);
    tick(*pad, 3);
    EXPECT_EQ(repaints.count, 0);
    EXPECT_EQ(view.getFrameCounter(), 0);
}

TEST_F(TimeStopXYControlContainerTest, TheGaugeIsASquareOfTheViewsHeightRebuiltAtEachSize)
{
    auto pad = make();
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        pad->setSize((int) (240 * scale), (int) (200 * scale));
        tick(*pad);
        // The snapshot paints the pad at its new size before the path's bounds are read.
        snapshotOnBackground(*pad, "scale " + juce::String(scale));
        const float w = (float) pad->getView().getWidth();
        const float h = (float) pad->getView().getHeight();
        // The spiral's outermost points in its box: 4.22 at the left, 3.9 at the top, 92.46 at the bottom.
        const juce::Rectangle<float> bounds = pad->getView().getSpeedIconPath().getBounds();
        // The gauge is an h-wide square centred across the view, so its left edge lies (w - h) / 2
        // in, plus the spiral's own inset.
        EXPECT_NEAR(bounds.getX(), (w - h) / 2.0f + 0.0422f * h, 0.01f * h) << scale;
        EXPECT_NEAR(bounds.getY(), 0.039f * h, 0.01f * h) << scale;
        EXPECT_NEAR(bounds.getBottom(), 0.9246f * h, 0.01f * h) << scale;
    }
}
