/*
 * Checks a peak meter container that draws kernel display values as bars. It covers decibel,
 * rising, symmetric, linear and horizontal modes, and a stereo split of the width. It also checks
 * that repaints happen only on a changed value or while waiting, that the background pulses while
 * waiting, and that a channel stays empty when no values exist. Tests build meters through
 * makeBare, which strips title and margins so the view's coordinates match the container's. They
 * then set values through kernel(), tick, and probe snapshot pixels against the bar colour, the
 * empty channel colour or the plain background.
 */
#include "support/ControlFixture.h"
#include "ui/UI/Controls/Meters/PeakMeterContainer.h"

#include <cmath>

namespace
{
class PeakMeterContainerTest : public ControlTest
{
protected:
    // A meter whose view fills it: no title, no margins.
    std::unique_ptr<PeakMeterContainer> makeBare(ParameterUI* p, int width, int height)
    {
        auto meter = std::make_unique<PeakMeterContainer>(p, "");
        meter->setDisplayTitle(false);
        meter->setUseMargins(false, false);
        meter->attach(tree());
        meter->setMainColor(Krelix::green);
        meter->setSize(width, height);
        return meter;
    }

    ParameterUI* peak = parameter<ParameterUI>("Peak");                 // two display values
    ParameterUI* lfoMeter = parameter<ParameterUI>("Lfo1Meter");        // one
    ParameterUI* step = parameter<ParameterUI>("MotionSeqCurrentStep"); // one
    const juce::Colour bar = Krelix::green;
    // The empty channel is the main colour at 0.15 alpha composited over the background, which is
    // what a snapshot on the background shows where no bar is drawn.
    const juce::Colour empty = onBackground(Krelix::green.withAlpha(0.15f));
};

// Each mode sets the four mode flags as the loop below maps it; going by the cases, Decibel alone
// fills from the top while DecibelUp rises from the bottom.
enum Mode
{
    Decibel,
    DecibelUp,
    Symmetric,
    SymmetricUp,
    Linear,
    Horizontal,
};
} // namespace

TEST_F(PeakMeterContainerTest, DrawsTheLevelOfEachModeFromItsEdgeOrTheMiddle)
{
    // A 50 x 100 view: the bar's channel is the middle 30 pixels, x 10 to 40, unless horizontal.
    // Each case: two points inside the bar, two in its channel outside it.
    const struct
    {
        const char* name;
        Mode mode;
        // In the decibel modes a value is 100 + dB, and the cases fit a filled fraction of 1 + dB
        // / 53.3 clamped to 0..1. So -40 dB (60) fills the bottom 0.25 (y 75 to 100) when rising,
        // and the top 0.75 when drawn from the top. A value of 5, far below the range, fills the
        // top completely.
        float value;
        std::vector<juce::Point<float>> filled, unfilled;
    } cases[] = {
        { "0 dB rising from the bottom: full", DecibelUp, 100.0f, { { 25, 1 }, { 25, 99 } }, {} },
        { "-40 dB rising: three quarters empty from the top", DecibelUp, 60.0f, { { 25, 76 }, { 25, 99 } }, { { 25, 74 }, { 25, 1 } } },
        { "below -53.3 dB rising: empty", DecibelUp, 40.0f, {}, { { 25, 1 }, { 25, 99 } } },
        { "0 dB from the top: empty", Decibel, 100.0f, {}, { { 25, 1 }, { 25, 99 } } },
        { "-40 dB from the top: three quarters", Decibel, 60.0f, { { 25, 1 }, { 25, 74 } }, { { 25, 76 }, { 25, 99 } } },
        { "a step number at the default settings: full", Decibel, 5.0f, { { 25, 1 }, { 25, 99 } }, {} },
        { "0.5 from the middle up to a quarter", Symmetric, 0.5f, { { 25, 26 }, { 25, 49 } }, { { 25, 24 }, { 25, 51 } } },
        { "-0.5 from the middle down, rising or not", SymmetricUp, -0.5f, { { 25, 51 }, { 25, 74 } }, { { 25, 49 }, { 25, 76 } } },
        { "0.5 rising, symmetric: from the middle up", SymmetricUp, 0.5f, { { 25, 26 }, { 25, 49 } }, { { 25, 24 }, { 25, 51 } } },
        { "linear below 0: nothing", Linear, -0.5f, {}, { { 25, 1 }, { 25, 99 } } },
        { "linear 0.5 from the top: half", Linear, 0.5f, { { 25, 1 }, { 25, 49 } }, { { 25, 51 }, { 25, 99 } } },
        { "horizontal 0.5: half the full width", Horizontal, 0.5f, { { 1, 50 }, { 24, 50 } }, { { 26, 50 }, { 49, 50 } } },
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh meter, so no flag or value from a previous case carries over.
        auto meter = makeBare(lfoMeter, 50, 100);
        meter->setIsDecibel(c.mode == Decibel || c.mode == DecibelUp);
        meter->setIsUp(c.mode == DecibelUp || c.mode == SymmetricUp);
        meter->setIsSymmetric(c.mode == Symmetric || c.mode == SymmetricUp);
        meter->setIsHorizontal(c.mode == Horizontal);
        kernel().setFeedbackValue(lfoMeter->id, 0, c.value);
        tick(*meter);
        const juce::Image image = snapshotOnBackground(*meter, c.name);
        for (juce::Point<float> at : c.filled)
            EXPECT_TRUE(pixelNear(image, at, bar)) << c.name << " " << at.toString();
        for (juce::Point<float> at : c.unfilled)
            EXPECT_TRUE(pixelNear(image, at, empty)) << c.name << " " << at.toString();
        if (c.mode == Horizontal)
            continue;
        // Outside the 30 pixel channel, at x 9 and 40.5, only background shows; horizontal bars
        // span the full width and have no such margin.
        for (float x : { 9.0f, 40.5f })
            EXPECT_TRUE(pixelNear(image, { x, 50 }, Krelix::background)) << c.name << " beside, " << x;
    }
}

TEST_F(PeakMeterContainerTest, AStereoMeterSharesTheMiddleOfItsWidth)
{
    setEditorScale(0.5f); // line width 1: bars 2 pixels apart
    auto meter = makeBare(peak, 100, 60);
    meter->setIsStereo(true);
    meter->setIsUp(true);
    kernel().setFeedbackValue(peak->id, 0, 100.0f);
    kernel().setFeedbackValue(peak->id, 1, 60.0f);
    tick(*meter);
    // The bars share the middle 60 of the 100 pixel width, from 20 to 80, each 29 wide with the 2
    // pixel gap between them.
    EXPECT_EQ(meter->getView().channelBounds(0), juce::Rectangle<float>(20, 0, 29, 60));
    EXPECT_EQ(meter->getView().channelBounds(1), juce::Rectangle<float>(51, 0, 29, 60));
    const juce::Image image = snapshotOnBackground(*meter, "stereo");
    const struct
    {
        // Channel 1 at 60, which is -40 dB rising, fills only its bottom quarter (y 45 to 60), so
        // it is empty at y 5 and filled at y 50.
        juce::Point<float> at;
        juce::Colour colour;
    } probes[] = {
        { { 19.5f, 30 }, Krelix::background }, { { 20.5f, 30 }, bar },  { { 48.5f, 30 }, bar },
        { { 50.0f, 30 }, Krelix::background }, { { 51.5f, 5 }, empty }, { { 51.5f, 50 }, bar },
        { { 79.5f, 50 }, bar },                { { 80.5f, 50 }, Krelix::background },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE(pixelNear(image, probe.at, probe.colour)) << probe.at.toString();

    // Horizontal: the bars share the whole width.
    meter->setIsHorizontal(true);
    // The second channel now runs from 51 to the right edge at 100.
    EXPECT_EQ(meter->getView().channelBounds(1), juce::Rectangle<float>(51, 0, 49, 60));
}

TEST_F(PeakMeterContainerTest, RepaintsOnlyWhenAValueChangesOrWhileWaiting)
{
    auto meter = makeBare(peak, 40, 100);
    RepaintCounter repaints(*meter);
    const struct
    {
        const char* name;
        // NaN never compares equal to the previous value, so a NaN channel repaints on every tick.
        float left, right;
        // A mono meter ignores channel 1, so a change there alone does not repaint, while turning
        // stereo on does.
        bool stereo;
        bool repaint;
    } steps[] = {
        { "first values", 50.0f, 50.0f, false, true },
        { "unchanged", 50.0f, 50.0f, false, false },
        { "the second channel of a mono meter", 50.0f, 70.0f, false, false },
        { "stereo from now on", 50.0f, 70.0f, true, true },
        { "unchanged in stereo", 50.0f, 70.0f, true, false },
        { "the second channel", 50.0f, 80.0f, true, true },
        { "not a number", NAN, 80.0f, true, true },
        { "still not a number: never equal", NAN, 80.0f, true, true },
    };
    for (const auto& s : steps)
    {
        kernel().setFeedbackValue(peak->id, 0, s.left);
        kernel().setFeedbackValue(peak->id, 1, s.right);
        meter->setIsStereo(s.stereo);
        const int before = repaints.count;
        tick(*meter);
        EXPECT_EQ(repaints.count > before, s.repaint) << s.name;
    }

    kernel().setFeedbackValue(peak->id, 0, 50.0f);
    tick(*meter);
    // While waiting, the meter repaints on each tick even though the value stays at 50, since the
    // background pulses.
    meter->setIsWaiting(true);
    for (int i = 0; i < 3; ++i)
    {
        const int before = repaints.count;
        tick(*meter);
        EXPECT_GT(repaints.count, before) << i;
    }
}

TEST_F(PeakMeterContainerTest, AWaitingMeterPulsesItsBackground)
{
    auto meter = makeBare(lfoMeter, 40, 100);
    meter->setIsDecibel(false);
    meter->setIsWaiting(true);
    const juce::Point<float> middle(20, 50);
    // (cos(ticks x 0.016) + 1) x 0.2 + 0.2: 0.6 at first, 0.2 after about 196 ticks.
    EXPECT_TRUE(pixelNear(snapshotOnBackground(*meter, "waiting"), middle, onBackground(juce::Colours::white.withAlpha(0.6f))));
    // 196 × 0.016 is close to pi, where the cosine is at its minimum, so alpha is near 0.2; the
    // exact value is computed to match.
    tick(*meter, 196);
    const float alpha = (float) ((std::cos(196 * 0.016) + 1.0) * 0.2 + 0.2);
    EXPECT_TRUE(pixelNear(snapshotOnBackground(*meter, "waiting, half a period later"), middle,
                          onBackground(juce::Colours::white.withAlpha(alpha))));
    // Once waiting ends, the pulse is gone and the middle shows the plain empty channel.
    meter->setIsWaiting(false);
    EXPECT_TRUE(pixelNear(snapshotOnBackground(*meter, "done waiting"), middle, empty));
}

TEST_F(PeakMeterContainerTest, WithoutDisplayValuesOnlyTheBackgroundShows)
{
    PeakMeterContainer unattached(peak, "");
    auto without = makeBare(parameter<ParameterUI>("WaveshaperView"), 40, 100);
    auto monoAsStereo = makeBare(lfoMeter, 100, 100); // one value: the second bar has none
    monoAsStereo->setIsStereo(true);
    monoAsStereo->setIsDecibel(false);
    kernel().setFeedbackValue(lfoMeter->id, 0, 1.0f);
    kernel().setFeedbackValue(peak->id, 0, 100.0f);
    unattached.setDisplayTitle(false);
    unattached.setUseMargins(false, false);
    unattached.setMainColor(Krelix::green);
    unattached.setSize(40, 100);

    // Neither the unattached meter nor the one on a parameter without display values reads the
    // values set above, so two ticks bring no repaint and only the empty channel is drawn.
    for (PeakMeterContainer* meter : { &unattached, without.get() })
    {
        RepaintCounter repaints(*meter);
        tick(*meter, 2);
        EXPECT_EQ(repaints.count, 0);
    }
    for (PeakMeterContainer* meter : { &unattached, without.get() })
        EXPECT_TRUE(pixelNear(snapshotOnBackground(*meter, "no values"), { 20, 50 }, empty));

    tick(*monoAsStereo);
    const juce::Image image = snapshotOnBackground(*monoAsStereo, "one value in stereo");
    // The single value goes to the first bar, which is full in linear mode at 1, and the second
    // channel stays empty.
    const juce::Rectangle<float> second = monoAsStereo->getView().channelBounds(1);
    EXPECT_TRUE(pixelNear(image, monoAsStereo->getView().channelBounds(0).getCentre(), bar));
    EXPECT_TRUE(pixelNear(image, second.getCentre(), empty));
}

TEST_F(PeakMeterContainerTest, TheInstrumentsMetersAtEachScale)
{
    // The output meter is a stereo, rising decibel meter and the LFO meter a rising, symmetric
    // linear one; both keep their titles and margins.
    auto output = std::make_unique<PeakMeterContainer>(peak, "output");
    output->setIsStereo(true);
    output->setIsUp(true);
    auto lfo = std::make_unique<PeakMeterContainer>(lfoMeter, "lfo 1");
    lfo->setIsDecibel(false);
    lfo->setIsSymmetric(true);
    lfo->setIsUp(true);
    for (PeakMeterContainer* meter : { output.get(), lfo.get() })
    {
        meter->attach(tree());
        meter->setMainColor(Krelix::orange);
    }
    kernel().setFeedbackValue(peak->id, 0, 88.0f); // -12 dB
    kernel().setFeedbackValue(peak->id, 1, 76.0f); // -24 dB
    kernel().setFeedbackValue(lfoMeter->id, 0, -0.6f);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        for (PeakMeterContainer* meter : { output.get(), lfo.get() })
        {
            meter->setSize((int) (50 * scale), (int) (140 * scale));
            tick(*meter);
            const juce::Image image = snapshotOnBackground(*meter, juce::String(meter->getTitle()) + " scale " + juce::String(scale));
            // Each bar drawn in its channel, inside the view below the title.
            const PeakMeterView& view = meter->getView();
            // From 1 + dB / 53.3: -12 dB fills 0.775, leaving 0.225 of the channel empty at the
            // top, and -24 dB leaves 0.45.
            const float levels[] = { 0.225f, 0.45f };
            for (int i = 0; i < (meter == output.get() ? 2 : 1); ++i)
            {
                // channelBounds is in the view's coordinates, so the view's position is added to
                // reach the container's, which the title and margins offset.
                const juce::Rectangle<float> channel = view.channelBounds(i) + view.getPosition().toFloat();
                // Probes sit 2 pixels inside each end of the bar. For the output, the bar runs
                // from the empty top to the channel's bottom. For the LFO, it runs from the centre
                // down by 0.3 of the height, which is half the height times 0.6.
                const float top = meter == output.get() ? channel.getY() + levels[i] * channel.getHeight() + 2.0f
                                                        : channel.getCentreY() + 2.0f;
                const float bottom = meter == output.get() ? channel.getBottom() - 2.0f
                                                           : channel.getCentreY() + 0.3f * channel.getHeight() - 2.0f;
                for (float y : { top, bottom })
                    EXPECT_TRUE(pixelNear(image, { channel.getCentreX(), y }, Krelix::orange, 3))
                        << meter->getTitle() << " " << scale << " " << i;
            }
        }
    }
}
