/*
 * Manages a set of category toggle tags and lays them out. The owner calls setCategories, then
 * processButtonPositions(width) to compute the rows and each tag's x, row and width, then gives
 * the component its bounds, and resized() turns those figures into pixels. Clicks go through
 * updateToggleState, which keeps the lower-case selection and reports it. selectCategories and
 * highlightCategories set state from outside without notifying anyone.
 */
#include "ui/UI/Overlays/Browser/CategoriesSelector.h"

#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>

namespace
{
// The tag's upper-case text is lowered before the exact comparison, so the names must already be
// lower case to match.
bool namedIn(const juce::ToggleButton& tag, const std::vector<juce::String>& names)
{
    const juce::String name = tag.getButtonText().toLowerCase();
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

CategoriesSelector::CategoriesSelector() = default;

CategoriesSelector::~CategoriesSelector()
{
    // Each tag is detached before the selector's look and feel goes.
    for (auto& tag : tags)
        tag->setLookAndFeel(nullptr);
}

void CategoriesSelector::setCategories(std::vector<juce::String> names)
{
    // New tags are added after any tags already present.
    for (const juce::String& name : names)
    {
        auto tag = std::make_unique<juce::ToggleButton>(name.toUpperCase());
        tag->setColour(juce::TextButton::buttonColourId, Krelix::background.brighter(0.04f));
        tag->setColour(juce::TextButton::buttonOnColourId, Krelix::blue);
        // A transparent off-text colour hides this part of the tag; highlightCategories switches
        // it to white for the named tags.
        tag->setColour(juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        tag->setLookAndFeel(&lookAndFeel);
        juce::ToggleButton* button = tag.get();
        // The handler captures the name as given, not upper-cased, and the raw button, which lives
        // as long as the selector owns it.
        tag->onClick = [this, name, button] { updateToggleState(name, button); };
        addAndMakeVisible(*tag);
        tags.push_back(std::move(tag));
    }
}

std::vector<juce::ToggleButton*> CategoriesSelector::getTags() const
{
    std::vector<juce::ToggleButton*> all;
    for (const auto& tag : tags)
        all.push_back(tag.get());
    return all;
}

void CategoriesSelector::updateToggleState(juce::String name, juce::ToggleButton* tag)
{
    const juce::String category = name.toLowerCase();
    // A tag switched on is appended, so the selection keeps click order. Switching a tag off
    // removes every copy of its name.
    if (tag->getToggleState())
        selectedCategories.push_back(category);
    else
        selectedCategories.erase(std::remove(selectedCategories.begin(), selectedCategories.end(), category),
                                 selectedCategories.end());
    if (delegate != nullptr)
        delegate->onSelectedCategoriesChanged(selectedCategories);
}

void CategoriesSelector::selectCategories(std::vector<juce::String> names)
{
    for (auto& tag : tags)
        tag->setToggleState(namedIn(*tag, names), juce::dontSendNotification);
    selectedCategories = std::move(names);
}

void CategoriesSelector::highlightCategories(std::vector<juce::String> names)
{
    for (auto& tag : tags)
        tag->setColour(juce::TextButton::textColourOffId,
                       namedIn(*tag, names) ? juce::Colours::white : juce::Colours::transparentBlack);
}

void CategoriesSelector::centreRow(TagButtonRow& row, float width, float end)
{
    // The row starts at half the leftover space. For example, a width of 300 with the tags ending
    // at 240 gives x = 30.
    float x = (width - end) / 2.0f;
    for (TagButton& tag : row.tags)
    {
        tag.x = x;
        x += tag.width;
    }
}

int CategoriesSelector::processButtonPositions(float width)
{
    // Without tags, the previous rows are kept and 0 is returned.
    if (tags.empty())
        return 0;

    rows.clear();
    rows.emplace_back();
    if (singleRow)
    {
        // In single-row mode, each tag's share of the width is its text length plus one, divided
        // by the total of those figures. For example, "PAD" (4) and "BASS" (5) across a width of
        // 180 get widths of 80 and 100.
        float total = 0.0f;
        for (const auto& tag : tags)
            total += (float) (tag->getButtonText().length() + 1);
        float x = 0.0f;
        for (const auto& tag : tags)
        {
            const float tagWidth = (float) (tag->getButtonText().length() + 1) / total * width;
            rows.front().tags.push_back({ tag.get(), x, 0.0f, tagWidth });
            x += tagWidth;
        }
        return 1;
    }

    float x = 0.0f;
    for (size_t i = 0; i < tags.size(); ++i)
    {
        // In wrapping mode, a tag gets a third of the width for every 8.5 characters, counting its
        // text length plus one. For example, a 7-letter tag on a width of 300 is 8 / 8.5 * 100,
        // about 94.1, wide.
        const float tagWidth = (float) (tags[i]->getButtonText().length() + 1) / 8.5f * width / 3.0f;
        // A tag that would end exactly at the edge wraps too; one wider than the whole width
        // leaves the row before it empty.
        if (width <= x + tagWidth)
        {
            centreRow(rows.back(), width, x);
            rows.emplace_back();
            x = 0.0f;
        }
        // The row is stored as a float index so that resized() can divide it by the row count.
        rows.back().tags.push_back({ tags[i].get(), x, (float) (rows.size() - 1), tagWidth });
        x += tagWidth;
        // The last row is centred here, because no later tag wraps it.
        if (i + 1 == tags.size())
            centreRow(rows.back(), width, x);
    }
    return (int) rows.size();
}

void CategoriesSelector::resized()
{
    bounds = getLocalBounds();
    // Until processButtonPositions has run, the tags keep their previous bounds.
    if (rows.empty())
        return;
    // Each row gets an equal slice of the height. For example, with 3 rows over 90 pixels, row 1
    // starts at 30 and is 30 tall.
    const float n = (float) rows.size();
    const float bx = (float) bounds.getX(), by = (float) bounds.getY(), bh = (float) bounds.getHeight();
    for (const TagButtonRow& row : rows)
        for (const TagButton& tag : row.tags)
            tag.button->setBounds((int) (bx + tag.x), (int) (tag.row / n * bh + by), (int) tag.width,
                                  (int) (bh * (1.0f / n)));
}
