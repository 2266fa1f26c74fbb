#include "dsp/Instrument/InstrumentDSPKernel.h"

#include "support/RenderingKernel.h"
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
    RenderingKernel<ThreadKernel> rig(64, { { Id::Amount, false }, { Id::Time, false } }, 1);
    ThreadKernel& kernel = rig.kernel;

    constexpr int posts = 3000;
    std::atomic<int> published { 0 };
    std::atomic<int> wrongAnswers { 0 };
    // What the editor's timer read while the audio thread wrote it: always a value the display
    // can show, and both marks of a destination that comes and goes.
    std::atomic<float> lowestShown { 1e9f }, highestShown { -1e9f };
    std::atomic<int> readsModulated { 0 }, readsPlain { 0 };
    std::atomic<int> blocksRendered { 0 };

    std::thread editor([&] {
        for (int k = 1; k <= posts; ++k)
        {
            kernel.postParameter(Id::Mode, (float) k);
            kernel.postParameter(Id::Amount, (float) ((k + 37) % 100));
            kernel.postParameter(Id::Destination, (float) ((k + 1) % 4));
            // Scaled there and back: equal up to rounding.
            if (std::fabs(kernel.getParameter(Id::Amount) - (float) ((k + 37) % 100)) > 1e-4f)
                ++wrongAnswers;
            const uint8_t note[] = { 0x90, (uint8_t) (k % 128), 100 };
            while (!kernel.postMidi(note, 3, k))
                std::this_thread::yield();
            if (k % 500 == 0)
                kernel.requestClear();
            published.store(k, std::memory_order_release);
            const float shown = kernel.getFeedbackValue(Id::Amount, 0);
            lowestShown.store(std::fmin(lowestShown.load(), std::isnan(shown) ? -1.0f : shown));
            highestShown.store(std::fmax(highestShown.load(), std::isnan(shown) ? 2.0f : shown));
            (kernel.isModulated(Id::Amount) ? readsModulated : readsPlain).fetch_add(1);
            // Now and then let a block pass, so posts land both between and during blocks. Not
            // after the last post: the renderer may already have rendered its last block.
            if (k % 3 == 0 && k < posts)
                for (const int seen = blocksRendered.load(); blocksRendered.load() == seen;)
                    std::this_thread::yield();
        }
    });

    int lateBlocks = 0;
    for (;;)
    {
        const int before = published.load(std::memory_order_acquire);
        rig.renderBlock(64);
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
    EXPECT_GE(lowestShown.load(), 0.0f) << "the amount's display runs from 0 to 1";
    EXPECT_LE(highestShown.load(), 0.99f);
    EXPECT_GT(highestShown.load(), lowestShown.load()) << "the display followed the posts";
    EXPECT_GT(readsModulated.load(), 0);
    EXPECT_GT(readsPlain.load(), 0);
    // Once the ramp has settled the display shows the last post: 37 %, under the destination.
    for (int block = 0; block < 100; ++block)
        rig.renderBlock(64);
    EXPECT_NEAR(kernel.getFeedbackValue(Id::Amount, 0), 0.37f, 1e-6f);
    EXPECT_TRUE(kernel.isModulated(Id::Amount));
    EXPECT_GE(blocksRendered.load(), posts / 3);
}
