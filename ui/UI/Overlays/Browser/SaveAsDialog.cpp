/*
 * Runs the save-as dialog. Every change to the name field goes through whyRefused, which enables
 * "SAVE" and, for a refused name, puts the reason in place of the title. saveAs repeats that check
 * before handing the name and categories to the delegate and hiding. setSelectedPreset prefills
 * the field and reruns the check. resized splits the centred panel into four equal rows: title,
 * name, categories, buttons.
 */
#include "ui/UI/Overlays/Browser/SaveAsDialog.h"

#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetManager.h"

namespace
{
const char* const titleText = "Save preset as...";
} // namespace

SaveAsDialog::SaveAsDialog(SaveAsDialogDelegate* saveDelegate)
    : categoriesSelector(std::make_unique<CategoriesSelector>()),
      delegate(saveDelegate),
      title(std::make_unique<juce::Label>()),
      nameField(std::make_unique<juce::TextEditor>()),
      saveButton(std::make_unique<juce::TextButton>("SAVE")),
      cancelButton(std::make_unique<juce::TextButton>("CANCEL"))
{
    // The categories are kept to one row, so they fit the third panel row.
    categoriesSelector->singleRow = true;
    addAndMakeVisible(*title);
    addAndMakeVisible(*nameField);
    addAndMakeVisible(*categoriesSelector);

    title->setLookAndFeel(&lookAndFeel);
    title->setText(titleText, juce::dontSendNotification);
    title->setJustificationType(juce::Justification::centred);

    styleButton(*cancelButton);
    styleButton(*saveButton);
    cancelButton->setColour(juce::TextButton::textColourOnId, juce::Colours::grey);

    nameField->setColour(juce::TextEditor::backgroundColourId, Krelix::background.brighter(0.04f));
    nameField->setColour(juce::TextEditor::outlineColourId, juce::Colours::white);
    nameField->setColour(juce::TextEditor::focusedOutlineColourId, Krelix::blue);
    nameField->setTextToShowWhenEmpty("ENTER PRESET NAME...", juce::Colours::grey);
    nameField->setSelectAllWhenFocused(true);

    // Cancel only hides; the delegate hears nothing.
    cancelButton->onClick = [this] { setVisible(false); };
    saveButton->onClick = [this] { saveAs(); };
    // Return saves too, through the same checks as the button.
    nameField->onReturnKey = [this] { saveAs(); };
    nameField->onTextChange = [this] { inputTextChanged(); };
    // The field starts empty, so nothing can be saved yet.
    saveButton->setEnabled(false);
}

SaveAsDialog::~SaveAsDialog()
{
    // Each child drops the look-and-feel before the dialog is destroyed.
    title->setLookAndFeel(nullptr);
    saveButton->setLookAndFeel(nullptr);
    cancelButton->setLookAndFeel(nullptr);
}

juce::String SaveAsDialog::whyRefused(const juce::String& name)
{
    // Empty input is not a refusal, only nothing to save. A name the library accepts ends here.
    if (name.isEmpty() || PresetManager::isSafePresetName(name))
        return {};
    // A refused name gets the first reason that matches, in this order. One that matches none is
    // put down to control characters.
    if (name.trim().isEmpty())
        return "A preset name cannot be blank";
    if (name.containsAnyOf("/\\"))
        return "A preset name cannot contain / or \\";
    if (name == "." || name == "..")
        return "A preset name cannot be . or ..";
    return "A preset name cannot contain control characters";
}

void SaveAsDialog::inputTextChanged()
{
    const juce::String name = nameField->getText();
    const juce::String refusal = whyRefused(name);
    // An empty name clears the refusal and restores the title, but "SAVE" still stays disabled.
    saveButton->setEnabled(name.isNotEmpty() && refusal.isEmpty());
    title->setText(refusal.isEmpty() ? juce::String(titleText) : refusal, juce::dontSendNotification);
    title->setColour(juce::Label::textColourId, refusal.isEmpty() ? juce::Colours::white : Krelix::red);
}

void SaveAsDialog::saveAs()
{
    const juce::String name = nameField->getText();
    // Checked again, because Return reaches here even while the button is disabled.
    if (delegate == nullptr || name.isEmpty() || whyRefused(name).isNotEmpty())
        return;
    delegate->onSavePresetAs(name, categoriesSelector->getSelectedCategories());
    setVisible(false);
}

void SaveAsDialog::setSelectedPreset(const Preset* preset, std::vector<juce::String> categories)
{
    if (preset == nullptr || preset->isDefault())
        return;
    nameField->setText(preset->name, juce::dontSendNotification);
    // setText without a change message fires no onTextChange, so the button and title are brought
    // up to date here.
    inputTextChanged();
    categoriesSelector->selectCategories(std::move(categories));
}

void SaveAsDialog::visibilityChanged()
{
    if (!isVisible())
        return;
    // Raises the dialog above its siblings, then gives the name field the focus. With
    // select-all-on-focus, typing replaces the suggested name.
    toFront(true);
    nameField->toFront(true);
}

void SaveAsDialog::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    panel = { 0.25f * w, 0.3f * h, 0.5f * w, 0.4f * h };
    // A height of 500 makes the panel 200 tall: row slots r of 50, gap g of 5, rows 45 high, each
    // starting half a gap into its slot.
    const float r = panel.getHeight() / 4.0f;
    const float g = 0.1f * r;
    const float half = g / 2.0f;
    const int rowHeight = (int) (r - g);
    const float px = panel.getX(), py = panel.getY(), pw = panel.getWidth();

    title->setBounds((int) (0.25f * w), (int) (0.3f * h + half), (int) (0.5f * w), rowHeight);
    nameField->setBounds((int) px, (int) (py + r + half), (int) pw, rowHeight);
    categoriesSelector->processButtonPositions(pw);
    // The categories row gives up three gaps: 35 high in the example, starting a gap and a half
    // into its slot.
    categoriesSelector->setBounds((int) px, (int) (py + 2.0f * r + 1.5f * g), (int) pw, (int) (r - 3.0f * g));
    const int buttonY = (int) (py + 3.0f * r + half);
    // The two buttons share the last row, split by one gap.
    const int buttonWidth = (int) (pw / 2.0f - half);
    saveButton->setBounds((int) px, buttonY, buttonWidth, rowHeight);
    cancelButton->setBounds((int) (px + pw / 2.0f + half), buttonY, buttonWidth, rowHeight);
    // The text is three quarters of a row slot high.
    nameField->applyFontToAllText(Krelix::getFontLight().withHeight(0.75f * r));
}
