#pragma once

#include "ui/UI/Controls/Icons/IconPath.h"

// A die showing five: the header's randomise button.
class DicePath : public IconPath
{
public:
    juce::Path path(float x, float y, float w, float h) override;
};
