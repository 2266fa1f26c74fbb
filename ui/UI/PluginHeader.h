#pragma once

#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"
#include "ui/UI/Overlays/OverlaysManager.h"
#include "ui/UI/PluginHeaderDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class PresetManager;

// The bar across the top of the editor: the application's logo and name, the preset selector
// (previous, the preset's name, next), randomise, undo and redo, the help button and the maker's
// logo; an update button covers the name once a newer version is known. It owns the overlays
// manager with the about box, the alert and the preset browser, and stands between the browser
// and the editor: it completes the browser's events with what the preset library knows and
// hands them on to its delegate.
//
// Message thread only. The editor sizes it, gives it the library, its delegate and the lists,
// copies the update check's texts into helpLink and latestVersion and calls updateUI() on every
// tick; the header never reads the processor itself.
class PluginHeader : public juce::Component, public PresetBrowserDelegate
{
public:
    // productText names the product in the update page's address.
    PluginHeader(juce::XmlElement* appLogo, juce::Image smallLogo, juce::Image transparentLogo,
                 std::vector<juce::String> categories, bool showPresetPackInfo, std::string productText);
    ~PluginHeader() override;

    void resized() override;

    // The browser's events.
    void onPresetDirectorySelected(PresetDirectory* folder) override;
    void onPresetSelected(Preset* preset) override;
    void onSavePreset() override;
    void onSavePresetAs(juce::String name, std::vector<juce::String> categories) override;
    void onDeletePreset() override;
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override;
    void onSearchStringChanged(juce::String text) override;
    void onPresetFav(Preset* preset) override;

    void setDelegate(PluginHeaderDelegate* newDelegate) noexcept { delegate = newDelegate; }
    // Shows the loaded preset's name, or "DEFAULT" when none is loaded.
    void setPresetManager(PresetManager* manager);
    // The name, after a "*" while the loaded preset is modified.
    void checkPresetName(juce::String name);
    // The tick: the preset's name when the library flags a change ("DEFAULT" once none is
    // loaded), the help button once there is a help link, the update button once a newer version
    // is known.
    void updateUI();
    void canUndo(bool enabled);
    void canRedo(bool enabled);

    void setPresets(std::vector<Preset*> newPresets);
    void setDirectories(std::vector<PresetDirectory*> folders);
    void selectPreset(Preset* preset);
    void selectDirectory(PresetDirectory* folder);
    void updatePresetsContent();
    // Shows the name and remembers it as the name an overwrite saves under while no preset is
    // loaded.
    void setPresetName(juce::String name);

    // A size x size white icon stroked size / 30 x thickness wide.
    static juce::Image drawImage(juce::Path path, float size, float thickness);

    // The buttons' handlers.
    void onChangePresetClick(bool next);
    void onPresetClick();
    void onAboutClick();
    void onRandomizeClick();
    void onUndoClick();
    void onRedoClick();

    OverlaysManager& getOverlaysManager() noexcept { return *overlaysManager; }
    PresetBrowser& getPresetBrowser() noexcept { return *presetBrowser; }
    // The logo shown: the drawable button for an SVG logo, else the image button.
    juce::Button& getAppLogoButton() noexcept;
    juce::TextButton& getAppNameButton() noexcept { return *appNameButton; }
    juce::TextButton& getUpdateButton() noexcept { return *updateButton; }
    juce::DrawableButton& getHelpButton() noexcept { return *helpButton; }
    juce::DrawableButton& getMakerLogoButton() noexcept { return *makerLogoButton; }
    juce::ImageButton& getRandomizeButton() noexcept { return *randomizeButton; }
    juce::ImageButton& getUndoButton() noexcept { return *undoButton; }
    juce::ImageButton& getRedoButton() noexcept { return *redoButton; }
    juce::Component& getPresetArea() noexcept { return *presetArea; }
    juce::TextButton& getPresetNameButton() noexcept { return *presetNameButton; }
    juce::ArrowButton& getPreviousArrow() noexcept { return *previousArrow; }
    juce::ArrowButton& getNextArrow() noexcept { return *nextArrow; }

    // Copied in by the editor's tick from the update check's answer.
    juce::String helpLink;
    juce::String latestVersion;

private:
    Preset* selectedPreset() const;
    // The loaded preset's name, or "DEFAULT" when none is loaded.
    juce::String loadedPresetName() const;

    std::unique_ptr<OverlaysManager> overlaysManager;
    PresetBrowser* presetBrowser; // the overlays manager's
    PresetManager* presetManager = nullptr; // not owned
    PluginHeaderDelegate* delegate = nullptr; // not owned
    std::unique_ptr<juce::Drawable> appLogoDrawable;
    std::unique_ptr<juce::ImageButton> appLogoImageButton;
    std::unique_ptr<juce::DrawableButton> appLogoDrawableButton;
    std::unique_ptr<juce::DrawableButton> helpButton;
    std::unique_ptr<juce::DrawableButton> makerLogoButton;
    std::unique_ptr<juce::TextButton> appNameButton;
    std::unique_ptr<juce::TextButton> updateButton;
    std::unique_ptr<juce::ImageButton> randomizeButton;
    std::unique_ptr<juce::ImageButton> undoButton;
    std::unique_ptr<juce::ImageButton> redoButton;
    AppNameButtonLookAndFeel appNameLookAndFeel;
    std::unique_ptr<juce::Component> presetArea;
    std::unique_ptr<juce::TextButton> presetNameButton;
    PresetButtonLookAndFeel presetButtonLookAndFeel;
    std::unique_ptr<juce::ArrowButton> previousArrow;
    std::unique_ptr<juce::ArrowButton> nextArrow;
    std::vector<Preset*> presets; // the library's; not owned
    juce::String rememberedPresetName;
    const std::string productText;
};
