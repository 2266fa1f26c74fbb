#include "dsp/Instrument/InstrumentDSPKernel.h"

#include "support/TestParameterList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Id = TestParameterList::Id;

class ThreadKernel : public InstrumentDSPKernel
{
public:
    ThreadKernel()
    {
        allocParameters(std::make_unique<TestParameterList>(group));
        initParameters();
    }

    void clear() override { ++clears; }
    void updateParameter(int32_t id, float value) override
    {
        if (id == Id::Mode)
            lastMode = value;
    }
    void didAddNote(int64_t) override { ++notesAdded; }
    // The notes the instrument renders this block with: the note hooks run before any audio.
    void checkNotesStateUpdate() override { notesWhenRendering = notesAdded; }

    ModulationDestinationGroup group;
    float lastMode = 0.0f;
    int notesAdded = 0;
    int notesWhenRendering = 0;
    int clears = 0;
};
} // namespace

// The editor's thread posts parameter changes, notes and clear requests and reads the display
// values while the test's thread renders, as the audio thread would. Whatever was posted before a
// block began must be heard in that block.
TEST(HandOverThread, ChangesPostedFromAnotherThreadAreHeardInTheNextBlock)
{
    ThreadKernel kernel;
    kernel.init(2, 48000.0);
    kernel.setup();
    std::vector<float> left(64), right(64);
    BufferList outputs;
    outputs.channels[0] = left.data();
    outputs.channels[1] = right.data();
    kernel.setBuffers(&outputs);
    ParameterBufferList buffers;
    buffers.reserveIds(TestParameterList::idCount);
    const std::vector<ParameterElement> modulated = { { Id::Amount, false }, { Id::Time, false } };
    buffers.setModulatedParameters(modulated, 1);

    constexpr int posts = 3000;
    std::atomic<int> published { 0 };
    std::atomic<int> wrongAnswers { 0 };
    std::atomic<float> displaySum { 0.0f };
    std::atomic<int> blocksRendered { 0 };

    std::thread editor([&] {
        for (int k = 1; k <= posts; ++k)
        {
            kernel.postParameter(Id::Mode, (float) k);
            kernel.postParameter(Id::Amount, (float) (k % 100));
            kernel.postParameter(Id::Destination, (float) (k % 4));
            // Scaled there and back: equal up to rounding.
            if (std::fabs(kernel.getParameter(Id::Amount) - (float) (k % 100)) > 1e-4f)
                ++wrongAnswers;
            const uint8_t note[] = { 0x90, (uint8_t) (k % 128), 100 };
            while (!kernel.postMidi(note, 3, k))
                std::this_thread::yield();
            if (k % 500 == 0)
                kernel.requestClear();
            published.store(k, std::memory_order_release);
            // What the editor's timer reads while the audio thread writes it.
            displaySum.store(displaySum.load() + kernel.getFeedbackValue(Id::Amount, 0)
                             + (kernel.isModulated(Id::Amount) ? 1.0f : 0.0f));
            // Now and then let a block pass, so posts land both between and during blocks.
            if (k % 3 == 0)
                for (const int seen = blocksRendered.load(); blocksRendered.load() == seen;)
                    std::this_thread::yield();
        }
    });

    int lateBlocks = 0;
    for (;;)
    {
        const int before = published.load(std::memory_order_acquire);
        kernel.process(64, 0, 0);
        kernel.getParameters()->checkOutBuffers(64, buffers);
        kernel.fillModulationFeedbacks(buffers, modulated);
        blocksRendered.fetch_add(1);
        if (kernel.lastMode < (float) before || kernel.notesWhenRendering < before)
            ++lateBlocks;
        if (before == posts)
            break;
    }
    editor.join();

    EXPECT_EQ(lateBlocks, 0);
    EXPECT_EQ(wrongAnswers.load(), 0) << "getParameter answers the latest posted value at once";
    EXPECT_EQ(kernel.lastMode, (float) posts);
    EXPECT_EQ(kernel.notesAdded, posts);
    EXPECT_EQ(kernel.clears, posts / 500);
    EXPECT_GE(displaySum.load(), 0.0f);
    EXPECT_GE(blocksRendered.load(), posts / 3);
}
