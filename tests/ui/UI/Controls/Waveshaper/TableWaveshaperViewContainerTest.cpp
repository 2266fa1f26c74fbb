/*
 * Tests the parts the table waveshaper view adds: a symmetry switch placed over the window's
 * corner, a grid drawn only in flat mode, and a redraw driven by the owner's second change flag.
 * make hands the view a table of three waves, 400 samples each at 0.5, along with pointers to the
 * fixture's count and flag fields, so tests can flip those fields and read them back.
 */
#include "support/DisplayControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Waveshaper/TableWaveshaperViewContainer.h"

#include <memory>
#include <vector>

// What the table waveshaper view adds to the stacked-waves views (tested with the wavetable view in
// the Wavetable folder): the symmetry switch, the flat grid and the owner's second change flag.
namespace
{
class TableWaveshaperViewContainerTest : public ViewControlTest
{
protected:
    std::unique_ptr<TableWaveshaperViewContainer> make()
    {
        auto view = std::make_unique<TableWaveshaperViewContainer>(
            parameter(Id::TablePosition), parameter(Id::TableMorph), parameter(Id::TableSymmetry), "Shaper");
        view->delegate = &delegate;
        view->attach(tree());
        view->setSize(400, 320);
        view->setMainColor(Krelix::orange);
        view->setTableData(table.data(), &waveCount, &tableChanged, &stacked, &extraChanged);
        tick(*view);
        return view;
    }

    std::vector<float> table = std::vector<float>(3 * 400, 0.5f);
    int waveCount = 3;
    bool tableChanged = true;
    bool stacked = false;
    bool extraChanged = false;
};
} // namespace

TEST_F(TableWaveshaperViewContainerTest, TheSymmetrySwitchLiesOverTheWindowsCornerAndSwitchesTheThirdParameter)
{
    auto view = make();
    const float w = 400.0f - 2.0f * CommonLookAndFeel::getHorizontalMargin();
    const float h = 320.0f - 2.0f * CommonLookAndFeel::getVerticalMargin();
    OnOffContainer& symmetry = view->getSymmetryButton();
    // The switch is placed within the area inside the margins, at 4 percent of its height across
    // and 5 percent down, with a size of 8 percent of its width by 12 percent of its height.
    EXPECT_EQ(symmetry.getBounds(),
              juce::Rectangle<int>((int) (0.04 * h), (int) (0.05 * h), (int) (0.08f * w), (int) (0.12f * h)));
    EXPECT_TRUE(view->getWindow().getBounds().contains(symmetry.getBounds()));

    processor->set("TablePosition", 40.0f);
    TestWindow window(*view);
    window.click(symmetry.getBounds().getCentre().toFloat());
    EXPECT_EQ(processor->value("TableSymmetry"), 1.0f);
    // The click goes to the switch alone: the table position under it keeps its value.
    EXPECT_NEAR(processor->value("TablePosition"), 40.0f, 1e-4f); // the window under it saw nothing
    processor->undo();
    EXPECT_EQ(processor->value("TableSymmetry"), 0.0f);
}

TEST_F(TableWaveshaperViewContainerTest, DrawsItsGridOnlyFlat)
{
    auto view = make();
    const juce::Rectangle<float> area = view->getWindow().getBounds().toFloat();
    // Half a line wide: the ink across a grid line adds up to half the line width.
    const auto inkAcross = [&](const juce::Image& image, float fractionX, float fractionY) {
        const juce::Point<int> at = area.getRelativePoint(fractionX, fractionY).toInt();
        float ink = 0.0f;
        for (int x = at.x - 3; x <= at.x + 3; ++x)
            ink += coverageOf(image.getPixelAt(x, at.y), juce::Colours::grey, Krelix::background, 4).value_or(0.0f);
        return ink;
    };
    for (bool flat : { true, false })
    {
        const juce::Image image = snapshotOnBackground(*view, flat ? "flat" : "stacked");
        for (float x : { 0.25f, 0.5f, 0.75f })
            EXPECT_NEAR(inkAcross(image, x, 0.9f), flat ? 0.5f * CommonLookAndFeel::getLineWidth() : 0.0f, 0.15f)
                << flat << " at " << x;
        // The view starts flat, and the mode button switches it to stacked before the second
        // snapshot.
        GuiTest::click(view->getModeButton());
        tick(*view);
    }
}

TEST_F(TableWaveshaperViewContainerTest, TheOwnersSecondFlagRedrawsAtTheNextTick)
{
    auto view = make();
    RepaintCounter repaints(view->getWindow());
    tick(*view);
    // With no flag set, a tick repaints nothing.
    EXPECT_EQ(repaints.count, 0);
    extraChanged = true;
    tick(*view, 2);
    // Once the second flag is set, the window is repainted exactly once within the next two ticks,
    // and the view clears the flag.
    EXPECT_EQ(repaints.count, 1);
    EXPECT_FALSE(extraChanged);
}
