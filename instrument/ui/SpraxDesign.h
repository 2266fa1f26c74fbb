#pragma once

#include "ui/UI/PluginDesign.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

struct MutableGroup;
class Page;
class ParameterGroup;
class Section;

// The instrument's editor as data: 1400 x 590 at scale 1 (0.5 to 1.2), six pages of 23
// sections, the control of each of the 149 parameters that have one of their own, the 13 enable
// and 9 swap rules, the app logo, the ten preset categories, and pack information in the browser.
//
// Everything is fixed at construction and the getters only read it (message thread: they return
// new vectors; the editor takes the rule lists once, before its parameter listener starts). The
// design owns its pages, sections and logo; the rules it hands out belong to the editor, which
// deletes them when it goes.
class SpraxDesign : public PluginDesign
{
public:
    SpraxDesign();
    ~SpraxDesign() override;

    SpraxDesign(const SpraxDesign&) = delete;
    SpraxDesign& operator=(const SpraxDesign&) = delete;

    std::vector<ParameterGroup*> getParameterGroups() override;
    std::vector<MutableGroup*> getMutableGroups() override;
    // "GENERAL", "FM", "FILTER / DRIVE", "MODULATION", "MOTION", "FXs": the same pages on every call.
    std::vector<Page*> getUiStack() override;
    // A new map on every call; the editor writes its section colours into its own copy.
    std::map<int, ParameterUISettings> getUiSettings() override;
    // Null when the embedded logo does not parse; the design keeps it.
    juce::XmlElement* getAppLogo() override;
    std::vector<juce::String> getCategories() override;
    bool showPresetPackInfo() override;

private:
    struct PageParts
    {
        std::vector<std::unique_ptr<Section>> sections; // left to right
        std::unique_ptr<Page> page;
    };

    std::unique_ptr<juce::XmlElement> appLogo;
    // Destroyed last page first, each page before its sections (a page shows them as children).
    std::vector<PageParts> pages;
    std::vector<ParameterGroup*> enableRules; // not owned once handed out: see the class comment
    std::vector<MutableGroup*> swapRules;
};
