#pragma once

// Where the sample view's cursors report their moves, as shares (0 to 1) of the sample.
class SampleControlViewDelegate
{
public:
    virtual ~SampleControlViewDelegate() = default;

    virtual void onStartValueChanged(float value) = 0;
    virtual void onEndValueChanged(float value) = 0;
    virtual void onLoopStartValueChanged(float value) = 0;
};
