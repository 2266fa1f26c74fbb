/*
 * Lays out a grid of on/off buttons plus an optional select-all button, and passes calls on to
 * them. Subclasses fill the grid through addButton. Attach, update, colour and grey calls go to
 * every button, and resized recomputes the cells whenever the column count or the visible count
 * changes. A select-all button, once a subclass has made it, takes the cell after the last on/off
 * button.
 */
#include "ui/UI/Controls/Button/OnOffGroupContainerBase.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <algorithm>

OnOffGroupContainerBase::OnOffGroupContainerBase(std::vector<Parameter*> parameters, std::string title,
                                                 std::vector<std::string>)
    : UIContainer(parameters.empty() ? nullptr : parameters.front(), std::move(title))
{
    // The editor tick then calls update, which the buttons depend on because the group passes its
    // ticks on to them.
    updatesOnTimer = true;
}

OnOffGroupContainerBase::~OnOffGroupContainerBase()
{
    // The select-all button's delegate is cleared before the button is released, so it cannot call
    // back into this object during teardown.
    buttons.clear();
    if (selectAllButton != nullptr)
        selectAllButton->buttonDelegate = nullptr;
    selectAllButton.reset();
}

void OnOffGroupContainerBase::addButton(std::unique_ptr<OnOffContainer> button)
{
    button->setDisplayTitle(false);
    button->setUseMargins(false, false);
    addAndMakeVisible(*button);
    buttons.push_back(std::move(button));
}

void OnOffGroupContainerBase::attach(juce::AudioProcessorValueTreeState& tree)
{
    for (auto& button : buttons)
        button->attach(tree);
}

void OnOffGroupContainerBase::update()
{
    for (auto& button : buttons)
        button->update();
}

void OnOffGroupContainerBase::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    for (auto& button : buttons)
        button->setMainColor(colour);
    if (selectAllButton != nullptr)
        selectAllButton->setMainColor(colour);
}

void OnOffGroupContainerBase::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    for (auto& button : buttons)
        button->setIsGrey(grey);
    if (selectAllButton != nullptr)
        selectAllButton->setIsGrey(grey);
}

void OnOffGroupContainerBase::setColumnsCount(unsigned long count)
{
    // A count of zero would make resized divide by zero; 1ul gives std::max two arguments of the
    // same type.
    columnsCount = std::max(count, 1ul);
    resized();
}

void OnOffGroupContainerBase::setVisibleButtonCount(unsigned long count)
{
    visibleButtonCount = count;
    resized();
}

void OnOffGroupContainerBase::setStringValues(std::vector<std::vector<std::string>> lists)
{
    for (size_t i = 0; i < buttons.size() && i < lists.size(); ++i)
        buttons[i]->setStringValues(lists[i]);
}

void OnOffGroupContainerBase::resized()
{
    UIContainer::resized();
    std::vector<UIContainer*> cells;
    for (auto& button : buttons)
        cells.push_back(button.get());
    if (selectAllButton != nullptr)
        cells.push_back(selectAllButton.get());
    if (cells.empty())
        return;

    // count can exceed the number of cells: rows and widths are still computed from it, which
    // leaves the extra cells empty.
    const unsigned long count = visibleButtonCount != 0 ? visibleButtonCount : (unsigned long) cells.size();
    const unsigned long columns = std::min(columnsCount, count);
    // Rounds up: 5 cells in 2 columns give 3 rows.
    const unsigned long rows = (count + columns - 1) / columns;
    const float left = getLeftMargin();
    const float top = getTopMargin();
    const float margin = CommonLookAndFeel::getHorizontalMargin();
    const float columnWidth = ((float) getWidth() - left - getRightMargin()) / (float) columns;
    // labelHeight is taken off the height here and added to each cell's top, which leaves room for
    // the title above the grid.
    const float rowHeight = ((float) getHeight() - top - getBottomMargin() - labelHeight) / (float) rows;

    for (unsigned long k = 0; k < cells.size(); ++k)
    {
        UIContainer& cell = *cells[k];
        cell.setVisible(k < count);
        if (k >= count)
            continue;
        const unsigned long column = k % columns;
        const unsigned long row = k / columns;
        // The last visible cell takes the rest of its row.
        const float spannedColumns = k == count - 1 ? (float) (columns - column) : 1.0f;
        // Half a margin on each side of a cell gives one full margin between neighbours.
        cell.setBounds((int) (left + margin / 2.0f + (float) column * columnWidth),
                       (int) (top + labelHeight + margin / 2.0f + (float) row * rowHeight),
                       (int) (spannedColumns * columnWidth - margin), (int) (rowHeight - margin));
    }
}
