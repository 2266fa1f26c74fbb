/*
 * Runs one typed suite over the wavetable view and the table waveshaper view, each described by a
 * Kind struct that gives its row limit, starting mode, layout shares, whether grey reaches its
 * sliders, and how to build it and hand it a table. The fixture builds a view over TablePosition,
 * TableMorph and TableSymmetry, attaches it to the tree and sizes it to 400 x 320, which the
 * layout numbers assume. OwnerTable holds the samples, the count and the flags that the view
 * receives as raw pointers through the Kind's hand. Tests drive the view with TestWindow presses,
 * displayed engine values and ticks, then check the processor's values, the undo history, the
 * delegate's records, the snapshot pixels and the repaint counts.
 */
#include "support/DisplayControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Waveshaper/TableWaveshaperViewContainer.h"
#include "ui/UI/Controls/Wavetable/WavetableViewContainer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// What the wavetable view and the table waveshaper view share: the window over a table of waves,
// the two sliders, the "2D"/"3D" switch, the mouse and the owner's table.
namespace
{
// The audio side's table: wave k is a sine of its own height around its level, 0.8 for odd k and 0
// for even ones, so that a row between two waves passes visibly between their levels half way
// along, where the sines cross zero.
struct OwnerTable
{
    // Fills max(count, 1) waves of samplesPerWave samples each, so a count of 0 or -3 still gets
    // one wave; for example wave 0 swings 0.1 around 0, wave 1 swings 0.2 around 0.8 and wave 2
    // swings 0.3 around 0.
    OwnerTable(int count, bool stacked) : count(count), stacked(stacked)
    {
        const int length = StackedWavesWindow::samplesPerWave;
        for (int k = 0; k < std::max(count, 1); ++k)
            for (int j = 0; j < length; ++j)
                samples.push_back(level(k) + 0.1f * (float) (1 + k % 3)
                                                 * std::sin(2.0f * juce::MathConstants<float>::pi * (float) j / (float) length));
    }

    // Odd waves sit at 0.8 and even ones at 0, so neighbouring rows always differ by 0.8.
    static float level(int k) { return k % 2 == 1 ? 0.8f : 0.0f; }

    // The level of the wave at position t (0 to 1) through the table, between its two neighbours.
    float levelAt(float t) const
    {
        // The count is treated as at least one here too, matching the constructor and the view's
        // own "counts as one" cases.
        const int waves = std::max(count, 1);
        // With one wave, waves - 1 is 0, so p is 0 for every t and the level is always level(0).
        const float p = t * (float) (waves - 1);
        const float f = p - std::floor(p);
        // For example, a count of 4 and t = 0.5 give p = 1.5 and f = 0.5, which mixes 0.8 and 0
        // into 0.4; at t = 1, floor and ceil are both 3, which gives 0.8.
        return level((int) std::floor(p)) * (1.0f - f) + level((int) std::ceil(p)) * f;
    }

    // The tests pass samples.data() to the view, so nothing may be added after a table is handed
    // over.
    std::vector<float> samples;
    int count;
    // Starts true so that the first tick after a hand reads the table; the tests then expect the
    // tick to have cleared it.
    bool changed = true;
    // Handed as the owner's stacked flag, which the mode switch reads on hand and writes on click.
    bool stacked;
    // Only the table waveshaper view receives this flag.
    bool extraChanged = false;
};

// Traits of the wavetable view: up to six rows shown, stacked at start, and grey passed on to its
// sliders.
struct WavetableKind
{
    using View = WavetableViewContainer;
    // Shown rows are min(max(count, 1), rows), for example 6 of 10 waves.
    static constexpr int rows = 6;
    static constexpr bool startsStacked = true;
    // Both shares are fractions of the inner width, not of the height: the vertical slider's width
    // and the bottom strip's height.
    static constexpr float sideShare = 0.11f;
    static constexpr float bottomShare = 0.09f;
    static constexpr bool greysChildren = true;

    // The wavetable view takes only two parameters, so the third is ignored.
    static std::unique_ptr<View> make(Parameter* first, Parameter* second, Parameter*)
    {
        return std::make_unique<View>(first, second, "Table");
    }
    static void hand(View& view, OwnerTable& table, bool* stacked)
    {
        view.setWavetableData(table.samples.data(), &table.count, &table.changed, stacked);
    }
};

// Traits of the table waveshaper view: up to five rows, flat at start, narrower slider and strip,
// and grey kept to itself.
struct TableWaveshaperKind
{
    using View = TableWaveshaperViewContainer;
    static constexpr int rows = 5;
    static constexpr bool startsStacked = false;
    static constexpr float sideShare = 0.06f;
    static constexpr float bottomShare = 0.05f;
    static constexpr bool greysChildren = false;

    static std::unique_ptr<View> make(Parameter* first, Parameter* second, Parameter* third)
    {
        // Unlike the wavetable kind, this one also takes the third parameter, TableSymmetry.
        return std::make_unique<View>(first, second, third, "Table");
    }
    static void hand(View& view, OwnerTable& table, bool* stacked)
    {
        // Also hands over extraChanged, which only this view accepts.
        view.setTableData(table.samples.data(), &table.count, &table.changed, stacked, &table.extraChanged);
    }
};

template <typename Kind>
class StackedWavesContainerTest : public ViewControlTest
{
protected:
    using View = typename Kind::View;

    std::unique_ptr<View> make()
    {
        auto view = Kind::make(parameter(Id::TablePosition), parameter(Id::TableMorph), parameter(Id::TableSymmetry));
        view->delegate = &delegate;
        view->attach(tree());
        view->setSize(400, 320);
        return view;
    }

    // The container's point of a point of the window.
    static juce::Point<float> inWindow(View& view, float x, float y)
    {
        // Window coordinates are shifted by the window's position inside the container, because
        // TestWindow presses in container coordinates.
        return view.getWindow().getPosition().toFloat() + juce::Point<float>(x, y);
    }

    // Where a row of level v lies at position t through the table, in the container.
    static float rowY(View& view, int rows, float t, float v, bool stacked)
    {
        // Rows are placed as fractions of the window's height.
        const float h = (float) view.getWindow().getHeight();
        // z = 1 - t puts the table's first wave lowest and its last highest; a single row is
        // centred at z = 0.5.
        const float z = rows == 1 ? 0.5f : 1.0f - t;
        const float s = (float) rows;
        // Stacked, row z sits at (z * s + 1) / (s + 2) of the height and is lifted by 0.38 v / s:
        // with 6 rows, t = 0 and v = 0 give 7 / 8 h, and t = 1 gives 1 / 8 h minus 0.38 v / 6 h.
        // Flat, every row shares one line at (0.5 - 0.45 v) h.
        const float y = stacked ? ((z * s + 1.0f) / (s + 2.0f) - 0.38f * v / s) * h : (0.5f - 0.45f * v) * h;
        return (float) view.getWindow().getY() + y;
    }
};

using Kinds = ::testing::Types<WavetableKind, TableWaveshaperKind>;
// Gives each typed instantiation a readable name in the test output.
class KindNames
{
public:
    template <typename Kind>
    static std::string GetName(int)
    {
        return std::is_same_v<Kind, WavetableKind> ? "Wavetable" : "TableWaveshaper";
    }
};
TYPED_TEST_SUITE(StackedWavesContainerTest, Kinds, KindNames);
} // namespace

TYPED_TEST(StackedWavesContainerTest, LaysTheWindowSlidersAndSwitchOutFromTheWidth)
{
    auto view = this->make();
    const float left = CommonLookAndFeel::getHorizontalMargin();
    const float top = CommonLookAndFeel::getVerticalMargin();
    // The inner area is the container less a horizontal margin on each side and a vertical margin
    // top and bottom.
    const float w = 400.0f - 2.0f * left;
    const float h = 320.0f - 2.0f * top;
    // For the wavetable kind the slider takes 0.11 of the inner width, and the bottom strip takes
    // 0.09 of the width as well.
    const float side = TypeParam::sideShare * w;
    const float bottom = TypeParam::bottomShare * w;
    // The strip starts one horizontal margin below the window's bottom edge.
    const float stripY = top + h - bottom + left;
    EXPECT_EQ(view->getWindow().getBounds(), juce::Rectangle<int>((int) left, (int) top, (int) (w - side), (int) (h - bottom)));
    EXPECT_EQ(view->getVerticalSlider().getBounds(),
              juce::Rectangle<int>((int) (left + w - side), (int) top, (int) side, (int) (h - bottom)));
    EXPECT_EQ(view->getHorizontalSlider().getBounds(),
              juce::Rectangle<int>((int) left, (int) stripY, (int) (w - side), (int) bottom));
    // The mode button sits under the vertical slider, shifted right by half a margin and narrowed
    // by one margin.
    EXPECT_EQ(view->getModeButton().getBounds(),
              juce::Rectangle<int>((int) (left + w - side + 0.5f * left), (int) stripY, (int) (side - left), (int) bottom));
    // The button's state and the window's mode both start from the kind's default before any table
    // is handed.
    EXPECT_EQ(view->getModeButton().getToggleState(), TypeParam::startsStacked);
    EXPECT_EQ(view->getWindow().isStacked(), TypeParam::startsStacked);
}

// The first parameter follows the height, 100 at the top down to 0 at the bottom, and the second
// follows the width, -100 at the left up to 100 at the right; for example (0.25 w, 0.75 h) gives
// 25 and -50.
TYPED_TEST(StackedWavesContainerTest, APressAndADragSetTheFirstFromTheHeightAndTheSecondFromTheWidthAsOneUndoStep)
{
    auto view = this->make();
    this->processor->set("TablePosition", 30.0f);
    this->processor->set("TableMorph", 10.0f);
    TestWindow window(*view);
    const float w = (float) view->getWindow().getWidth();
    const float h = (float) view->getWindow().getHeight();

    const struct
    {
        juce::Point<float> at; // in the window
        float first;
        float second;
    } steps[] = {
        { { 0.0f, 0.0f }, 100.0f, -100.0f },          // the top-left corner
        { { 0.5f * w, 0.5f * h }, 50.0f, 0.0f },      // the centre
        { { w - 0.01f, h - 0.01f }, 0.0f, 100.0f },   // the bottom-right corner
        { { 0.25f * w, 0.75f * h }, 25.0f, -50.0f },  //
        { { -50.0f, -50.0f }, 100.0f, -100.0f },      // beyond the window: kept inside the ranges
    };
    // The press lands on the first step's point, so values change from the press on.
    window.press(TestFixture::inWindow(*view, steps[0].at.x, steps[0].at.y));
    for (const auto& step : steps)
    {
        window.drag(TestFixture::inWindow(*view, step.at.x, step.at.y));
        EXPECT_NEAR(this->processor->value("TablePosition"), step.first, 0.01f) << step.at.toString();
        EXPECT_NEAR(this->processor->value("TableMorph"), step.second, 0.01f) << step.at.toString();
    }
    window.release();

    // A single undo brings back both starting values, so the press and every drag form one undo
    // step.
    this->processor->undo();
    EXPECT_NEAR(this->processor->value("TablePosition"), 30.0f, 1e-4f);
    EXPECT_NEAR(this->processor->value("TableMorph"), 10.0f, 1e-4f);

    // The right button leaves both alone.
    window.dragFrom(TestFixture::inWindow(*view, 10.0f, 10.0f), TestFixture::inWindow(*view, 0.5f * w, 0.5f * h),
                    TestWindow::right());
    // A right-button drag changes neither value.
    EXPECT_NEAR(this->processor->value("TablePosition"), 30.0f, 1e-4f);
    EXPECT_NEAR(this->processor->value("TableMorph"), 10.0f, 1e-4f);
}

TYPED_TEST(StackedWavesContainerTest, ARightPressOffersTheFirstAndTheSecondParameter)
{
    auto view = this->make();
    TestWindow window(*view);
    window.click(TestFixture::inWindow(*view, 100.0f, 100.0f), TestWindow::right());
    // This point lies in the container's margin below the window, so a right press there also
    // offers the parameters.
    window.click({ 1.0f, 318.0f }, TestWindow::right()); // the container's own margin
    ASSERT_EQ(this->delegate.received.size(), 2u);
    for (const auto& records : this->delegate.received)
    {
        // Only the first two parameters are offered, even by the kind that was given a third.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].name, "TABLE POSITION");
        EXPECT_EQ(records[0].parameter, this->parameter(TestFixture::Id::TablePosition));
        EXPECT_EQ(records[1].name, "TABLE MORPH");
        EXPECT_EQ(records[1].parameter, this->parameter(TestFixture::Id::TableMorph));
    }

    // A kind built without parameters (a wrong class arrives as null) offers nothing.
    auto bare = TypeParam::make(nullptr, nullptr, nullptr);
    // The bare view is set up exactly like make's view, so a difference in records comes only from
    // the null parameters.
    bare->delegate = &this->delegate;
    bare->attach(this->tree());
    bare->setSize(400, 320);
    TestWindow bareWindow(*bare);
    bareWindow.click(TestFixture::inWindow(*bare, 100.0f, 100.0f), TestWindow::right());
    bareWindow.click(TestFixture::inWindow(*bare, 100.0f, 100.0f));
    // Still two records: the bare view's right click and left click added nothing.
    EXPECT_EQ(this->delegate.received.size(), 2u);
}

TYPED_TEST(StackedWavesContainerTest, WithoutTheOwnersTableShowsTheFrameAndTheSwitchStillSwitches)
{
    auto view = this->make();
    // A position is displayed and two ticks run, yet no table was handed, so no wave may appear.
    this->display(TestFixture::Id::TablePosition, 0.5f);
    this->tick(*view, 2);
    // Visits the starting mode and then the other one; the click at the end of each pass switches
    // to the next.
    for (bool stacked : { TypeParam::startsStacked, !TypeParam::startsStacked })
    {
        const juce::Image image = snapshotOnBackground(*view, stacked ? "stacked" : "flat");
        EXPECT_EQ(view->getWindow().isStacked(), stacked);
        const float w = (float) view->getWindow().getWidth();
        // A white stroke 0.2 pixels below the window's top, at 0.4 of the width, marks the frame.
        EXPECT_TRUE(strokeAt(image, TestFixture::inWindow(*view, 0.4f * w, 0.2f), juce::Colours::white)) << stacked;
        // No wave anywhere down the middle (the table waveshaper's flat grid lies at the quarters).
        for (float y : { 0.1f, 0.2f, 0.35f, 0.45f, 0.55f, 0.65f, 0.8f, 0.9f })
            EXPECT_TRUE(pixelNear(image,
                                  TestFixture::inWindow(*view, 0.4f * w, y * (float) view->getWindow().getHeight()),
                                  Krelix::background, 4))
                << stacked << " at " << y;
        // With no owner's flag, the click switches the window alone.
        GuiTest::click(view->getModeButton());
        this->tick(*view);
    }
    // Two clicks bring the window back to its starting mode.
    EXPECT_EQ(view->getWindow().isStacked(), TypeParam::startsStacked);
}

TYPED_TEST(StackedWavesContainerTest, DrawsTheRowsAndTheLiveWaveAtEachScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        int waves;
        bool stacked;
        // Displayed positions outside 0 to 1 and NaN are listed to check what the view draws for
        // them.
        float position; // the engine's display value
        // The view keeps the position inside 0 to 1, and NaN lands on 0.
        float drawnAt;  // where the white wave lies through the table
    } cases[] = {
        { "seven waves", 7, true, 0.5f, 0.5f },
        { "three waves", 3, true, 0.25f, 0.25f },
        { "ten waves", 10, true, 1.0f, 1.0f },
        { "one wave", 1, true, 0.0f, 0.0f },
        { "no waves", 0, true, 0.7f, 0.7f },        // counts as one
        { "negative count", -3, true, 0.0f, 0.0f }, // counts as one
        { "beyond the end", 4, true, 1.7f, 1.0f },  // the position stays inside the table
        { "before the start", 4, true, -0.5f, 0.0f },
        { "no position", 4, true, nan, 0.0f },
        { "flat", 5, false, 0.25f, 0.25f },
    };
    auto view = this->make();
    view->setMainColor(Krelix::green);
    for (const auto& c : cases)
    {
        // A new table is built and handed for each case, since the view holds pointers into it.
        OwnerTable table(c.waves, c.stacked);
        TypeParam::hand(*view, table, &table.stacked);
        this->display(TestFixture::Id::TablePosition, c.position);
        this->tick(*view);
        // One tick has read the table and cleared its changed flag.
        EXPECT_FALSE(table.changed) << c.name;
        // Counts are clamped to at least one and at most the kind's rows: 10 waves show 6 rows in
        // the wavetable view and 5 in the table waveshaper view.
        const int rows = std::min(std::max(c.waves, 1), TypeParam::rows);
        ASSERT_EQ(view->getWindow().getShownWaves(), rows) << c.name;

        for (float scale : editorScales)
        {
            setEditorScale(scale);
            view->setSize((int) (400.0f * scale), (int) (320.0f * scale));
            const juce::Image image =
                snapshotOnBackground(*view, juce::String(c.name) + " @" + juce::String(scale));
            // At the window's horizontal middle the sine term is zero, so each row crosses exactly
            // at its level there.
            const float middle = 0.5f * (float) view->getWindow().getWidth();
            const auto at = [&](float t, bool stacked) {
                return TestFixture::inWindow(*view, middle, 0.0f).withY(
                    TestFixture::rowY(*view, rows, t, table.levelAt(t), stacked));
            };
            EXPECT_TRUE(strokeAt(image, at(c.drawnAt, c.stacked), juce::Colours::white)) << c.name << " at " << scale;
            for (int k = 0; k < rows; ++k)
            {
                // Row k sits at k / (rows - 1) through the table; a single row sits at 0.
                const float t = rows == 1 ? 0.0f : (float) k / (float) (rows - 1);
                // Skipped where the white live wave covers the row; a single row is always
                // covered.
                if (t == c.drawnAt || rows == 1)
                    continue; // under the white wave
                // Flat, the table's rows are not drawn.
                EXPECT_EQ(strokeAt(image, at(t, true), Krelix::green), c.stacked)
                    << c.name << " row " << k << " at " << scale;
            }
        }
        // The scale and size are reset before the next case.
        setEditorScale();
        view->setSize(400, 320);
    }
}

TYPED_TEST(StackedWavesContainerTest, RedrawsAtTheTickAfterANewTablePositionOrSecondValue)
{
    auto view = this->make();
    OwnerTable table(4, true);
    TypeParam::hand(*view, table, &table.stacked);
    this->tick(*view);
    // Counts repaints of the window only, after the first tick has already read the table.
    RepaintCounter repaints(view->getWindow());
    this->tick(*view);
    // An idle tick repaints nothing.
    EXPECT_EQ(repaints.count, 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        std::function<void()> change;
        int repaints;
    } cases[] = {
        { "nothing", [] {}, 0 },
        { "position", [&] { this->display(TestFixture::Id::TablePosition, 0.3f); }, 1 },
        { "same position", [&] { this->display(TestFixture::Id::TablePosition, 0.3f); }, 0 },
        { "second value", [&] { this->display(TestFixture::Id::TableMorph, 0.9f); }, 1 },
        { "table flag", [&] { table.changed = true; }, 1 },
        { "NaN position, every time", [&] { this->display(TestFixture::Id::TablePosition, nan); }, 2 },
    };
    for (const auto& c : cases)
    {
        // Each case counts only its own repaints.
        repaints.count = 0;
        c.change();
        // Two ticks per case: a count of 1 shows that a change is drawn once and the tick after it
        // is idle.
        this->tick(*view, 2);
        EXPECT_EQ(repaints.count, c.repaints) << c.name;
        // Every tick leaves the table's changed flag cleared.
        EXPECT_FALSE(table.changed) << c.name;
    }
}

TYPED_TEST(StackedWavesContainerTest, TheSwitchShowsAndWritesTheOwnersStackedFlag)
{
    auto view = this->make();
    // The table's flag is set opposite to the kind's default, to show that a hand overrides it.
    OwnerTable table(3, !TypeParam::startsStacked);
    TypeParam::hand(*view, table, &table.stacked);
    // On hand, both the button and the window take up the owner's flag.
    EXPECT_EQ(view->getModeButton().getToggleState(), !TypeParam::startsStacked);
    EXPECT_EQ(view->getWindow().isStacked(), !TypeParam::startsStacked);

    GuiTest::click(view->getModeButton());
    // A click writes the new mode back into the owner's flag.
    EXPECT_EQ(table.stacked, TypeParam::startsStacked);
    EXPECT_EQ(view->getWindow().isStacked(), TypeParam::startsStacked);

    // An owner that keeps no flag: the switch switches the window alone.
    OwnerTable unflagged(3, false);
    // A null flag pointer: the owner keeps no mode.
    TypeParam::hand(*view, unflagged, nullptr);
    GuiTest::click(view->getModeButton());
    EXPECT_EQ(view->getWindow().isStacked(), !TypeParam::startsStacked);
    // The earlier table's flag is no longer written once another table has been handed.
    EXPECT_EQ(table.stacked, TypeParam::startsStacked);
    this->tick(*view);
    // The tick still reads and clears the new table's changed flag.
    EXPECT_FALSE(unflagged.changed);
}

TYPED_TEST(StackedWavesContainerTest, GreyReachesTheSlidersOnlyInTheWavetableView)
{
    auto view = this->make();
    view->setIsGrey(true);
    this->tick(*view);
    EXPECT_TRUE(view->getIsGrey());
    // Grey reaches the sliders only for the wavetable kind.
    EXPECT_EQ(view->getVerticalSlider().getIsGrey(), TypeParam::greysChildren);
    EXPECT_EQ(view->getHorizontalSlider().getIsGrey(), TypeParam::greysChildren);

    // Grey is a look only.
    TestWindow window(*view);
    window.click(TestFixture::inWindow(*view, 0.0f, 0.0f));
    // A click at the window's top-left sets the first parameter to its top, 100, while grey.
    EXPECT_EQ(this->processor->value("TablePosition"), 100.0f);
}
