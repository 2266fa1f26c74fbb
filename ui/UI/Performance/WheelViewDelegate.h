#pragma once

// The editor's side of the pitch and modulation wheels: each new position, from 0 to 1.
// Message thread.
class WheelViewDelegate
{
public:
    enum WheelType
    {
        pitchWheel = 0,
        modWheel = 1
    };

    virtual ~WheelViewDelegate() = default;

    virtual void onWheelValueChanged(WheelType type, float value) = 0;
};
