/*
 * Drives an editor over a writable preset library through the header's save, save-as and delete
 * handlers and the editor's load and delete calls. Each test checks the shown name, the library's
 * loaded preset, the browser list and the alert overlay. The PresetEditorTest rig supplies
 * processor, editor, header and library, and helpers such as writeUserPreset, restart and find.
 * Each test writes any user preset it needs and then calls restart before it touches the editor.
 */
#include "support/PresetEditorRig.h"

#include <functional>
#include <memory>
#include <vector>

// The editor's answers to the header and the browser over the instrument's own preset library.
class EditorEventsTest : public PresetEditorTest
{
protected:
    // Sets Volume in decibels by the host's path: the value is mapped into the parameter's 0-to-1
    // range and sent with setValueNotifyingHost, as an automation change would be.
    void setVolume(float decibels)
    {
        juce::RangedAudioParameter& parameter = *processor->getParameterTree().getParameter("Volume");
        parameter.setValueNotifyingHost(parameter.convertTo0to1(decibels));
    }
    // The raw value is in decibels, so results compare directly with the numbers given to
    // setVolume.
    float volume() { return processor->getParameterTree().getRawParameterValue("Volume")->load(); }

    // Ticks before reading, because the header takes the preset name and its modified star only at
    // the editor's tick.
    juce::String shownName()
    {
        GuiTest::tick(*editor);
        return header->getPresetNameButton().getButtonText();
    }

    // The browser model's current elements, compared by pointer to tell whether a failed action
    // changed or rebuilt the list.
    std::vector<PresetObject*> listed() { return browser().getPresetModel().getElements(); }
};

TEST_F(EditorEventsTest, SavingOverTheLoadedPresetTakesAwayItsStar)
{
    writeUserPreset("My Pad", { "pads" });
    restart();
    editor->setPreset(find("MY PAD"));
    // A change after loading marks the preset as modified, which shows as a leading star.
    setVolume(-20.0f);
    ASSERT_EQ(shownName(), "*MY PAD");

    // Saving over the loaded preset stores the current state: the star goes, the preset stays
    // loaded and selected, and Volume keeps the saved -20 dB.
    header->onSavePreset();
    EXPECT_EQ(shownName(), "MY PAD");
    EXPECT_EQ(library->getLoadedPreset(), find("MY PAD"));
    EXPECT_EQ(selectedRowName(), "MY PAD");
    EXPECT_NEAR(volume(), -20.0f, 0.1f);
    // The next change marks it again.
    setVolume(-10.0f);
    EXPECT_EQ(shownName(), "*MY PAD");
}

TEST_F(EditorEventsTest, OnceTheLoadedPresetIsDeletedTheHeaderShowsWhatTheSavedStateRestores)
{
    const struct
    {
        const char* name;
        bool modifiedBefore;
        const char* shown;
    } cases[] = {
        { "as loaded", false, "DEFAULT" },
        { "modified", true, "*DEFAULT" },
    };
    // Each case starts from a freshly written user preset and a restarted rig. The user folder is
    // removed at the end of each case so the next one writes into an empty folder.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeUserPreset("My Pad", { "pads" });
        restart();
        editor->setPreset(find("MY PAD"));
        if (c.modifiedBefore)
            setVolume(-20.0f);
        ASSERT_EQ(shownName(), c.modifiedBefore ? "*MY PAD" : "MY PAD");

        // Deleting the loaded preset falls back to the default. Whether the star carries over
        // depends on whether the state was modified before the delete.
        header->onDeletePreset();
        ASSERT_EQ(find("MY PAD"), nullptr);
        EXPECT_EQ(shownName(), c.shown);
        // The state the host saves now names the default preset, and a new instance restoring it
        // shows the same.
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        // The saved state is XML in JUCE's binary wrapper. Its PresetName attribute holds the
        // mixed-case name, while the header shows the name upper-cased.
        const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getStringAttribute("PresetName"), "Default");
        // Restoring the saved state into a restarted rig must reproduce the same header text, star
        // included.
        restart();
        processor->setStateInformation(state.getData(), (int) state.getSize());
        EXPECT_EQ(shownName(), c.shown);
        userFolder().deleteRecursively();
    }

    // A change after the deletion marks the default too, as the state then saves it.
    writeUserPreset("My Pad", { "pads" });
    restart();
    editor->setPreset(find("MY PAD"));
    header->onDeletePreset();
    ASSERT_EQ(shownName(), "DEFAULT");
    setVolume(-10.0f);
    EXPECT_EQ(shownName(), "*DEFAULT");
    EXPECT_TRUE(library->isModified());
}

TEST_F(EditorEventsTest, SavingUnderAFactoryPresetsNameLoadsTheNewUserPreset)
{
    setVolume(-12.0f);
    // The name is taken by a factory preset, yet the save makes a user preset and loads it with
    // the values that were playing.
    header->onSavePresetAs("Grand Piano", { "keys" });
    Preset* loaded = library->getLoadedPreset();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isUser());
    EXPECT_EQ(loaded->name, "GRAND PIANO");
    // What was playing, not the factory preset's -3 dB.
    EXPECT_NEAR(volume(), -12.0f, 0.1f);
    EXPECT_EQ(shownName(), "GRAND PIANO");
    // The browser selects the new preset's row; the row is checked not to be negative before it is
    // cast to size_t.
    const int row = browser().getPresetList().getSelectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(listed()[(size_t) row], loaded);
}

TEST_F(EditorEventsTest, AFailedSaveLoadOrDeleteLeavesTheListAsItWasAndSaysSo)
{
    // Built with no data and never added to the library, so selecting it cannot load.
    Preset stray("STRAY", nullptr, {}, {}); // a preset the library never listed
    const struct
    {
        const char* name;
        std::function<void()> fail;
        const char* message;
    } cases[] = {
        { "save where a file stands in the user folder's place",
          [&] {
              // userFolder().create() makes an empty file at the folder's path, so the save has no
              // directory to write into. A failing ASSERT here returns only from the lambda.
              userFolder().deleteRecursively();
              ASSERT_TRUE(userFolder().create().wasOk());
              header->onSavePresetAs("New Sound", {});
          },
          "The preset could not be saved." },
        { "delete a factory preset", [&] { editor->deletePreset(find("ACID BASS")); }, "The preset could not be deleted." },
        { "load a preset the library does not hold", [&] { editor->onPresetSelected(&stray); },
          "The preset could not be loaded." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case restarts and opens the browser first, so the list the browser holds before the
        // failure can be compared with the list after it.
        restart();
        click(header->getPresetNameButton());
        ASSERT_TRUE(browser().isVisible());
        const std::vector<PresetObject*> before = listed();
        Preset* loaded = library->getLoadedPreset();

        // After the failure, the listed pointers and the loaded preset must be unchanged, and the
        // alert must be up with the case's message.
        c.fail();
        EXPECT_EQ(listed(), before);
        EXPECT_EQ(library->getLoadedPreset(), loaded);
        AlertOverlay& alert = header->getOverlaysManager().getAlert();
        EXPECT_TRUE(alert.isVisible());
        EXPECT_EQ(alert.getMessageLabel().getText(), c.message);
    }

    // Choosing the preset already loaded is no failure.
    restart();
    editor->onPresetSelected(library->getLoadedPreset());
    EXPECT_FALSE(header->getOverlaysManager().getAlert().isVisible());
}
