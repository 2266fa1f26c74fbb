/*
 * Checks a multiband compressor control built as a row of band containers, one per complete group
 * of threshold (and optionally ratio) parameters, each band holding a view. Levels arrive as two
 * display values per band, and thresholds come from the processor's host parameters. Most tests
 * build a bare 450 x 300 control of three 150 x 300 bands. They cover layout, zones and ratio
 * lines, level bars and markers, solo, mute, state and grey, and hovering and dragging through a
 * TestWindow. They also cover right-click reports, cross-thread repaint timing and drawing at each
 * editor scale. Each view spans 60 dB over 300 pixels, 5 pixels per dB down from 0 dB at the top.
 */
#include "support/DisplayFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/UI/Controls/Compressor/MultibandCompressorContainer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Id = DisplayParameterList;

// Three bands of 150 x 300 whose views fill them (no titles, no margins). Every band's thresholds
// start at -40 dB (lower) and -12 dB (upper), its ratios at 4.
class MultibandCompressorContainerTest : public DisplayControlTest
{
protected:
    // Each band's lower and upper threshold, and with ratios its lower and upper ratio.
    std::vector<Parameter*> bandParameters(bool ratios)
    {
        std::vector<Parameter*> list;
        // Ids run four to a band from LowLowerThreshold, so band b's role r is LowLowerThreshold +
        // 4 b + r. For example, band 1's lower threshold is LowLowerThreshold + 4. Without ratios
        // only roles 0 and 1 are taken, giving six entries; with ratios all twelve are taken.
        for (int b = 0; b < 3; ++b)
            for (int role = 0; role < (ratios ? 4 : 2); ++role)
                list.push_back(parameter((Id::Id) (Id::LowLowerThreshold + 4 * b + role)));
        return list;
    }

    std::unique_ptr<MultibandCompressorContainer> makeBare(bool ratios = false, Id::Id levels = Id::BandLevels)
    {
        // The length of the list decides how many parameters each band gets, and with that the
        // bands' style, as the first test shows.
        auto view = std::make_unique<MultibandCompressorContainer>(parameter<ParameterUI>(levels), bandParameters(ratios),
                                                                   "Multiband");
        // Titles and margins are turned off in every band so that each view fills its band's 150 x
        // 300.
        view->setDisplayTitleInBands(false);
        for (size_t b = 0; b < view->getBandCount(); ++b)
            view->getBand(b).setUseMargins(false, false);
        view->delegate = &delegate;
        view->attach(tree());
        view->setMainColor(Krelix::blue);
        view->setSize(450, 300);
        return view;
    }

    // A point of band b's view, in the container.
    static juce::Point<float> inBand(int b, float x, float y) { return { 150.0f * (float) b + x, y }; }

    // The darker shade fills the upper zone, and in style 1 both zones. The brighter shade fills
    // the lower zone in style 0.
    const juce::Colour upperFill = Krelix::blue.darker(0.4f);
    const juce::Colour lowerFill = Krelix::blue.brighter(0.4f);
};
} // namespace

TEST_F(MultibandCompressorContainerTest, BuildsOneBandPerCompleteGroupOfParameters)
{
    const struct
    {
        size_t parameters;
        size_t bands;
        size_t perBand;
    } cases[] = { { 6, 3, 2 }, { 12, 3, 4 }, { 7, 3, 2 }, { 5, 2, 2 }, { 1, 0, 2 }, { 0, 0, 2 } };
    std::vector<Parameter*> all;
    for (int id = Id::LowLowerThreshold; id <= Id::HighUpperRatio; ++id)
        all.push_back(parameter((Id::Id) id));
    // Bands come from whole groups only. Four per band needs 12 parameters, and otherwise each
    // band gets two. Seven parameters make three bands of two with the last one ignored, five make
    // two bands, and fewer than two make none. The width is split evenly, so with five parameters
    // each band is 450 / 2 = 225.
    for (const auto& c : cases)
    {
        // Parameters are taken in id order from the first, and band b's parameter is the first of
        // its group, list[b * perBand].
        const std::vector<Parameter*> list(all.begin(), all.begin() + (long) c.parameters);
        MultibandCompressorContainer view(parameter<ParameterUI>(Id::BandLevels), list, "");
        view.attach(tree());
        view.setSize(450, 300);
        ASSERT_EQ(view.getBandCount(), c.bands) << c.parameters;
        // Style 1 goes with four parameters per band and style 0 with two, for the control and for
        // each band alike.
        EXPECT_EQ(view.getUIStyle(), c.perBand == 4 ? 1 : 0) << c.parameters;
        const char* const names[] = { "LOW", "MID", "HIGH" };
        for (size_t b = 0; b < c.bands; ++b)
        {
            MultibandCompressorBandContainer& band = view.getBand(b);
            EXPECT_EQ(band.getTitle(), names[b]);
            EXPECT_EQ(band.getParameter(), list[b * c.perBand]) << c.parameters << " band " << b;
            EXPECT_EQ(band.getUIStyle(), c.perBand == 4 ? 1 : 0);
            // Ratio lines wait for the style to be set.
            EXPECT_FALSE(band.getFlags().ratioLines);
            const int width = 450 / (int) c.bands;
            EXPECT_EQ(band.getBounds(), juce::Rectangle<int>(width * (int) b, 0, width, 300)) << c.parameters;
        }
        tick(view); // bands without levels or parameters draw nothing from them
        // No pixel of this snapshot is checked, so a case passes as long as drawing completes.
        snapshotOnBackground(view, juce::String((int) c.parameters) + " parameters");
    }
}

TEST_F(MultibandCompressorContainerTest, DrawsTheThresholdZonesAndInStyleOneTheirRatioLines)
{
    // Upper -12 dB: its zone is the top fifth, 60 pixels; ratio 4 puts lines every 15 pixels above
    // it. Lower -40 dB: its zone is the bottom third, lines every 25 pixels below its top.
    auto view = makeBare(true);
    const juce::Image plain = snapshotOnBackground(*view, "style 0");
    // In style 0, pixels at 37.5 and 45, above the line at 60, show the darker fill at 0.4 alpha.
    // The pixel at 212, below 200, shows the brighter fill, and 130, between the zones, shows only
    // background.
    EXPECT_TRUE(pixelNear(plain, inBand(0, 20, 37.5f), onBackground(upperFill.withAlpha(0.4f))));
    EXPECT_TRUE(pixelNear(plain, inBand(0, 20, 45), onBackground(upperFill.withAlpha(0.4f))));
    EXPECT_TRUE(pixelNear(plain, inBand(0, 20, 212), onBackground(lowerFill.withAlpha(0.4f))));
    EXPECT_TRUE(pixelNear(plain, inBand(0, 20, 130), Krelix::background));

    // Style 1 makes both zones opaque in the darker shade and adds white threshold lines at 60 and
    // 200. Ratio lines are spaced by the zone's height over the ratio, 60 / 4 = 15 above and 100 /
    // 4 = 25 below.
    view->setUIStyleInBands(1);
    const juce::Image lines = snapshotOnBackground(*view, "style 1");
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_TRUE(pixelNear(lines, inBand(b, 20, 37.5f), upperFill)) << b;
        EXPECT_TRUE(pixelNear(lines, inBand(b, 20, 237.5f), upperFill)) << b; // both zones darker now
        EXPECT_TRUE(pixelNear(lines, inBand(b, 20, 130), Krelix::background)) << b;
        EXPECT_TRUE(strokeAt(lines, inBand(b, 20, 60), juce::Colours::white, upperFill)) << b;
        EXPECT_TRUE(strokeAt(lines, inBand(b, 20, 200), juce::Colours::white, upperFill)) << b;
        // Thin ratio lines, fading with distance from the threshold.
        const auto ratioLineAt = [&](float y, float alpha) {
            float best = 0.0f;
            // A thin line can straddle two rows, so the best coverage of rows y - 1 and y is kept,
            // and a missing coverage counts as zero.
            for (int row = (int) y - 1; row <= (int) y; ++row)
                best = std::max(best, coverageOf(lines.getPixelAt(150 * b + 20, row), Krelix::white.withAlpha(alpha),
                                                 upperFill, 4)
                                          .value_or(0.0f));
            return best;
        };
        // The line nearest each threshold, at 45 above and at 225 below, is drawn at 0.8 alpha.
        // The next one, at 30 and at 250, is drawn at 0.4.
        EXPECT_GT(ratioLineAt(45, 0.8f), 0.2f) << b;
        EXPECT_GT(ratioLineAt(30, 0.4f), 0.2f) << b;
        EXPECT_GT(ratioLineAt(225, 0.8f), 0.2f) << b;
        EXPECT_GT(ratioLineAt(250, 0.4f), 0.2f) << b;
    }
}

TEST_F(MultibandCompressorContainerTest, EachBandShowsItsTwoLevelsAsBarAndMarker)
{
    // Values come in pairs per band, marker first and bar second: LOW -30 and -20, MID -6 and -60,
    // HIGH 0 and 0.
    setDisplayValues(Id::BandLevels, { -30.0f, -20.0f, -6.0f, -60.0f, 0.0f, 0.0f });
    const struct
    {
        const char* name;
        Id::Id levels;
        std::vector<bool> shown; // per band
    } cases[] = {
        { "six values", Id::BandLevels, { true, true, true } },
        { "two values: only the first band", Id::ShortDisplay, { true, false, false } },
        { "none", Id::NoDisplay, { false, false, false } },
    };
    // A two-value parameter covers only LOW, and with no values no band draws a level.
    setDisplayValues(Id::ShortDisplay, { -30.0f, -20.0f });
    for (const auto& c : cases)
    {
        auto view = makeBare(false, c.levels);
        tick(*view);
        const juce::Image image = snapshotOnBackground(*view, c.name);
        // LOW: the bar from -20 dB (100 pixels down) to the bottom, the marker at -30 dB (150).
        EXPECT_TRUE(pixelNear(image, inBand(0, 75, 120), c.shown[0] ? Krelix::green : Krelix::background)) << c.name;
        EXPECT_TRUE(pixelNear(image, inBand(0, 75, 151), c.shown[0] ? Krelix::orange : Krelix::background)) << c.name;
        EXPECT_TRUE(pixelNear(image, inBand(0, 75, 90), Krelix::background)) << c.name;
        // MID: an empty bar, the marker at -6 dB (30 pixels down, in the upper zone).
        EXPECT_TRUE(pixelNear(image, inBand(1, 75, 120), Krelix::background)) << c.name;
        // Without a MID marker, the pixel at 31 shows the upper zone's fill, because it lies above
        // the -12 dB line at 60.
        EXPECT_TRUE(pixelNear(image, inBand(1, 75, 31), c.shown[1] ? Krelix::orange : onBackground(upperFill.withAlpha(0.4f))))
            << c.name;
        // HIGH: full.
        EXPECT_TRUE(pixelNear(image, inBand(2, 75, 120), c.shown[2] ? Krelix::green : Krelix::background)) << c.name;
    }
}

TEST_F(MultibandCompressorContainerTest, SoloMuteAndStateChangeWhatEachBandShows)
{
    // Every band gets a marker at -30 dB (y 150) and a bar from -20 dB (y 100). The marker probe
    // at 151 therefore sits over the bar, and a greyed marker is seen blended over the grey bar.
    setDisplayValues(Id::BandLevels, { -30.0f, -20.0f, -30.0f, -20.0f, -30.0f, -20.0f });
    auto view = makeBare();
    const juce::Colour zone = onBackground(upperFill.withAlpha(0.4f));
    const juce::Colour greyZone = onBackground(upperFill.withAlpha(0.1f));
    const juce::Colour greyBar = Krelix::white.darker(0.4f);
    const juce::Colour greyMarker = greyBar.overlaidWith(Krelix::orange.withAlpha(0.5f)); // over the bar
    const struct
    {
        const char* name;
        std::function<void()> set;
        std::vector<bool> mutes;
        // per band: zone colour (none: hidden), bar colour (none: not drawn), marker colour
        std::vector<juce::Colour> zones, bars, markers;
    } steps[] = {
        { "MID soloed", [&] { view->setBandSolo(1, true); }, { true, false, true },
          { greyZone, zone, greyZone }, { greyBar, Krelix::green, greyBar }, { greyMarker, Krelix::orange, greyMarker } },
        { "solo off", [&] { view->setBandSolo(1, false); }, { false, false, false },
          { zone, zone, zone }, { Krelix::green, Krelix::green, Krelix::green }, { Krelix::orange, Krelix::orange, Krelix::orange } },
        { "LOW's compressor off", [&] { view->setBandCompressorState(0, false); }, { false, false, false },
          { Krelix::background, zone, zone }, { Krelix::green, Krelix::green, Krelix::green }, { Krelix::orange, Krelix::orange, Krelix::orange } },
        { "LOW on, MID muted, HIGH soloed", [&] { view->setBandCompressorState(0, true); view->setBandMute(1, true); view->setBandSolo(2, true); },
          { true, true, false }, { greyZone, greyZone, zone }, { greyBar, greyBar, Krelix::green }, { greyMarker, greyMarker, Krelix::orange } },
        { "every band heard", [&] { view->setBandMute(1, false); view->setupAllBandSolo(false, false, false); },
          { false, false, false }, { zone, zone, zone }, { Krelix::green, Krelix::green, Krelix::green }, { Krelix::orange, Krelix::orange, Krelix::orange } },
        { "MID soloed by the set-up", [&] { view->setupAllBandSolo(false, true, true); }, { true, false, true },
          { greyZone, zone, greyZone }, { greyBar, Krelix::green, greyBar }, { greyMarker, Krelix::orange, greyMarker } },
    };
    // The steps share one view and build on each other. Soloing a band makes the others count as
    // muted. A muted band drops its zone to 0.1 alpha and greys its bar and marker. A band whose
    // compressor is off hides its zone but still shows its levels. Band data are recomputed after
    // each change, before the tick.
    for (const auto& s : steps)
    {
        s.set();
        view->computeBandDatas();
        tick(*view);
        // getMuteValue gives each band's mute as it results from solo as well as mute.
        EXPECT_EQ(view->getMuteValue(), s.mutes) << s.name;
        const juce::Image image = snapshotOnBackground(*view, s.name);
        for (int b = 0; b < 3; ++b)
        {
            EXPECT_TRUE(pixelNear(image, inBand(b, 20, 30), s.zones[(size_t) b])) << s.name << ", band " << b;
            EXPECT_TRUE(pixelNear(image, inBand(b, 75, 250), s.bars[(size_t) b])) << s.name << ", band " << b;
            EXPECT_TRUE(pixelNear(image, inBand(b, 75, 151), s.markers[(size_t) b])) << s.name << ", band " << b;
        }
    }
}

TEST_F(MultibandCompressorContainerTest, AGreyBandDrawsNoLevelAndDimsItsThresholdLinesWithoutHoverEmphasis)
{
    setDisplayValues(Id::BandLevels, { -30.0f, -20.0f, -30.0f, -20.0f, -30.0f, -20.0f });
    auto view = makeBare();
    view->setBandGrey(0, true);
    // An index past the last band changes nothing, and band 2 stays un-grey.
    view->setBandGrey(7, true); // no such band
    tick(*view);
    EXPECT_TRUE(view->getBand(0).getIsGrey());
    EXPECT_FALSE(view->getBand(2).getIsGrey());
    TestWindow window(*view);
    // The hovered threshold line is twice as thick, unless the band is grey: the row below a
    // line of one width shows it only there.
    const float row = 61.5f;
    const struct
    {
        int band;
        bool emphasised;
        juce::Colour line;
    } cases[] = { { 0, false, juce::Colours::white.withAlpha(0.5f) }, { 1, true, juce::Colours::white } };
    // Band 0 is grey and band 1 is not. The pointer rests on each band's upper line at y 60, and
    // the lower line at 200 is checked for colour: half-transparent white when the band is grey.
    for (const auto& c : cases)
    {
        window.move(inBand(c.band, 20, 60));
        const juce::Image image = snapshotOnBackground(*view, "band " + juce::String(c.band) + " hovered");
        EXPECT_TRUE(strokeAt(image, inBand(c.band, 20, 200), c.line)) << c.band;
        // Coverage above one half at row 61 means the doubled line reaches that row, which a
        // single-width line at 60 does not.
        const float ink = coverageOf(image.getPixelAt(150 * c.band + 20, (int) row), c.line, Krelix::background, 4)
                              .value_or(0.0f);
        EXPECT_EQ(ink > 0.5f, c.emphasised) << c.band << ", coverage " << ink;
        // A grey band draws neither bar nor marker.
        const bool levels = c.band != 0;
        EXPECT_TRUE(pixelNear(image, inBand(c.band, 75, 120), levels ? Krelix::green : Krelix::background)) << c.band;
        EXPECT_TRUE(pixelNear(image, inBand(c.band, 75, 151), levels ? Krelix::orange : Krelix::background)) << c.band;
    }
}

TEST_F(MultibandCompressorContainerTest, ThePointerTakesTheThresholdWithinThreeDecibelsOrBoth)
{
    auto view = makeBare();
    MultibandCompressorBandView& band = const_cast<MultibandCompressorBandView&>(view->getBand(0).getView());
    TestWindow window(*view);
    // 60 dB over 300 pixels: 5 pixels per dB from the top.
    const struct
    {
        float y;
        bool upper, lower;
    } cases[] = {
        { 10, true, false },   // above the upper threshold (-12 dB at 60)
        { 74, true, false },   // 2.8 dB below it
        { 76, false, false },  // 3.2 dB below it: between, so both
        { 186, false, true },  // 2.8 dB above the lower threshold (-40 dB at 200)
        { 280, false, true },  // below it
    };
    // Within 3 dB (15 pixels) of one threshold, or beyond it, only that threshold is hovered.
    // Between the two and more than 3 dB from each, both are hovered.
    for (const auto& c : cases)
    {
        window.move(inBand(0, 20, c.y));
        const bool both = !c.upper && !c.lower;
        EXPECT_EQ(band.isUpperHovered(), c.upper || both) << c.y;
        EXPECT_EQ(band.isLowerHovered(), c.lower || both) << c.y;
    }
    // Moving the pointer over band 1 clears both of band 0's hover flags.
    window.move(inBand(1, 20, 10));
    EXPECT_FALSE(band.isUpperHovered());
    EXPECT_FALSE(band.isLowerHovered());
}

TEST_F(MultibandCompressorContainerTest, DraggingAThresholdMovesItAndPushesTheOtherAsOneUndoStepEach)
{
    auto view = makeBare();
    TestWindow window(*view);
    const struct
    {
        const char* name;
        float upperBefore, lowerBefore;
        float from, to; // y in the band's view
        float upperAfter, lowerAfter;
    } cases[] = {
        { "2 dB above the lower: only the lower", -12.0f, -40.0f, 190, 160, -12.0f, -34.0f },
        { "halfway between two 30 dB apart: both", -10.0f, -40.0f, 125, 95, -4.0f, -34.0f },
        { "the upper below the lower pushes it", -12.0f, -40.0f, 60, 250, -50.0f, -50.0f },
        { "the lower above the upper pushes it", -12.0f, -40.0f, 200, 20, -4.0f, -4.0f },
        { "kept within -60 to 0 dB", -12.0f, -40.0f, 125, -200, 0.0f, 0.0f },
    };
    // A press picks thresholds by the hover rule. At 190, 2 dB from the lower threshold at y 200,
    // only the lower moves, up 30 pixels (6 dB) to -34. At 125, 15 dB from both -10 (y 50) and
    // -40, both rise 6 dB. A threshold dragged past the other pushes it along. The last drag, 325
    // pixels up, would add 65 dB and is clamped at 0 for both.
    for (const auto& c : cases)
    {
        processor->set("LowUpperThreshold", c.upperBefore);
        processor->set("LowLowerThreshold", c.lowerBefore);
        window.dragFrom(inBand(0, 20, c.from), inBand(0, 20, c.to));
        EXPECT_NEAR(processor->value("LowUpperThreshold"), c.upperAfter, 1e-3f) << c.name;
        EXPECT_NEAR(processor->value("LowLowerThreshold"), c.lowerAfter, 1e-3f) << c.name;
        // Release leaves nothing dragged, and one undo restores both thresholds, pushes included.
        EXPECT_TRUE(view->getBand(0).getView().getDragged().empty()) << c.name;
        processor->undo();
        EXPECT_EQ(processor->value("LowUpperThreshold"), c.upperBefore) << c.name;
        EXPECT_EQ(processor->value("LowLowerThreshold"), c.lowerBefore) << c.name;
    }
    // Another band's thresholds stay.
    EXPECT_EQ(processor->value("MidUpperThreshold"), -12.0f);
}

TEST_F(MultibandCompressorContainerTest, ARightClickOnABandOffersItsThresholdsLowerFirst)
{
    auto view = makeBare(true);
    TestWindow window(*view);
    // This starts 2 dB above the lower threshold, where a left drag would move it. The right
    // button moves nothing and yields a single report with the lower threshold first.
    window.dragFrom(inBand(1, 20, 190), inBand(1, 20, 100), TestWindow::right());
    EXPECT_EQ(processor->value("MidLowerThreshold"), -40.0f);
    // Once: the band reports it, the control around the bands does not.
    expectOneReport({ { "MID LOWER THRESHOLD", parameter(Id::MidLowerThreshold) },
                      { "MID UPPER THRESHOLD", parameter(Id::MidUpperThreshold) } });
}

TEST_F(MultibandCompressorContainerTest, AThresholdChangedOnAnotherThreadRepaintsItsBandAtTheNextTick)
{
    auto view = makeBare();
    tick(*view);
    RepaintCounter repaints(*view);
    tick(*view);
    EXPECT_EQ(repaints.count, 0);
    std::thread host([this] { processor->set("HighUpperThreshold", -3.0f); });
    host.join();
    // The change made on another thread repaints nothing by itself. The repaint comes at the next
    // tick, happens once, and a further tick with no change repaints nothing.
    EXPECT_EQ(repaints.count, 0);
    tick(*view);
    EXPECT_GT(repaints.count, 0);
    const int before = repaints.count;
    tick(*view);
    EXPECT_EQ(repaints.count, before);

    // A level change also repaints at the next tick, even with one value where six are expected.
    setDisplayValues(Id::BandLevels, { -30.0f });
    tick(*view);
    EXPECT_GT(repaints.count, before);
}

TEST_F(MultibandCompressorContainerTest, DrawsAtEachScale)
{
    setDisplayValues(Id::BandLevels, { -30.0f, -20.0f, -30.0f, -20.0f, -30.0f, -20.0f });
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        MultibandCompressorContainer view(parameter<ParameterUI>(Id::BandLevels), bandParameters(true), "Multiband");
        view.attach(tree());
        view.setMainColor(Krelix::red);
        view.setUIStyleInBands(1);
        view.setSize((int) (360 * scale), (int) (260 * scale));
        tick(view);
        const juce::Image image = snapshotOnBackground(view, "scale " + juce::String(scale));
        for (size_t b = 0; b < 3; ++b)
        {
            // The view's bounds are relative to its band, so the band's position is added to place
            // the view in the container.
            const juce::Rectangle<float> area =
                view.getBand(b).getView().getBounds().toFloat() + view.getBand(b).getPosition().toFloat();
            // Upper zone above 0.2 of the height, the bar from 1/3 down.
            EXPECT_TRUE(pixelNear(image, area.getRelativePoint(0.1f, 0.125f), Krelix::red.darker(0.4f))) << scale;
            EXPECT_TRUE(pixelNear(image, area.getRelativePoint(0.5f, 0.6f), Krelix::green)) << scale;
            // At 0.1 across and 0.4 down the pixel lies between the zones and beside the bar, so
            // it shows background.
            EXPECT_TRUE(pixelNear(image, area.getRelativePoint(0.1f, 0.4f), Krelix::background)) << scale;
        }
        // Only the band's title shows over the middle band: the control's own title is hidden.
        const juce::Rectangle<int> mid = view.getBand(1).getBounds();
        const float labelHeight = view.getBand(1).getLabelHeight();
        // Half the label's width, in the light font at 0.8 of the label height, plus 2 scaled
        // pixels marks where the MID text begins left of centre. The 40-pixel strip left of that,
        // across the label height, must hold no white.
        const float midHalfWidth =
            Krelix::getFontLight().withHeight(0.8f * labelHeight).getStringWidthFloat("MID") / 2.0f + 2.0f * scale;
        const juce::Rectangle<int> besideTitle((int) ((float) mid.getCentreX() - 40.0f * scale), 0,
                                               (int) (40.0f * scale - midHalfWidth), (int) labelHeight);
        EXPECT_TRUE(inkOf(image, besideTitle, juce::Colours::white, Krelix::background).isEmpty()) << scale;
    }
}
