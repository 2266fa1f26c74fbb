#pragma once

#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CategoriesSelectorDelegate
{
public:
    virtual ~CategoriesSelectorDelegate() = default;
    // The categories switched on, lower case, in the order they were switched on.
    virtual void onSelectedCategoriesChanged(std::vector<juce::String> categories) = 0;
};

// The preset categories as toggle tags: the browser's category filter (rows that wrap and are
// centred) and the save-as dialog's choice of categories (one row). Names are shown in upper
// case and compared, kept and reported in lower case. Message thread only.
class CategoriesSelector : public juce::Component
{
public:
    struct TagButton
    {
        juce::ToggleButton* button = nullptr;
        float x = 0.0f; // from the selector's left edge
        float row = 0.0f;
        float width = 0.0f;
    };

    struct TagButtonRow
    {
        std::vector<TagButton> tags; // left to right
    };

    CategoriesSelector();
    ~CategoriesSelector() override;

    // One tag per name, appended in order.
    void setCategories(std::vector<juce::String> names);
    // Lays the tags out for this width and answers the number of rows (0 without a tag). The
    // owner calls it before it gives the selector that width.
    int processButtonPositions(float width);
    void resized() override;
    // Switches on exactly the named tags, without notifications; the names become the selection.
    void selectCategories(std::vector<juce::String> names);
    // Outlines exactly the named tags.
    void highlightCategories(std::vector<juce::String> names);
    // A tag's click handler, after the click flipped it.
    void updateToggleState(juce::String name, juce::ToggleButton* tag);

    const std::vector<juce::String>& getSelectedCategories() const noexcept { return selectedCategories; }
    const std::vector<TagButtonRow>& getRows() const noexcept { return rows; }
    // The tags in the order of the names given.
    std::vector<juce::ToggleButton*> getTags() const;

    CategoriesSelectorDelegate* delegate = nullptr; // not owned
    // One row whose tags fill the width, in proportion to their texts.
    bool singleRow = false;

private:
    void centreRow(TagButtonRow& row, float width, float end);

    std::vector<juce::String> selectedCategories;
    PresetButtonLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::ToggleButton>> tags;
    juce::Rectangle<int> bounds;
    std::vector<TagButtonRow> rows;
};
