/*
 * Tests the ADSR envelope container, which turns an attack parameter and a list of further ones
 * into slider columns and draws an outline over the first four. Each test builds a container,
 * attaches it to the fixture's tree and sizes it, then sets values through the fixture's
 * processor. It then checks the outline's corners, snapshot pixels, the delegate's reports, host
 * gestures or undo history. The layout checks depend on the sizes set here, such as four columns
 * of 50 for the 200-pixel width.
 */
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/ADSR/ADSRContainer.h"

namespace
{
class ADSRContainerTest : public ControlTest
{
protected:
    // Operator 1's amplitude envelope, attached, 200 x 150, with the delegate set.
    std::unique_ptr<ADSRContainer> makeEnvelope(std::vector<const char*> more = {})
    {
        // Attack goes in as the first parameter and these follow it, so slider indices run attack
        // 0, decay 1, sustain 2, release 3, then any extra names in the order given.
        std::vector<Parameter*> others { parameter("Operator1AmpDecay"), parameter("Operator1AmpSustain"),
                                         parameter("Operator1AmpRelease") };
        for (const char* name : more)
            others.push_back(parameter(name));
        auto envelope = std::make_unique<ADSRContainer>(parameter("Operator1AmpAttack"), others, "envelope");
        // The delegate is set before attaching so that right clicks in every test reach the
        // fixture's recorder.
        envelope->delegate = &delegate;
        envelope->attach(tree());
        envelope->setSize(200, 150);
        return envelope;
    }

    // Attack, decay and release run 2 ms to 16 s; sustain 0 to 1.
    void setEnvelope(float attack, float decay, float sustain, float release)
    {
        processor->set("Operator1AmpAttack", attack);
        processor->set("Operator1AmpDecay", decay);
        processor->set("Operator1AmpSustain", sustain);
        processor->set("Operator1AmpRelease", release);
    }
};
} // namespace

TEST_F(ADSRContainerTest, TheOutlineFollowsTheSlidersPositions)
{
    const struct
    {
        const char* name;
        float attack, decay, sustain, release;
        // The x of each corner adds up the attack, decay and release proportions, with a fixed
        // quarter for sustain between them. With everything at its end, that gives 1, 2, 3 and 4
        // quarters. The y is 0 at the top, so full sustain sits at 0 and half a sustain at 0.5.
        float corners[5][2]; // in quarters of the width and shares of the height
        juce::Point<float> inside, outside;
    } cases[] = {
        { "no attack, decay or release, full sustain", 2, 2, 1, 2, { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 1, 0 }, { 1, 1 } }, { 0.5f, 0.5f }, { 1.5f, 0.5f } },
        { "everything at its end", 16000, 16000, 1, 16000, { { 0, 1 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 1 } }, { 2.0f, 0.5f }, { 3.9f, 0.1f } },
        { "half a sustain", 2, 2, 0.5f, 2, { { 0, 1 }, { 0, 0 }, { 0, 0.5f }, { 1, 0.5f }, { 1, 1 } }, { 0.5f, 0.75f }, { 0.5f, 0.25f } },
    };
    auto envelope = makeEnvelope();
    ADSRShape& shape = envelope->getShape();
    // Corners are checked in the shape's own coordinates, so the expected quarters and shares are
    // scaled by the shape's size, not the container's.
    const float quarter = (float) shape.getWidth() / 4.0f;
    const float height = (float) shape.getHeight();
    for (const auto& c : cases)
    {
        setEnvelope(c.attack, c.decay, c.sustain, c.release);
        // The outline must have exactly five points: the bottom left, the attack peak, the end of
        // decay, the end of sustain and the end of release.
        const std::vector<juce::Point<float>> corners = pointsOf(shape.outline());
        ASSERT_EQ(corners.size(), 5u) << c.name;
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(corners[i].x, c.corners[i][0] * quarter, 0.01f) << c.name << " " << i;
            EXPECT_NEAR(corners[i].y, c.corners[i][1] * height, 0.01f) << c.name << " " << i;
        }
        const juce::Image image = snapshot(shape, c.name);
        EXPECT_TRUE(pixelNear(image, { c.inside.x * quarter, c.inside.y * height }, Krelix::white.withAlpha(0.2f), 3)) << c.name;
        // In the maximal case the release line runs from (3, 0) to (4, 1), so at x 3.9 it lies at
        // 0.9 of the height, and y 0.1 is above it, unpainted.
        EXPECT_TRUE(pixelNear(image, { c.outside.x * quarter, c.outside.y * height }, juce::Colours::transparentBlack)) << c.name;
    }
    // The values are the sliders' own proportions, along the skew of their range.
    processor->set("Operator1AmpDecay", 2000.0f);
    // The decay range is 2 to 16000 ms with a cube-root skew: 1998 / 15998 is about 0.1249, whose
    // cube root is about 0.5, so a 2 s decay sits near the middle of its slider.
    EXPECT_NEAR(envelope->getValueForParameter(1), std::cbrt((2000.0f - 2.0f) / 15998.0f), 0.002f);
}

TEST_F(ADSRContainerTest, EachSliderIsADragOfItsOwnUnderTheOutline)
{
    auto envelope = makeEnvelope();
    // The recorder counts the gesture begin and end calls that reach the host for the decay
    // parameter only.
    HostRecorder host(processor->host("Operator1AmpDecay"));
    TestWindow window(*envelope);
    const juce::Point<float> decay = envelope->getSlider(1).getBounds().toFloat().getCentre();
    const juce::Path before = envelope->getShape().outline();

    // Dragging up 30 pixels from the decay slider's centre must move that slider even though the
    // outline covers it.
    window.dragFrom(decay, decay - juce::Point<float>(0, 30));
    EXPECT_GT(processor->value("Operator1AmpDecay"), 100.0f);
    // The whole drag must form exactly one host gesture, started once and ended once.
    EXPECT_EQ(host.gestureStarts, 1);
    EXPECT_EQ(host.gestureEnds, 1);
    // Corner 2 is the end of decay, so a longer decay moves it.
    EXPECT_NE(pointsOf(envelope->getShape().outline())[2], pointsOf(before)[2]);

    // Back to the default, as the host's normalised range holds it (steps of a thousandth).
    processor->undo();
    // The restored value only has to be within 0.1 of 100 ms, because it passes through the host's
    // normalised range.
    EXPECT_NEAR(processor->value("Operator1AmpDecay"), 100.0f, 0.1f);
    // A single undo empties the history, so the whole drag was recorded as one step.
    EXPECT_FALSE(processor->getUndoManager().canUndo());
    EXPECT_NEAR(pointsOf(envelope->getShape().outline())[2].x, pointsOf(before)[2].x, 0.01f);
}

TEST_F(ADSRContainerTest, ARightClickOffersTheParameterOfItsColumnOnly)
{
    auto envelope = makeEnvelope(); // four columns of 50
    TestWindow window(*envelope);
    // A left click is a plain slider press and must not report anything to the delegate.
    window.click({ 125, 75 }, TestWindow::left());
    EXPECT_TRUE(delegate.received.empty());

    const float sustain = processor->value("Operator1AmpSustain");
    // A right-button drag across the sustain column must neither change sustain nor count as more
    // than one report.
    window.dragFrom({ 125, 75 }, { 125, 20 }, TestWindow::right());
    window.click({ 199, 2 }, TestWindow::right()); // the last column's corner, the container's own margin
    EXPECT_EQ(processor->value("Operator1AmpSustain"), sustain);
    // Two right actions give two reports, each holding only the parameter under the pointer: x 125
    // falls in the third column, sustain, and x 199 in the fourth, release.
    ASSERT_EQ(delegate.received.size(), 2u);
    ASSERT_EQ(delegate.received[0].size(), 1u);
    EXPECT_EQ(delegate.received[0][0].name, "Operator1AmpSustain");
    EXPECT_EQ(delegate.received[0][0].parameter, parameter("Operator1AmpSustain"));
    EXPECT_EQ(delegate.received[1][0].parameter, parameter("Operator1AmpRelease"));
}

TEST_F(ADSRContainerTest, FurtherParametersAreColumnsToTheRight)
{
    // Scale 1: margins 2.504 at the sides, 5.008 at top and bottom; line width 1.707.
    auto envelope = makeEnvelope({ "Operator1Velocity", "Operator1Volume" });
    envelope->setSize(301, 200);
    // Both extra names become sliders, so the count is four plus two.
    ASSERT_EQ(envelope->getSliderCount(), 6);
    const juce::Rectangle<int> expected[] = { { 2, 5, 49, 189 },   { 51, 5, 49, 189 },  { 101, 5, 49, 189 },
                                              { 150, 5, 49, 189 }, { 203, 5, 45, 189 }, { 252, 5, 45, 189 } };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(envelope->getSlider(i).getBounds(), expected[i]) << i;
    // The shape starts a pixel lower than the sliders and stops at the fourth column's right edge,
    // not at the container's.
    EXPECT_EQ(envelope->getShape().getBounds(), juce::Rectangle<int>(2, 6, 197, 188));

    EXPECT_EQ(envelope->getSlider(4).getTitle(), "VELOCITY");
    // The sixth slider's title is empty while the fifth shows its name in capitals; only these two
    // extra columns have a label.
    EXPECT_EQ(envelope->getSlider(5).getTitle(), "");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(envelope->getSlider(i).getLabelHeight() > 0.0f, i >= 4) << i;
    // Labels belong to the extra sliders, and the container itself keeps no label height even with
    // a name.
    EXPECT_EQ(envelope->getLabelHeight(), 0.0f);

    // The inset of the fifth column leaves the editor's background between it and the outline.
    const juce::Image image = snapshotOnBackground(*envelope, "six columns");
    // x 201.5 lies between the outline's right edge at 199 and the fifth slider's left edge at
    // 203.
    EXPECT_TRUE(pixelNear(image, { 201.5f, 100.0f }, Krelix::background));
}

TEST_F(ADSRContainerTest, DrawsNoOutlineWithoutFourSliders)
{
    ADSRContainer two(parameter("Operator1AmpAttack"), { parameter("Operator1AmpDecay") }, "");
    // The null entries produce no slider, so this container also ends up with two: decay and
    // sustain.
    ADSRContainer withGaps(nullptr, { parameter("Operator1AmpDecay"), nullptr, parameter("Operator1AmpSustain") }, "");
    for (ADSRContainer* envelope : { &two, &withGaps })
    {
        envelope->delegate = &delegate;
        envelope->attach(tree());
        envelope->setSize(120, 100);
        EXPECT_EQ(envelope->getSliderCount(), 2);
        // Fewer than four sliders hides the outline instead of drawing a partial one.
        EXPECT_FALSE(envelope->getShape().isVisible());
        snapshotOnBackground(*envelope, envelope == &two ? "two" : "with gaps");
        TestWindow window(*envelope);
        // A right click at x 90 of 120 lands on the second slider, so the reports name decay and
        // then sustain.
        window.click({ 90, 50 }, TestWindow::right());
    }
    ASSERT_EQ(delegate.received.size(), 2u);
    EXPECT_EQ(delegate.received[1][0].parameter, parameter("Operator1AmpSustain"));
}

TEST_F(ADSRContainerTest, PollsTheModulationOfItsSlidersWhenTheFirstHasDisplayValues)
{
    auto shown = makeEnvelope(); // the attack shows its modulation
    // Here the first slider is sustain, which has no display values, so no timer polling is
    // enabled, although the attack comes second.
    ADSRContainer plain(parameter("Operator1AmpSustain"), { parameter("Operator1AmpAttack") }, "");
    plain.attach(tree());
    EXPECT_TRUE(shown->updatesOnTimer);
    EXPECT_FALSE(plain.updatesOnTimer);

    const int32_t id = parameter("Operator1AmpAttack")->id;
    RepaintCounter repaints(*shown);
    // Channel 0 feedback on the attack is a change that the next tick must pick up and turn into a
    // repaint.
    kernel().setFeedbackValue(id, 0, 0.4f);
    tick(*shown);
    EXPECT_GT(repaints.count, 0);
}

TEST_F(ADSRContainerTest, DrawsTheOutlineOverItsSlidersAtEachScale)
{
    auto envelope = makeEnvelope();
    envelope->setMainColor(Krelix::mauve);
    // The main colour passes down to the sliders, while the container keeps its own blue.
    EXPECT_EQ(envelope->getSlider(2).getMainColor(), Krelix::mauve);
    EXPECT_EQ(envelope->getMainColor(), Krelix::blue); // its own colour stays: the outline is white
    setEnvelope(300.0f, 1000.0f, 0.6f, 2000.0f);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        envelope->setSize((int) (200 * scale), (int) (150 * scale));
        ADSRShape& shape = envelope->getShape();
        // Snapshots with the outline hidden give the colours the sliders alone produce at the same
        // points, used as references below.
        shape.setVisible(false);
        const juce::Image under = snapshotOnBackground(*envelope, "without outline scale " + juce::String(scale));
        shape.setVisible(true);
        const juce::Image image = snapshotOnBackground(*envelope, "scale " + juce::String(scale));
        // Inside the outline, the sliders show through its faint fill; above the sustain, nothing
        // covers them.
        const juce::Rectangle<float> area = shape.getBounds().toFloat();
        // Inside: 0.6 of the shape's width, four pixels above its bottom, under the outline's
        // fill.
        const juce::Point<float> inside(area.getX() + 0.8f * area.getWidth() / 4.0f * 3.0f, area.getBottom() - 4.0f);
        // Above: 2.5 quarters across and 0.2 of the height down, higher than the 0.6 sustain
        // plateau at 0.4, so the outline leaves these pixels as they were.
        const juce::Point<float> above(area.getX() + 2.5f * area.getWidth() / 4.0f, area.getY() + 0.2f * area.getHeight());
        const auto at = [](const juce::Image& i, juce::Point<float> p) { return i.getPixelAt((int) p.x, (int) p.y); };
        EXPECT_TRUE(pixelNear(image, inside, at(under, inside).overlaidWith(Krelix::white.withAlpha(0.2f)), 3)) << scale;
        EXPECT_TRUE(pixelNear(image, above, at(under, above))) << scale;
    }
}
