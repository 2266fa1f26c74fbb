#pragma once

// The owner of the curve sequencer's steps, told on the editor's tick of each step's new level.
class CurveSequencerStepDelegate
{
public:
    virtual ~CurveSequencerStepDelegate() = default;

    virtual void onValueSet(int index, float value) = 0;
};
