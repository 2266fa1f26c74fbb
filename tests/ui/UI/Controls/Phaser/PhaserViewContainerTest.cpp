#include "support/DisplayControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Phaser/PhaserViewContainer.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
class PhaserViewContainerTest : public ViewControlTest
{
protected:
    std::unique_ptr<PhaserViewContainer> make()
    {
        auto view = std::make_unique<PhaserViewContainer>(parameter(Id::PhaserDepth), parameter(Id::PhaserFrequency),
                                                          "Phaser");
        view->delegate = &delegate;
        view->attach(tree());
        view->setSize(500, 200);
        return view;
    }

    // The x of a pitch (note number) on the axis from note 13 to note 138.
    static float xOfPitch(const PhaserViewContainer& view, float pitch)
    {
        return (float) view.getWidth() * (pitch - 13.0f) / 125.0f;
    }
    static float xOfFrequency(const PhaserViewContainer& view, float hz)
    {
        return xOfPitch(view, 12.0f * std::log2(hz / 440.0f) + 69.0f);
    }

    // The bars' colour at a fraction of the width.
    static juce::Colour gradientAt(float t, float opacity = 1.0f)
    {
        juce::ColourGradient gradient(Krelix::mauve, 0.0f, 0.0f, Krelix::red, 1.0f, 0.0f, false);
        gradient.addColour(0.2, Krelix::blue);
        gradient.addColour(0.4, Krelix::green);
        gradient.addColour(0.6, Krelix::yellow);
        gradient.addColour(0.8, Krelix::orange);
        return onBackground(gradient.getColourAtPosition(t).withAlpha(opacity));
    }

    // What an audio-side phaser would publish: centre pitches and spreads per channel.
    float centres[2] = { 63.0f, 88.0f }; // 0.4 and 0.6 of the way along the axis
    float spreads[2] = { 24.0f, 24.0f };
};
} // namespace

TEST_F(PhaserViewContainerTest, WithoutValuesDrawsTheLensAndTheFrequencyGridAtEachScale)
{
    auto view = make();
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        view->setSize((int) (500.0f * scale), (int) (200.0f * scale));
        const juce::Image image = snapshotOnBackground(*view, "scale " + juce::String(scale));
        const float h = (float) view->getHeight();
        const float lineWidth = CommonLookAndFeel::getLineWidth();
        // 100 Hz at 24.3 % of the width, 1 kHz at 56.2 %, 10 kHz at 88.1 %: in white at 0.4.
        for (float hz : { 100.0f, 1000.0f, 10000.0f })
            EXPECT_TRUE(strokeAt(image, { xOfFrequency(*view, hz), 0.4f * h }, juce::Colours::white.withAlpha(0.4f)))
                << hz << " at " << scale;
        // 20 Hz at 2 %, 50 Hz and 20 kHz at 97.7 %: in white at 0.1. There is no line at 70 Hz.
        for (float hz : { 20.0f, 50.0f, 20000.0f })
            EXPECT_TRUE(strokeAt(image, { xOfFrequency(*view, hz), 0.4f * h }, juce::Colours::white.withAlpha(0.1f)))
                << hz << " at " << scale;
        EXPECT_TRUE(pixelNear(image, { xOfFrequency(*view, 70.0f), 0.4f * h }, Krelix::background)) << scale;
        EXPECT_TRUE(strokeAt(image, { 0.33f * (float) view->getWidth(), (float) (view->getHeight() / 2) },
                             juce::Colours::white.withAlpha(0.1f)))
            << scale;
        // The top edge dips to a sixth of the height in the middle: the grid stops at it, the frame's
        // inner half shows below it.
        const float edge = 0.5f + h / 6.0f;
        EXPECT_TRUE(pixelNear(image, { xOfFrequency(*view, 1000.0f), 0.5f * edge }, Krelix::background)) << scale;
        EXPECT_TRUE(pixelNear(image, { 0.5f * (float) view->getWidth(), edge + 0.75f * lineWidth }, juce::Colours::white))
            << scale;
    }
}

TEST_F(PhaserViewContainerTest, DrawsEachChannelsNotchesAsBarsInTheGradient)
{
    const struct
    {
        const char* name;
        std::function<void(PhaserViewContainer&, float*, float*)> set;
        std::vector<std::pair<juce::Point<float>, juce::Colour>> probes; // fractions of the size
    } cases[] = {
        // One notch sits on its channel's centre: channel 0 above, channel 1 below.
        { "one notch", [](PhaserViewContainer&, float*, float*) {},
          { { { 0.4f, 0.25f }, gradientAt(0.4f) },
            { { 0.6f, 0.75f }, gradientAt(0.6f) },
            { { 0.4f, 0.75f }, Krelix::background },
            { { 0.6f, 0.25f }, Krelix::background } } },
        // Two notches a spread of -1 apart: 1.3 atanh(0.5) / 0.1 semitones to each side.
        { "two notches",
          [](PhaserViewContainer& v, float* c, float* s) {
              v.setNotchesCount(2);
              c[0] = 75.5f;
              s[0] = -1.0f;
          },
          { { { 0.5f - 0.0571f, 0.25f }, gradientAt(0.5f - 0.0571f) },
            { { 0.5f + 0.0571f, 0.25f }, gradientAt(0.5f + 0.0571f) },
            { { 0.5f, 0.25f }, Krelix::background } } },
        { "half depth", [](PhaserViewContainer& v, float*, float*) { v.setDepth(50.0f); },
          { { { 0.4f, 0.25f }, gradientAt(0.4f, 0.5f) } } },
        // Notches beyond the axis are left out, however wide their bars would be.
        { "beyond the axis",
          [](PhaserViewContainer& v, float* c, float*) {
              v.setFeedback(10000.0f);
              c[0] = 6.75f; // 5 % before the start
              c[1] = 145.0f;
          },
          { { { 0.08f, 0.25f }, Krelix::background }, { { 0.92f, 0.75f }, Krelix::background } } },
        { "no notches", [](PhaserViewContainer& v, float*, float*) { v.setNotchesCount(0); },
          { { { 0.4f, 0.25f }, Krelix::background } } },
    };
    for (const auto& c : cases)
    {
        auto view = make();
        float centre[2] = { centres[0], centres[1] };
        float spread[2] = { spreads[0], spreads[1] };
        view->setValues(centre, spread);
        c.set(*view, centre, spread);
        const juce::Image image = snapshotOnBackground(*view, c.name);
        for (const auto& [at, colour] : c.probes)
            EXPECT_TRUE(pixelNear(image, { at.x * 500.0f, at.y * 200.0f }, colour, 3)) << c.name << " at " << at.toString();
    }
}

TEST_F(PhaserViewContainerTest, TheBarsWidenWithTheFeedbacksSize)
{
    auto view = make();
    centres[0] = 38.0f; // 0.2 of the way, in blue, clear of the grid
    view->setValues(centres, spreads);
    const struct
    {
        float feedback;
        float halfWidth; // share of the width
    } cases[] = { { 0.0f, 0.0033f }, { 50.0f, 0.0044f }, { -50.0f, 0.0044f }, { 100.0f, 0.0055f } };
    for (const auto& c : cases)
    {
        view->setFeedback(c.feedback);
        const juce::Image image = snapshotOnBackground(*view, "feedback " + juce::String(c.feedback));
        float ink = 0.0f;
        for (int x = 90; x <= 110; ++x)
            ink += coverageOf(image.getPixelAt(x, 50), Krelix::blue, Krelix::background, 8).value_or(0.0f);
        EXPECT_NEAR(ink, 2.0f * c.halfWidth * 500.0f, 0.4f) << c.feedback;
    }
}

TEST_F(PhaserViewContainerTest, AHorizontalDragMovesTheFrequency127SemitonesPerWidthAsOneUndoStep)
{
    auto view = make();
    TestWindow window(*view);
    // The host parameter holds frequencies on steps of its own, a few tenths of a percent apart.
    const float base = processor->value("PhaserFrequency");
    ASSERT_NEAR(base, 1000.0f, 5.0f);
    const auto semitonesAbove = [](float hz, float semitones) { return hz * std::pow(2.0f, semitones / 12.0f); };
    const struct
    {
        juce::Point<float> by;
        float frequency;
    } steps[] = {
        { { 125.0f, 0.0f }, semitonesAbove(base, 31.75f) }, // a quarter of the width
        { { 125.0f, 80.0f }, semitonesAbove(base, 31.75f) }, // up and down moves nothing
        { { -50.0f, 0.0f }, semitonesAbove(base, -12.7f) },
        { { 500.0f, 0.0f }, 20000.0f }, // kept inside the range
    };
    const juce::Point<float> start(200.0f, 100.0f);
    window.press(start);
    for (const auto& step : steps)
    {
        window.drag(start + step.by);
        EXPECT_NEAR(processor->value("PhaserFrequency"), step.frequency, 0.005f * step.frequency) << step.by.toString();
    }
    window.release();
    processor->undo();
    EXPECT_EQ(processor->value("PhaserFrequency"), base);

    // A right press and drag do nothing, and offer nothing.
    window.dragFrom(start, start + juce::Point<float>(100.0f, 0.0f), TestWindow::right());
    EXPECT_EQ(processor->value("PhaserFrequency"), base);
    EXPECT_TRUE(delegate.received.empty());
}

TEST_F(PhaserViewContainerTest, RepaintsOnlyFromItsSetters)
{
    auto view = make();
    RepaintCounter repaints(*view);
    const struct
    {
        const char* name;
        std::function<void()> call;
        int repaints;
    } cases[] = {
        { "the same count", [&] { view->setNotchesCount(1); }, 0 },
        { "a new count", [&] { view->setNotchesCount(3); }, 1 },
        { "feedback", [&] { view->setFeedback(20.0f); }, 1 },
        { "depth", [&] { view->setDepth(20.0f); }, 1 },
        { "values", [&] { view->setValues(centres, spreads); }, 1 },
        { "a tick", [&] { tick(*view); }, 0 },
    };
    for (const auto& c : cases)
    {
        repaints.count = 0;
        c.call();
        EXPECT_EQ(repaints.count, c.repaints) << c.name;
    }
}
