#pragma once

#include "ui/UI/Controls/Icons/IconPath.h"

// An open box with an arrow leaving it at the top right: the pack view's web link.
class WebUrlPath : public IconPath
{
public:
    juce::Path path(float x, float y, float w, float h) override;
};
