#pragma once

#include "ui/UI/Controls/Icons/IconPath.h"

// A five-pointed star, its first point straight up: the preset browser's favourite buttons.
class StarPath : public IconPath
{
public:
    juce::Path path(float x, float y, float w, float h) override;
};
