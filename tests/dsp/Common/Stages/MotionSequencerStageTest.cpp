/*
 * Tests a motion-sequencer stage that writes the value of its current step on every sample. The
 * step advances by one of three trigger modes: note triggers (0), the host's musical position (1),
 * or a clock that pulses once per step while the host plays (2). Rig drives the stage in
 * host-sized blocks. Before each process call it passes the tempo and a transport whose ppq
 * position matches the block start, then records every sample where the output changes. The tests
 * check that each mode gives the same changes at any block size, the steps-per-quarter input and
 * its fallback, the disabled state, step bounds, and that processing does not allocate.
 */
#include "dsp/Common/Stages/MotionSequencerStage.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
// A change of the stage's output: the step it names (value k + 1 for step k, 0 for none).
struct Change
{
    int64_t at;
    int step;
    bool operator==(const Change& o) const { return at == o.at && step == o.step; }
};

// Lets gtest print Change values in failure messages.
std::ostream& operator<<(std::ostream& s, const Change& c) { return s << "step " << c.step << " @" << c.at; }

// A 16-step motion stage whose step k holds k + 1, driven as the kernel drives it: host blocks
// with the host's position at their start, the steps-per-quarter block and the note triggers.
struct Rig
{
    MotionSequencerStage stage { 16 };
    double bpm = 120.0;
    bool playing = true;
    double startPpq = 0.0;
    std::optional<float> stepsPerQuarter = 4.0f;
    std::vector<int64_t> notes; // absolute samples where a note starts
    std::vector<float> out = std::vector<float>(4096), trigger = std::vector<float>(4096);
    std::vector<Change> changes;
    float last = 0.0f;
    int64_t now = 0;

    Rig(int triggerMode, unsigned long length = 16)
    {
        stage.init(44100.0);
        stage.enabled = true;
        stage.triggerMode = triggerMode;
        stage.sequencer.setLength(length);
        // Step k holds k + 1, so an output of 0 decodes to step -1, meaning no step.
        for (unsigned long k = 0; k < 16; ++k)
            stage.setStepValue(k, (float) k + 1.0f);
    }

    void run(int64_t total, unsigned long blockSize = 441)
    {
        // At 120 bpm one beat is 22050 samples, so a sixteenth lasts 5512.5 samples and position
        // changes fall near its multiples.
        const double beatsPerSample = bpm / 60.0 / 44100.0;
        for (int64_t end = now + total; now < end;)
        {
            const auto n = (unsigned long) std::min<int64_t>((int64_t) blockSize, end - now);
            std::fill(trigger.begin(), trigger.end(), 0.0f);
            for (int64_t s : notes)
                if (s >= now && s < now + (int64_t) n)
                    trigger[(size_t) (s - now)] = 1.0f;
            TransportStateStruct transport;
            transport.ppqPosition = startPpq + (double) now * beatsPerSample;
            transport.isPlaying = playing;
            stage.updateContext({ bpm, 4.0, 4 }, transport);
            // Filling with 99 shows any sample the stage leaves unwritten as a change.
            std::fill(out.begin(), out.end(), 99.0f);
            // An empty optional stands for a missing steps-per-quarter block, passed as nullptr.
            stage.process(out.data(), n, 0, stepsPerQuarter ? &*stepsPerQuarter : nullptr, trigger.data());
            // last carries across blocks, so a change is recorded only where the value really
            // moves. Because last starts at 0, an initial output of 0 is not recorded.
            for (unsigned long i = 0; i < n; ++i)
                if (out[i] != last)
                {
                    last = out[i];
                    changes.push_back({ now + (int64_t) i, (int) std::lround(out[i]) - 1 });
                }
            now += (int64_t) n;
        }
    }
};
} // namespace

TEST(MotionSequencerStage, TriggerModesWhateverTheBlockSize)
{
    // The notes at 3000 and 3001 check triggers on consecutive samples.
    const std::vector<int64_t> notes { 100, 3000, 3001, 20000, 30000 };
    const struct
    {
        const char* name;
        int triggerMode;
        bool playing;
        double startPpq;
        unsigned long length;
        int triggersPerStep;
        std::vector<Change> changes;
    } cases[] = {
        { "note triggers", 0, true, 0.0, 16, 1, { { 100, 0 }, { 3000, 1 }, { 3001, 2 }, { 20000, 3 }, { 30000, 4 } } },
        { "note triggers, two a step", 0, false, 0.0, 16, 2, { { 3000, 0 }, { 20000, 1 } } },
        { "note triggers, length 2", 0, true, 0.0, 2, 1, { { 100, 0 }, { 3000, 1 }, { 3001, 0 }, { 20000, 1 }, { 30000, 0 } } },
        // The clock places the step by position: sixteenths of the bar.
        { "position", 1, true, 0.0, 16, 1, { { 0, 0 }, { 5512, 1 }, { 11024, 2 }, { 16537, 3 }, { 22049, 4 }, { 27562, 5 } } },
        { "position from beat 2", 1, true, 2.0, 16, 1, { { 0, 8 }, { 5512, 9 }, { 11024, 10 }, { 16537, 11 } } },
        { "position, length 3", 1, true, 0.0, 3, 1, { { 0, 0 }, { 5512, 1 }, { 11024, 2 }, { 16537, 0 }, { 22049, 1 } } },
        // The clock advances one step a pulse, wherever the host is.
        { "pulses", 2, true, 2.0, 16, 1, { { 0, 0 }, { 5512, 1 }, { 11024, 2 }, { 16537, 3 }, { 22049, 4 } } },
        { "pulses, two a step", 2, true, 0.0, 16, 2, { { 5512, 0 }, { 16537, 1 }, { 27562, 2 } } },
        // The clock only runs while the host plays.
        { "position, host stopped", 1, false, 0.0, 16, 1, {} },
        { "pulses, host stopped", 2, false, 0.0, 16, 1, {} },
    };
    for (const auto& c : cases)
    {
        std::vector<Change> first;
        // 4096 comes first so its full change list becomes the reference for the smaller block
        // sizes. The listed cases are compared only against the leading part of each run.
        for (unsigned long blockSize : { 4096ul, 1ul, 64ul, 441ul })
        {
            Rig rig(c.triggerMode, c.length);
            rig.playing = c.playing;
            rig.startPpq = c.startPpq;
            rig.notes = notes;
            rig.stage.sequencer.triggersPerStep = c.triggersPerStep;
            rig.run(33000, blockSize);
            const std::vector<Change> head(rig.changes.begin(),
                                           rig.changes.begin() + (long) std::min(rig.changes.size(), c.changes.size()));
            EXPECT_EQ(head, c.changes) << c.name << ", block " << blockSize;
            if (blockSize == 4096)
                first = rig.changes;
            else
                EXPECT_EQ(rig.changes, first) << c.name << ", block " << blockSize;
        }
    }
}

TEST(MotionSequencerStage, StepsPerQuarterBlock)
{
    const struct
    {
        std::optional<float> stepsPerQuarter;
        std::vector<Change> changes;
    } cases[] = {
        { 2.0f, { { 0, 0 }, { 11024, 1 }, { 22049, 2 } } },
        { 8.0f, { { 0, 0 }, { 2756, 1 }, { 5512, 2 } } },
        { std::nullopt, { { 0, 0 }, { 5512, 1 }, { 11024, 2 } } },
        // Not a positive number: the last one that was (4 at first).
        { 0.0f, { { 0, 0 }, { 5512, 1 }, { 11024, 2 } } },
        { NAN, { { 0, 0 }, { 5512, 1 }, { 11024, 2 } } },
    };
    for (const auto& c : cases)
    {
        Rig rig(1);
        rig.stepsPerQuarter = c.stepsPerQuarter;
        rig.run(23000);
        ASSERT_GE(rig.changes.size(), 3u);
        EXPECT_EQ(std::vector<Change>(rig.changes.begin(), rig.changes.begin() + 3), c.changes)
            << (c.stepsPerQuarter ? *c.stepsPerQuarter : -1.0f);
    }

    Rig rig(1);
    rig.stepsPerQuarter = 2.0f;
    rig.run(100);
    // A negative value is ignored, so both the sequencer and the clock keep 2.
    rig.stepsPerQuarter = -1.0f;
    rig.run(100);
    EXPECT_EQ(rig.stage.sequencer.stepsPerQuarter, 2.0);
    EXPECT_EQ(rig.stage.clock.stepsPerQuarter, 2.0);
}

TEST(MotionSequencerStage, DisabledWritesZerosAndRestartsWhereItWas)
{
    Rig rig(0);
    rig.notes = { 10, 20 };
    // The notes at 10 and 20 advance the sequencer through steps 0 and 1.
    rig.run(100);
    EXPECT_EQ(rig.stage.sequencer.getStepPostion(), 1);
    rig.stage.enabled = false;
    rig.notes = { 110 };
    rig.run(100);
    EXPECT_TRUE(std::all_of(rig.out.begin(), rig.out.begin() + 100, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(rig.stage.sequencer.getStepPostion(), 1) << "no step while switched off";

    // Restarting the sequence (the owner does it at a phrase start): the next note plays step 0.
    rig.stage.enabled = true;
    rig.stage.sequencer.reset();
    rig.notes = { 250 };
    // This run covers samples 200 to 299, so the note at 250 falls inside it. out[99] is its last
    // sample, which holds step 0's value of 1.
    rig.run(100);
    EXPECT_EQ(rig.stage.sequencer.getStepPostion(), 0);
    EXPECT_EQ(rig.out[99], 1.0f);
}

TEST(MotionSequencerStage, StepValues)
{
    MotionSequencerStage stage(16);
    stage.setStepValue(0, -1.0f);
    stage.setStepValue(15, 0.5f);
    // Indices 16 and beyond are ignored, so no step takes the value 7.
    stage.setStepValue(16, 7.0f);
    stage.setStepValue(1000000, 7.0f);
    EXPECT_EQ(stage.sequencer.steps.size(), 16u);
    EXPECT_EQ(stage.sequencer.steps[0], -1.0f);
    EXPECT_EQ(stage.sequencer.steps[15], 0.5f);
    EXPECT_EQ(std::count(stage.sequencer.steps.begin(), stage.sequencer.steps.end(), 7.0f), 0);
    EXPECT_EQ(stage.sequencer.getStepPostion(), -1);
    EXPECT_FALSE(stage.enabled);
    EXPECT_FALSE(stage.arpeggiatorReset);
    EXPECT_EQ(stage.triggerMode, 0);
}

TEST(MotionSequencerStage, ProcessDoesNotAllocate)
{
    Rig rig(0);
    rig.notes = { 5, 900, 5000, 7000 };
    rig.stage.sequencer.randomAmount = 50.0f;
    rig.changes.reserve(100000);
    AllocationCounter counter;
    for (int block = 0; block < 30; ++block)
    {
        // Each block varies the mode, the enabled state, triggersPerStep (including 0), the length
        // (0 to 29), the transport state and a tempo of 0, to reach every branch of process.
        rig.stage.triggerMode = block % 3;
        rig.stage.enabled = block % 4 != 1;
        rig.stage.sequencer.triggersPerStep = block % 3;
        rig.stage.sequencer.setLength((unsigned long) block);
        rig.playing = block % 5 != 2;
        rig.bpm = block % 6 == 0 ? 0.0 : 150.0;
        rig.run(4096, 4096);
    }
    EXPECT_EQ(counter.count(), 0u);
}
