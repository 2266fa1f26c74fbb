/*
 * Tests the two dialogs the browser shows. ConfirmDialog asks before an overwrite or a delete and
 * reports the chosen action to its delegate. SaveAsDialog takes a preset name and categories,
 * refuses names that cannot name a file and reports the save. Answers implements both delegate
 * interfaces and records each call. Shown places a dialog over a 1400 x 451 parent and makes it
 * visible, so a test can check that an answer hides it again.
 */
#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/Preset.h"
#include "ui/UI/Overlays/Browser/ConfirmDialog.h"
#include "ui/UI/Overlays/Browser/SaveAsDialog.h"

#include <memory>
#include <vector>

namespace
{
// One recorder serves both dialog kinds; each answer is appended in call order.
class Answers : public ConfirmDialogDelegate, public SaveAsDialogDelegate
{
public:
    void onConfirm(ConfirmDialog::Action action) override { confirmed.push_back(action); }
    void onSavePresetAs(juce::String name, std::vector<juce::String> categories) override
    {
        saved.push_back({ name, categories });
    }

    struct Save
    {
        juce::String name;
        std::vector<juce::String> categories;
    };
    std::vector<ConfirmDialog::Action> confirmed;
    std::vector<Save> saved;
};

// The key goes straight to the field's keyPressed, with no focus needed; pending messages are then
// dispatched so any effect posted asynchronously has happened before the asserts.
void pressReturn(juce::TextEditor& field)
{
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    GuiTest::dispatchPendingMessages();
}

// A dialog as the browser holds it: over the browser's whole area, hidden until asked.
template <class DialogType>
struct Shown
{
    // Templated on the delegate so the same wrapper takes either delegate interface, including a
    // typed null pointer as used below.
    template <class Delegate>
    explicit Shown(Delegate* answers) : dialog(answers)
    {
        parent.setSize(1400, 451);
        // addChildComponent adds the dialog hidden, so it only shows because of the setVisible
        // call below.
        parent.addChildComponent(dialog);
        dialog.setBounds(parent.getLocalBounds());
        dialog.setVisible(true);
    }

    juce::Component parent;
    DialogType dialog;
};
} // namespace

using DialogsTest = GuiTest;

TEST_F(DialogsTest, TheConfirmDialogAsksAboutItsAction)
{
    Answers answers;
    ConfirmDialog dialog(&answers);
    // A fresh dialog already shows the delete question before setActionButton is ever called.
    EXPECT_EQ(dialog.getActionButton().getButtonText(), "DELETE");
    EXPECT_EQ(dialog.getMessageLabel().getText(), "Are you sure you want to delete this preset?");
    EXPECT_EQ(dialog.getCancelButton().getButtonText(), "CANCEL");

    // Each action with the button text, the textColourOnId outline and the message it must set.
    const struct
    {
        int action;
        const char* button;
        juce::Colour outline;
        const char* message;
    } cases[] = {
        { ConfirmDialog::Overwrite, "SAVE", Krelix::blue, "Are your sure you want to overwrite this preset?" },
        { ConfirmDialog::Delete, "DELETE", Krelix::red, "Are you sure you want to delete this preset?" },
        { 7, "", juce::Colours::transparentBlack, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action);
        // An int outside Overwrite and Delete, cast to Action, leaves an empty text and message
        // and a transparent outline.
        dialog.setActionButton((ConfirmDialog::Action) c.action);
        EXPECT_EQ(dialog.getActionButton().getButtonText(), c.button);
        EXPECT_EQ(dialog.getActionButton().findColour(juce::TextButton::textColourOnId), c.outline);
        EXPECT_EQ(dialog.getMessageLabel().getText(), c.message);
    }
}

TEST_F(DialogsTest, TheConfirmDialogAnswersOnlyThroughItsActionButton)
{
    Answers answers;
    Shown<ConfirmDialog> shown(&answers);
    shown.dialog.setActionButton(ConfirmDialog::Overwrite);
    // Cancel hides the dialog and never calls the delegate.
    click(shown.dialog.getCancelButton());
    EXPECT_FALSE(shown.dialog.isVisible());
    EXPECT_TRUE(answers.confirmed.empty());

    shown.dialog.setVisible(true);
    // The action button reports the current action once, then hides the dialog.
    click(shown.dialog.getActionButton());
    EXPECT_EQ(answers.confirmed, std::vector<ConfirmDialog::Action> { ConfirmDialog::Overwrite });
    EXPECT_FALSE(shown.dialog.isVisible());

    // Without anybody to answer, the action button does nothing at all.
    Shown<ConfirmDialog> alone(static_cast<ConfirmDialogDelegate*>(nullptr));
    // With a null delegate the click is ignored, and even the hiding that follows an answer does
    // not happen.
    click(alone.dialog.getActionButton());
    EXPECT_TRUE(alone.dialog.isVisible());
}

TEST_F(DialogsTest, SaveAsSendsTheNameAsTypedWithTheChosenCategories)
{
    Answers answers;
    Shown<SaveAsDialog> shown(&answers);
    SaveAsDialog& dialog = shown.dialog;
    dialog.getCategoriesSelector().setCategories({ "Bass", "Lead" });
    EXPECT_EQ(dialog.getTitleLabel().getText(), "Save preset as...");
    EXPECT_EQ(dialog.getNameField().getTextToShowWhenEmpty(), "ENTER PRESET NAME...");

    // An empty name cannot be saved, by the button or by Return.
    EXPECT_FALSE(dialog.getSaveButton().isEnabled());
    // Return on an empty name sends nothing and leaves the dialog open, matching the disabled
    // button.
    pressReturn(dialog.getNameField());
    EXPECT_TRUE(answers.saved.empty());
    EXPECT_TRUE(dialog.isVisible());

    // LEAD is clicked before BASS, so the reported categories come in click order, lower-case:
    // lead, bass.
    click(*dialog.getCategoriesSelector().getTags()[1]);
    click(*dialog.getCategoriesSelector().getTags()[0]);
    // Leading and trailing spaces are kept: the name is reported untrimmed.
    type(dialog.getNameField(), " my Lead ");
    EXPECT_TRUE(dialog.getSaveButton().isEnabled());
    pressReturn(dialog.getNameField());
    ASSERT_EQ(answers.saved.size(), 1u);
    EXPECT_EQ(answers.saved[0].name, " my Lead ");
    EXPECT_EQ(answers.saved[0].categories, (std::vector<juce::String> { "lead", "bass" }));
    EXPECT_FALSE(dialog.isVisible());

    // "CANCEL" hides it and sends nothing; the typed name stays for the next time.
    dialog.setVisible(true);
    click(dialog.getCancelButton());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(answers.saved.size(), 1u);
    // Cancelling does not clear the field.
    EXPECT_EQ(dialog.getNameField().getText(), " my Lead ");
}

TEST_F(DialogsTest, SaveAsRefusesANameThatCannotNameAPresetFileAndSaysWhy)
{
    // Each case pairs a typed name with the reason the title must show, in red, when the name is
    // refused.
    const struct
    {
        const char* name;
        const char* reason; // "" for a name that saves
    } cases[] = {
        { "../evil", "A preset name cannot contain / or \\" },
        { "a/b", "A preset name cannot contain / or \\" },
        { "back\\slash", "A preset name cannot contain / or \\" },
        { "..", "A preset name cannot be . or .." },
        { ".", "A preset name cannot be . or .." },
        { "tab\there", "A preset name cannot contain control characters" },
        { "   ", "A preset name cannot be blank" },
        { "...", "" },
        { "Bass: 2 (new)", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Answers answers;
        Shown<SaveAsDialog> shown(&answers);
        SaveAsDialog& dialog = shown.dialog;
        type(dialog.getNameField(), c.name);
        // An empty reason marks a name that must be accepted: "..." is not exactly . or .., and
        // the colon and parentheses in "Bass: 2 (new)" are allowed.
        const bool refused = juce::String(c.reason).isNotEmpty();
        EXPECT_EQ(dialog.getSaveButton().isEnabled(), !refused);
        EXPECT_EQ(dialog.getTitleLabel().getText(), refused ? c.reason : "Save preset as...");
        EXPECT_EQ(dialog.getTitleLabel().findColour(juce::Label::textColourId),
                  refused ? Krelix::red : juce::Colours::white);
        // saveAs is called directly, bypassing the disabled button, so the refusal is checked in
        // the save itself.
        dialog.saveAs();
        EXPECT_EQ(answers.saved.size(), refused ? 0u : 1u);
        // A refused save keeps the dialog open; an accepted one hides it.
        EXPECT_EQ(dialog.isVisible(), refused);
    }
}

TEST_F(DialogsTest, SaveAsSuggestsTheSelectedPresetButNeverTheDefaultOne)
{
    Answers answers;
    Shown<SaveAsDialog> shown(&answers);
    SaveAsDialog& dialog = shown.dialog;
    dialog.getCategoriesSelector().setCategories({ "Bass", "Keys", "Lead" });
    Preset defaultPreset(juce::ValueTree(), nullptr);
    Preset bassLead("BIG BASS", nullptr, {}, {});
    bassLead.kind = Preset::UserFile;

    // Nothing was selected before the DEFAULT preset: the name stays empty.
    dialog.setSelectedPreset(&defaultPreset, {});
    EXPECT_EQ(dialog.getNameField().getText(), "");
    EXPECT_FALSE(dialog.getSaveButton().isEnabled());

    // A user-file preset fills in its name and switches on the matching tags: bass and lead among
    // Bass, Keys and Lead give {true, false, true}.
    dialog.setSelectedPreset(&bassLead, { "bass", "lead" });
    EXPECT_EQ(dialog.getNameField().getText(), "BIG BASS");
    EXPECT_TRUE(dialog.getSaveButton().isEnabled());
    std::vector<bool> on;
    for (juce::ToggleButton* tag : dialog.getCategoriesSelector().getTags())
        on.push_back(tag->getToggleState());
    EXPECT_EQ(on, (std::vector<bool> { true, false, true }));

    // Choosing the default preset again keeps the earlier suggestion, both the name and the
    // categories.
    dialog.setSelectedPreset(&defaultPreset, {});
    EXPECT_EQ(dialog.getNameField().getText(), "BIG BASS");
    EXPECT_EQ(dialog.getCategoriesSelector().getSelectedCategories(), (std::vector<juce::String> { "bass", "lead" }));
}
