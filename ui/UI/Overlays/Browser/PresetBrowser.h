#pragma once

#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"
#include "ui/UI/Overlays/Browser/BrowserListBoxModel.h"
#include "ui/UI/Overlays/Browser/CategoriesSelector.h"
#include "ui/UI/Overlays/Browser/ConfirmDialog.h"
#include "ui/UI/Overlays/Browser/PresetPackInfoView.h"
#include "ui/UI/Overlays/Browser/SaveAsDialog.h"
#include "ui/UI/Overlays/Overlay.h"

#include <memory>
#include <vector>

class Preset;
class PresetDirectory;
class PresetManager;

class PresetBrowserDelegate
{
public:
    virtual ~PresetBrowserDelegate() = default;
    virtual void onPresetDirectorySelected(PresetDirectory* folder) = 0;
    virtual void onPresetSelected(Preset* preset) = 0;
    virtual void onSavePreset() = 0;
    virtual void onSavePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
    virtual void onDeletePreset() = 0;
    virtual void onSelectedCategoriesChanged(std::vector<juce::String> categories) = 0;
    virtual void onSearchStringChanged(juce::String text) = 0;
    virtual void onPresetFav(Preset* preset) = 0;
};

// The overlay in which the user picks, filters, saves and deletes presets: the pack view on the
// left when the design asks for it, a search field, the folder list with the category tags under
// it, the preset list, "SAVE", "SAVE AS...", "DELETE" and "DONE", and the two dialogs over it all.
//
// It keeps no preset data: it shows the lists it is handed and reports every action to its
// delegate (the header), and the editor answers with new lists and a selected preset. The lists
// hold the library's own objects, so whoever makes the library rebuild its presets (saving,
// deleting) hands the browser the new list before anything else happens. Message thread only.
class PresetBrowser : public Overlay,
                      public BrowserListBoxModelDelegate,
                      public ConfirmDialogDelegate,
                      public SaveAsDialogDelegate,
                      public CategoriesSelectorDelegate
{
public:
    PresetBrowser(std::vector<juce::String> categories, bool showPresetPackInfo);
    ~PresetBrowser() override;

    void setDelegate(PresetBrowserDelegate* newDelegate) noexcept { delegate = newDelegate; }
    // The library through which a preset's categories are read: its category scan may be
    // writing them on another thread.
    void setPresetManager(PresetManager* manager) noexcept { presetManager = manager; }

    void setDirectories(std::vector<PresetDirectory*> folders);
    void setPresets(std::vector<Preset*> presets);
    void updatePresetsContent();
    void setSelectedDirectory(PresetDirectory* folder);
    // The preset the editor has loaded or selected again; null is ignored.
    void setSelectedPreset(Preset* preset);
    // Select, and so load, the row after or before the preset's (wrapping round); the preset
    // may be null or missing from the list.
    void nextPreset(Preset* preset);
    void previousPreset(Preset* preset);

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void onItemSelected(BrowserListBoxModel* model, PresetObject* object, int row) override;
    void onConfirm(ConfirmDialog::Action action) override;
    void onSavePresetAs(juce::String name, std::vector<juce::String> categories) override;
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override;
    void onPresetFav(Preset* preset) override;
    void onSearchBarTextChanged();

    CategoriesSelector& getCategoriesSelector() noexcept { return *categoriesSelector; }
    PresetPackInfoView& getPackInfoView() noexcept { return *packInfoView; }
    juce::ListBox& getFolderList() noexcept { return *folderList; }
    juce::ListBox& getPresetList() noexcept { return *presetList; }
    BrowserListBoxModel& getFolderModel() noexcept { return *folderModel; }
    BrowserListBoxModel& getPresetModel() noexcept { return *presetModel; }
    juce::TextEditor& getSearchField() noexcept { return *searchField; }
    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    juce::TextButton& getSaveAsButton() noexcept { return *saveAsButton; }
    juce::TextButton& getDeleteButton() noexcept { return *deleteButton; }
    juce::TextButton& getDoneButton() noexcept { return *doneButton; }
    ConfirmDialog& getConfirmDialog() noexcept { return *confirmDialog; }
    SaveAsDialog& getSaveAsDialog() noexcept { return *saveAsDialog; }

private:
    void styleButton(juce::TextButton& button);
    void selectPresetRow(int row);

    std::unique_ptr<CategoriesSelector> categoriesSelector;
    PresetBrowserDelegate* delegate = nullptr; // not owned
    bool showPackInfo;
    std::vector<juce::String> categories;
    // Laid out even while the design does not ask for it, and then never shown.
    std::unique_ptr<PresetPackInfoView> packInfoView;
    PresetManager* presetManager = nullptr; // not owned
    // The last preset the editor selected: a confirmation is asked for this preset only.
    Preset* selectedPreset = nullptr;
    // Declared before their lists, which must go first.
    std::unique_ptr<BrowserListBoxModel> folderModel;
    std::unique_ptr<BrowserListBoxModel> presetModel;
    std::unique_ptr<juce::ListBox> folderList;
    std::unique_ptr<juce::ListBox> presetList;
    std::unique_ptr<juce::TextEditor> searchField;
    PresetButtonLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::TextButton> saveAsButton;
    std::unique_ptr<juce::TextButton> deleteButton;
    std::unique_ptr<juce::TextButton> doneButton;
    std::unique_ptr<ConfirmDialog> confirmDialog;
    std::unique_ptr<SaveAsDialog> saveAsDialog;
};
