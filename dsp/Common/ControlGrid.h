#pragma once

#include <cstdint>

// The grid that control-rate values move on: points every `spacing` samples of the stream, counted
// from the host's last start. A value that a block takes once per rendering part (an algorithm,
// an envelope time, an LFO's rate) is taken again only where a part begins on a grid point, or
// after one has passed, or at an event (a note, a controller) that begins the part: parts that
// begin where the host happened to cut its calls keep what was taken before, so the values move
// at the same samples whatever the host's block size. Audio thread only.
class ControlGrid
{
public:
    // 2.7 ms at 48 kHz: finer than any host block a musician uses, and a whole number of the
    // 128-frame calls most hosts make, which the grid then never cuts.
    static constexpr uint64_t spacing = 128;

    // The stream starts again at its first sample.
    void restart() noexcept
    {
        position = 0;
        taken = false;
    }

    // Whether the part beginning at the current position takes its control values anew; `event`:
    // a note or a controller begins it.
    bool beginPart(bool event) noexcept
    {
        const bool fresh = event || !taken || position / spacing != lastTaken / spacing;
        if (fresh)
        {
            lastTaken = position;
            taken = true;
        }
        return fresh;
    }

    // Samples from the current position to the next grid point (spacing on a point itself).
    uint64_t untilNextPoint() const noexcept { return spacing - position % spacing; }

    void advance(uint64_t frames) noexcept { position += frames; }
    uint64_t getPosition() const noexcept { return position; }

private:
    uint64_t position = 0;  // samples since the stream started
    uint64_t lastTaken = 0; // where values were last taken
    bool taken = false;
};
