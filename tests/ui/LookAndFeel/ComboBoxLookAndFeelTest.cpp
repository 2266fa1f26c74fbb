#include "LookAndFeelProbes.h"
#include "ui/LookAndFeel/ComboBoxLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"

#include <set>

namespace
{
std::unique_ptr<juce::ComboBox> makeComboBox(int itemCount)
{
    auto box = std::make_unique<juce::ComboBox>();
    for (int i = 1; i <= itemCount; ++i)
        box->addItem("ITEM " + juce::String(i), i);
    return box;
}

// The pop-up a combo box opens (ComboBox::showPopup), made the same way from its items and the
// look-and-feel's options, but inside a host component: a window of its own on a virtual display
// without a window manager trips the framework's window-state query. Inside a host the framework
// frames the menu's 2-pixel border; the items are drawn as on the desktop. Answers the menu's window.
juce::Component* openPopup(juce::ComboBox& box, juce::Component& host)
{
    juce::PopupMenu menu(*box.getRootMenu());
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID != 0)
            it.getItem().isTicked = it.getItem().itemID == box.getSelectedId();
    auto& look = box.getLookAndFeel();
    menu.setLookAndFeel(&look);
    juce::Label label;
    const int before = host.getNumChildComponents();
    menu.showMenuAsync(look.getOptionsForComboBoxPopupMenu(box, label).withParentComponent(&host), [](int) {});
    return host.getNumChildComponents() == before + 1 ? host.getChildComponent(before) : nullptr;
}

// Room for the largest pop-up, as on the suite's screen.
class PopupHost : public juce::Component
{
public:
    PopupHost() { setSize(1920, 1080); }
};

void closePopups()
{
    juce::PopupMenu::dismissAllActiveMenus();
    GuiTest::dispatchPendingMessages();
}

// The item rows of a pop-up window, top to bottom and left to right.
std::vector<juce::Rectangle<int>> itemsOf(juce::Component& window)
{
    std::vector<juce::Rectangle<int>> items;
    for (auto* child : window.getChildren())
        items.push_back(child->getBounds());
    return items;
}

// The menu's background at a height: the editor's background under the menu colour's fade.
juce::Colour popupBackground(juce::Colour menuColour, float y, float height)
{
    const juce::ColourGradient fade(menuColour.withAlpha(0.25f), 0.0f, 0.0f, menuColour.withAlpha(0.05f), 0.0f, height,
                                    false);
    return Krelix::background.overlaidWith(fade.getColourAtPosition(y / height));
}
} // namespace

class ComboBoxLookAndFeelTest : public GuiTest
{
protected:
    void TearDown() override { closePopups(); }
};

TEST_F(ComboBoxLookAndFeelTest, FontsKeepTheirHeightsAtEveryScale)
{
    ComboBoxLookAndFeel look;
    juce::ComboBox box;
    for (const float scale : { 0.5f, 1.0f, 1.2f })
    {
        SCOPED_TRACE(scale);
        setEditorScale(scale);
        look.hasImageItems = false;
        EXPECT_EQ(look.getComboBoxFont(box).getHeight(), 20.0f);
        EXPECT_EQ(look.getPopupMenuFont().getHeight(), 22.0f);
        look.hasImageItems = true;
        EXPECT_EQ(look.getPopupMenuFont().getHeight(), 46.0f);
        EXPECT_EQ(look.getPopupMenuFont().getTypefacePtr(), Krelix::getFontLight().getTypefacePtr());
        EXPECT_EQ(look.getComboBoxFont(box).getTypefacePtr(), Krelix::getFontLight().getTypefacePtr());
    }
}

TEST_F(ComboBoxLookAndFeelTest, PopupsHoldAtMostTwentyItemsPerColumn)
{
    ComboBoxLookAndFeel look;
    const struct
    {
        int items, columns;
    } cases[] = { { 19, 1 }, { 20, 2 }, { 45, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items);
        const auto box = makeComboBox(c.items);
        box->setLookAndFeel(&look);
        box->setBounds(0, 0, 200, 30);
        juce::Label label;
        EXPECT_EQ(look.getOptionsForComboBoxPopupMenu(*box, label).getMinimumNumColumns(), c.columns);

        // The framework lays the real pop-up out in that many columns.
        PopupHost host;
        juce::Component* popup = openPopup(*box, host);
        ASSERT_NE(popup, nullptr);
        std::set<int> columns;
        for (const auto& item : itemsOf(*popup))
            columns.insert(item.getX());
        EXPECT_EQ((int) columns.size(), c.columns);
        closePopups();
    }
}

TEST_F(ComboBoxLookAndFeelTest, TheComboBoxItselfDrawsNothing)
{
    ComboBoxLookAndFeel look;
    const auto box = makeComboBox(3);
    box->setSelectedId(2, juce::dontSendNotification);
    box->setLookAndFeel(&look);
    Sheet sheet(200, 40);
    sheet.place(*box, { 0, 0, 200, 40 });
    const juce::Image image = snapshot(sheet, "combo box");
    EXPECT_TRUE(inkOf(image, image.getBounds(), juce::Colours::white, Krelix::background, 40).isEmpty());
    for (const auto& point : { juce::Point<float>(100, 20), juce::Point<float>(190, 20), juce::Point<float>(1, 1) })
        EXPECT_TRUE(pixelNear(image, point, Krelix::background));
}

TEST_F(ComboBoxLookAndFeelTest, PopupsAreDressedInTheMenuColour)
{
    ComboBoxLookAndFeel look;
    const auto box = makeComboBox(5);
    box->setSelectedId(2, juce::dontSendNotification);
    // A drop-down that colours its items hands each its own colour.
    juce::PopupMenu::Item coloured("COLOURED");
    coloured.itemID = 6;
    coloured.colour = Krelix::red;
    box->getRootMenu()->addItem(coloured);
    box->setLookAndFeel(&look);
    box->setBounds(0, 0, 200, 30);

    // The drop-down writes its colour into menuColor; the next pop-up follows it.
    for (const juce::Colour menuColour : { Krelix::blue, Krelix::orange })
    {
        SCOPED_TRACE(menuColour.toDisplayString(false));
        look.menuColor = menuColour;
        PopupHost host;
        juce::Component* popup = openPopup(*box, host);
        ASSERT_NE(popup, nullptr);
        // The current choice opens highlighted; one step down highlights the next item.
        popup->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        const juce::Image image = snapshot(*popup, menuColour.toDisplayString(false));
        const auto items = itemsOf(*popup);
        ASSERT_EQ(items.size(), 6u);
        const float height = (float) popup->getHeight();

        // Ticked: the base colour; highlighted: brighter; the others darker; all at 0.7.
        const juce::Colour fills[] = { menuColour.darker(1.0f), menuColour, menuColour.brighter(0.2f),
                                       menuColour.darker(1.0f), menuColour.darker(1.0f), Krelix::red.darker(1.0f) };
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(i);
            const juce::Point<float> edge((float) items[i].getX() + 3, (float) items[i].getCentreY());
            const juce::Colour under = popupBackground(menuColour, edge.y, height);
            const juce::Colour fill = under.overlaidWith(fills[i].withAlpha(0.7f));
            EXPECT_TRUE(pixelNear(image, edge, fill, 3));
            // Pure white text, centred.
            const auto ink = inkOf(image, items[i], juce::Colours::white, fill, 12).getBounds();
            EXPECT_FALSE(ink.isEmpty());
            EXPECT_NEAR((float) ink.getCentreX(), (float) items[i].getCentreX(), 3.0f);
        }
        closePopups();
    }
}

TEST_F(ComboBoxLookAndFeelTest, ImageItemsShowTheirImageAndNoText)
{
    ComboBoxLookAndFeel look;
    look.hasImageItems = true;
    juce::ComboBox box;
    for (int i = 1; i <= 2; ++i)
    {
        juce::PopupMenu::Item item("IMAGE " + juce::String(i));
        item.itemID = i;
        auto square = std::make_unique<juce::DrawableRectangle>();
        square->setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0, 0, 10, 10)));
        square->setFill(juce::FillType(Krelix::green));
        item.image = std::move(square);
        box.getRootMenu()->addItem(std::move(item));
    }
    box.setSelectedId(1, juce::dontSendNotification);
    box.setLookAndFeel(&look);
    box.setBounds(0, 0, 200, 30);

    PopupHost host;
    juce::Component* popup = openPopup(box, host);
    ASSERT_NE(popup, nullptr);
    const juce::Image image = snapshot(*popup, "images");
    for (const auto& item : itemsOf(*popup))
    {
        // The large font's rows; the image fitted and centred.
        EXPECT_EQ(item.getHeight(), juce::roundToInt(46.0f * 1.3f));
        EXPECT_TRUE(pixelNear(image, item.getCentre().toFloat(), Krelix::green));
        EXPECT_TRUE(inkOf(image, item, juce::Colours::white, Krelix::background, 40).isEmpty());
    }
    closePopups();
}
