#pragma once

#include "ui/UI/UISection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// One page of the editor: its sections placed by weight, in rows. The sections of a row share the
// page's width by their width weights; a row's height weight is the smallest of its sections', and
// the rows share the page's height by those. A new row starts under the section at position
// reference of the row before it.
class Page : public juce::Component
{
public:
    // Shows every section; the design keeps them.
    Page(std::vector<UISection> sections, std::string title);

    void resized() override;

    const std::vector<UISection>& getSections() const { return sections; }
    // The page selector's tab text, as given.
    const std::string& getTitle() const { return title; }

private:
    std::vector<UISection> sections;
    std::string title;
    float totalWidth = 0.0f;  // the largest sum of width weights over the rows
    float totalHeight = 0.0f; // the sum of the rows' height weights
};
