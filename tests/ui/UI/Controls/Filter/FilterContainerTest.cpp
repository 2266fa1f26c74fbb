#include "dsp/Common/Math/DSPMath.h"
#include "support/ControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Filter/FilterContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// The filter pad over the instrument's cutoff (20 to 20000 Hz) and resonance (-24 to 24 dB).
class FilterContainerTest : public ControlTest
{
protected:
    std::unique_ptr<FilterContainer> make(int width = 330, int height = 201)
    {
        auto pad = std::make_unique<FilterContainer>(parameter("FilterCutoff"), parameter("FilterResonance"), "filter");
        pad->delegate = &delegate;
        pad->attach(tree());
        pad->setUseMargins(true, true, true, false);
        pad->setSize(width, height);
        tick(*pad);
        return pad;
    }

    // The view's column of a frequency: 11 octaves from 12 Hz across its width.
    static float columnOf(const FilterView& view, float frequency)
    {
        return std::log2(frequency / 12.0f) * (float) view.getWidth() / 11.0f;
    }

    // The heights of a response path's points, one per pixel column of the view, in column order:
    // they follow the start at the bottom-left corner.
    static std::vector<float> columnHeights(const juce::Path& path, const FilterView& view)
    {
        const std::vector<juce::Point<float>> points = pointsOf(path);
        std::vector<float> heights;
        for (size_t i = 1; i < points.size() && heights.size() < (size_t) view.getWidth(); ++i)
            heights.push_back(points[i].y);
        return heights;
    }

    void setValues(float frequency, float resonance)
    {
        processor->set("FilterCutoff", frequency);
        processor->set("FilterResonance", resonance);
    }
};
} // namespace

TEST_F(FilterContainerTest, ADragSpreadsTheCutoffEvenlyInPitchAndKeepsTheValuesOnRelease)
{
    auto pad = make();
    TestWindow window(*pad);
    const juce::Rectangle<int> view = pad->getView().getBounds();
    ASSERT_EQ(view.getWidth() % 2, 0);
    ASSERT_EQ(view.getHeight() % 2, 0);

    // The middle of the view: the geometric mean of 20 and 20000 Hz, and 0 dB.
    window.press(view.getCentre().toFloat());
    EXPECT_NEAR(processor->value("FilterCutoff"), 632.46f, 0.05f);
    EXPECT_NEAR(processor->value("FilterResonance"), 0.0f, 1e-4f);
    window.drag(view.getTopLeft().toFloat() + juce::Point<float>(-20.0f, -20.0f));
    EXPECT_NEAR(processor->value("FilterCutoff"), 20.0f, 1e-3f);
    EXPECT_NEAR(processor->value("FilterResonance"), 24.0f, 1e-4f);

    window.release();
    EXPECT_NEAR(processor->value("FilterCutoff"), 20.0f, 1e-3f);
    processor->undo();
    // As near 6000 Hz as the host's normalised value comes.
    EXPECT_NEAR(processor->value("FilterCutoff"), 6000.0f, 15.0f);
    EXPECT_EQ(processor->value("FilterResonance"), -6.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(FilterContainerTest, TheReadOutShowsTheTreesValues)
{
    auto pad = make();
    const juce::String before = pad->getView().getDescriptionLabel().getText();
    setValues(20000.0f, 3.0f);
    EXPECT_EQ(pad->getView().getDescriptionLabel().getText(), before); // until the tick
    tick(*pad);
    EXPECT_EQ(pad->getView().getDescriptionLabel().getText(), "F: 20000Hz / Q: 3.00dB");

    const struct
    {
        float frequency;
        float resonance;
        const char* text;
    } cases[] = { { 1000.0f, 3.0f, "F: 1000Hz / Q: 3.00dB" }, { 440.6f, -0.5f, "F: 441Hz / Q: -0.50dB" } };
    for (const auto& c : cases)
    {
        pad->getView().setDescriptionLabelText(c.frequency, c.resonance);
        EXPECT_EQ(pad->getView().getDescriptionLabel().getText(), c.text);
    }
}

TEST_F(FilterContainerTest, TheResponseStaysFiniteThroughANotchAndDoublesItsLevelsInOrderTwo)
{
    // 110 columns: 10 per octave, so column 60 lies exactly on 768 Hz.
    auto pad = make(110 + 6, 200);
    FilterView& view = pad->getView();
    ASSERT_EQ(view.getWidth(), 110);
    const float h = (float) view.getHeight();
    const auto levelOf = [h](float y) { return (h - y) * 48.0f / h - 24.0f; };

    view.setType(BiquadFilterType::Notch);
    tick(*pad);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float frequency : { 768.0f, nan })
    {
        const juce::Path notch = view.drawFilterPath(frequency, 0.0f, 1.0 / 22050.0, 22050.0, FilterView::highestFrequency);
        const juce::Rectangle<float> bounds = notch.getBounds();
        EXPECT_TRUE(std::isfinite(bounds.getY()) && std::isfinite(bounds.getBottom())) << frequency;
        if (frequency == 768.0f)
        {
            EXPECT_LT(levelOf(columnHeights(notch, view)[60]), -100.0f);
        }
    }

    // A low-pass at 1 kHz: past its corner every level in order 2 is twice that of order 1, and
    // the resonance's boost above +24 dB is drawn at the top edge.
    view.setType(BiquadFilterType::LowPass);
    tick(*pad);
    const std::vector<float> single = columnHeights(view.drawFilterPath(1000.0f, 0.0f, 1.0 / 22050.0, 22050.0, 21940.0), view);
    view.setOrder(2);
    tick(*pad);
    const std::vector<float> twice = columnHeights(view.drawFilterPath(1000.0f, 0.0f, 1.0 / 22050.0, 22050.0, 21940.0), view);
    ASSERT_EQ(single.size(), 110u);
    ASSERT_EQ(twice.size(), 110u);
    for (int column : { 70, 80, 90 })
        EXPECT_NEAR(levelOf(twice[(size_t) column]), 2.0f * levelOf(single[(size_t) column]), 0.01f) << column;
    const std::vector<float> peak = columnHeights(view.drawFilterPath(1000.0f, 24.0f, 1.0 / 22050.0, 22050.0, 21940.0), view);
    EXPECT_FLOAT_EQ(*std::min_element(peak.begin(), peak.end()), 0.0f);
}

TEST_F(FilterContainerTest, DrawsTheResponseAndTheModulatedOneAndFollowsTheTypeAtTheNextTick)
{
    setValues(1000.0f, 0.0f);
    // The engine hears what the tree holds.
    const int cutoff = parameter("FilterCutoff")->id;
    const int resonance = parameter("FilterResonance")->id;
    kernel().setFeedbackValue(cutoff, 0, KrelixDSP::pitchFromFrequency(processor->value("FilterCutoff")));
    kernel().setFeedbackValue(resonance, 0, 0.0f);
    auto pad = make();
    pad->setMainColor(Krelix::green);
    tick(*pad);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        pad->setSize((int) (330 * scale), (int) (201 * scale));
        FilterView& view = pad->getView();
        const float h = (float) view.getHeight();
        const juce::Point<float> origin = view.getPosition().toFloat();
        // Three quarters down: below the low-pass curve at 100 Hz, above it at 10 kHz.
        const auto at = [&](float frequency) { return origin + juce::Point<float>(columnOf(view, frequency), 0.75f * h); };
        // Half way down the gradient, over the heard response's fill.
        const juce::Colour fill = Krelix::background.overlaidWith(Krelix::green.darker(1.0f).withAlpha(0.4f))
                                      .overlaidWith(Krelix::green.withAlpha(0.7f));

        const juce::Image lowPass = snapshotOnBackground(*pad, "low-pass scale " + juce::String(scale));
        EXPECT_TRUE(pixelNear(lowPass, at(100.0f), fill, 4)) << scale;
        EXPECT_TRUE(pixelNear(lowPass, at(10000.0f), Krelix::background, 4)) << scale;

        pad->setType(BiquadFilterType::HighPass);
        const juce::Image before = snapshotOnBackground(*pad, "high-pass before the tick scale " + juce::String(scale));
        EXPECT_TRUE(pixelNear(before, at(100.0f), fill, 4)) << scale;
        tick(*pad);
        const juce::Image highPass = snapshotOnBackground(*pad, "high-pass scale " + juce::String(scale));
        EXPECT_TRUE(pixelNear(highPass, at(100.0f), Krelix::background, 4)) << scale;
        EXPECT_TRUE(pixelNear(highPass, at(10000.0f), fill, 4)) << scale;
        pad->setType(BiquadFilterType::LowPass);
        tick(*pad);
    }
    setEditorScale();
    pad->setSize(330, 201);

    // The engine hears the cutoff at 4 kHz: at 3 kHz the tree's curve lies far down, the heard one
    // near 0 dB; between them the heard response's own fill shows.
    kernel().setFeedbackValue(cutoff, 0, KrelixDSP::pitchFromFrequency(4000.0f));
    tick(*pad);
    FilterView& view = pad->getView();
    const juce::Point<float> between =
        view.getPosition().toFloat() + juce::Point<float>(columnOf(view, 3000.0f), 0.7f * (float) view.getHeight());
    const juce::Image heard = snapshotOnBackground(*pad, "modulated");
    EXPECT_TRUE(pixelNear(heard, between, onBackground(Krelix::green.darker(1.0f).withAlpha(0.4f)), 4));

    // Grey: the tree's curve alone, dimmed.
    pad->setIsGrey(true);
    tick(*pad);
    const juce::Image grey = snapshotOnBackground(*pad, "grey");
    EXPECT_TRUE(pixelNear(grey, between, Krelix::background, 4));
    const juce::Point<float> under =
        view.getPosition().toFloat() + juce::Point<float>(columnOf(view, 100.0f), 0.75f * (float) view.getHeight());
    EXPECT_TRUE(pixelNear(grey, under, onBackground(Krelix::green.withAlpha(0.25f)), 4));
}

TEST_F(FilterContainerTest, WithoutItsParametersItDrawsTheFrameAlone)
{
    FilterContainer pad(nullptr, nullptr, "filter");
    pad.attach(tree());
    pad.setSize(330, 201);
    tick(pad);
    pad.setType(BiquadFilterType::HighPass);
    tick(pad);
    const juce::Image image = snapshotOnBackground(pad, "unbound");
    const juce::Rectangle<float> view = pad.getView().getBounds().toFloat();
    // The frame's four sides, each at the middle of its edge, just inside the view; no curve.
    const float inside = CommonLookAndFeel::getRectLineWidth() / 2.0f;
    for (const juce::Point<float> side : { juce::Point<float>(view.getCentreX(), view.getY() + inside),
                                           juce::Point<float>(view.getCentreX(), view.getBottom() - inside),
                                           juce::Point<float>(view.getX() + inside, view.getCentreY()),
                                           juce::Point<float>(view.getRight() - inside, view.getCentreY()) })
        EXPECT_TRUE(strokeAt(image, side, juce::Colours::white)) << side.toString();
    for (const float across : { 0.1f, 0.5f, 0.9f })
        EXPECT_TRUE(pixelNear(image, { view.getX() + across * view.getWidth(), view.getBottom() - 10.0f }, Krelix::background))
            << across;
    // The title over the frame.
    const juce::Rectangle<int> title = pad.getLocalBounds().withBottom(pad.getView().getY());
    EXPECT_FALSE(inkOf(image, title, juce::Colours::white, Krelix::background).isEmpty());
    EXPECT_TRUE(pad.getView().getDescriptionLabel().getText().isEmpty());
    TestWindow window(pad);
    window.click(view.getCentre());
    EXPECT_EQ(processor->value("FilterResonance"), -6.0f);
}
