#pragma once

#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Instrument/BufferList.h"
#include "support/TestParameterList.h"

#include <cstddef>
#include <utility>
#include <vector>

// A MIDI kernel over TestParameterList, readied as the host readies it (two channels at 48 kHz,
// set up, stereo outputs of `outputFrames` attached), with the per-block parameter buffers the
// voices would fill for the modulated elements. Not copyable: the kernel holds the outputs'
// addresses.
template <class Kernel>
struct RenderingKernel
{
    RenderingKernel(size_t outputFrames, std::vector<ParameterElement> elements, size_t voices)
        : left(outputFrames), right(outputFrames), modulated(std::move(elements))
    {
        kernel.init(2, 48000.0);
        kernel.setup();
        outputs.channels[0] = left.data();
        outputs.channels[1] = right.data();
        kernel.setBuffers(&outputs);
        buffers.reserveIds(TestParameterList::idCount);
        buffers.setModulatedParameters(modulated, voices);
    }

    RenderingKernel(const RenderingKernel&) = delete;
    RenderingKernel& operator=(const RenderingKernel&) = delete;

    // One block as the audio thread renders it: the kernel, then the buffers checked out and the
    // feedback values the editor reads filled from them.
    void renderBlock(size_t frames)
    {
        kernel.process(frames, 0, 0);
        kernel.getParameters()->checkOutBuffers(frames, buffers);
        kernel.fillModulationFeedbacks(buffers, modulated);
    }

    Kernel kernel;
    std::vector<float> left, right;
    BufferList outputs;
    ParameterBufferList buffers;
    const std::vector<ParameterElement> modulated;
};
