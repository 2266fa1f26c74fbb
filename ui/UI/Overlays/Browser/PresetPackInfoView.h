#pragma once

#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"
#include "ui/UI/Controls/StatusBar/StatusBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PackDownload;
class PresetDirectory;

// The browser's panel about the pack of the selected preset: its picture, name, number of presets
// and description, and a button to the pack's web page. Message thread only.
//
// Under the description it holds a download's status bar, shown only while a download it was
// given runs. This program downloads no packs, so the bar stays hidden.
class PresetPackInfoView : public juce::Component
{
public:
    PresetPackInfoView();
    ~PresetPackInfoView() override;

    // Shows this folder or pack; null shows nothing new.
    void fillPackInfo(PresetDirectory* directory);

    // The download whose progress the status bar shows (not owned; null for none).
    void setDownload(const PackDownload* newDownload) noexcept { download = newDownload; }
    // While the download runs: its progress into the status bar, shown and repainted. Otherwise
    // the bar is hidden.
    void updateStatusBar();

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::ImageComponent& getPackImage() noexcept { return *packImage; }
    juce::Label& getNameLabel() noexcept { return *nameLabel; }
    juce::Label& getPresetCountLabel() noexcept { return *presetCountLabel; }
    juce::Label& getDescriptionLabel() noexcept { return *descriptionLabel; }
    juce::ImageButton& getWebButton() noexcept { return *webButton; }
    StatusBar& getStatusBar() noexcept { return *statusBar; }

private:
    std::unique_ptr<juce::ImageComponent> packImage;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::Label> presetCountLabel;
    std::unique_ptr<juce::Label> descriptionLabel;
    std::unique_ptr<juce::ImageButton> webButton;
    PresetButtonLookAndFeel lookAndFeel;
    // Read from the pack's information file: opened only through the web-link opener.
    juce::URL webUrl;
    std::unique_ptr<StatusBar> statusBar;
    const PackDownload* download = nullptr; // not owned
};
