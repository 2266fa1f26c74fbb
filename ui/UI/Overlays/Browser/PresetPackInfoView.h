#pragma once

#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"
#include "ui/UI/Controls/StatusBar/StatusBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetDirectory;

// The browser's panel about the pack of the selected preset: its picture, name, number of presets
// and description, and a button to the pack's web page. Message thread only.
//
// It holds a download's status bar, hidden: no pack is ever downloaded, so nothing shows or
// updates it.
class PresetPackInfoView : public juce::Component
{
public:
    PresetPackInfoView();
    ~PresetPackInfoView() override;

    // Shows this folder or pack; null shows nothing new.
    void fillPackInfo(PresetDirectory* directory);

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
};
