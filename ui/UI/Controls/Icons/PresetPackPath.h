#pragma once

#include "ui/UI/Controls/Icons/IconPath.h"

// A folder with a tab on its left half: the preset browser's pack items.
class PresetPackPath : public IconPath
{
public:
    juce::Path path(float x, float y, float w, float h) override;
};
