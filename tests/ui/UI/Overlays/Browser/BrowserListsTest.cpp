#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/LookAndFeel/LookAndFeelProbes.h"
#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/UI/Overlays/Browser/BrowserListBoxModel.h"

#include <memory>
#include <vector>

namespace
{
class Reports : public BrowserListBoxModelDelegate
{
public:
    void onItemSelected(BrowserListBoxModel* model, PresetObject* object, int row) override
    {
        selections.push_back({ model, object, row });
    }
    void onPresetFav(Preset* preset) override { favourites.push_back(preset); }

    struct Selection
    {
        BrowserListBoxModel* model;
        PresetObject* object;
        int row;
    };
    std::vector<Selection> selections;
    std::vector<Preset*> favourites;
};

constexpr int rowHeight = 40;

// The browser's two kinds of rows in one list: every kind of folder, then a favourite and another
// preset of a pack.
class Rows : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        CommonLookAndFeel::initValues(590.0f, true, true);
        CommonLookAndFeel::setCurrentWindowHeight(590.0f);
        favourite.kind = Preset::ArchiveEntry;
        other.kind = Preset::ArchiveEntry;
        favourite.setIsFavorite(true);
        model.setDelegate(&reports);
        model.setElements({ &all, &user, &favourites, &pack, &favourite, &other });
        list.setRowHeight(rowHeight);
        list.setColour(juce::ListBox::backgroundColourId, Krelix::background);
        list.setBounds(0, 0, 300, 6 * rowHeight + 10);
        list.setVisible(true);
        list.updateContent();
    }

    void TearDown() override { list.setModel(nullptr); }

    BrowserListBoxItem& item(int row)
    {
        auto* found = dynamic_cast<BrowserListBoxItem*>(list.getComponentForRowNumber(row));
        EXPECT_NE(found, nullptr) << row;
        return *found;
    }

    // A point of a row, in the list's coordinates.
    juce::Point<int> at(int row, int x) { return { x, row * rowHeight + rowHeight / 2 }; }

    PresetDirectory all { PackInfo::All, {} };
    PresetDirectory user { PackInfo::User, {} };
    PresetDirectory favourites { PackInfo::Favourites, {} };
    PresetDirectory pack { PackInfo::Pack, "BANK A" };
    Preset favourite { "GRAND PIANO", &pack, { "BANK A" }, { "keys" } };
    Preset other { "ACID BASS", &pack, { "BANK A" }, { "bass" } };
    Reports reports;
    BrowserListBoxModel model;
    juce::ListBox list { {}, &model };
};
} // namespace

TEST(BrowserListBoxModel, AnEmptyListHasNoRowAndPaintsNothing)
{
    BrowserListBoxModel model;
    PresetDirectory all(PackInfo::All, {});
    EXPECT_EQ(model.getNumRows(), 0);
    EXPECT_EQ(model.getIndexOfElement(&all), -1);
    EXPECT_EQ(model.getIndexOfElement(nullptr), -1);

    juce::Image image(juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g(image);
        model.paintListBoxItem(0, g, 10, 10, true);
    }
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colour(0x00000000));
}

TEST(BrowserListBoxModel, ARowPastTheEndStandsForNothing)
{
    BrowserListBoxModel model;
    Reports reports;
    model.setDelegate(&reports);
    PresetDirectory all(PackInfo::All, {}), user(PackInfo::User, {});
    model.setElements({ &all, &user });
    EXPECT_EQ(model.getIndexOfElement(&user), 1);

    // A list box may report rows of a longer list it has not yet been told is gone.
    for (const int row : { -1, 2, 7 })
        model.selectedRowsChanged(row);
    EXPECT_TRUE(reports.selections.empty());
    model.selectedRowsChanged(1);
    ASSERT_EQ(reports.selections.size(), 1u);
    EXPECT_EQ(reports.selections[0].model, &model);
    EXPECT_EQ(reports.selections[0].object, &user);
    EXPECT_EQ(reports.selections[0].row, 1);

    std::unique_ptr<juce::Component> row { model.refreshComponentForRow(5, false, nullptr) };
    auto* item = dynamic_cast<BrowserListBoxItem*>(row.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getObject(), nullptr);
    // The same component is handed a row of the list again.
    EXPECT_EQ(model.refreshComponentForRow(0, false, row.get()), row.get());
    EXPECT_EQ(item->getObject(), &all);
}

TEST_F(Rows, OnlyAPresetsStarTakesClicks)
{
    for (int row = 0; row < 6; ++row)
    {
        SCOPED_TRACE(row);
        BrowserListBoxItem& shown = item(row);
        // The name falls through to the list box's own row, which selects it.
        juce::Component* underText = list.getComponentAt(at(row, 150));
        EXPECT_NE(underText, nullptr);
        EXPECT_NE(underText, &shown);
        EXPECT_TRUE(underText->isParentOf(&shown));
        // The icon is a button of its own only for a preset.
        juce::Component* underIcon = list.getComponentAt(at(row, rowHeight / 2));
        EXPECT_EQ(underIcon == &shown.getButton(), row >= 4);
        if (row < 4)
        {
            EXPECT_EQ(underIcon, underText);
        }
    }
}

TEST_F(Rows, AStarClickTurnsTheFavouriteAndReportsIt)
{
    list.selectRow(5);
    reports.selections.clear();
    for (const bool expected : { false, true })
    {
        click(item(4).getButton());
        EXPECT_EQ(favourite.favourite, expected);
        EXPECT_EQ(std::count(favourite.folderNames.begin(), favourite.folderNames.end(), "FAVOURITES"),
                  expected ? 1 : 0);
    }
    EXPECT_EQ(reports.favourites, (std::vector<Preset*> { &favourite, &favourite }));
    EXPECT_TRUE(reports.selections.empty());
    EXPECT_EQ(list.getSelectedRow(), 5);

    // A reused row acts on the object it shows now.
    model.setElements({ &other });
    list.updateContent();
    click(item(0).getButton());
    EXPECT_TRUE(other.favourite);
    EXPECT_EQ(reports.favourites.back(), &other);
}

TEST_F(Rows, RowsAlternateTheirShadeAndIconsShowKindsAndFavourites)
{
    list.selectRow(3);
    const juce::Image image = snapshot(list, "rows");
    const auto shade = [](int row) { return Krelix::background.brighter(row % 2 == 0 ? 0.04f : 0.08f); };
    const juce::Colour rowColour[] = { shade(0), shade(1), shade(2), Krelix::blue, shade(4), shade(5) };
    const float centre = rowHeight / 2.0f;
    for (int row = 0; row < 6; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_TRUE(pixelNear(image, at(row, 295).toFloat(), rowColour[row]));
        // A one-pixel seam between rows shows the list's background.
        EXPECT_TRUE(pixelNear(image, { 150.0f, (float) (row * rowHeight) }, Krelix::background));
    }
    // Filled stars: the favourites folder and the favourite preset. No icon for "ALL", an open
    // star for another preset, an outlined folder for a pack.
    for (const int row : { 2, 4 })
        EXPECT_TRUE(pixelNear(image, at(row, (int) centre).toFloat(), juce::Colours::white)) << row;
    for (const int row : { 0, 5 })
        EXPECT_TRUE(pixelNear(image, at(row, (int) centre).toFloat(), rowColour[row])) << row;
    EXPECT_TRUE(pixelNear(image, at(3, (int) centre).toFloat(), Krelix::blue));
    const float packLeft = 1.0f + 0.18f * (rowHeight - 2);
    EXPECT_TRUE(strokeAt(image, { packLeft, 3 * rowHeight + centre }, juce::Colours::white, Krelix::blue));
    // The names, in white, right of the icon.
    EXPECT_FALSE(inkOf(image, { rowHeight + 6, 4 * rowHeight, 100, rowHeight }, juce::Colours::white, shade(4)).isEmpty());
}
