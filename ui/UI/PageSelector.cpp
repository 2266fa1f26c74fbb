/*
 * Builds the page tabs as an exclusive group of toggle buttons that share one look and feel, and
 * reports the selected page to the delegate. init adds a tab per title and lays them out, and
 * resized splits the width evenly inside a one-pixel margin. init appends to the existing tabs.
 */
#include "ui/UI/PageSelector.h"

#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/PageSelectorDelegate.h"

#include <algorithm>

PageSelector::PageSelector(PageSelectorDelegate* delegate) : delegate(delegate)
{
    // The selected tab is a light box with dark text, and the others are blue with white text and
    // a gradient.
    lookAndFeel.useCustomColors = true;
    lookAndFeel.onTextColor = Krelix::background;
    lookAndFeel.offTextColor = juce::Colours::white;
    lookAndFeel.onBoxColor = Krelix::white;
    lookAndFeel.offBoxColor = Krelix::blue;
    lookAndFeel.forceSquare = false;
    lookAndFeel.drawBorder = false;
    lookAndFeel.hasOffGradient = true;
    lookAndFeel.scaleTextToHeight = true;
}

PageSelector::~PageSelector()
{
    // Each tab is detached from lookAndFeel before the tabs are destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel(nullptr);
}

void PageSelector::init(std::vector<std::string> titles, int selected)
{
    for (size_t i = 0; i < titles.size(); ++i)
    {
        auto button = std::make_unique<juce::ToggleButton>(titles[i]);
        button->setLookAndFeel(&lookAndFeel);
        // A shared radio group makes turning one tab on turn the others off.
        button->setRadioGroupId(1);
        button->setClickingTogglesState(true);
        // Set without notification, so the starting tab calls no delegate.
        if ((int) i == selected)
            button->setToggleState(true, juce::dontSendNotification);
        const int page = (int) i;
        juce::ToggleButton* tab = button.get();
        // The tab that a click turns off reports a click too; only the one turned on selects.
        button->onClick = [this, page, tab] {
            // The tab pointer stays valid, since the vector owns each button for the selector's
            // life.
            if (delegate != nullptr && tab->getToggleState())
                delegate->onPageSelected(page);
        };
        addAndMakeVisible(*button);
        buttons.push_back(std::move(button));
    }
    // Lays the new tabs out at once, without waiting for a size change.
    resized();
}

void PageSelector::updateState(int page)
{
    if (delegate != nullptr)
        delegate->onPageSelected(page);
}

void PageSelector::resized()
{
    // With no tabs there is nothing to place, and no division by zero.
    if (buttons.empty())
        return;
    // For width 302 and three tabs: the usable width is 300 and each tab is 100 wide, at x 1, 101
    // and 201.
    const float width = (float) std::max(getWidth() - 2, 0);
    const int height = std::max(getHeight() - 2, 0);
    const float tab = width / (float) buttons.size();
    for (size_t k = 0; k < buttons.size(); ++k)
        buttons[k]->setBounds((int) (1.0f + (float) k * tab), 1, (int) tab, height);
}
