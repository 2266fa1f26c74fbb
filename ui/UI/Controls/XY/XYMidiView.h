#pragma once

#include "ui/UI/Controls/XY/XYControlView.h"

// The performance pad's view: always a crosshair and the handle, no tint, and a rest point in the
// middle that the pad springs back to on release while it does not hold.
class XYMidiView : public XYControlView
{
public:
    XYMidiView();
    ~XYMidiView() override;
};
