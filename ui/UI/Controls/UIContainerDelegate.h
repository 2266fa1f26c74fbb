#pragma once

#include "ui/UI/Controls/ControlParameter.h"

#include <vector>

// The editor's side of a right-click on a control: the parameters of that control, for the
// value-entry overlay.
class UIContainerDelegate
{
public:
    virtual ~UIContainerDelegate() = default;

    virtual void onRightClickOnControl(std::vector<ControlParameter> parameters) = 0;
};
