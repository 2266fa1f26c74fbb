/*
 * Tests a dropdown control that shows one item of a list between a previous and a next arrow, over
 * a label, an image view and a combo box whose pop-up menu holds the items. The fixture builds a
 * four-item filter-type list bound to a parameter, attaches it to the tree and ticks it once. The
 * tests read the pop-up's entries through listOf, make choices through the combo box's
 * asynchronous notification, and check the values and undo steps that result. A value stored by
 * the processor, from any thread, reaches the label only at the next tick.
 */
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainerDelegate.h"

#include <thread>

namespace
{
// The pop-up list as the combo box holds it: headings and items in order.
struct ListEntry
{
    // The menu item's id; the tests check it only for items, not headings.
    int id;
    juce::String text;
    // True for section headers, which itemColours leaves out.
    bool isHeading;
    juce::Colour colour;
};

// Walks the combo box's root menu in order with the iterator's default of not descending into
// submenus, so only top-level headings and items are listed.
std::vector<ListEntry> listOf(DropdownListContainer& list)
{
    std::vector<ListEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(*list.getComboBox().getRootMenu()); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        entries.push_back({ item.itemID, item.text, item.isSectionHeader, item.colour });
    }
    return entries;
}

// Keeps only the items' colours, so position i holds the colour of the ith item whatever headings
// stand between.
std::vector<juce::Colour> itemColours(DropdownListContainer& list)
{
    std::vector<juce::Colour> colours;
    for (const ListEntry& entry : listOf(list))
        if (!entry.isHeading)
            colours.push_back(entry.colour);
    return colours;
}

// A 40 x 20 ARGB picture cleared and then filled entirely with one colour, so any pixel of it, the
// centre included, shows that colour.
juce::Image solid(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    juce::Graphics(image).fillAll(colour);
    return image;
}

// Records each index and title the list reports to its selection delegate, in call order, for
// comparison against an expected sequence.
class RecordingSelection : public DropdownListContainerDelegate
{
public:
    void onDropdownIndexChanged(DropdownListContainer*, int index, std::string title) override
    {
        received.push_back({ index, title });
    }
    std::vector<std::pair<int, std::string>> received;
};

class DropdownListContainerTest : public ControlTest
{
protected:
    // The filter type (0 to 3) under four titles, attached, 120 x 60.
    std::unique_ptr<DropdownListContainer> makeFilterTypes(std::vector<juce::Colour> colours = {})
    {
        // The titles are given unspaced; the tests expect them shown as "Low Pass" and so on. Any
        // items left without a colour take the main colour.
        auto list = std::make_unique<DropdownListContainer>(
            parameter("FilterType"), "type", std::vector<std::string> { "LowPass", "HighPass", "BandPass", "Notch" },
            std::move(colours));
        // Set before attaching so that right-click requests for the value editor reach the
        // fixture's delegate.
        list->delegate = &delegate;
        list->attach(tree());
        list->setSize(120, 60);
        // Without this tick the label would not yet show the stored value, and the tests expect
        // "Low Pass" straight after construction.
        tick(*list);
        return list;
    }

    // The user's choice in the open pop-up: the combo box selects the item and reports it later.
    static void chooseInList(DropdownListContainer& list, int id)
    {
        // Item ids are indices plus one, so id 2 writes value 1. With an asynchronous notification
        // the combo box's callback runs only once pending messages are dispatched, which the next
        // line does, so the write has landed when this returns.
        list.getComboBox().setSelectedId(id, juce::sendNotificationAsync);
        GuiTest::dispatchPendingMessages();
    }

    // The centre in the parent's coordinates, that is the list's, which is where the tests click.
    static juce::Point<float> centreOf(juce::Component& child) { return child.getBounds().toFloat().getCentre(); }
};
} // namespace

TEST_F(DropdownListContainerTest, ListsTheParametersOwnNamesOrItsTitlesSpacedBeforeCapitals)
{
    // This parameter supplies its own five names, so the given title "Ignored" is not used and the
    // ids run from 1 to 5.
    DropdownListContainer named(parameter("MotionSeqStepsPerBeat"), "", { "Ignored" }, {});
    const juce::String steps[] = { "8th", "8th T.", "16th", "16th T.", "32th" };
    std::vector<ListEntry> entries = listOf(named);
    ASSERT_EQ(entries.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(entries[(size_t) i].id, i + 1);
        EXPECT_EQ(entries[(size_t) i].text, steps[i]);
    }

    // A display-only parameter names nothing: the titles, a space before each capital but the first
    // where none stands already.
    DropdownListContainer titled(parameter<ParameterUI>("Lfo1Meter"), "", { "LowPass", "HP", "Hard Clip", "" }, {});
    // "HP" becomes "H P" because every capital after the first gets a space; "Hard Clip" already
    // has one, and the empty title stays empty.
    EXPECT_EQ(titled.getItemTexts(), juce::StringArray({ "Low Pass", "H P", "Hard Clip", "" }));

    // Later titles stay as given; headings take no id.
    titled.setTitles(std::vector<std::string> { "LowPass", "HP" });
    EXPECT_EQ(titled.getItemTexts(), juce::StringArray({ "LowPass", "HP" }));
    // A std::map orders its groups by key, so A's heading comes before B's. Item ids then run on
    // across the groups: a1 is 1, a2 is 2, b1 is 3.
    titled.setTitles(std::map<std::string, std::vector<std::string>> { { "B", { "b1" } }, { "A", { "a1", "a2" } } });
    entries = listOf(titled);
    const ListEntry grouped[] = { { 0, "A", true, {} }, { 1, "a1", false, {} }, { 2, "a2", false, {} },
                                  { 0, "B", true, {} }, { 3, "b1", false, {} } };
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(entries[i].isHeading, grouped[i].isHeading) << i;
        EXPECT_EQ(entries[i].text, grouped[i].text) << i;
        if (!grouped[i].isHeading)
        {
            EXPECT_EQ(entries[i].id, grouped[i].id) << i;
        }
    }
    // getItemTexts lists the items alone, without the headings.
    EXPECT_EQ(titled.getItemTexts(), juce::StringArray({ "a1", "a2", "b1" }));
}

TEST_F(DropdownListContainerTest, ShowsTheItemOfTheValueRoundedHalfAwayFromZero)
{
    auto list = makeFilterTypes();
    EXPECT_EQ(list->getLabel().getText(), "Low Pass");
    // Each value is rounded half away from zero: 2.5 gives 3, 1.49 gives 1, 1.5 gives 2, and -0.5
    // gives -1. Index 7 lies past the four items, so nothing shows.
    const struct
    {
        float value;
        int index;
        const char* shown;
    } cases[] = {
        { 2.5f, 3, "Notch" }, { 1.49f, 1, "High Pass" }, { 1.5f, 2, "Band Pass" },
        // No item: nothing shows.
        { -0.5f, -1, "" }, { 7.0f, 7, "" },
    };
    for (const auto& c : cases)
    {
        list->parameterChanged("FilterType", c.value);
        tick(*list);
        EXPECT_EQ(list->getIndex(), c.index) << c.value;
        EXPECT_EQ(list->getLabel().getText(), c.shown) << c.value;
        // An item shown is selected under its index plus one; when no item is shown, the combo box
        // selects nothing, id 0.
        EXPECT_EQ(list->getComboBox().getSelectedId(), c.shown[0] != 0 ? c.index + 1 : 0) << c.value;
    }

    // From another thread: stored there, shown at the next tick.
    std::thread host([&] { processor->set("FilterType", 1.0f); });
    host.join();
    // Still empty, as the last case left it, because the value set on the other thread is only
    // stored until the next tick.
    EXPECT_EQ(list->getLabel().getText(), "");
    tick(*list);
    EXPECT_EQ(list->getLabel().getText(), "High Pass");
}

TEST_F(DropdownListContainerTest, ArrowsWrapAroundAndContinueTheCurrentUndoStep)
{
    auto list = makeFilterTypes();
    HostRecorder host(processor->host("FilterType"));
    // Id 2 is index 1. This choice opens the undo step that the arrow clicks below continue.
    chooseInList(*list, 2); // the user's choice: an undo step of its own
    ASSERT_EQ(processor->value("FilterType"), 1.0f);
    tick(*list);

    TestWindow window(*list);
    const struct
    {
        CustomArrowButton& arrow;
        float expected;
    } steps[] = {
        { list->getNextArrow(), 2.0f },     { list->getNextArrow(), 3.0f }, { list->getNextArrow(), 0.0f },
        { list->getPreviousArrow(), 3.0f }, { list->getPreviousArrow(), 2.0f },
    };
    for (const auto& step : steps)
    {
        window.click(centreOf(step.arrow));
        EXPECT_EQ(processor->value("FilterType"), step.expected);
        tick(*list);
    }
    EXPECT_EQ(kernel().getParameter(parameter("FilterType")->id), 2.0f);
    EXPECT_EQ(list->getLabel().getText(), "Band Pass");
    // The arrows write without beginning a host gesture.
    EXPECT_EQ(host.gestureStarts, 0);

    // Two steps before one tick go on from each other.
    window.click(centreOf(list->getPreviousArrow()));
    window.click(centreOf(list->getPreviousArrow()));
    // From 2, the second click starts at the first click's result, 1, rather than at the index the
    // label still shows, so the value ends at 0.
    EXPECT_EQ(processor->value("FilterType"), 0.0f);

    // The arrow steps share the list choice's undo step, so a single undo returns to the default
    // and leaves nothing more to undo.
    processor->undo();
    EXPECT_EQ(processor->value("FilterType"), 0.0f); // the default, before the list choice
    EXPECT_FALSE(processor->getUndoManager().canUndo());
    processor->redo();
    // Redo restores the last arrow value, which is also 0.
    EXPECT_EQ(processor->value("FilterType"), 0.0f);
}

TEST_F(DropdownListContainerTest, AChoiceInTheListIsAnUndoStepUnlessItIsTheCurrentItem)
{
    auto list = makeFilterTypes();
    // Id 4 writes index 3, Notch.
    chooseInList(*list, 4);
    EXPECT_EQ(processor->value("FilterType"), 3.0f);
    tick(*list);
    EXPECT_EQ(list->getLabel().getText(), "Notch");
    chooseInList(*list, 2);
    EXPECT_EQ(processor->value("FilterType"), 1.0f);

    // The host's change, then the user picks the item it shows.
    processor->set("FilterType", 2.0f);
    tick(*list);
    HostRecorder host(processor->host("FilterType"));
    // The combo box already shows index 2, the host's value, so re-selecting it writes nothing.
    list->onDropdownItemSelected();
    EXPECT_EQ(host.changes, 0);

    // Only the two list choices are undo steps: undoing the second goes back to 3, not to the
    // host's 2, and undoing the first goes back to the default.
    processor->undo();
    EXPECT_EQ(processor->value("FilterType"), 3.0f);
    processor->undo();
    EXPECT_EQ(processor->value("FilterType"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(DropdownListContainerTest, EmptyingTheListForARebuildWritesNothing)
{
    auto list = makeFilterTypes();
    chooseInList(*list, 3);
    ASSERT_EQ(processor->value("FilterType"), 2.0f);
    HostRecorder host(processor->host("FilterType"));

    // Each of these three calls rebuilds the items, which empties the combo box for a moment.
    list->setTitles(std::vector<std::string> { "a", "b", "c", "d" });
    list->forceUseMainColor();
    list->setColors({ Krelix::red });
    GuiTest::dispatchPendingMessages(); // the combo box reports its selection of none

    // The combo box's report of no selection is ignored: no host change, the value is kept, and no
    // undo step is added.
    EXPECT_EQ(host.changes, 0);
    EXPECT_EQ(processor->value("FilterType"), 2.0f);
    processor->undo();
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(DropdownListContainerTest, ALeftClickOnTheItemOpensTheListAndARightClickTheValueEditor)
{
    auto list = makeFilterTypes({ Krelix::red, Krelix::green, Krelix::yellow, Krelix::mauve });
    TestWindow window(*list);

    juce::Desktop& desktop = juce::Desktop::getInstance();
    const int windows = desktop.getNumComponents();
    // Right clicks on both the label and an arrow ask the delegate for the value editor; neither
    // opens the pop-up.
    window.click(centreOf(list->getLabel()), TestWindow::right());
    window.click(centreOf(list->getNextArrow()), TestWindow::right());
    GuiTest::dispatchPendingMessages();
    EXPECT_FALSE(list->getComboBox().isPopupActive());
    EXPECT_EQ(desktop.getNumComponents(), windows);
    EXPECT_EQ(processor->value("FilterType"), 0.0f);
    ASSERT_EQ(delegate.received.size(), 2u);
    // The second request, the one from the arrow, names the parameter by the list's title in
    // capitals.
    EXPECT_EQ(delegate.received[1][0].name, "TYPE");
    EXPECT_EQ(delegate.received[1][0].parameter, parameter("FilterType"));

    window.click(centreOf(list->getLabel()));
    GuiTest::dispatchPendingMessages();
    EXPECT_TRUE(list->getComboBox().isPopupActive());
    // The open pop-up is one more component on the desktop, so it sits at index windows.
    ASSERT_EQ(desktop.getNumComponents(), windows + 1);
    // The open list, for the gallery: each item in its own colour, the current one full strength.
    snapshot(*desktop.getComponent(windows), "open list");

    // Dismissing the pop-up without choosing anything writes no value and sends no delegate
    // request.
    juce::PopupMenu::dismissAllActiveMenus();
    GuiTest::dispatchPendingMessages();
    EXPECT_EQ(desktop.getNumComponents(), windows);
    EXPECT_EQ(processor->value("FilterType"), 0.0f);
    EXPECT_EQ(delegate.received.size(), 2u);
}

TEST_F(DropdownListContainerTest, ItemsKeepTheirOwnColoursUnlessTheMainColourIsForced)
{
    // Fewer colours than items: the rest take the main colour.
    auto list = makeFilterTypes({ Krelix::red, Krelix::green });
    // The two given colours apply to the first two items, and the other two take the main colour
    // the list starts with, blue.
    EXPECT_EQ(itemColours(*list), std::vector<juce::Colour>({ Krelix::red, Krelix::green, Krelix::blue, Krelix::blue }));

    list->setColors({ Krelix::yellow, Krelix::mauve, Krelix::red, Krelix::green });
    // Changing the main colour recolours the label and arrows but not items that have colours of
    // their own.
    list->setMainColor(Krelix::orange);
    EXPECT_EQ(itemColours(*list), std::vector<juce::Colour>({ Krelix::yellow, Krelix::mauve, Krelix::red, Krelix::green }));
    EXPECT_EQ(list->getLabel().findColour(juce::Label::textColourId), Krelix::orange);
    EXPECT_EQ(list->getNextArrow().getColor(), Krelix::orange);

    // Once forced, the main colour overrides every item, and it keeps doing so through later
    // setColors calls while following later main colours.
    list->forceUseMainColor();
    EXPECT_EQ(itemColours(*list), std::vector<juce::Colour>(4, Krelix::orange));
    list->setColors({ Krelix::yellow, Krelix::mauve, Krelix::red, Krelix::green });
    EXPECT_EQ(itemColours(*list), std::vector<juce::Colour>(4, Krelix::orange));
    list->setMainColor(Krelix::green);
    EXPECT_EQ(itemColours(*list), std::vector<juce::Colour>(4, Krelix::green));

    // Grey: what the control shows fades, the list's items keep their colours.
    list->setIsGrey(true);
    // Grey applies alpha 0.4 to the label and both arrows, and leaves the pop-up items alone.
    const juce::Colour faded = Krelix::green.withAlpha(0.4f);
    EXPECT_EQ(list->getLabel().findColour(juce::Label::textColourId), faded);
    EXPECT_EQ(list->getPreviousArrow().getColor(), faded);
    EXPECT_EQ(list->getNextArrow().getColor(), faded);
    EXPECT_EQ(itemColours(*list), std::vector<juce::Colour>(4, Krelix::green));
    list->setIsGrey(false);
    EXPECT_EQ(list->getNextArrow().getColor(), Krelix::green);
}

TEST_F(DropdownListContainerTest, PictureItemsShowTheirPictureAndKeepTheirColours)
{
    auto list = makeFilterTypes();
    // Three pictures for four titles gives three menu items, ids 1 to 3, each labelled with its
    // index as text.
    list->initWithImages({ solid(Krelix::red), solid(Krelix::green), solid(Krelix::yellow) }); // one short
    const std::vector<ListEntry> entries = listOf(*list);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].id, 3);
    EXPECT_EQ(entries[2].text, "2");
    list->setColors({ Krelix::red, Krelix::red, Krelix::red });
    list->setMainColor(Krelix::mauve);
    // A picture item keeps its colour through both setColors and setMainColor.
    EXPECT_EQ(listOf(*list)[0].colour, entries[0].colour);
    EXPECT_EQ(list->getItemTexts().size(), 4); // the arrows still cycle through four

    const struct
    {
        float value;
        bool hasPicture;
        juce::Colour colour;
    } cases[] = { { 1.0f, true, Krelix::green }, { 3.0f, false, {} }, { 2.0f, true, Krelix::yellow } };
    for (const auto& c : cases)
    {
        processor->set("FilterType", c.value);
        tick(*list);
        EXPECT_EQ(list->getImageView().getImage().isValid(), c.hasPicture) << c.value;
        const juce::Image image = snapshotOnBackground(*list, "picture " + juce::String(c.value));
        // No picture, no item shown: the text from before the pictures stays hidden.
        EXPECT_TRUE(pixelNear(image, centreOf(list->getImageView()), c.hasPicture ? c.colour : Krelix::background))
            << c.value;
    }
    // With pictures in use, the label stays hidden for every value.
    EXPECT_FALSE(list->getLabel().isVisible());
}

TEST_F(DropdownListContainerTest, AListBoundToNoParameterTellsItsDelegate)
{
    RecordingSelection selection;
    // A list with no parameter: the index lives in the list itself and changes are reported to the
    // selection delegate.
    DropdownListContainer list(nullptr, "", { "One", "Two", "Three" }, {});
    list.attach(tree());
    list.setSize(120, 60);
    tick(list);
    EXPECT_EQ(list.getLabel().getText(), "One");

    // From index 0, previous wraps to the last item, index 2.
    list.onPreviousClick();
    EXPECT_EQ(list.getIndex(), 2); // without a delegate only the index moves
    tick(list);
    EXPECT_EQ(list.getLabel().getText(), "One");

    list.selectionDelegate = &selection;
    // From index 2, next wraps to 0, which is reported to the delegate as (0, "One").
    list.onNextClick();
    tick(list);
    EXPECT_EQ(list.getLabel().getText(), "One");
    // Id 3 is index 2, reported as (2, "Three").
    chooseInList(list, 3);
    tick(list);
    EXPECT_EQ(list.getLabel().getText(), "Three");
    EXPECT_EQ(selection.received, (std::vector<std::pair<int, std::string>> { { 0, "One" }, { 2, "Three" } }));

    // setIndex changes what is shown only at the next tick.
    list.setIndex(1);
    EXPECT_EQ(list.getLabel().getText(), "Three");
    tick(list);
    EXPECT_EQ(list.getLabel().getText(), "Two");

    // An empty list: the arrows do nothing.
    list.setTitles(std::vector<std::string> {});
    list.onNextClick();
    list.onPreviousClick();
    EXPECT_EQ(list.getIndex(), 1);
    EXPECT_EQ(selection.received.size(), 2u);
}

// At 120 x 60 the control row starts at y 27: previous arrow spans 3 to 29, label 29 to 89, next
// arrow 93 to 119, and the combo box covers the full width with height 32.
TEST_F(DropdownListContainerTest, LaysTheItemOutBetweenItsArrows)
{
    // Scale 1: label 27.31 high, line width 1.707.
    auto list = makeFilterTypes();
    EXPECT_EQ(list->getPreviousArrow().getBounds(), juce::Rectangle<int>(3, 27, 26, 32));
    EXPECT_EQ(list->getNextArrow().getBounds(), juce::Rectangle<int>(93, 27, 26, 32));
    EXPECT_EQ(list->getLabel().getBounds(), juce::Rectangle<int>(29, 27, 60, 29));
    EXPECT_EQ(list->getImageView().getBounds(), juce::Rectangle<int>(29, 27, 60, 29));
    EXPECT_EQ(list->getComboBox().getBounds(), juce::Rectangle<int>(0, 27, 120, 32));

    list->useArrows(false);
    EXPECT_FALSE(list->getPreviousArrow().isVisible());
    EXPECT_FALSE(list->getNextArrow().isVisible());
    // Without arrows, the label widens to span 3 to 116.
    EXPECT_EQ(list->getLabel().getBounds(), juce::Rectangle<int>(3, 27, 113, 29));

    list->setDisplayTitle(false);
    // Without the title, the combo box takes the whole 60-pixel height, so the top 27 rows were
    // the title's.
    EXPECT_EQ(list->getComboBox().getBounds(), juce::Rectangle<int>(0, 0, 120, 60));
}

TEST_F(DropdownListContainerTest, DrawsItsItemAndArrowsAtEachScale)
{
    auto list = makeFilterTypes();
    list->setMainColor(Krelix::yellow);
    processor->set("FilterType", 2.0f);
    tick(*list);
    // Inside each arrow's triangle, a third of the way from its flat side to its tip.
    const auto insideArrow = [](CustomArrowButton& arrow, bool pointsRight) {
        const juce::Rectangle<float> box = arrow.getBounds().toFloat();
        const float side = box.getWidth() - 10.0f;
        return juce::Point<float>(box.getX() + 5.0f + side * (pointsRight ? 1.0f : 2.0f) / 3.0f, box.getCentreY());
    };
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        list->setSize((int) (140 * scale), (int) (80 * scale));
        const juce::Image image = snapshotOnBackground(*list, "scale " + juce::String(scale));
        // The item between the arrows is text, checked by eye in the gallery.
        EXPECT_TRUE(pixelNear(image, insideArrow(list->getPreviousArrow(), false), Krelix::yellow, 8)) << scale;
        EXPECT_TRUE(pixelNear(image, insideArrow(list->getNextArrow(), true), Krelix::yellow, 8)) << scale;
    }
    // With no argument, the scale returns to the default, so the grey check runs at 140 x 80.
    setEditorScale();
    list->setSize(140, 80);
    list->setIsGrey(true);
    const juce::Image grey = snapshotOnBackground(*list, "grey");
    // The grey arrow's colour is yellow at alpha 0.4, composited over the background before
    // comparing.
    EXPECT_TRUE(pixelNear(grey, insideArrow(list->getNextArrow(), true), onBackground(Krelix::yellow.withAlpha(0.4f)), 8));
}
