#include "ui/UI/PluginDesign.h"

#include "ui/LookAndFeel/KrelixPalette.h"

PluginDesign::~PluginDesign() = default;

void PluginDesign::build(std::string)
{
    pages = getUiStack();
    uiSettings = getUiSettings();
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
    return name == "None" ? Krelix::background : Krelix::white;
}

int PluginDesign::getRefreshRate()
{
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
