#pragma once

namespace KrelixDSP
{
// The on/off switch of an effect with a feedback loop. While off the effect passes its signal
// through unchanged; the first block after it was switched off clears its history once, so that
// switching it on again starts from silence instead of replaying a stale tail. Answers true when
// the block is to pass through.
template <typename Clear>
bool bypassWhileOff(bool on, bool& wasOn, Clear&& clear)
{
    if (on)
    {
        wasOn = true;
        return false;
    }
    if (wasOn)
    {
        clear();
        wasOn = false;
    }
    return true;
}
} // namespace KrelixDSP
