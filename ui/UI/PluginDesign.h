#pragma once

#include "ui/UI/ParameterUISettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct MutableGroup;
class Page;
class ParameterGroup;
class PluginHeader;

// What an editor shows: its pages, each parameter's control, the enable and swap rules, logos and
// categories, its size at scale 1 and its resize limits. The concrete design owns its pages and
// sections and the groups it hands out; the editor deletes the groups when it goes. This base owns
// the header it builds.
class PluginDesign
{
public:
    PluginDesign();
    virtual ~PluginDesign();

    // Called once by the editor: takes the pages and the UI settings and builds the header from the
    // logos, categories and pack flag; productText names the product in the update page's address.
    void build(std::string productText);

    // The same group objects, in the same order, on every call.
    virtual std::vector<ParameterGroup*> getParameterGroups();
    virtual std::vector<MutableGroup*> getMutableGroups();
    // "None" (exactly) is the background colour; any other destination without a parameter of
    // its name is white.
    virtual juce::Colour getCustomColorForModulationDestination(std::string name);
    // Editor ticks per second.
    virtual int getRefreshRate();
    virtual std::vector<Page*> getUiStack() = 0;
    virtual std::map<int, ParameterUISettings> getUiSettings() = 0;
    virtual juce::Image getSmallLogo();
    virtual juce::Image getTransparentLogo();
    // An SVG document that the design keeps.
    virtual juce::XmlElement* getAppLogo();
    virtual std::vector<juce::String> getCategories();
    virtual bool showPresetPackInfo();

    std::vector<Page*> pages; // not owned
    std::map<int, ParameterUISettings> uiSettings;
    std::unique_ptr<PluginHeader> header; // null until build
    int width = 0; // the editor's size at scale 1
    int height = 0;
    float minScale = 1.0f; // resize limits, as factors of that size
    float maxScale = 1.0f;
};
