/*
 * Tests PresetBrowser on its own, driven through its public methods and child components with no
 * preset library behind it. Reports implements every delegate callback and stores each call
 * together with the preset list's selected row at that moment, so a test can check whether a
 * selection was cleared before a report was sent. BrowserTest places the browser at 1400 x 451
 * inside a 1400 x 590 parent, with ALL and one pack as folders and three presets: one archive
 * entry and two user files. The tests cover search reports, folder choice, save and delete
 * enabling, next and previous wrapping, the confirm and save-as flows, and layout bounds.
 */
#include "support/GuiTest.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/UI/Overlays/Browser/PresetBrowser.h"

#include <memory>
#include <vector>

namespace
{
// Every report of the browser, in order, with the preset list's selection at that moment.
class Reports : public PresetBrowserDelegate
{
public:
    // Keeps the browser so each report can read the list selection. In BrowserTest the browser is
    // declared before reports, so it is built first and destroyed last.
    explicit Reports(PresetBrowser& shown) : browser(shown) {}

    void onPresetDirectorySelected(PresetDirectory* folder) override { add("folder", folder); }
    void onPresetSelected(Preset* preset) override { add("preset", preset); }
    void onSavePreset() override { add("save", nullptr); }
    // The categories are ignored here; only the name goes into the report text.
    void onSavePresetAs(juce::String name, std::vector<juce::String>) override { add("save as " + name, nullptr); }
    void onDeletePreset() override { add("delete", nullptr); }
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override
    {
        // Joins the categories with commas, e.g. {"bass", "keys"} becomes "categories bass,keys".
        add("categories " + juce::StringArray(categories.data(), (int) categories.size()).joinIntoString(","), nullptr);
    }
    void onSearchStringChanged(juce::String text) override { add("search " + text, nullptr); }
    void onPresetFav(Preset* preset) override { add("favourite", preset); }

    struct Report
    {
        juce::String what;
        PresetObject* object;
        int selectedPresetRow;
    };
    std::vector<Report> reports;

    // The report texts alone, in call order, for comparing whole sequences.
    std::vector<juce::String> names() const
    {
        std::vector<juce::String> all;
        for (const Report& report : reports)
            all.push_back(report.what);
        return all;
    }

private:
    void add(const juce::String& what, PresetObject* object)
    {
        // The row is read when the report arrives, and is -1 when nothing is selected.
        reports.push_back({ what, object, browser.getPresetList().getSelectedRow() });
    }

    PresetBrowser& browser;
};

// The vector owns each preset; because the unique_ptr keeps its address when the vector grows, the
// returned raw pointer stays valid as long as the vector holds it.
Preset* makePreset(std::vector<std::unique_ptr<Preset>>& owner, const char* name, int kind)
{
    owner.push_back(std::make_unique<Preset>(name, nullptr, std::vector<juce::String>(), std::vector<juce::String>()));
    owner.back()->kind = kind;
    return owner.back().get();
}

// A browser as the editor places it at scale 1, with three presets listed and "ALL" and a pack as
// folders.
class BrowserTest : public GuiTest
{
protected:
    // The look-and-feel values are set before any layout happens. The delegate is set before the
    // directories and presets are handed over, so every report goes to the recorder.
    void SetUp() override
    {
        GuiTest::SetUp();
        CommonLookAndFeel::initValues(590.0f, true, true);
        CommonLookAndFeel::setCurrentWindowHeight(590.0f);
        factory = makePreset(presets, "FACTORY", Preset::ArchiveEntry);
        user = makePreset(presets, "MINE", Preset::UserFile);
        other = makePreset(presets, "OTHER", Preset::UserFile);
        browser.setDelegate(&reports);
        editor.setSize(1400, 590);
        editor.addChildComponent(browser);
        browser.setBounds(0, 57, 1400, 451);
        browser.setDirectories({ &all, &pack });
        browser.setPresets({ factory, user, other });
        browser.setVisible(true);
    }

    // Declared before browser because the browser is built from them, and members are initialised
    // in declaration order.
    std::vector<juce::String> categories { "Bass", "Keys", "Lead" };
    // The second argument turns on the pack view, as the layout test's packView cases show.
    PresetBrowser browser { categories, true };
    Reports reports { browser };
    juce::Component editor;
    PresetDirectory all { PackInfo::All, {} };
    PresetDirectory pack { PackInfo::Pack, "BANK A" };
    std::vector<std::unique_ptr<Preset>> presets;
    Preset* factory = nullptr;
    Preset* user = nullptr;
    Preset* other = nullptr;
};
} // namespace

TEST_F(BrowserTest, TheListIsFilteredWhileTheUserTypes)
{
    juce::TextEditor& search = browser.getSearchField();
    EXPECT_EQ(search.getTextToShowWhenEmpty(), "SEARCH...");
    // setText with notification queues a change; dispatching after each edit gives one report per
    // text, including the final empty one.
    for (const char* text : { "p", "pi", "pia", "" })
    {
        search.setText(text, true);
        dispatchPendingMessages();
    }
    EXPECT_EQ(reports.names(), (std::vector<juce::String> { "search p", "search pi", "search pia", "search " }));
}

TEST_F(BrowserTest, ChoosingAFolderClearsThePresetSelectionBeforeItIsReported)
{
    browser.setSelectedPreset(user);
    reports.reports.clear();
    // Row 1 is the pack. The report carries selected row -1, so the preset selection was cleared
    // before the folder was reported.
    browser.getFolderList().selectRow(1);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].what, "folder");
    EXPECT_EQ(reports.reports[0].object, &pack);
    EXPECT_EQ(reports.reports[0].selectedPresetRow, -1);

    // The editor selects the folder again: nothing changes, nothing is sent.
    browser.setSelectedDirectory(&pack);
    EXPECT_EQ(reports.reports.size(), 1u);
}

TEST_F(BrowserTest, SaveAndDeleteFollowTheSelectedPresetsKind)
{
    // With no preset selected, Save and Delete both start disabled.
    EXPECT_FALSE(browser.getSaveButton().isEnabled());
    EXPECT_FALSE(browser.getDeleteButton().isEnabled());
    const struct
    {
        Preset* preset;
        bool enabled;
    } cases[] = { { user, true }, { factory, false }, { other, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preset->name);
        browser.setSelectedPreset(c.preset);
        // setSelectedPreset also selects the preset's row in the list.
        EXPECT_EQ(browser.getPresetList().getSelectedRow(), browser.getPresetModel().getIndexOfElement(c.preset));
        EXPECT_EQ(browser.getSaveButton().isEnabled(), c.enabled);
        EXPECT_EQ(browser.getDeleteButton().isEnabled(), c.enabled);
        EXPECT_TRUE(browser.getSaveAsButton().isEnabled());
    }
}

TEST_F(BrowserTest, NextAndPreviousWrapRoundTheList)
{
    Preset missing("MISSING", nullptr, {}, {});
    // From factory, next gives user; from other, which is last, next wraps round to factory; from
    // factory, previous wraps round to other. A preset that is not listed, or none at all, goes to
    // the first preset for next and the last for previous.
    const struct
    {
        bool next;
        Preset* from;
        Preset* selects;
    } cases[] = {
        { true, factory, user },      { true, other, factory },    { false, factory, other },
        { false, other, user },       { true, &missing, factory }, { false, &missing, other },
        { true, nullptr, factory },   { false, nullptr, other },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.next ? "next from " : "previous from ") + (c.from ? c.from->name : "nothing"));
        // The selection is cleared first so that every call is a change and sends exactly one
        // report.
        browser.getPresetList().deselectAllRows();
        reports.reports.clear();
        if (c.next)
            browser.nextPreset(c.from);
        else
            browser.previousPreset(c.from);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].what, "preset");
        EXPECT_EQ(reports.reports[0].object, c.selects);
    }

    // A single preset selects itself again, which changes nothing and sends nothing; an empty list
    // has nothing to select.
    browser.setPresets({ user });
    browser.setSelectedPreset(user);
    reports.reports.clear();
    browser.nextPreset(user);
    browser.previousPreset(user);
    // An empty list has nothing to select, so neither call reports anything.
    browser.setPresets({});
    browser.nextPreset(user);
    browser.previousPreset(nullptr);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(BrowserTest, OverwriteAndDeleteAreConfirmedFirst)
{
    browser.setSelectedPreset(user);
    reports.reports.clear();
    ConfirmDialog& confirm = browser.getConfirmDialog();

    // Save opens the confirm dialog set to Overwrite, and only its action button sends the "save"
    // report.
    click(browser.getSaveButton());
    EXPECT_TRUE(confirm.isVisible());
    EXPECT_EQ(confirm.getAction(), ConfirmDialog::Overwrite);
    click(confirm.getActionButton());
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_EQ(reports.names(), std::vector<juce::String> { "save" });

    click(browser.getDeleteButton());
    EXPECT_EQ(confirm.getAction(), ConfirmDialog::Delete);
    // Cancel sends nothing, so the count stays at 1.
    click(confirm.getCancelButton());
    EXPECT_EQ(reports.reports.size(), 1u);

    click(browser.getDeleteButton());
    click(confirm.getActionButton());
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[1].what, "delete");
    // The delete is reported with no selected row, so the selection is cleared before the report.
    EXPECT_EQ(reports.reports[1].selectedPresetRow, -1);
    // Nothing is loaded any more: neither can be asked for until a preset is chosen.
    EXPECT_FALSE(browser.getSaveButton().isEnabled());
    EXPECT_FALSE(browser.getDeleteButton().isEnabled());
    // Choosing a preset enables Save again.
    browser.setSelectedPreset(other);
    EXPECT_TRUE(browser.getSaveButton().isEnabled());
}

TEST_F(BrowserTest, AQuestionNeverOutlivesItsPresetOrTheBrowser)
{
    ConfirmDialog& confirm = browser.getConfirmDialog();
    SaveAsDialog& saveAs = browser.getSaveAsDialog();
    browser.setSelectedPreset(user);
    click(browser.getDeleteButton());

    // The list is handed over again with the same preset: the question stays.
    browser.setPresets({ factory, user, other });
    browser.setSelectedPreset(user);
    EXPECT_TRUE(confirm.isVisible());
    // The header's arrows chose another preset: the question was about the first one.
    browser.setSelectedPreset(other);
    EXPECT_FALSE(confirm.isVisible());

    // Both dialogs are opened, and hiding the browser closes them; showing it again does not bring
    // them back.
    click(browser.getDeleteButton());
    click(browser.getSaveAsButton());
    EXPECT_TRUE(saveAs.isVisible());
    browser.setVisible(false);
    browser.setVisible(true);
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_FALSE(saveAs.isVisible());
}

TEST_F(BrowserTest, DoneHidesTheBrowserAndShowingItFocusesThePresetList)
{
    // The parent is put on the desktop so the list can take keyboard focus, and taken off again at
    // the end.
    editor.addToDesktop(0);
    editor.setVisible(true);
    browser.setVisible(false);
    browser.setVisible(true);
    EXPECT_TRUE(browser.getPresetList().hasKeyboardFocus(true));
    click(browser.getDoneButton());
    EXPECT_FALSE(browser.isVisible());
    editor.removeFromDesktop();
}

TEST_F(BrowserTest, TheListsAndButtonsShareTheAreaLeftOfThePackView)
{
    // 1400 x 451 at scale 1, the instrument's ten categories in three rows of tags: with the pack
    // view its 30 % stay free.
    const std::vector<juce::String> instrumentCategories { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs",
                                                           "Keys",        "Lead", "Mpe",  "Pads",         "Sequence" };
    // With the pack view, the column starts at 426: about 30 % of 1400, plus the 6 px margin.
    // Search and the preset list end at 1392 in both cases (426 + 966, 769 + 623, 6 + 1386, 496 +
    // 896). Tags sit under the folders, from 275 to 400, beside the list, which runs from 50 to
    // 400.
    const struct
    {
        bool packView;
        juce::Rectangle<int> search, folders, presetList, tags;
        int buttonX[4];
    } cases[] = {
        { true, { 426, 6, 966, 37 }, { 426, 50, 329, 218 }, { 769, 50, 623, 350 }, { 426, 275, 329, 125 },
          { 426, 671, 916, 1161 } },
        { false, { 6, 6, 1386, 37 }, { 6, 50, 476, 218 }, { 496, 50, 896, 350 }, { 6, 275, 476, 125 },
          { 6, 356, 706, 1056 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.packView);
        PresetBrowser shown(instrumentCategories, c.packView);
        shown.setBounds(0, 0, 1400, 451);
        EXPECT_EQ(shown.getSearchField().getBounds(), c.search);
        EXPECT_EQ(shown.getFolderList().getBounds(), c.folders);
        EXPECT_EQ(shown.getPresetList().getBounds(), c.presetList);
        EXPECT_EQ(shown.getCategoriesSelector().getBounds(), c.tags);
        EXPECT_EQ(shown.getPresetList().getRowHeight(), 40);
        juce::TextButton* buttons[] = { &shown.getSaveButton(), &shown.getSaveAsButton(), &shown.getDeleteButton(),
                                        &shown.getDoneButton() };
        // Four buttons 6 px apart fill the rest of the width: 426 + 3 * 245 + 239 = 1400, and 6 +
        // 3 * 350 + 344 = 1400. All of them sit at y 408 and are 36 high.
        const int width = c.packView ? 239 : 344;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->getBounds(), juce::Rectangle<int>(c.buttonX[i], 408, width, 36)) << i;
        // The confirm dialog covers the whole browser.
        EXPECT_EQ(shown.getConfirmDialog().getBounds(), shown.getLocalBounds());
    }
}
