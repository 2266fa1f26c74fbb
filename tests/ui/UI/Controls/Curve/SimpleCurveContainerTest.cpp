#include "support/DisplayControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Curve/SimpleCurveContainer.h"

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
class SimpleCurveContainerTest : public ViewControlTest
{
protected:
    enum Form
    {
        CurvatureOnly,
        WithLevels,
        WithLevelsAndMode,
    };

    std::unique_ptr<SimpleCurveContainer> make(Form form = WithLevels)
    {
        auto view = std::make_unique<SimpleCurveContainer>(
            parameter(Id::Curvature), "Curve", form == CurvatureOnly ? nullptr : parameter<ParameterUI>(Id::CurveLevels),
            form == WithLevelsAndMode ? parameter(Id::CurveMode) : nullptr);
        view->delegate = &delegate;
        view->attach(tree());
        view->setSize(300, 260);
        view->setMainColor(Krelix::yellow);
        tick(*view);
        return view;
    }

    // The curvature, unmodulated: the engine shows it as it is, a proportion of the range -1 to 1.
    void setCurvature(float k)
    {
        processor->set("Curvature", k);
        display(Id::Curvature, 0.5f * (k + 1.0f));
    }

    // The container's point at fractions of the curve's area (y downwards).
    static juce::Point<float> inView(SimpleCurveContainer& view, float x, float y)
    {
        return view.getView().getBounds().toFloat().getRelativePoint(x, y);
    }

    // The curve's point for input fraction f (0 to 1 across the width) at curvature k.
    static juce::Point<float> onCurve(SimpleCurveContainer& view, float f, float k, bool bipolar)
    {
        const float u = bipolar ? 2.0f * f - 1.0f : f;
        const float s = (u - u * k) / (1.0f + k - 2.0f * std::fabs(u) * k);
        return inView(view, f, (1.0f - s) * (bipolar ? 0.5f : 1.0f));
    }
};
} // namespace

TEST_F(SimpleCurveContainerTest, DrawsTheCurveThatTheCurvatureGives)
{
    const struct
    {
        const char* name;
        float k;
        bool bipolar;
        std::vector<float> inputs;
    } cases[] = {
        { "straight", 0.0f, false, { 0.25f, 0.5f, 0.75f } },
        { "bent to the bottom right", 0.5f, false, { 0.3f, 0.5f, 0.7f } }, // 0.5 gives 0.25
        { "bent to the top left", -0.5f, false, { 0.3f, 0.5f, 0.7f } },    // 0.5 gives 0.75
        { "bipolar", 0.5f, true, { 0.25f, 0.4f, 0.75f } },                 // mirrored through the centre
        { "bipolar straight", 0.0f, true, { 0.25f, 0.75f } },
    };
    auto view = make(CurvatureOnly);
    for (const auto& c : cases)
    {
        setCurvature(c.k);
        view->setUseNegativeCurve(c.bipolar);
        tick(*view);
        const juce::Image image = snapshotOnBackground(*view, c.name);
        for (float f : c.inputs)
            EXPECT_TRUE(strokeAt(image, onCurve(*view, f, c.k, c.bipolar), Krelix::yellow.withAlpha(0.5f)))
                << c.name << " at " << f;
    }

    // At the ends of the range the curve is a step whose corner point has no value: the rest is drawn.
    const struct
    {
        const char* name;
        float k;
        bool bipolar;
        juce::Point<float> on; // fractions of the area
    } steps[] = {
        { "step up", -1.0f, false, { 0.005f, 0.5f } },  // from the bottom-left corner to the top at once
        { "step flat", 1.0f, true, { 0.5f, 0.5f } },    // along the middle
        { "step across", 1.0f, true, { 0.995f, 0.25f } }, // up to the top-right corner at the end
    };
    for (const auto& c : steps)
    {
        setCurvature(c.k);
        view->setUseNegativeCurve(c.bipolar);
        tick(*view);
        const juce::Image image = snapshotOnBackground(*view, c.name);
        EXPECT_TRUE(strokeAt(image, inView(*view, c.on.x, c.on.y), Krelix::yellow.withAlpha(0.5f))) << c.name;
    }
}

TEST_F(SimpleCurveContainerTest, TheModulatedCurvatureShowsAsAFainterSecondCurve)
{
    auto view = make(CurvatureOnly);
    processor->set("Curvature", 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float shown; // the engine's value: a proportion of the range -1 to 1
        bool second;
    } cases[] = {
        { "modulated", 0.75f, true }, // 0.5
        { "unmodulated", 0.5f, false },
        { "out of range", 1.5f, false }, // kept at the end of the range, 1: along the bottom edge
        { "no value", nan, false },
    };
    for (const auto& c : cases)
    {
        display(Id::Curvature, c.shown);
        tick(*view);
        const juce::Image image = snapshotOnBackground(*view, c.name);
        EXPECT_TRUE(strokeAt(image, onCurve(*view, 0.5f, 0.0f, false), Krelix::yellow.withAlpha(0.5f))) << c.name;
        const juce::Point<float> modulated = onCurve(*view, 0.5f, 0.5f, false);
        if (c.second)
            EXPECT_TRUE(strokeAt(image, modulated, Krelix::yellow.withAlpha(0.2f))) << c.name;
        else
            EXPECT_TRUE(pixelNear(image, modulated, Krelix::background, 3)) << c.name;
    }
}

TEST_F(SimpleCurveContainerTest, ShowsTheDisplayValuesAsDotsOnTheCurveAtEachScale)
{
    const struct
    {
        const char* name;
        float k;
        bool bipolar;
        std::vector<float> values; // the display-only parameter's four
        unsigned long count;
        std::vector<juce::Point<float>> dots;   // fractions of the area
        std::vector<juce::Point<float>> absent; // on the curve, without a dot
    } cases[] = {
        // Output 0.25 comes from input 0.5, 0.75 from 0.9; 1.5 lies outside.
        { "unipolar", 0.5f, false, { 0.25f, 1.5f, 0.75f, 0.25f }, 4, { { 0.5f, 0.75f }, { 0.9f, 0.25f } }, {} },
        { "first only", 0.5f, false, { 0.25f, 1.5f, 0.75f, 0.25f }, 1, { { 0.5f, 0.75f } }, { { 0.9f, 0.25f } } },
        // Asked for more than the parameter has: no dot for the values it lacks (they would be 0, the centre).
        { "bipolar", 0.0f, true, { 0.5f, 0.5f, -0.5f, 0.5f }, 20, { { 0.75f, 0.25f }, { 0.25f, 0.75f } },
          { { 0.5f, 0.5f } } },
    };
    auto view = make();
    for (const auto& c : cases)
    {
        setCurvature(c.k);
        view->setUseNegativeCurve(c.bipolar);
        view->setFeedbackValuesCount(c.count);
        for (size_t i = 0; i < c.values.size(); ++i)
            display(Id::CurveLevels, c.values[i], i);
        tick(*view);
        for (float scale : editorScales)
        {
            setEditorScale(scale);
            view->setSize((int) (300.0f * scale), (int) (260.0f * scale));
            const juce::Image image = snapshotOnBackground(*view, juce::String(c.name) + " @" + juce::String(scale));
            for (juce::Point<float> dot : c.dots)
                EXPECT_TRUE(pixelNear(image, inView(*view, dot.x, dot.y), Krelix::yellow, 3)) << c.name << " " << scale;
            for (juce::Point<float> none : c.absent)
                EXPECT_FALSE(pixelNear(image, inView(*view, none.x, none.y), Krelix::yellow, 20))
                    << c.name << " " << scale;
        }
        setEditorScale();
        view->setSize(300, 260);
    }

    // Equal values make one dot, over the dimmed curve: a dimmed dot drawn twice would show stronger.
    setCurvature(0.5f);
    view->setIsGrey(true);
    view->setUseNegativeCurve(false);
    view->setFeedbackValuesCount(4);
    for (size_t i = 0; i < 4; ++i)
        display(Id::CurveLevels, i < 2 ? 0.25f : 2.0f, i);
    tick(*view);
    const juce::Image grey = snapshotOnBackground(*view, "grey");
    EXPECT_TRUE(pixelNear(grey, inView(*view, 0.5f, 0.75f),
                          onBackground(Krelix::yellow.withAlpha(0.1f)).overlaidWith(Krelix::yellow.withAlpha(0.4f)), 3));
    EXPECT_EQ(view->getView().getFeedbackValuesCount(), 4u);
}

TEST_F(SimpleCurveContainerTest, ADiagonalDragMovesTheCurvatureAsOneUndoStepAndADoubleClickRestoresItsDefault)
{
    auto view = make();
    processor->set("Curvature", -0.2f);
    TestWindow window(*view);
    const juce::Rectangle<float> area = view->getView().getBounds().toFloat();
    const float halfDiagonal = 0.5f * std::hypot(area.getWidth(), area.getHeight());
    const juce::Point<float> start = area.getCentre();

    const struct
    {
        juce::Point<float> by;
        float curvature;
    } steps[] = {
        { { 30.0f, 30.0f }, -0.2f + 0.7071f * 60.0f / halfDiagonal }, // towards the bottom right
        { { 30.0f, -30.0f }, -0.2f },                                  // across the diagonal: no change
        { { -40.0f, -20.0f }, -0.2f - 0.7071f * 60.0f / halfDiagonal },
        { { 400.0f, 400.0f }, 1.0f }, // kept inside the range
    };
    window.press(start);
    for (const auto& step : steps)
    {
        window.drag(start + step.by);
        EXPECT_NEAR(processor->value("Curvature"), step.curvature, 1e-4f) << step.by.toString();
    }
    window.release();
    processor->undo();
    EXPECT_NEAR(processor->value("Curvature"), -0.2f, 1e-6f);

    window.dragFrom(start, start + juce::Point<float>(50.0f, 50.0f), TestWindow::right());
    EXPECT_NEAR(processor->value("Curvature"), -0.2f, 1e-6f);

    window.doubleClick(start);
    EXPECT_EQ(processor->value("Curvature"), 0.25f);
    processor->undo();
    EXPECT_NEAR(processor->value("Curvature"), -0.2f, 1e-6f);

    // The right press of the right-button drag offered the curvature alone.
    ASSERT_EQ(delegate.received.size(), 1u);
    ASSERT_EQ(delegate.received[0].size(), 1u);
    EXPECT_EQ(delegate.received[0][0].name, "CURVE");
    EXPECT_EQ(delegate.received[0][0].parameter, parameter(Id::Curvature));
}

TEST_F(SimpleCurveContainerTest, TheModeParameterSwitchesToBipolarUntilTheModeIsFixed)
{
    auto view = make(WithLevelsAndMode);
    RadioContainer* selector = view->getModeSelector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->buttonsCount(), 2);
    const float left = CommonLookAndFeel::getHorizontalMargin();
    const float top = CommonLookAndFeel::getVerticalMargin() + view->getLabelHeight();
    const float w = 300.0f - 2.0f * left;
    const float h = 260.0f - view->getLabelHeight() - 2.0f * CommonLookAndFeel::getVerticalMargin();
    EXPECT_EQ(view->getView().getBounds(), juce::Rectangle<int>((int) left, (int) top, (int) w, (int) h));
    EXPECT_EQ(selector->getBounds(), juce::Rectangle<int>((int) (left + w - 0.2f * w), (int) (top + h - 0.5f * h),
                                                          (int) (0.2f * w), (int) (0.5f * h)));
    EXPECT_FALSE(view->getView().usesNegativeCurve());

    // From another thread, as host automation arrives: shown at the next tick.
    std::thread([this] { processor->set("CurveMode", 1.0f); }).join();
    EXPECT_FALSE(view->getView().usesNegativeCurve());
    tick(*view);
    EXPECT_TRUE(view->getView().usesNegativeCurve());
    EXPECT_TRUE(selector->getButton(1).getToggleState());
    const juce::Image bipolar = snapshotOnBackground(*view, "bipolar");
    const juce::Rectangle<float> lit =
        selector->getButton(1).getBounds().toFloat() + selector->getPosition().toFloat();
    EXPECT_TRUE(pixelNear(bipolar, lit.getRelativePoint(0.15f, 0.5f), Krelix::yellow, 3));
    EXPECT_TRUE(strokeAt(bipolar, onCurve(*view, 0.25f, 0.25f, true), Krelix::yellow.withAlpha(0.5f)));

    view->setUseNegativeCurve(false);
    for (float mode : { 0.0f, 1.0f })
    {
        processor->set("CurveMode", mode);
        tick(*view);
        EXPECT_FALSE(view->getView().usesNegativeCurve()) << mode;
    }

    // Without a mode parameter there is no selector and the curve stays unipolar until told.
    auto plain = make(WithLevels);
    EXPECT_EQ(plain->getModeSelector(), nullptr);
    EXPECT_FALSE(plain->getView().usesNegativeCurve());
}

TEST_F(SimpleCurveContainerTest, RepaintsAtTheTickAfterAChangeAndThickensUnderThePointer)
{
    auto view = make(CurvatureOnly);
    setCurvature(0.0f);
    tick(*view);
    {
        RepaintCounter repaints(view->getView());
        std::thread([this] { processor->set("Curvature", 0.3f); }).join();
        EXPECT_EQ(repaints.count, 0);
        tick(*view);
        EXPECT_EQ(repaints.count, 1);
        tick(*view);
        EXPECT_EQ(repaints.count, 1);
    }

    // The ink across the straight curve's stroke along a row: the stroke's width over the sine of
    // the diagonal's slope.
    setCurvature(0.0f);
    const juce::Rectangle<float> area = view->getView().getBounds().toFloat();
    const float across = std::hypot(area.getWidth(), area.getHeight()) / area.getHeight();
    const auto inkAcross = [&](const juce::Image& image) {
        const juce::Point<int> at = inView(*view, 0.3f, 0.7f).toInt();
        float ink = 0.0f;
        for (int x = at.x - 8; x <= at.x + 8; ++x)
            ink += coverageOf(image.getPixelAt(x, at.y), Krelix::yellow.withAlpha(0.5f), Krelix::background, 4)
                       .value_or(0.0f);
        return ink;
    };
    tick(*view);
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    EXPECT_NEAR(inkAcross(snapshotOnBackground(*view, "plain")), 1.8f * lineWidth * across, 0.3f);
    TestWindow window(*view);
    window.move(inView(*view, 0.8f, 0.2f));
    tick(*view);
    EXPECT_NEAR(inkAcross(snapshotOnBackground(*view, "hovered")), 2.2f * lineWidth * across, 0.3f);
}
