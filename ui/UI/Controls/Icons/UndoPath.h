#pragma once

#include "ui/UI/Controls/Icons/IconPath.h"

// A left-pointing arrow head on a half circle: the header's undo button (mirrored for redo).
class UndoPath : public IconPath
{
public:
    juce::Path path(float x, float y, float w, float h) override;
};
