/*
 * Builds the stacked-waves container around a WavetableWindow, with an 11% side column and a 9%
 * bottom strip, and hands the owner's table pointers to that window.
 */
#include "ui/UI/Controls/Wavetable/WavetableViewContainer.h"

#include <memory>

WavetableViewContainer::WavetableViewContainer(Parameter* first, Parameter* second, std::string title)
    : StackedWavesContainer(first, second, std::move(title), std::make_unique<WavetableWindow>(), true, 0.11f, 0.09f)
{
}

void WavetableViewContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    modeLookAndFeel.isGrey = grey;
    verticalSlider.setIsGrey(grey);
    horizontalSlider.setIsGrey(grey);
}

void WavetableViewContainer::setWavetableData(float* table, int* waveCount, bool* tableChanged, bool* stacked)
{
    window->setTableData(table, waveCount, tableChanged);
    setStackedFlag(stacked);
}
