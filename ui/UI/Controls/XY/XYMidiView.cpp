/*
 * Sets up the performance pad: crosshair always shown, holding, centred rest.
 */
#include "ui/UI/Controls/XY/XYMidiView.h"

XYMidiView::XYMidiView()
{
    showOnlyWhileDragging = false;
    fillBackground = false;
    hold = true;
    restX = 0.5f;
    restY = 0.5f;
}

XYMidiView::~XYMidiView() = default;
