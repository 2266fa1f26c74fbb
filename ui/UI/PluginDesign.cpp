/*
 * Defaults for an editor's design, to be overridden by a concrete design. build() reads the pages
 * and UI settings from the pure virtual getters, then builds the header from the logo, category
 * and pack-info getters.
 */
#include "ui/UI/PluginDesign.h"

#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/PluginHeader.h"

PluginDesign::PluginDesign() = default;

PluginDesign::~PluginDesign() = default;

void PluginDesign::build(std::string productText)
{
    // Each of these is a virtual call into the concrete design, so build() can't run from this
    // base's constructor.
    pages = getUiStack();
    uiSettings = getUiSettings();
    juce::XmlElement* appLogo = getAppLogo();
    juce::Image smallLogo = getSmallLogo();
    juce::Image transparentLogo = getTransparentLogo();
    std::vector<juce::String> categories = getCategories();
    const bool packInfo = showPresetPackInfo();
    // Any earlier header is destroyed before the new one is made, so two headers never exist at
    // once.
    header.reset();
    header = std::make_unique<PluginHeader>(appLogo, smallLogo, transparentLogo, std::move(categories), packInfo,
                                            std::move(productText));
}

std::vector<ParameterGroup*> PluginDesign::getParameterGroups()
{
    return {};
}

std::vector<MutableGroup*> PluginDesign::getMutableGroups()
{
    return {};
}

juce::Colour PluginDesign::getCustomColorForModulationDestination(std::string name)
{
    // Only the exact string "None" maps to the background colour.
    return name == "None" ? Krelix::background : Krelix::white;
}

int PluginDesign::getRefreshRate()
{
    // 60 ticks per second unless a design overrides it.
    return 60;
}

juce::Image PluginDesign::getSmallLogo()
{
    return {};
}

juce::Image PluginDesign::getTransparentLogo()
{
    return {};
}

juce::XmlElement* PluginDesign::getAppLogo()
{
    // A null logo makes the header fall back to the small logo image.
    return nullptr;
}

std::vector<juce::String> PluginDesign::getCategories()
{
    return {};
}

bool PluginDesign::showPresetPackInfo()
{
    return false;
}
