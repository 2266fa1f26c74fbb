#pragma once

// Where a sample cursor reports the place it is dragged to.
class SampleCursorDelegate
{
public:
    virtual ~SampleCursorDelegate() = default;

    // value: 0 to 1 of the cursor layer's width.
    virtual void onValueChanged(int cursor, float value) = 0;
};
