/*
 * Runs the browser end to end through the editor's header, over a processor and its preset
 * library, with fixture helpers from PresetEditorTest such as restart, find, folder, listedNames
 * and selectedRowName. The helpers here open the browser from the header's name button, pick
 * folders and rows by name through the list models, click tags and favourite stars, and read the
 * Volume parameter both from the processor and from saved plist preset files. The tests check
 * loading, filtering, keeping filters and favourites, save-as, overwrite, delete and the header's
 * arrows. The last two tests compare snapshots at three scales and with each dialog open.
 */
#include "support/PresetEditorRig.h"
#include "ui/LookAndFeel/LookAndFeelProbes.h"
#include "ui/UI/WebLinkOpener.h"

#include <memory>
#include <vector>

// The browser as a musician uses it: through the header, over the instrument's own processor and
// preset library, with the editor's answers.

namespace
{
// keyPressed is called directly, then pending messages are dispatched so any load a key starts has
// finished before the checks.
void pressKey(juce::Component& component, int key)
{
    component.keyPressed(juce::KeyPress(key));
    GuiTest::dispatchPendingMessages();
}

// Every preset's name in list order with no filter applied, as the first test expects.
const std::vector<juce::String> allPresets { "DEFAULT",       "ACID BASS", "GLASS LEAD", "GRAND PIANO",
                                             "PIANIST",       "REROVEZ EVUVO", "SOFT PAD", "WOBBLE BASS" };
} // namespace

class PresetBrowsingTest : public PresetEditorTest
{
protected:
    // The name button is clicked only when the browser is hidden; the assert then requires that it
    // is shown.
    void openBrowser()
    {
        if (!browser().isVisible())
            click(header->getPresetNameButton());
        ASSERT_TRUE(browser().isVisible());
    }

    void chooseFolder(const juce::String& name)
    {
        // The folder's index in the folder model is its row, so selectRow takes the same selection
        // path a click would.
        browser().getFolderList().selectRow(browser().getFolderModel().getIndexOfElement(folder(name)));
    }

    void chooseRow(const juce::String& name)
    {
        // Rows follow the model's element order, so an element's index is its row.
        const auto& elements = browser().getPresetModel().getElements();
        for (size_t row = 0; row < elements.size(); ++row)
            if (elements[row]->name == name)
            {
                browser().getPresetList().selectRow((int) row);
                return;
            }
        ADD_FAILURE() << name << " is not listed";
    }

    void clickTag(CategoriesSelector& selector, const juce::String& text)
    {
        for (juce::ToggleButton* tag : selector.getTags())
            if (tag->getButtonText() == text)
                return click(*tag);
        ADD_FAILURE() << "no tag " << text;
    }

    void clickStar(const juce::String& name)
    {
        const auto& elements = browser().getPresetModel().getElements();
        for (size_t row = 0; row < elements.size(); ++row)
            if (elements[row]->name == name)
            {
                // getComponentForRowNumber gives no component for a row that is not on screen,
                // hence the assert.
                auto* item = dynamic_cast<BrowserListBoxItem*>(browser().getPresetList().getComponentForRowNumber((int) row));
                ASSERT_NE(item, nullptr);
                return click(item->getButton());
            }
        ADD_FAILURE() << name << " is not listed";
    }

    juce::String shownName()
    {
        // updateUI refreshes the button first, so its text shows the current state, including the
        // leading "*" after an edit.
        header->updateUI();
        return header->getPresetNameButton().getButtonText();
    }

    void setVolume(float decibels)
    {
        // setValueNotifyingHost takes a normalised 0..1 value, so the decibels go through
        // convertTo0to1.
        processor->getParameterTree().getParameter("Volume")->setValueNotifyingHost(
            processor->getParameterTree().getParameter("Volume")->convertTo0to1(decibels));
    }

    // The raw value is in the parameter's own units, decibels here.
    float volume() { return processor->getParameterTree().getRawParameterValue("Volume")->load(); }

    // The value of "Volume" in a preset file.
    float volumeIn(const juce::File& file)
    {
        // The plist's first child is taken as a dict whose children alternate key and value, and
        // the text after the "Volume" key is returned. -1000 marks an unparsable file or a missing
        // dict or key; i + 1 < count stops before a last key that has no value.
        const auto plist = juce::parseXML(file);
        if (plist == nullptr || plist->getChildElement(0) == nullptr)
            return -1000.0f;
        const juce::XmlElement* dict = plist->getChildElement(0);
        for (int i = 0; i + 1 < dict->getNumChildElements(); ++i)
            if (dict->getChildElement(i)->getAllSubText() == "Volume")
                return dict->getChildElement(i + 1)->getAllSubText().getFloatValue();
        return -1000.0f;
    }

    juce::StringArray userFiles()
    {
        juce::StringArray names;
        // Files only, not recursive; sort(false) sorts case-sensitively so the comparison is
        // stable.
        for (const juce::File& file : userFolder().findChildFiles(juce::File::findFiles, false, "*"))
            names.add(file.getFileName());
        names.sort(false);
        return names;
    }
};

TEST_F(PresetBrowsingTest, BrowsingShowsTheFoldersThePresetsAndTheLoadedPresetsPack)
{
    openBrowser();
    std::vector<juce::String> folders;
    for (PresetObject* object : browser().getFolderModel().getElements())
        folders.push_back(object->name);
    // Folders come in the fixed order of ALL, USER and FAVOURITES first, then the packs.
    EXPECT_EQ(folders, (std::vector<juce::String> { "ALL", "USER", "FAVOURITES", "BANK A", "BANK B", "ZETA" }));
    EXPECT_EQ(listedNames(), allPresets);
    EXPECT_EQ(selectedRowName(), "REROVEZ EVUVO");
    PresetPackInfoView& pack = browser().getPackInfoView();
    EXPECT_EQ(pack.getNameLabel().getText(), "Bank A");
    EXPECT_EQ(pack.getPresetCountLabel().getText(), "4 presets");
    EXPECT_TRUE(pack.getWebButton().isVisible());
    std::vector<juce::String> opened;
    {
        // The launcher catches link openings only within the braces, so opened is complete once
        // the scope ends.
        const WebLinkOpener::ScopedLauncher recorder([&](const juce::URL& url) { opened.push_back(url.toString(true)); });
        click(pack.getWebButton());
    }
    EXPECT_EQ(opened, std::vector<juce::String> { "https://krelix.example/packs/bank-a" });

    // A click on a row loads that preset; the keys move on and load each preset they reach.
    chooseRow("GRAND PIANO");
    EXPECT_EQ(library->getLoadedPreset(), find("GRAND PIANO"));
    EXPECT_NEAR(volume(), -3.0f, 0.05f);
    EXPECT_EQ(shownName(), "GRAND PIANO");
    // Down moves to PIANIST and loads it. The pack view follows the loaded preset's pack: Zeta has
    // one preset and no link, so its web button hides.
    pressKey(browser().getPresetList(), juce::KeyPress::downKey);
    EXPECT_EQ(library->getLoadedPreset(), find("PIANIST"));
    EXPECT_EQ(pack.getNameLabel().getText(), "Zeta");
    EXPECT_EQ(pack.getPresetCountLabel().getText(), "1 presets");
    EXPECT_FALSE(pack.getWebButton().isVisible());
    pressKey(browser().getPresetList(), juce::KeyPress::upKey);
    // Two steps up from PIANIST pass GRAND PIANO and end on GLASS LEAD, which leaves Save and
    // Delete disabled.
    pressKey(browser().getPresetList(), juce::KeyPress::upKey);
    EXPECT_EQ(shownName(), "GLASS LEAD");
    EXPECT_FALSE(browser().getSaveButton().isEnabled());
    EXPECT_FALSE(browser().getDeleteButton().isEnabled());
}

TEST_F(PresetBrowsingTest, FoldersCategoriesAndSearchTextFilterTheList)
{
    // Tags are clicked in order, so a repeated one switches off again. Two categories list either
    // ("BASS" or "KEYS" gives five), the search matches names in any case ("Pia"), and a folder, a
    // tag and a search together list only the presets that pass all three.
    const struct
    {
        const char* name;
        const char* folderName;
        std::vector<juce::String> tags;
        const char* search;
        std::vector<juce::String> listed;
    } cases[] = {
        { "a pack", "BANK B", {}, "", { "SOFT PAD", "WOBBLE BASS" } },
        { "the user's", "USER", {}, "", { "MY PAD" } },
        { "one category", "", { "BASS" }, "", { "ACID BASS", "WOBBLE BASS" } },
        { "either of two", "", { "BASS", "KEYS" }, "", { "ACID BASS", "GRAND PIANO", "PIANIST", "REROVEZ EVUVO", "WOBBLE BASS" } },
        { "a tag on and off", "", { "BASS", "KEYS", "BASS" }, "", { "GRAND PIANO", "PIANIST", "REROVEZ EVUVO" } },
        { "any case", "", {}, "Pia", { "GRAND PIANO", "PIANIST" } },
        { "all three", "BANK A", { "KEYS" }, "o", { "GRAND PIANO", "REROVEZ EVUVO" } },
        { "nothing", "", {}, "zzz", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts over with My Pad written and the instrument restarted, so the filters
        // of the previous case do not carry over.
        writeUserPreset("My Pad", { "pads" });
        restart();
        openBrowser();
        if (juce::String(c.folderName).isNotEmpty())
            chooseFolder(c.folderName);
        for (const juce::String& tag : c.tags)
            clickTag(browser().getCategoriesSelector(), tag);
        if (juce::String(c.search).isNotEmpty())
            type(browser().getSearchField(), c.search);
        EXPECT_EQ(listedNames(), c.listed);
        // The loaded preset stays selected while it is listed.
        const bool listed = std::find(c.listed.begin(), c.listed.end(), "REROVEZ EVUVO") != c.listed.end();
        // A filtered-out loaded preset loses its row selection but stays loaded: filtering never
        // loads anything.
        EXPECT_EQ(selectedRowName(), listed ? "REROVEZ EVUVO" : "");
        EXPECT_EQ(library->getLoadedPreset(), find("REROVEZ EVUVO"));
    }
}

TEST_F(PresetBrowsingTest, AnEditorOpenedAgainShowsWhatFiltersItsList)
{
    openBrowser();
    chooseFolder("BANK A");
    clickTag(browser().getCategoriesSelector(), "KEYS");
    type(browser().getSearchField(), "o");
    const std::vector<juce::String> filtered { "GRAND PIANO", "REROVEZ EVUVO" };
    ASSERT_EQ(listedNames(), filtered);

    // Closed and opened again on the same instance: the library kept the filter.
    header = nullptr;
    editor = std::make_unique<Editor>(*processor, new FixtureDesign(*processor->getKernel()->getParameters()),
                                      new FixtureBuilder());
    editor->stopTimer();
    header = &editor->getHeader();
    openBrowser();
    EXPECT_EQ(listedNames(), filtered);
    const int bankA = browser().getFolderModel().getIndexOfElement(folder("BANK A"));
    EXPECT_EQ(browser().getFolderList().getSelectedRow(), bankA);
    EXPECT_EQ(browser().getSearchField().getText(), "o");
    EXPECT_EQ(browser().getCategoriesSelector().getSelectedCategories(), std::vector<juce::String> { "keys" });
    EXPECT_EQ(selectedRowName(), "REROVEZ EVUVO");
    EXPECT_EQ(library->getLoadedPreset(), find("REROVEZ EVUVO")) << "showing the filter loads nothing";

    // And the filter shown is the one in force: clearing the search text widens the list.
    type(browser().getSearchField(), "");
    // Clearing the search leaves BANK A with KEYS, still the same two presets; switching to ALL
    // adds PIANIST from the Zeta pack.
    EXPECT_EQ(listedNames(), (std::vector<juce::String> { "GRAND PIANO", "REROVEZ EVUVO" }));
    chooseFolder("ALL");
    EXPECT_EQ(listedNames(), (std::vector<juce::String> { "GRAND PIANO", "PIANIST", "REROVEZ EVUVO" }));
}

TEST_F(PresetBrowsingTest, FavouritesLastThroughAFreshLibrary)
{
    // A separate processor reads the library as stored, so a result of true means the star was
    // saved and not just held in memory.
    const auto isFavouriteInAFreshLibrary = [this](const juce::String& name) {
        const auto fresh = makeProcessor();
        for (Preset* preset : fresh->getPresetManager()->getPresets())
            if (preset->name == name)
                return preset->favourite;
        ADD_FAILURE() << name << " is missing";
        return false;
    };

    openBrowser();
    clickStar("GRAND PIANO");
    EXPECT_TRUE(find("GRAND PIANO")->favourite);
    // The star changes nothing else: no load, no selection.
    EXPECT_EQ(library->getLoadedPreset(), find("REROVEZ EVUVO"));
    EXPECT_EQ(selectedRowName(), "REROVEZ EVUVO");
    // FAVOURITES lists only the starred preset.
    chooseFolder("FAVOURITES");
    EXPECT_EQ(listedNames(), std::vector<juce::String> { "GRAND PIANO" });
    EXPECT_TRUE(isFavouriteInAFreshLibrary("GRAND PIANO"));

    // Removing the star inside FAVOURITES drops the preset from the list at once, and from storage
    // too.
    clickStar("GRAND PIANO");
    EXPECT_FALSE(find("GRAND PIANO")->favourite);
    EXPECT_TRUE(listedNames().empty());
    EXPECT_FALSE(isFavouriteInAFreshLibrary("GRAND PIANO"));
}

TEST_F(PresetBrowsingTest, SaveAsWritesAUserPresetAndLoadsIt)
{
    openBrowser();
    // A changed parameter marks the shown name with a leading "*".
    setVolume(-12.0f);
    EXPECT_EQ(shownName(), "*REROVEZ EVUVO");
    click(browser().getSaveAsButton());
    SaveAsDialog& dialog = browser().getSaveAsDialog();
    ASSERT_TRUE(dialog.isVisible());
    // The selected preset is suggested, with its categories.
    EXPECT_EQ(dialog.getNameField().getText(), "REROVEZ EVUVO");
    EXPECT_EQ(dialog.getCategoriesSelector().getSelectedCategories(), (std::vector<juce::String> { "pads", "keys" }));

    type(dialog.getNameField(), "My Lead");
    // KEYS switches off and LEAD on, so the saved categories become pads and lead.
    clickTag(dialog.getCategoriesSelector(), "KEYS");
    clickTag(dialog.getCategoriesSelector(), "LEAD");
    pressKey(dialog.getNameField(), juce::KeyPress::returnKey);
    EXPECT_FALSE(dialog.isVisible());

    // The file is named as typed, plus ".sprxs"; the preset is then listed under the upper-case
    // name "MY LEAD".
    EXPECT_EQ(userFiles(), juce::StringArray("My Lead.sprxs"));
    EXPECT_NEAR(volumeIn(userFolder().getChildFile("My Lead.sprxs")), volume(), 1e-3f);
    EXPECT_NEAR(volume(), -12.0f, 0.1f);
    Preset* saved = find("MY LEAD");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(library->getPresetCategories(saved), (std::vector<juce::String> { "pads", "lead" }));
    EXPECT_EQ(library->getLoadedPreset(), saved);
    EXPECT_EQ(selectedRowName(), "MY LEAD");
    EXPECT_TRUE(browser().getSaveButton().isEnabled());
    EXPECT_TRUE(browser().getDeleteButton().isEnabled());
    EXPECT_EQ(shownName(), "MY LEAD");
    // The pack view now shows the user's own presets.
    EXPECT_EQ(browser().getPackInfoView().getNameLabel().getText(), "User Presets");

    // A name that cannot name a file is refused before the library is asked.
    click(browser().getSaveAsButton());
    type(dialog.getNameField(), "../Escaped");
    EXPECT_FALSE(dialog.getSaveButton().isEnabled());
    pressKey(dialog.getNameField(), juce::KeyPress::returnKey);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(userFiles(), juce::StringArray("My Lead.sprxs"));
    // No file appears outside the user folder either.
    EXPECT_FALSE(userFolder().getParentDirectory().getChildFile("Escaped.sprxs").exists());
}

TEST_F(PresetBrowsingTest, AnOverwriteIsConfirmedAndOnlyUserPresetsCanBeOverwritten)
{
    writeUserPreset("My Pad", { "pads" });
    restart();
    openBrowser();
    // Save stays disabled while REROVEZ EVUVO is loaded, and becomes enabled once the user preset
    // is chosen.
    EXPECT_FALSE(browser().getSaveButton().isEnabled());
    chooseRow("MY PAD");
    ASSERT_TRUE(browser().getSaveButton().isEnabled());
    setVolume(-20.0f);
    EXPECT_EQ(shownName(), "*MY PAD");

    click(browser().getSaveButton());
    ConfirmDialog& confirm = browser().getConfirmDialog();
    ASSERT_TRUE(confirm.isVisible());
    EXPECT_EQ(confirm.getMessageLabel().getText(), "Are your sure you want to overwrite this preset?");
    click(confirm.getCancelButton());
    // Cancel leaves the file with the volume it was written with, -9 dB.
    EXPECT_NEAR(volumeIn(userFolder().getChildFile("My Pad.sprxs")), -9.0f, 1e-3f);

    click(browser().getSaveButton());
    click(confirm.getActionButton());
    // Confirming writes the current volume into the same file. No new file appears, the categories
    // stay the same, and the preset stays loaded and selected.
    EXPECT_NEAR(volumeIn(userFolder().getChildFile("My Pad.sprxs")), volume(), 1e-3f);
    EXPECT_NEAR(volume(), -20.0f, 0.1f);
    EXPECT_EQ(userFiles(), juce::StringArray("My Pad.sprxs"));
    EXPECT_EQ(library->getPresetCategories(find("MY PAD")), std::vector<juce::String> { "pads" });
    EXPECT_EQ(library->getLoadedPreset(), find("MY PAD"));
    EXPECT_EQ(selectedRowName(), "MY PAD");
}

TEST_F(PresetBrowsingTest, ADeleteIsConfirmedAndLeavesNothingToSaveOver)
{
    writeUserPreset("My Pad", { "pads" });
    restart();
    openBrowser();
    // A save-as first: its name is what an overwrite without a loaded preset would use.
    click(browser().getSaveAsButton());
    type(browser().getSaveAsDialog().getNameField(), "Keep Me");
    click(browser().getSaveAsDialog().getSaveButton());
    ASSERT_EQ(library->getLoadedPreset(), find("KEEP ME"));
    // The saved volume is kept so the test can show later that nothing writes over this file.
    const float kept = volumeIn(userFolder().getChildFile("Keep Me.sprxs"));

    chooseRow("MY PAD");
    click(browser().getDeleteButton());
    ConfirmDialog& confirm = browser().getConfirmDialog();
    EXPECT_EQ(confirm.getMessageLabel().getText(), "Are you sure you want to delete this preset?");
    // Confirming removes both the file and the preset, after which nothing is loaded or selected.
    click(confirm.getActionButton());
    EXPECT_EQ(userFiles(), juce::StringArray("Keep Me.sprxs"));
    EXPECT_EQ(find("MY PAD"), nullptr);
    const std::vector<juce::String> listed = listedNames();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "MY PAD"), 0);
    EXPECT_EQ(library->getLoadedPreset(), nullptr);
    EXPECT_EQ(selectedRowName(), "");

    // Nothing is loaded: an overwrite would write this sound over "Keep Me", so it cannot be
    // asked for, and nothing more can be deleted.
    EXPECT_FALSE(browser().getSaveButton().isEnabled());
    EXPECT_FALSE(browser().getDeleteButton().isEnabled());
    // A parameter change after the delete leaves Keep Me's file as it was.
    setVolume(-30.0f);
    EXPECT_FLOAT_EQ(volumeIn(userFolder().getChildFile("Keep Me.sprxs")), kept);

    // A factory preset is never deleted, even when asked for directly.
    chooseRow("ACID BASS");
    EXPECT_FALSE(browser().getDeleteButton().isEnabled());
    // The header's delete handler is called directly, past the disabled button, and it still keeps
    // the preset.
    header->onDeletePreset();
    EXPECT_NE(find("ACID BASS"), nullptr);
}

TEST_F(PresetBrowsingTest, WithNoPresetLoadedAnOverwriteNeverWritesANamelessFile)
{
    // With empty saved state the restart loads no preset, as the assert that follows requires.
    bytes = juce::MemoryBlock();
    restart();
    ASSERT_EQ(library->getLoadedPreset(), nullptr);
    // The user folder is created so that an empty listing shows that nothing was written, not just
    // that the folder is missing.
    ASSERT_TRUE(userFolder().createDirectory().wasOk());
    header->onSavePreset();
    EXPECT_TRUE(userFiles().isEmpty());
}

TEST_F(PresetBrowsingTest, TheArrowsStepThroughTheListAndWrapRound)
{
    // Starting from REROVEZ EVUVO: next gives SOFT PAD, then WOBBLE BASS, then wraps round to
    // DEFAULT; previous goes back through WOBBLE BASS to SOFT PAD.
    const std::vector<std::pair<bool, const char*>> steps {
        { true, "SOFT PAD" }, { true, "WOBBLE BASS" }, { true, "DEFAULT" }, { false, "WOBBLE BASS" },
        { false, "SOFT PAD" },
    };
    for (const auto& [next, expected] : steps)
    {
        SCOPED_TRACE(expected);
        // The cast gives both arms of the conditional the common Button type.
        click(next ? static_cast<juce::Button&>(header->getNextArrow()) : header->getPreviousArrow());
        EXPECT_EQ(library->getLoadedPreset(), find(expected));
        EXPECT_EQ(shownName(), expected);
    }
}

TEST_F(PresetBrowsingTest, AnArrowTakesAwayAQuestionAskedAboutThePresetBefore)
{
    writeUserPreset("My Pad", { "pads" });
    restart();
    openBrowser();
    chooseRow("MY PAD");
    click(browser().getDeleteButton());
    ASSERT_TRUE(browser().getConfirmDialog().isVisible());
    // Next loads PIANIST, the row after MY PAD; the pending delete question closes and the file
    // survives.
    click(header->getNextArrow());
    EXPECT_EQ(library->getLoadedPreset(), find("PIANIST"));
    EXPECT_FALSE(browser().getConfirmDialog().isVisible());
    EXPECT_EQ(userFiles(), juce::StringArray("My Pad.sprxs"));
}

// ---------------------------------------------------------------------------------------------
// Snapshots

using PresetBrowserDrawing = PresetBrowsingTest;

TEST_F(PresetBrowserDrawing, TheBrowserAtEachScale)
{
    writeUserPreset("My Pad", { "pads" });
    restart();
    openBrowser();
    clickStar("GRAND PIANO");
    clickTag(browser().getCategoriesSelector(), "KEYS");
    for (const float scale : { 0.5f, 1.0f, 1.2f })
    {
        SCOPED_TRACE(scale);
        layOut(scale);
        const juce::Image image = snapshot(*editor, scaleName(scale));
        const juce::Point<int> origin = browser().getPosition();
        // Gives a child's bounds in editor coordinates: a direct child of the browser is offset by
        // the browser's position, and a grandchild also by its parent's position. Only those two
        // levels are handled.
        const auto in = [&](juce::Component& child) {
            return child.getBounds() + origin + (child.getParentComponent() != &browser()
                                                     ? child.getParentComponent()->getPosition()
                                                     : juce::Point<int>());
        };

        // The panel colour is the background overlaid with a darkened blue at 90 % alpha, sampled
        // 3 px inside the right edge at mid height.
        const juce::Colour panel = Krelix::background.overlaidWith(Krelix::blue.darker(2.0f).withAlpha(0.9f));
        EXPECT_TRUE(pixelNear(image, (origin + juce::Point<int>(browser().getWidth() - 3, browser().getHeight() / 2)).toFloat(), panel));
        // The loaded preset's row is blue, the others alternate their shade.
        juce::ListBox& list = browser().getPresetList();
        const int row = list.getSelectedRow();
        const int rowHeight = list.getRowHeight();
        const juce::Rectangle<int> presets = in(list);
        // With KEYS switched on, the list is GRAND PIANO, PIANIST and REROVEZ EVUVO, so the
        // selected row is 2 and rows 0 and 1 show the two alternating shades.
        EXPECT_TRUE(pixelNear(image, { presets.getRight() - 20.0f, presets.getY() + (row + 0.5f) * rowHeight }, Krelix::blue));
        EXPECT_TRUE(pixelNear(image, { presets.getRight() - 20.0f, presets.getY() + 0.5f * rowHeight },
                              Krelix::background.brighter(0.04f)));
        EXPECT_TRUE(pixelNear(image, { presets.getRight() - 20.0f, presets.getY() + 1.5f * rowHeight },
                              Krelix::background.brighter(0.08f)));
        // The pack's picture and the switched-on tag.
        const juce::Rectangle<int> picture = in(browser().getPackInfoView().getPackImage());
        // The picture's centre is compared with the source image's pixel at (60, 60), within a
        // tolerance of 8.
        EXPECT_TRUE(pixelNear(image, picture.getCentre().toFloat(), presetrig::packPicture().getPixelAt(60, 60), 8));
        for (juce::ToggleButton* tag : browser().getCategoriesSelector().getTags())
            if (tag->getButtonText() == "KEYS")
            {
                const juce::Rectangle<int> keys = tag->getBounds() + in(browser().getCategoriesSelector()).getPosition();
                // The point sits on the tag's vertical centre, 0.6 of its height from its left
                // edge, and is blue while the tag is on.
                EXPECT_TRUE(pixelNear(image, keys.getCentre().toFloat().withX(keys.getX() + keys.getHeight() * 0.6f), Krelix::blue));
            }
        // The Done button has white text ink.
        EXPECT_FALSE(inkOf(image, in(browser().getDoneButton()), juce::Colours::white, Krelix::background.brighter(0.04f)).isEmpty());
    }
}

TEST_F(PresetBrowserDrawing, EachDialogOverTheBrowser)
{
    writeUserPreset("My Pad", { "pads" });
    restart();
    openBrowser();
    chooseRow("MY PAD");
    header->updateUI();
    // Each case gives the button that opens the dialog, the dialog, the text inside it and that
    // text's ink colour.
    const struct
    {
        const char* name;
        juce::Button* opens;
        juce::Component* dialog;
        juce::Component* text;
        juce::Colour ink;
    } cases[] = {
        { "save-as", &browser().getSaveAsButton(), &browser().getSaveAsDialog(),
          &browser().getSaveAsDialog().getTitleLabel(), juce::Colours::white },
        { "overwrite", &browser().getSaveButton(), &browser().getConfirmDialog(),
          &browser().getConfirmDialog().getMessageLabel(), juce::Colours::white },
        { "delete", &browser().getDeleteButton(), &browser().getConfirmDialog(),
          &browser().getConfirmDialog().getMessageLabel(), juce::Colours::white },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        click(*c.opens);
        ASSERT_TRUE(c.dialog->isVisible());
        const juce::Image image = snapshot(*editor, c.name);
        // The text is a child of the dialog, which is a child of the browser, so both offsets are
        // added.
        const juce::Point<int> origin = browser().getPosition() + c.dialog->getPosition();
        const juce::Rectangle<int> text = c.text->getBounds() + origin;
        const juce::Colour frame = Krelix::blue.darker(2.0f);
        // Just inside the text's top-left corner, the dialog's frame colour shows, within a
        // tolerance of 3.
        EXPECT_TRUE(pixelNear(image, text.getTopLeft().toFloat() + juce::Point<float>(2.0f, 2.0f), frame, 3));
        EXPECT_FALSE(inkOf(image, text, c.ink, frame).isEmpty());
        // The dialog is hidden so the next case opens over a clear browser; overwrite and delete
        // share the confirm dialog.
        c.dialog->setVisible(false);
    }
}
