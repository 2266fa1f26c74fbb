/*
 * Combines the stacked-waves container, given a table-waveshaper window, with an on/off switch
 * drawn over the window's corner. attach, update and setMainColor each call the base first and
 * then forward to the switch. Because of this the switch follows the container's binding, tick and
 * colour. setTableData hands the owner's buffers to the window and the stacked flag to the
 * container.
 */
#include "ui/UI/Controls/Waveshaper/TableWaveshaperViewContainer.h"

#include <memory>

TableWaveshaperViewContainer::TableWaveshaperViewContainer(Parameter* first, Parameter* second, Parameter* third,
                                                           std::string title)
    : StackedWavesContainer(first, second, std::move(title), std::make_unique<TableWaveshaperWindow>(), false, 0.06f,
                            0.05f),
      symmetryButton(third, "jouj", { "Asym", "Sym" })
{
    // With the title hidden the switch's labelHeight is 0, so its whole small box is content.
    symmetryButton.setDisplayTitle(false);
    addAndMakeVisible(symmetryButton); // over the window's corner
}

void TableWaveshaperViewContainer::setTableData(float* table, int* waveCount, bool* tableChanged, bool* stacked,
                                                bool* extraChanged)
{
    // The table, count and change flags go to the window; the stacked flag goes to the container.
    getWindow().setTableData(table, waveCount, tableChanged);
    getWindow().setExtraChangedFlag(extraChanged);
    setStackedFlag(stacked);
}

void TableWaveshaperViewContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    StackedWavesContainer::attach(tree);
    // The switch is a member rather than a control of its own, so it is attached and ticked
    // through this container.
    symmetryButton.attach(tree);
}

void TableWaveshaperViewContainer::update()
{
    StackedWavesContainer::update();
    symmetryButton.update();
}

void TableWaveshaperViewContainer::setMainColor(juce::Colour colour)
{
    StackedWavesContainer::setMainColor(colour);
    symmetryButton.setMainColor(colour);
}

void TableWaveshaperViewContainer::resized()
{
    StackedWavesContainer::resized();
    // w and h are the area inside the margins: for w 300 and h 200 the switch sits at (8, 10) and
    // is 24 by 24.
    const float w = (float) getWidth() - getLeftMargin() - getRightMargin();
    const float h = (float) getHeight() - getTopMargin() - getBottomMargin();
    // From the container's own corner, whatever its margins; the offsets are taken in double.
    symmetryButton.setBounds((int) (0.04 * h), (int) (0.05 * h), (int) (0.08f * w), (int) (0.12f * h));
}
