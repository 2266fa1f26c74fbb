#include "support/ControlFixture.h"
#include "ui/UI/Controls/Sample/SampleReadHeadsView.h"
#include "ui/UI/Controls/Sample/SampleWaveform.h"
#include "ui/UI/Controls/Sample/SampleWindow.h"

#include <cmath>
#include <vector>

namespace
{
// The waveform and read-head layers on their own, over samples of the test's own.
class SampleWaveformTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        setEditorScale();
    }

    // Sample i holds i / n, so a block's maximum is its last sample and its minimum its first.
    static std::vector<float> rising(size_t n)
    {
        std::vector<float> samples(n);
        for (size_t i = 0; i < n; ++i)
            samples[i] = (float) i / (float) n;
        return samples;
    }
};
} // namespace

TEST_F(SampleWaveformTest, EachOfTheEightHundredPointsCoversItsShareOfTheVisibleWindow)
{
    const struct
    {
        const char* name;
        size_t n;
        float start, end;
        bool reverse;
        bool lineMode;
        size_t point;
        double maximum, minimum; // sample positions of the point's largest and smallest value
    } cases[] = {
        // 55.125 samples a point: blocks of 55.
        { "whole, first point", 44100, 0.0f, 1.0f, false, false, 0, 54, 0 },
        { "whole, point 100 starts at sample 5512", 44100, 0.0f, 1.0f, false, false, 100, 5512 + 54, 5512 },
        { "whole, last point", 44100, 0.0f, 1.0f, false, false, 799, 44044 + 54, 44044 },
        // Reversed, point 0 takes the last 55 samples and point 799 the first.
        { "reversed, first point", 44100, 0.0f, 1.0f, true, false, 0, 44099, 44045 },
        { "reversed, last point", 44100, 0.0f, 1.0f, true, false, 799, 54, 0 },
        // 1600 samples visible: two a point, still an envelope.
        { "1600 visible", 65536, 0.5f, 0.5f + 1600.0f / 65536.0f, false, false, 1, 32768 + 3, 32768 + 2 },
        // Fewer: a line through the samples, interpolated at each point.
        { "800 visible", 44100, 0.5f, 0.5f + 800.0f / 44100.0f, false, true, 10, 22060, 0 },
        { "400 visible, between two samples", 44100, 0.5f, 0.5f + 400.0f / 44100.0f, false, true, 1, 22050.5, 0 },
    };
    for (const auto& c : cases)
    {
        const std::vector<float> samples = rising(c.n);
        SampleWaveform waveform;
        waveform.setReverse(c.reverse);
        waveform.updateWindow(c.start, c.end);
        waveform.updateSampleBuf(samples.data(), c.n);
        EXPECT_EQ(waveform.isLineMode(), c.lineMode) << c.name;
        EXPECT_NEAR(waveform.getMaximum()[c.point], c.maximum / (double) c.n, 2e-6) << c.name;
        if (!c.lineMode)
        {
            EXPECT_NEAR(waveform.getMinimum()[c.point], c.minimum / (double) c.n, 2e-6) << c.name;
        }
    }
}

TEST_F(SampleWaveformTest, BlocksStayInsideTheSampleWherePositionsInFloatRunPastItsEnds)
{
    // Thirteen million samples: positions near the end are a sample apart in float, so the last
    // block would reach past the last sample, and reversed, the last block before the first.
    // Loud samples on either side of the sample show any read beyond it.
    const size_t n = 13107201;
    const size_t guard = 64;
    std::vector<float> memory(guard + n + guard, 1000.0f);
    float* const samples = memory.data() + guard;
    for (size_t i = 0; i < n; ++i)
        samples[i] = (float) i / (float) n;
    const size_t last = SampleWaveform::displayPointCount - 1;
    SampleWaveform forward;
    forward.updateSampleBuf(samples, n);
    EXPECT_EQ(forward.getMaximum()[last], samples[n - 1]);
    SampleWaveform reversed;
    reversed.setReverse(true);
    reversed.updateSampleBuf(samples, n);
    EXPECT_EQ(reversed.getMinimum()[last], samples[0]);
    EXPECT_LT(reversed.getMaximum()[last], 1.0f);
}

TEST_F(SampleWaveformTest, DrawsTheWholeHeightForAFullScaleSampleAndHighlightsOnlyTheSelection)
{
    // A full-scale square wave: its envelope fills the height at every point.
    std::vector<float> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 4) % 2 == 0 ? 1.0f : -1.0f;
    const struct
    {
        const char* name;
        float start, end;
        float highlightedFrom, highlightedTo; // shares of the width
    } cases[] = {
        { "whole", 0.0f, 1.0f, 0.0f, 1.0f },
        { "middle", 0.25f, 0.5f, 0.25f, 0.5f },
        { "crossed markers", 0.8f, 0.2f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SampleWaveform waveform;
        waveform.setSize(400, 100);
        waveform.updateSampleBuf(samples.data(), samples.size());
        waveform.setStart(c.start);
        waveform.setEnd(c.end);
        const juce::Image image = snapshot(waveform, c.name);
        for (const float x : { 0.1f, 0.3f, 0.45f, 0.6f, 0.9f })
        {
            const bool highlighted = x >= c.highlightedFrom && x < c.highlightedTo;
            // The selection's gradient is white at the middle and blue from a fifth of the height away.
            const juce::Colour middle = highlighted ? Krelix::white : juce::Colours::darkgrey;
            const juce::Colour outer = highlighted ? Krelix::blue : juce::Colours::darkgrey;
            EXPECT_TRUE(pixelNear(image, { 400.0f * x, 50.0f }, middle, 4)) << c.name << " at " << x;
            EXPECT_TRUE(pixelNear(image, { 400.0f * x, 80.0f }, outer)) << c.name << " at " << x;
            // The envelope reaches the top and bottom rows.
            EXPECT_EQ(image.getPixelAt((int) (400.0f * x), 1).getAlpha(), 255) << c.name << " at " << x;
            EXPECT_EQ(image.getPixelAt((int) (400.0f * x), 98).getAlpha(), 255) << c.name << " at " << x;
        }
    }
}

TEST_F(SampleWaveformTest, ZoomedInToSingleSamplesItDrawsALineWithoutFill)
{
    std::vector<float> samples(4000, 0.5f);
    SampleWaveform waveform;
    waveform.setSize(400, 100);
    waveform.updateSampleBuf(samples.data(), samples.size());
    waveform.updateWindow(0.0f, 0.1f); // 400 samples visible
    ASSERT_TRUE(waveform.isLineMode());
    waveform.setAmplitudeFactor(0.5f);
    const juce::Image image = snapshot(waveform, "line");
    // The line at 0.5 x 0.5 of the half height above the middle; nothing between it and the middle.
    EXPECT_GT(image.getPixelAt(20, 37).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(20, 45).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(20, 60).getAlpha(), 0);
    // Only the visible tenth is drawn.
    EXPECT_EQ(image.getPixelAt(60, 37).getAlpha(), 0);
}

TEST_F(SampleWaveformTest, ReadHeadsAreLinesAndGrainsDotsInTheRowOfTheirChannel)
{
    const struct
    {
        const char* name;
        uint64_t channels;
        GranularSampler::GrainPosition grain;
        juce::Point<float> centre;
    } cases[] = {
        { "stereo, channel 1", 2, { 1, 0.5f, 0.0f, 1.0f }, { 200.0f, 150.0f } },
        { "stereo, channel 0", 2, { 0, 0.25f, 0.0f, 1.0f }, { 100.0f, 50.0f } },
        // An offset of one row moves the dot by 0.4 rows.
        { "stereo, offset", 2, { 0, 0.25f, 1.0f, 1.0f }, { 100.0f, 90.0f } },
        { "mono", 1, { 0, 0.75f, -1.0f, 1.0f }, { 300.0f, 20.0f } },
    };
    for (const auto& c : cases)
    {
        SampleReadHeadsView view;
        view.setSize(400, 200);
        view.setChannelCount(c.channels);
        view.updateReadHeads({ { 0.1f, 1.0f }, { 0.9f, 0.5f } }, { c.grain });
        const juce::Image image = snapshot(view, c.name);
        EXPECT_TRUE(pixelNear(image, c.centre, juce::Colours::white)) << c.name;
        // The dot is ten line widths across.
        const float radius = 5.0f * CommonLookAndFeel::getLineWidth();
        EXPECT_EQ(image.getPixelAt((int) c.centre.x, (int) (c.centre.y + radius + 2.0f)).getAlpha(), 0) << c.name;
        EXPECT_TRUE(pixelNear(image, { 40.0f, 10.0f }, juce::Colours::white)) << c.name;
        EXPECT_TRUE(pixelNear(image, { 360.0f, 190.0f }, juce::Colours::white.withAlpha(0.5f), 3)) << c.name;
    }
}

TEST_F(SampleWaveformTest, ASamplerAtRestAsksForNoRepaint)
{
    SampleReadHeadsView view;
    view.setSize(100, 100);
    RepaintCounter repaints(view);
    view.updateReadHeads({}, {});
    EXPECT_EQ(repaints.count, 0);
    view.updateReadHeads({ { 0.5f, 1.0f } }, {});
    EXPECT_EQ(repaints.count, 1);
    // The last head leaving is drawn once more, then nothing.
    view.updateReadHeads({}, {});
    view.updateReadHeads({}, {});
    EXPECT_EQ(repaints.count, 2);
}

TEST_F(SampleWaveformTest, TheWindowShowsAtMostTwoChannelsAndLetsGoOfTheBuffersItNoLongerShows)
{
    SampleWindow window(nullptr);
    window.setSize(400, 200);
    std::vector<std::vector<float>> stereo(3, std::vector<float>(1000, 0.5f));
    std::vector<float*> channels { stereo[0].data(), stereo[1].data(), stereo[2].data() };
    const struct
    {
        unsigned int channels;
        uint64_t shown;
        juce::Rectangle<int> first, second; // bounds of the shown waveforms
    } cases[] = {
        { 3, 2, { 0, 0, 400, 100 }, { 0, 100, 400, 100 } },
        { 2, 2, { 0, 0, 400, 100 }, { 0, 100, 400, 100 } },
        { 1, 1, { 0, 0, 400, 200 }, {} },
        { 0, 0, {}, {} },
    };
    for (const auto& c : cases)
    {
        window.updateSampleBuf(channels.data(), c.channels, 1000);
        window.update();
        EXPECT_EQ(window.getChannelCount(), c.shown) << c.channels;
        for (size_t i = 0; i < SampleWindow::waveformCount; ++i)
        {
            SampleWaveform& waveform = window.getWaveform(i);
            EXPECT_EQ(waveform.isVisible(), i < c.shown) << c.channels << " " << i;
            EXPECT_EQ(waveform.hasSamples(), i < c.shown) << c.channels << " " << i;
            if (i < c.shown)
            {
                EXPECT_EQ(waveform.getBounds(), i == 0 ? c.first : c.second) << c.channels;
            }
        }
    }
    // The owner frees its stereo buffer after handing over a mono one: zooming reads none of it.
    window.updateSampleBuf(channels.data(), 1, 1000);
    stereo[1] = {};
    window.updateWindow(0.2f, 0.4f, 0.3f);
    EXPECT_FLOAT_EQ(window.getWaveform(0).getMaximum()[0], 0.5f);
}
