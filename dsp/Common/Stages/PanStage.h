#pragma once

#include <memory>

// Places one channel of a stereo pair with a linear law that keeps the centre at unity: moving
// right attenuates only channel 0 (left), moving left only the other channel, and no position
// ever amplifies or inverts. Audio thread only.
class PanStage
{
public:
    PanStage();
    virtual ~PanStage();

    // The first `frames` samples of the stage's own pan block go back to the centre.
    void reset(unsigned long frames);

    // Pans with the stage's own pan block.
    void process(float* buffer, unsigned long frames, unsigned long channel);
    // Pans with a per-sample position from -1 (left) to +1 (right).
    void process(float* buffer, unsigned long frames, unsigned long channel, const float* pan);
    void process(float* buffer, unsigned long frames, unsigned long channel, float pan);

    // Whether a pan block holds the centre throughout, where process leaves the signal as it is.
    static bool isCentred(const float* pan, unsigned long frames) noexcept;

    float* getPanBuffer() noexcept { return panBuffer.get(); }

private:
    std::unique_ptr<float[]> panBuffer;
    std::unique_ptr<float[]> gainBuffer;
};
