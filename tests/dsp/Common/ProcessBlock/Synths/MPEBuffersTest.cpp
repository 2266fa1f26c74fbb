/*
 * Tests MPEBuffers, which takes per-channel MPE values through set calls and serves them as
 * per-sample blocks after each beginBlock(frames). Pitch bend, note-off velocity, timbre and
 * pressure glide from where they are to a new target over a length set by the sample rate, while
 * extra modulation jumps. The tests check glide lengths, that an unchanged repost does not restart
 * a glide, the lastReadHeld flag, and that a glide moves once per beginBlock whoever reads it.
 * They also check the response curve argument, silence for unposted or out-of-range channels, and
 * that posting and reading allocate nothing.
 */
#include "dsp/Common/ProcessBlock/Synths/MPEBuffers.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Setter = void (MPEBuffers::*)(const MPEBuffers::ChannelValues&, float) noexcept;
using Getter = const float* (MPEBuffers::*)(size_t) noexcept;

// One gliding kind: its setter and getter plus its expected glide length in samples at each rate.
struct Kind
{
    const char* name;
    Setter set;
    Getter get;
    uint64_t glideAt44100;
    uint64_t glideAt48000;
};

// 600, 1176 and 3840 samples at 48 kHz are 12.5, 24.5 and 80 ms, and 551, 1080 and 3528 are about
// the same times at 44.1 kHz.
const Kind gliding[] = {
    { "note-off velocity", &MPEBuffers::setNoteOffVelocities, &MPEBuffers::getNoteOffVelocity, 551, 600 },
    { "pitch bend", &MPEBuffers::setPitchBendPositions, &MPEBuffers::getPitchBendPosition, 551, 600 },
    { "timbre", &MPEBuffers::setTimbres, &MPEBuffers::getTimbre, 1080, 1176 },
    { "pressure", &MPEBuffers::setPressures, &MPEBuffers::getPressure, 3528, 3840 },
};

// Every other channel stays 0, so only the named channel receives a new target.
MPEBuffers::ChannelValues oneChannel(size_t channel, float value)
{
    MPEBuffers::ChannelValues values {};
    values[channel] = value;
    return values;
}

// Reads a channel in blocks of 512 and returns every sample.
std::vector<float> readSamples(MPEBuffers& mpe, Getter get, size_t channel, size_t total)
{
    std::vector<float> out;
    while (out.size() < total)
    {
        // Blocks are at most 512 samples long, and the last one is shortened so exactly `total`
        // samples come back.
        const size_t frames = std::min<size_t>(512, total - out.size());
        mpe.beginBlock(frames);
        const float* block = (mpe.*get)(channel);
        out.insert(out.end(), block, block + frames);
    }
    return out;
}
} // namespace

TEST(MPEBuffers, EachKindGlidesOverItsOwnTime)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const Kind& kind : gliding)
        {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(rate));
            // Each glide is checked at the length for the current rate.
            const uint64_t glide = rate == 44100.0 ? kind.glideAt44100 : kind.glideAt48000;
            MPEBuffers mpe;
            mpe.init(rate);
            (mpe.*kind.set)(oneChannel(4, 1.0f), 0.0f);
            // 600 samples past the glide's end, so the tail shows the value resting at its target.
            const std::vector<float> samples = readSamples(mpe, kind.get, 4, glide + 600);
            EXPECT_EQ(samples[0], 0.0f) << "starts where the ramp rests";
            // A linear ramp: at 48 kHz, pitch bend should be about 0.5 at sample 300, still below
            // 1 at sample 599 and about 1 at sample 600.
            EXPECT_NEAR(samples[glide / 2], 0.5f, 0.01f);
            EXPECT_LT(samples[glide - 1], 1.0f);
            EXPECT_NEAR(samples[glide], 1.0f, 1e-5f) << "reached at sample index glide";
            EXPECT_EQ(samples.back(), 1.0f);
            // Other channels never moved.
            mpe.beginBlock(64);
            // Channel 5 was posted 0, so it must still rest at 0 after the whole glide on channel
            // 4.
            EXPECT_EQ((mpe.*kind.get)(5)[63], 0.0f);
        }
    MPEBuffers mpe;
    mpe.init(48000.0);
    // The glide getters report the same sample counts as the table at 48 kHz.
    EXPECT_EQ(mpe.getPitchBendGlide(), 600u);
    EXPECT_EQ(mpe.getTimbreGlide(), 1176u);
    EXPECT_EQ(mpe.getPressureGlide(), 3840u);
}

TEST(MPEBuffers, ExtraModulationJumps)
{
    MPEBuffers mpe;
    // No init before the post, yet the value must appear at once across the whole block.
    mpe.setExtraModulations(oneChannel(9, 0.5f), 0.0f);
    mpe.beginBlock(256);
    const float* block = mpe.getExtraModulation(9);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(block[i], 0.5f) << i;
}

TEST(MPEBuffers, TheSameValueTwicePostsOnce)
{
    // Posting an unchanged value again must not restart the glide: both buffers read alike.
    MPEBuffers once, twice;
    once.setPitchBendPositions(oneChannel(0, 1.0f), 0.0f);
    twice.setPitchBendPositions(oneChannel(0, 1.0f), 0.0f);
    const std::vector<float> a1 = readSamples(once, &MPEBuffers::getPitchBendPosition, 0, 200);
    const std::vector<float> b1 = readSamples(twice, &MPEBuffers::getPitchBendPosition, 0, 200);
    // The repeat goes only to `twice`, between reads, so a restarted glide would make b2 differ
    // from a2.
    twice.setPitchBendPositions(oneChannel(0, 1.0f), 0.0f);
    const std::vector<float> a2 = readSamples(once, &MPEBuffers::getPitchBendPosition, 0, 500);
    const std::vector<float> b2 = readSamples(twice, &MPEBuffers::getPitchBendPosition, 0, 500);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);

    // A new value re-targets from where the glide is, without a step.
    once.setPitchBendPositions(oneChannel(0, -1.0f), 0.0f);
    const std::vector<float> turned = readSamples(once, &MPEBuffers::getPitchBendPosition, 0, 64);
    // The tolerance is one sample's step of a 551-sample glide across the span of 2 from 1 to −1.
    EXPECT_NEAR(turned[0], a2.back(), 2.0f / 551.0f);
}

// A block that holds one value says so, and only such a block.
TEST(MPEBuffers, AReadIsHeldOnlyWhileItsBlockHoldsOneValue)
{
    MPEBuffers mpe;
    mpe.init(48000.0);
    mpe.setPressures(oneChannel(2, 0.5f), 0.0f);
    size_t held = 0, moving = 0;
    // 40 blocks of 128 are 5120 samples, longer than the 3840-sample pressure glide, so some
    // blocks move and later ones rest.
    for (int block = 0; block < 40; ++block)
    {
        mpe.beginBlock(128);
        const float* samples = mpe.getPressure(2);
        const bool constant = std::all_of(samples, samples + 128, [&](float v) { return v == samples[0]; });
        // A held flag must mean a constant block, but a constant block may still report not held.
        EXPECT_TRUE(constant || !mpe.lastReadHeld()) << block;
        (mpe.lastReadHeld() ? held : moving) += 1;
    }
    EXPECT_GT(held, 0u);
    EXPECT_GT(moving, 0u) << "the glide of 80 ms moves over 30 blocks";
    // Channel 20 is beyond the channels MPEBuffers serves, and its read is expected to count as
    // held.
    mpe.getTimbre(20);
    EXPECT_TRUE(mpe.lastReadHeld()) << "a channel outside the range reads silence";
}

// Voices playing notes of one channel all read its glide where the part stands, and the glide
// runs at its own speed however many read it and however the parts are cut.
TEST(MPEBuffers, AGlideMovesOncePerPartWhoeverReadsItAndWhereverThePartsBegin)
{
    // Renders the pressure glide from 0 to 1 cut into the given parts, with `readers` reads per
    // part.
    const auto glideIn = [](const std::vector<size_t>& parts, size_t readers) {
        MPEBuffers mpe;
        mpe.init(48000.0);
        mpe.setPressures(oneChannel(0, 1.0f), 0.0f);
        std::vector<float> samples;
        for (const size_t frames : parts)
        {
            mpe.beginBlock(frames);
            const float* first = mpe.getPressure(0);
            for (size_t r = 1; r < readers; ++r)
                EXPECT_EQ(mpe.getPressure(0), first) << "every reader gets the part's block";
            samples.insert(samples.end(), first, first + frames);
        }
        return samples;
    };
    // 16 parts of 256 are 4096 samples, past the 3840-sample glide, used as the reference for the
    // other cuttings.
    const std::vector<float> reference = glideIn(std::vector<size_t>(16, 256), 1);
    EXPECT_EQ(glideIn(std::vector<size_t>(16, 256), 3), reference);
    std::vector<size_t> uneven;
    for (size_t total = 0; total < 4096;)
    {
        // Part sizes from 1 to 301 come from a multiplicative step, clipped so the total is
        // exactly 4096: total 0 gives 1, total 1 gives 1 + 7919 mod 301 = 94.
        uneven.push_back(std::min<size_t>(1 + (total * 7919) % 301, 4096 - total));
        total += uneven.back();
    }
    EXPECT_EQ(glideIn(uneven, 2), reference);
    // Parts nobody reads move it on as well.
    MPEBuffers unread;
    unread.init(48000.0);
    unread.setPressures(oneChannel(0, 1.0f), 0.0f);
    // Eight parts go unread, so the ninth read must equal reference samples 2048 to 2303.
    for (int part = 0; part < 8; ++part)
        unread.beginBlock(256);
    unread.beginBlock(256);
    EXPECT_EQ(std::vector<float>(unread.getPressure(0), unread.getPressure(0) + 256),
              std::vector<float>(reference.begin() + 8 * 256, reference.begin() + 9 * 256));
}

TEST(MPEBuffers, ValuesPassTheResponseCurve)
{
    MPEBuffers mpe;
    mpe.setPressures(oneChannel(2, 0.5f), 0.5f);
    // 4000 samples outlast the pressure glides in the table, so the last sample is the settled
    // value: 0.5 with curve argument 0.5 is expected to give 0.25.
    const std::vector<float> samples = readSamples(mpe, &MPEBuffers::getPressure, 2, 4000);
    EXPECT_FLOAT_EQ(samples.back(), 0.25f);
}

TEST(MPEBuffers, UnpostedAndNonexistentChannelsReadSilence)
{
    MPEBuffers mpe;
    // Only channel 0 of timbre is posted; channel 15 is valid but unposted, while 16 and 1000 lie
    // outside the channels.
    mpe.setTimbres(oneChannel(0, 1.0f), 0.0f);
    mpe.beginBlock(4096);
    for (const size_t channel : { size_t { 15 }, size_t { 16 }, size_t { 1000 } })
        for (const Kind& kind : gliding)
        {
            const float* block = (mpe.*kind.get)(channel);
            for (size_t i = 0; i < 4096; ++i)
                ASSERT_EQ(block[i], 0.0f) << kind.name << " channel " << channel;
        }
    EXPECT_EQ(mpe.getExtraModulation(16)[7], 0.0f);
}

TEST(MPEBuffers, PostingAndReadingAllocateNothing)
{
    MPEBuffers mpe;
    mpe.init(44100.0);
    // init runs before the counter exists, so only posting and reading are counted.
    AllocationCounter counter;
    for (int block = 0; block < 100; ++block)
    {
        MPEBuffers::ChannelValues values {};
        // The values change every block, so each post starts a new glide on all 16 channels.
        values.fill((float) block / 100.0f);
        mpe.setPitchBendPositions(values, 0.0f);
        mpe.setPressures(values, 0.2f);
        mpe.setTimbres(values, 0.0f);
        mpe.setNoteOffVelocities(values, 0.0f);
        mpe.setExtraModulations(values, 0.0f);
        mpe.beginBlock(128);
        for (size_t channel = 0; channel < 16; ++channel)
        {
            mpe.getPitchBendPosition(channel);
            mpe.getPressure(channel);
            mpe.getTimbre(channel);
            mpe.getNoteOffVelocity(channel);
            mpe.getExtraModulation(channel);
        }
    }
    EXPECT_EQ(counter.count(), 0u);
}
