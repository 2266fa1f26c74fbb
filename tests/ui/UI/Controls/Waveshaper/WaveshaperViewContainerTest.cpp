#include "support/ControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/Waveshaper/WaveshaperViewContainer.h"

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The instrument's form: no parameter of its own, the offset (-100 to 100 %) dragged vertically
// and the depth (0 to 1) horizontally.
class WaveshaperViewContainerTest : public ControlTest
{
protected:
    std::unique_ptr<WaveshaperViewContainer> make(bool dragging = true)
    {
        auto view = dragging ? std::make_unique<WaveshaperViewContainer>(nullptr, parameter("WaveshaperOffset"),
                                                                         parameter("WaveshaperDepth"), "")
                             : std::make_unique<WaveshaperViewContainer>(nullptr, "");
        view->delegate = &delegate;
        view->attach(tree());
        view->setSize(326, 331); // a window of 320 x 320 at scale 1
        return view;
    }

    // The container's point of a curve point: input and output levels from -1.6 to 1.6.
    static juce::Point<float> curvePoint(const WaveshaperViewContainer& view, float input, float output)
    {
        const juce::Rectangle<float> window = view.getWindow().getBounds().toFloat();
        return { window.getCentreX() + input * window.getWidth() / 3.2f,
                 window.getCentreY() - output * window.getHeight() / 3.2f };
    }
};
} // namespace

TEST_F(WaveshaperViewContainerTest, ADragMovesTheOffsetByAHundredPerOutputUnitAndTheDepthAsOneUndoStep)
{
    auto view = make();
    ASSERT_EQ(view->getWindow().getBounds(), juce::Rectangle<int>(2, 5, 320, 320));
    processor->set("WaveshaperOffset", -50.0f);
    TestWindow window(*view);
    const juce::Point<float> centre = view->getWindow().getBounds().toFloat().getCentre();

    const struct
    {
        juce::Point<float> by;
        float offset;
        float depth;
    } steps[] = {
        { { 0.0f, -100.0f }, 50.0f, 0.0f },   // up by one output unit, h / 3.2
        { { 0.0f, -300.0f }, 100.0f, 0.0f },  // kept at the top of its range
        { { 160.0f, 50.0f }, -100.0f, 0.8f }, // right by half the width: the range over two
        { { 0.0f, 0.0f }, -50.0f, 0.0f },     // back where it began, never accumulated
    };
    window.press(centre);
    for (const auto& step : steps)
    {
        window.drag(centre + step.by);
        EXPECT_NEAR(processor->value("WaveshaperOffset"), step.offset, 1e-3f) << step.by.toString();
        EXPECT_NEAR(processor->value("WaveshaperDepth"), step.depth, 1e-5f) << step.by.toString();
    }
    window.drag(centre + juce::Point<float>(80.0f, -50.0f));
    window.release();
    EXPECT_NEAR(processor->value("WaveshaperOffset"), 0.0f, 1e-3f);
    EXPECT_NEAR(processor->value("WaveshaperDepth"), 0.4f, 1e-5f);

    processor->undo();
    EXPECT_EQ(processor->value("WaveshaperOffset"), -50.0f);
    EXPECT_EQ(processor->value("WaveshaperDepth"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    // A right-button drag moves nothing, and a view without a parameter of its own offers none.
    window.dragFrom(centre, centre + juce::Point<float>(50.0f, -50.0f), TestWindow::right());
    EXPECT_EQ(processor->value("WaveshaperOffset"), -50.0f);
    EXPECT_TRUE(delegate.received.empty());
}

TEST_F(WaveshaperViewContainerTest, WithoutDragParametersAPressStillStartsAnUndoStep)
{
    auto view = make(false);
    juce::RangedAudioParameter& gate = processor->host("ArpeggiatorGate");
    ParameterSetter::setByUser(tree(), gate, 20.0f);
    TestWindow window(*view);
    const juce::Point<float> centre = view->getWindow().getBounds().toFloat().getCentre();
    window.dragFrom(centre, centre + juce::Point<float>(50.0f, -100.0f));
    EXPECT_EQ(processor->value("WaveshaperOffset"), 0.0f);

    // An edit that continues the current step now starts one of its own.
    ParameterSetter::setByUser(tree(), gate, 70.0f, false);
    processor->undo();
    EXPECT_EQ(processor->value("ArpeggiatorGate"), 20.0f);
}

TEST_F(WaveshaperViewContainerTest, RepaintsOnlyWhenTheShapeOrAValueChanges)
{
    auto view = make();
    RepaintCounter repaints(*view);
    view->setValues(0.0f, 0.0f, 0.0f, 1.0f); // as it starts
    view->setAlgorithm(WaveshaperWindow::HardClip);
    EXPECT_EQ(repaints.count, 0);

    view->setValues(0.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(repaints.count, 1);
    view->setAlgorithm(WaveshaperWindow::Sigmoid);
    EXPECT_EQ(repaints.count, 2);

    // A NaN never equals itself: it always counts as a change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    view->setValues(nan, 0.0f, 0.5f, 1.0f);
    view->setValues(nan, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(repaints.count, 4);
}

TEST_F(WaveshaperViewContainerTest, DrawsEachShapeFromItsFormula)
{
    using Points = std::vector<std::pair<float, float>>; // input, output
    const struct
    {
        const char* name;
        int algorithm;
        float strength;
        float depth;
        Points curve;
    } cases[] = {
        // The clamp line; the depth's ripple adds 0.3 x sin(output x pi / 2) at period 0.
        { "hard clip", 0, 1.0f, 0.0f, { { 0.5f, 0.5f }, { -1.3f, -1.0f }, { 1.3f, 1.0f } } },
        { "hard clip rippled", 0, 1.0f, 1.0f, { { 1.3f, 1.3f }, { -1.3f, -1.3f } } },
        { "soft clip", 1, 1.0f, 0.0f, { { 0.5f, 0.6875f }, { 1.3f, 1.0f } } },
        { "hyperbolic tangent", 2, 0.0f, 0.0f, { { 0.5f, 0.5300f }, { -1.0f, -1.0f } } },
        { "exponential", 3, 0.0f, 0.0f, { { 1.0f, 0.3935f }, { -1.0f, -0.3935f } } },
        { "sinoid fold", 4, 1.0f, 0.0f, { { 1.5f, 0.7071f }, { -1.5f, -0.7071f }, { 1.0f, 1.0f } } },
        { "polynomial 2", 5, 1.0f, 0.0f, { { 0.5f, -0.5f }, { -1.3f, 1.0f }, { 1.3f, 1.0f } } },
        { "polynomial 3", 6, 1.0f, 0.0f, { { 0.5f, -1.0f }, { -1.3f, -1.0f } } },
        { "polynomial 4", 7, 1.0f, 0.0f, { { 0.5f, -0.5f }, { -1.3f, 1.0f }, { 1.3f, 1.0f } } },
        { "polynomial 5", 8, 1.0f, 0.0f, { { 0.5f, 0.5f }, { 0.25f, 0.9531f }, { 1.3f, 1.0f } } },
        { "sigmoid", 9, 0.0f, 0.0f, { { 0.5f, 0.5f }, { -1.2f, -1.2f } } },
        // No ripple for the last two, whatever the depth.
        { "power", 10, 1.0f, 1.0f, { { 0.5f, 0.8409f }, { -0.5f, -0.8409f } } },
        { "asymmetric", 11, 0.0f, 1.0f, { { 1.0f, 1.0f }, { -0.5f, -0.5903f } } },
        { "asymmetric full", 11, 1.0f, 0.0f, { { 1.0f, 0.62f }, { -1.0f, -0.87f } } },
    };
    auto view = make();
    view->setMainColor(Krelix::red);
    for (const auto& c : cases)
    {
        view->setAlgorithm((WaveshaperWindow::Algorithm) c.algorithm);
        view->setValues(0.0f, c.depth, 0.0f, c.strength);
        const juce::Image image = snapshotOnBackground(*view, c.name);
        for (const auto& [input, output] : c.curve)
            EXPECT_TRUE(strokeAt(image, curvePoint(*view, input, output), Krelix::red)) << c.name << " at " << input;
    }

    // Shapes outside the twelve draw no curve; the grid, the offset line and the frame remain.
    for (int algorithm : { 12, -1 })
    {
        view->setAlgorithm((WaveshaperWindow::Algorithm) algorithm);
        const juce::Image image = snapshotOnBackground(*view, "shape " + juce::String(algorithm));
        EXPECT_TRUE(pixelNear(image, curvePoint(*view, 0.5f, 0.5f), Krelix::background)) << algorithm;
        EXPECT_TRUE(strokeAt(image, curvePoint(*view, -1.45f, 0.0f), juce::Colours::white)) << algorithm;
    }
}

TEST_F(WaveshaperViewContainerTest, DrawsGridOffsetAndCurveAtEachScale)
{
    auto view = make();
    view->setMainColor(Krelix::green);
    view->setValues(0.5f, 0.0f, 0.0f, 1.0f);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        view->setSize((int) (326 * scale), (int) (331 * scale));
        const juce::Image image = snapshotOnBackground(*view, "scale " + juce::String(scale));
        EXPECT_TRUE(strokeAt(image, curvePoint(*view, 0.5f, 0.5f), Krelix::green)) << scale;
        EXPECT_TRUE(strokeAt(image, curvePoint(*view, -1.45f, 0.5f), juce::Colours::white)) << scale; // offset
        // The grid line of input -1, half a line wide: its ink spreads over the columns it touches.
        const juce::Point<int> onGrid = curvePoint(*view, -1.0f, 0.3f).toInt();
        float ink = 0.0f;
        for (int x = onGrid.x - 2; x <= onGrid.x + 2; ++x)
            ink += coverageOf(image.getPixelAt(x, onGrid.y), juce::Colours::grey, Krelix::background, 4).value_or(0.0f);
        EXPECT_NEAR(ink, 0.5f * CommonLookAndFeel::getLineWidth(), 0.15f) << scale;
    }
    setEditorScale();
    view->setSize(326, 331);
    view->setIsGrey(true);
    tick(*view);
    const juce::Image grey = snapshotOnBackground(*view, "grey");
    EXPECT_TRUE(strokeAt(grey, curvePoint(*view, 0.5f, 0.5f), Krelix::green.withAlpha(0.4f)));
}
