#include "instrument/dsp/MonoSynth.h"

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VoiceRig.h"

namespace
{
constexpr int32_t glideId = 4;

// A voice's note blocks over a whole run, block after block.
struct NoteBlocks
{
    std::vector<float> pitch, gate, velocity, retrigger, pressure, timbre;
};

NoteBlocks& record(VoiceRig& rig, NoteBlocks& blocks)
{
    rig.afterVoice = [&rig, &blocks](size_t frames) {
        MonoSynth& v = rig.voice;
        auto append = [frames](std::vector<float>& to, const float* from) { to.insert(to.end(), from, from + frames); };
        append(blocks.pitch, v.getPitchBlock());
        append(blocks.gate, v.getGateBlock());
        append(blocks.velocity, v.getVelocityBlock());
        append(blocks.retrigger, v.getRetriggerBlock());
        append(blocks.pressure, v.getPressureBlock());
        append(blocks.timbre, v.getTimbreBlock());
    };
    return blocks;
}

struct GlideCase
{
    float milliseconds;
    size_t samples; // at 48 kHz
};

class MonoSynthGlide : public ::testing::TestWithParam<GlideCase>
{
};

// The pitch moves linearly, in semitones, from wherever it is to the new note over the glide time,
// starting at the note's sample.
TEST_P(MonoSynthGlide, TheNewNoteIsReachedAfterTheGlideLength)
{
    const GlideCase c = GetParam();
    VoiceRig rig;
    rig.set(glideId, c.milliseconds);
    rig.prepare();
    rig.noteOn(57, 100);
    rig.render(16384);

    NoteBlocks blocks;
    record(rig, blocks);
    constexpr size_t at = 300;
    rig.noteOn(69, 100, at);
    rig.render(16384, 512);

    for (size_t i = 0; i < at; ++i)
        ASSERT_FLOAT_EQ(blocks.pitch[i], 57.0f) << i;
    for (size_t k = 0; k < c.samples; ++k)
        ASSERT_NEAR(blocks.pitch[at + k], 57.0f + 12.0f * (float) k / (float) c.samples, 2e-3f) << k;
    for (size_t i = at + c.samples; i < blocks.pitch.size(); ++i)
        ASSERT_FLOAT_EQ(blocks.pitch[i], 69.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(Lengths, MonoSynthGlide,
                         ::testing::Values(GlideCase { 0.0f, 0 }, GlideCase { 10.0f, 480 },
                                           GlideCase { 100.0f, 4800 }, GlideCase { 250.0f, 12000 }));

TEST(MonoSynth, AGlideStartsFromWhereThePreviousGlideHadReached)
{
    VoiceRig rig;
    rig.set(glideId, 100.0f);
    rig.prepare();
    NoteBlocks blocks;
    record(rig, blocks);
    // A voice's very first note comes from the pitch the voice is built with, 60, not from pitch 0
    // (a sweep up from 8 Hz).
    rig.noteOn(48, 100);
    rig.render(2400);
    EXPECT_NEAR(blocks.pitch[0], 60.0f, 1e-4f);
    EXPECT_NEAR(blocks.pitch[2399], 60.0f - 12.0f * 2399.0f / 4800.0f, 1e-2f);

    // Half way down, a new note glides from 54 to 72 over the full 4800 samples.
    rig.noteOn(72, 100);
    rig.render(4800);
    EXPECT_NEAR(blocks.pitch[2400], 54.0f, 1e-2f);
    EXPECT_NEAR(blocks.pitch[2400 + 2400], 63.0f, 1e-2f);
    EXPECT_NEAR(rig.voice.getCurrentPitch(), 72.0f - 18.0f / 4800.0f, 1e-2f);
}

TEST(MonoSynth, EventsInOneBlockSplitThePitchIntoSegments)
{
    VoiceRig rig;
    rig.prepare();
    rig.noteOn(50, 100);
    rig.render(512, 512);
    NoteBlocks blocks;
    record(rig, blocks);
    rig.noteOn(62, 100, 100);
    rig.noteOn(67, 100, 300);
    rig.render(512, 512);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ(blocks.pitch[i], i < 100 ? 50.0f : (i < 300 ? 62.0f : 67.0f)) << i;
    EXPECT_EQ(blocks.retrigger[100], 1.0f);
    EXPECT_EQ(blocks.retrigger[300], 1.0f);
}

// An event beyond the block waits for a later one: 700 in a 512-frame block plays at 188 of the
// next block, and the whole current block keeps the previous pitch.
TEST(MonoSynth, AnEventBeyondTheBlockPlaysInALaterBlock)
{
    VoiceRig rig;
    rig.prepare();
    rig.noteOn(50, 100);
    rig.render(512, 512);
    NoteBlocks blocks;
    record(rig, blocks);
    rig.noteOn(62, 100, 700);
    rig.render(1024, 512);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_FLOAT_EQ(blocks.pitch[i], i < 512 + 188 ? 50.0f : 62.0f) << i;
    EXPECT_EQ(blocks.retrigger[512 + 188], 1.0f);
    EXPECT_TRUE(rig.voice.getEvents().empty());
}

// An event at exactly the block's length is the first sample of the next block; played in the
// current one it would write its retrigger impulse one past the block, where the next block's
// clearing loses it.
TEST(MonoSynth, AnEventAtTheBlocksEndPlaysAtTheStartOfTheNext)
{
    VoiceRig rig;
    rig.prepare();
    rig.noteOn(50, 100);
    rig.render(128);
    NoteBlocks blocks;
    record(rig, blocks);
    rig.noteOn(62, 100, 128);
    rig.render(256);
    EXPECT_EQ(blocks.pitch[127], 50.0f);
    EXPECT_EQ(blocks.pitch[128], 62.0f);
    EXPECT_EQ(blocks.retrigger[128], 1.0f);
}

// Events queued out of order (one after a deferred event) play where the part already done ends
// instead of indexing backwards.
TEST(MonoSynth, AnEventBeforeThePartAlreadyDonePlaysWhereItEnds)
{
    VoiceRig rig;
    rig.prepare();
    rig.noteOn(50, 100);
    rig.render(128);
    NoteBlocks blocks;
    record(rig, blocks);
    rig.noteOn(62, 100, 100);
    rig.noteOn(67, 100, 40);
    rig.render(128);
    for (size_t i = 0; i < 128; ++i)
        ASSERT_FLOAT_EQ(blocks.pitch[i], i < 100 ? 50.0f : 67.0f) << i;
    EXPECT_EQ(blocks.retrigger[100], 1.0f);
    EXPECT_EQ(blocks.retrigger[40], 0.0f);
}

TEST(MonoSynth, TheSameNoteInstanceAgainDoesNotRetrigger)
{
    VoiceRig rig;
    rig.prepare();
    NoteBlocks blocks;
    record(rig, blocks);
    rig.noteOn(60, 100, 10, 0, 77);
    rig.render(128);
    rig.noteOn(60, 100, 10, 0, 77);
    rig.render(128);
    EXPECT_EQ(blocks.retrigger[10], 1.0f);
    EXPECT_EQ(blocks.retrigger[128 + 10], 0.0f);
}

// A note-off drops the gate and keeps the note's velocity, so the release starts from its level.
TEST(MonoSynth, ANoteOffKeepsTheVelocityAndDropsTheGate)
{
    VoiceRig rig;
    rig.prepare();
    NoteBlocks blocks;
    record(rig, blocks);
    rig.noteOn(60, 64, 0);
    rig.render(128);
    rig.noteOff(50);
    rig.render(128);
    EXPECT_EQ(blocks.gate[127], 1.0f);
    EXPECT_EQ(blocks.gate[128 + 49], 1.0f);
    EXPECT_EQ(blocks.gate[128 + 50], 0.0f);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ(blocks.velocity[i], 64.0f / 127.0f) << i;
    EXPECT_EQ(rig.voice.currentNote.velocity, 0u);
}

// The note's channel supplies its bend (added to the pitch), pressure and timbre; other
// channels' expression does not reach it.
TEST(MonoSynth, ExpressionComesFromTheNotesChannel)
{
    VoiceRig rig;
    rig.prepare();
    MPEBuffers::ChannelValues bend {}, pressure {}, timbre {};
    bend[2] = 2.0f;
    pressure[2] = 0.5f;
    timbre[2] = 0.25f;
    bend[3] = -7.0f;
    pressure[3] = 1.0f;
    rig.mpe.setPitchBendPositions(bend, 0.0f);
    rig.mpe.setPressures(pressure, 0.0f);
    rig.mpe.setTimbres(timbre, 0.0f);
    NoteBlocks blocks;
    record(rig, blocks);
    rig.noteOn(60, 100, 0, 2);
    rig.render(8192);
    EXPECT_FLOAT_EQ(blocks.pitch.back(), 62.0f);
    EXPECT_FLOAT_EQ(blocks.pressure.back(), 0.5f);
    EXPECT_FLOAT_EQ(blocks.timbre.back(), 0.25f);

    // The next note's channel holds other values from its first block on.
    rig.noteOn(60, 100, 0, 3);
    rig.render(128);
    EXPECT_FLOAT_EQ(blocks.pitch.back(), 53.0f);
    EXPECT_FLOAT_EQ(blocks.pressure.back(), 1.0f);
    EXPECT_FLOAT_EQ(blocks.timbre.back(), 0.0f);
}

TEST(MonoSynth, ReleasingWithoutAHeldNoteQueuesNothing)
{
    VoiceRig rig;
    rig.prepare();
    rig.noteOn(60, 100);
    rig.render(128);
    rig.noteOff();
    EXPECT_EQ(rig.voice.getEvents().size(), 1u);
    rig.noteOff();
    EXPECT_EQ(rig.voice.getEvents().size(), 1u);
}

TEST(MonoSynth, AFullQueueDropsItsOldestEvent)
{
    VoiceRig rig;
    for (size_t i = 0; i < MonoSynth::eventCapacity + 3; ++i)
        rig.noteOn((uint32_t) (i % 128), 100, 5000);
    const std::vector<Note>& events = rig.voice.getEvents();
    ASSERT_EQ(events.size(), MonoSynth::eventCapacity);
    EXPECT_EQ(events.front().note, 3u);
    EXPECT_EQ(events.back().note, (uint32_t) ((MonoSynth::eventCapacity + 2) % 128));
}

// The velocity curve: 0 % plays every note at full velocity, 100 % at its own.
TEST(MonoSynth, VelocityShapingFollowsTheAmount)
{
    struct Case
    {
        float amount, velocity, shaped;
    };
    const Case cases[] = {
        { 0.0f, 0.2f, 1.0f },  { 0.0f, 0.0f, 1.0f },   { 100.0f, 0.2f, 0.2f }, { 100.0f, 1.0f, 1.0f },
        { 50.0f, 0.2f, 0.6f }, { 50.0f, 0.0f, 0.5f },  { 20.0f, 0.0f, 0.8f },  { 20.0f, 1.0f, 1.0f },
        { 75.0f, 0.5f, 0.625f },
    };
    for (const Case& c : cases)
    {
        float shaped = -1.0f;
        MonoSynth::shapeVelocity(&c.velocity, c.amount, &shaped, 1);
        EXPECT_NEAR(shaped, c.shaped, 2e-6f) << c.amount << " % at " << c.velocity;
    }
}
} // namespace

// The voice's envelopes read the gate, velocity and retrigger blocks at their first sample while
// they are marked held: they are marked so only in blocks that no event changed.
TEST(MonoSynth, TheNoteBlocksAreHeldOnlyWhereNoEventChangedThem)
{
    VoiceRig rig;
    rig.prepare();
    size_t heldBlocks = 0, changedBlocks = 0;
    rig.afterVoice = [&](size_t frames) {
        const MonoSynth& v = rig.voice;
        for (const ParameterInput& input : { v.gateInput(frames), v.velocityInput(frames), v.retriggerInput() })
        {
            (input.held ? heldBlocks : changedBlocks) += 1;
            if (input.held)
            {
                for (size_t i = 0; i < frames; ++i)
                    ASSERT_EQ(input.buffer[i], input.value) << i;
            }
        }
    };
    const struct
    {
        uint32_t velocity; // 0 for a release
        int64_t offset;
        int64_t stamp;
    } events[] = { { 100, 0, 1 }, { 100, 40, 1 }, { 90, 0, 2 }, { 0, 70, 0 }, { 60, 127, 3 }, { 60, 5, 3 }, { 0, 0, 0 } };
    for (const auto& e : events)
    {
        if (e.velocity != 0)
            rig.noteOn(60, e.velocity, e.offset, 0, e.stamp);
        else
            rig.noteOff(e.offset);
        rig.render(512, 128);
    }
    EXPECT_GT(heldBlocks, 20u);
    EXPECT_GT(changedBlocks, 3u);
}
