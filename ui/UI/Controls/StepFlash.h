#pragma once

#include <juce_core/juce_core.h>

// A sequencer step's flash when the sequence reaches it: white over the step, fading from 0.8 to
// 0 over its length in editor ticks, after which it ends. Started again while it runs, it goes on
// from where it is. Message thread.
class StepFlash
{
public:
    void start(float lengthInTicks) noexcept
    {
        length = lengthInTicks;
        active = true;
    }

    // The editor's tick while the flash runs: its next alpha.
    void advance() noexcept
    {
        const float remaining = length - (float) tick;
        alpha = juce::jlimit(0.0f, 0.8f, 0.8f * remaining / length);
        if (remaining < 0.0f)
        {
            tick = 0;
            alpha = 0.0f;
            active = false;
        }
        else
        {
            ++tick;
        }
    }

    bool isActive() const noexcept { return active; }
    float getAlpha() const noexcept { return alpha; }

private:
    bool active = false;
    int tick = 0;
    float alpha = 0.0f;
    float length = 1.0f;
};
