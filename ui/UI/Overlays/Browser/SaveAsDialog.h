#pragma once

#include "ui/UI/Overlays/Browser/CategoriesSelector.h"
#include "ui/UI/Overlays/Browser/Dialog.h"

#include <memory>
#include <vector>

class Preset;

class SaveAsDialogDelegate
{
public:
    virtual ~SaveAsDialogDelegate() = default;
    // The name exactly as typed; the categories lower case, in the order they were switched on.
    virtual void onSavePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
};

// Asks for the name and the categories of the preset to save. It suggests the selected preset's
// name and categories, and refuses a name that cannot name a preset file (the preset library's
// own rule), saying why in place of its title.
class SaveAsDialog : public Dialog
{
public:
    explicit SaveAsDialog(SaveAsDialogDelegate* delegate);
    ~SaveAsDialog() override;

    void resized() override;
    // Shown: takes the keyboard focus onto the name, whose whole text is then selected.
    void visibilityChanged() override;

    // Suggests the preset's name and categories; nothing for the DEFAULT preset.
    void setSelectedPreset(const Preset* preset, std::vector<juce::String> categories);
    // Sends the name and categories and hides the dialog, unless the name is refused.
    void saveAs();
    // Enables "SAVE" exactly when the name can be saved, and says why it cannot.
    void inputTextChanged();

    // Why a name cannot be saved; empty for a name that can, and for no name at all.
    static juce::String whyRefused(const juce::String& name);

    CategoriesSelector& getCategoriesSelector() noexcept { return *categoriesSelector; }
    juce::Label& getTitleLabel() noexcept { return *title; }
    juce::TextEditor& getNameField() noexcept { return *nameField; }
    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }

private:
    std::unique_ptr<CategoriesSelector> categoriesSelector;
    SaveAsDialogDelegate* delegate; // not owned
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::TextEditor> nameField;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::TextButton> cancelButton;
};
