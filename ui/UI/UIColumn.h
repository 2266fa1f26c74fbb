#pragma once

#include "ui/UI/UIParameter.h"

#include <vector>

// A stack of control slots, top to bottom, weighted against the other columns of its section.
struct UIColumn
{
    std::vector<UIParameter> parameters;
    float width = 1.0f;
};
