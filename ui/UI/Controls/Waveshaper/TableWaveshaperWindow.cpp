/*
 * Adds a grid for the flat view and a second change flag to the stacked-waves window. The grid is
 * cached and rebuilt after each resize. The owner's extra flag is consumed when read, so each
 * raise is seen once.
 */
#include "ui/UI/Controls/Waveshaper/TableWaveshaperWindow.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"

void TableWaveshaperWindow::resized()
{
    StackedWavesWindow::resized();
    // The cached grid fits the old size; paintFlat rebuilds it when it finds it empty.
    gridPath.clear();
}

bool TableWaveshaperWindow::takeExtraChange()
{
    // Without a flag there is never an extra change; clearing it on read makes one raise count
    // once.
    if (extraChanged == nullptr || !*extraChanged)
        return false;
    *extraChanged = false;
    return true;
}

void TableWaveshaperWindow::paintFlat(juce::Graphics& g)
{
    if (gridPath.isEmpty())
    {
        const float w = (float) getWidth();
        const float h = (float) getHeight();
        for (float x : { 0.5f * w, 0.25f * w, 0.75f * w })
        {
            gridPath.startNewSubPath(x, 0.0f);
            gridPath.lineTo(x, h);
        }
        for (float y : { 0.5f * h, 0.25f * h, 0.75f * h })
        {
            gridPath.startNewSubPath(0.0f, y);
            gridPath.lineTo(w, y);
        }
    }
    g.setColour(juce::Colours::grey);
    g.strokePath(gridPath, juce::PathStrokeType(0.5f * CommonLookAndFeel::getLineWidth()));
}
