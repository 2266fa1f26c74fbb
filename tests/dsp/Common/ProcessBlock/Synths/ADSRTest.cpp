#include "dsp/Common/ProcessBlock/Synths/ADSR.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"

using KrelixDSP::ADSR;

namespace
{
constexpr double sampleRate = 48000.0;

ADSR::ADSRParameters times(float attack, float decay, float sustain, float release)
{
    return { ParameterInput::fromValue(attack), ParameterInput::fromValue(decay),
             ParameterInput::fromValue(sustain), ParameterInput::fromValue(release) };
}

// Drives one envelope with constant control signals per segment and keeps everything it output.
struct EnvelopeRun
{
    explicit EnvelopeRun(ADSR::ADSRParameters p, bool squared = false) : parameters(p)
    {
        envelope.init(1, sampleRate);
        envelope.squareOutput = squared;
    }

    // Returns the index in `out` of the segment's first sample.
    size_t run(size_t frames, float gate, float peak = 1.0f, float retrigger = 0.0f, size_t blockSize = 512)
    {
        const size_t first = out.size();
        std::vector<float> g(4096, gate), p(4096, peak), r(4096, retrigger), block(4096);
        for (size_t done = 0; done < frames;)
        {
            const size_t n = std::min(blockSize, frames - done);
            envelope.process(block.data(), n, g.data(), p.data(), r.data(), parameters);
            out.insert(out.end(), block.begin(), block.begin() + (long) n);
            done += n;
        }
        return first;
    }

    // First index at or after `from` whose value satisfies the predicate, or out.size().
    template <typename Predicate>
    size_t find(size_t from, Predicate predicate) const
    {
        for (size_t i = from; i < out.size(); ++i)
            if (predicate(out[i]))
                return i;
        return out.size();
    }

    ADSR envelope;
    ADSR::ADSRParameters parameters;
    std::vector<float> out;
};

// The samples (bit for bit) and the state an envelope rendered with others side by side left,
// against those of the same envelope rendered alone.
void expectAlike(const std::vector<float>& alone, const std::vector<float>& together, const ADSR& aloneEnvelope,
                 const ADSR& togetherEnvelope)
{
    ASSERT_EQ(alone.size(), together.size());
    for (size_t i = 0; i < alone.size(); ++i)
        ASSERT_EQ(std::memcmp(&alone[i], &together[i], sizeof(float)), 0) << i << ": " << alone[i] << " " << together[i];
    ASSERT_EQ(aloneEnvelope.state, togetherEnvelope.state);
    ASSERT_EQ(std::memcmp(&aloneEnvelope.level, &togetherEnvelope.level, sizeof(float)), 0);
    ASSERT_EQ(aloneEnvelope.gateWasOn, togetherEnvelope.gateWasOn);
    ASSERT_EQ(aloneEnvelope.releaseStartLevel, togetherEnvelope.releaseStartLevel);
    ASSERT_EQ(aloneEnvelope.latchedAttackTime, togetherEnvelope.latchedAttackTime);
}

size_t samplesFor(float milliseconds) { return (size_t) std::ceil(milliseconds * sampleRate / 1000.0 - 1e-3); }
} // namespace

TEST(ADSR, SegmentsLastTheirTimes)
{
    const struct { float attack, decay, sustain, release, peak; } cases[] = {
        { 4.0f, 100.0f, 0.85f, 500.0f, 1.0f },
        { 10.0f, 50.0f, 0.3f, 20.0f, 0.5f },
        { 1.0f, 1.0f, 0.0f, 1.0f, 1.0f },
        { 1000.0f, 10.0f, 0.5f, 2000.0f, 64.0f / 127.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "attack " << c.attack << " decay " << c.decay);
        EnvelopeRun e(times(c.attack, c.decay, c.sustain, c.release));
        const size_t held = samplesFor(c.attack) + samplesFor(c.decay) * 20;
        e.run(held, 1.0f, c.peak);

        // Linear attack: the peak is output attack-time after the gate rose.
        // Lines are summed step by step in single precision, so long ones drift by a few samples.
        auto segmentTolerance = [](float milliseconds) { return 1.0 + 0.002 * samplesFor(milliseconds); };
        const size_t top = e.find(0, [&](float v) { return v >= c.peak; });
        EXPECT_NEAR((double) top, (double) samplesFor(c.attack), segmentTolerance(c.attack));
        EXPECT_FLOAT_EQ(e.out[top], c.peak);
        const size_t quarter = samplesFor(c.attack) / 4;
        EXPECT_NEAR(e.out[quarter], c.peak * quarter / (c.attack * sampleRate / 1000.0), 1e-4);

        // Exponential decay with the decay time as its time constant.
        const float target = c.sustain * c.peak;
        const float afterOneTimeConstant = e.out[top + samplesFor(c.decay)];
        EXPECT_NEAR((afterOneTimeConstant - target) / (c.peak - target), std::exp(-1.0), 0.01);
        // Twenty time constants later the level sits on the sustain level; a sustain of 0 is
        // approached geometrically until the silence threshold, so it is only e^-20 away.
        if (target == 0.0f)
            EXPECT_NEAR(e.out.back(), 0.0f, 1e-8f);
        else
            EXPECT_EQ(e.out.back(), target);

        // Linear release from wherever the level is to exactly 0 in release time.
        const size_t gateOff = e.run(samplesFor(c.release) * 2, 0.0f, c.peak);
        ASSERT_GT(e.out[gateOff], 0.0f);
        const size_t silent = e.find(gateOff, [](float v) { return v == 0.0f; });
        EXPECT_NEAR((double) (silent - gateOff), (double) samplesFor(c.release), segmentTolerance(c.release));
        EXPECT_TRUE(isCleanAudio(e.out.data(), e.out.size()));
    }
}

TEST(ADSR, ZeroTimesTakeOneSample)
{
    EnvelopeRun e(times(0.0f, 0.0f, 0.4f, 0.0f));
    e.run(3, 1.0f);
    EXPECT_EQ(e.out[0], 0.0f);
    EXPECT_EQ(e.out[1], 1.0f); // attack reached the peak in one sample
    EXPECT_FLOAT_EQ(e.out[2], 0.4f); // decay jumped to the sustain target
    e.run(2, 0.0f);
    EXPECT_FLOAT_EQ(e.out[3], 0.4f);
    EXPECT_EQ(e.out[4], 0.0f); // release dropped to 0 in one sample
}

TEST(ADSR, OnlyAGateOfExactlyOneStartsButAnyGateCanFall)
{
    EnvelopeRun idle(times(1.0f, 10.0f, 0.5f, 10.0f));
    idle.run(1000, 0.999f);
    EXPECT_EQ(peakOf(idle.out.data(), idle.out.size()), 0.0f);

    EnvelopeRun e(times(1.0f, 10.0f, 0.5f, 10.0f));
    e.run(2000, 1.0f);
    e.run(100, 0.7f); // a gate still on, at another value: no restart, no release
    EXPECT_EQ(e.envelope.state, ADSR::Decay);
    const size_t off = e.run(1000, 0.0f);
    EXPECT_EQ(e.envelope.state, ADSR::Release);
    EXPECT_LT(e.out[off + 10], e.out[off]);
    EXPECT_EQ(e.out.back(), 0.0f);
}

TEST(ADSR, WithoutResumeANewNoteFadesToZeroFirst)
{
    EnvelopeRun e(times(0.0f, 0.0f, 0.8f, 1000.0f));
    e.envelope.resumeFromLevel = false;
    const float peak = 0.9f;
    e.run(100, 1.0f, peak);
    e.run(1, 0.0f, peak);
    const size_t restart = e.run(300, 1.0f, peak);
    const size_t zero = e.find(restart, [](float v) { return v == 0.0f; });
    ASSERT_LT(zero, e.out.size());
    for (size_t i = restart + 1; i < zero; ++i)
        EXPECT_NEAR(e.out[i] - e.out[i - 1], -peak / 128.0f, 1e-6f) << i;
    EXPECT_NEAR((double) (zero - restart), std::ceil(e.out[restart] / (peak / 128.0f)), 1.0);
    EXPECT_EQ(e.out[zero + 1], 0.0f); // the attack starts with the sample after the one at 0
    EXPECT_FLOAT_EQ(e.out[zero + 2], peak);
}

TEST(ADSR, ResumingBelowTheLevelHoldsItUntilRelease)
{
    EnvelopeRun e(times(1.0f, 1.0f, 1.0f, 10.0f));
    e.run(500, 1.0f, 1.0f);
    e.run(1, 0.0f, 1.0f);
    const float levelAtRestart = e.envelope.level;
    const size_t restart = e.run(2000, 1.0f, 0.5f); // quieter note: the peak lies below the level
    EXPECT_EQ(e.envelope.state, ADSR::Attack);
    for (size_t i = restart + 1; i < e.out.size(); ++i)
        ASSERT_EQ(e.out[i], levelAtRestart) << i;
    const size_t off = e.run(1000, 0.0f, 0.5f);
    EXPECT_EQ(e.envelope.state, ADSR::Release);
    EXPECT_LT(e.out[off + 50], levelAtRestart);
}

TEST(ADSR, RetriggerPulseRestartsOnlyWhenEnabled)
{
    for (bool enabled : { false, true })
    {
        SCOPED_TRACE(enabled);
        EnvelopeRun e(times(10.0f, 5.0f, 0.2f, 100.0f));
        e.envelope.retrigger = enabled;
        e.run(4800, 1.0f);
        const float sustained = e.out.back();
        const size_t pulse = e.run(1, 1.0f, 1.0f, 1.0f);
        e.run(200, 1.0f);
        EXPECT_EQ(e.out[pulse], sustained);
        if (enabled)
            EXPECT_GT(e.out[pulse + 100], sustained + 0.1f); // climbing again from the level
        else
            EXPECT_FLOAT_EQ(e.out[pulse + 100], sustained);
    }
}

TEST(ADSR, FastReleaseIgnoresTheFallingGate)
{
    EnvelopeRun e(times(0.0f, 0.0f, 1.0f, 10000.0f));
    e.run(10, 1.0f);
    e.envelope.state = ADSR::FastRelease;
    const size_t from = e.run(40, 1.0f);
    e.run(200, 0.0f); // a normal release would take 10 s from here
    EXPECT_EQ(e.envelope.state, ADSR::FastRelease);
    const size_t zero = e.find(from, [](float v) { return v == 0.0f; });
    EXPECT_EQ(zero - from, 128u);
    for (size_t i = from + 1; i < zero; ++i)
        EXPECT_NEAR(e.out[i] - e.out[i - 1], -1.0f / 128.0f, 1e-6f) << i;

    // Only a new note leaves the fast release.
    const size_t again = e.run(10, 1.0f);
    EXPECT_EQ(e.out[again + 2], 1.0f);
}

// The one-pole step shrinks with the distance to the target until it rounds away, a little short
// of it (0.85 stalled 1.4e-4 high with a 100 ms decay, about 0.03 high with 20 s). From that point
// the level sits exactly on the target; before it the curve is the plain one-pole one.
TEST(ADSR, DecayEndsExactlyOnTheSustainLevel)
{
    const struct { float decay, firstSustain, sustain; } cases[] = {
        { 100.0f, 0.85f, 0.85f },
        { 20000.0f, 0.85f, 0.85f },
        { 5000.0f, 0.1f, 0.1f },
        { 2000.0f, 0.3f, 0.9f }, // approaching from below after the sustain rose
    };
    for (size_t blockSize : { 512u, 4096u })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "decay " << c.decay << " sustain " << c.sustain << " block "
                                              << blockSize);
            EnvelopeRun e(times(0.0f, c.decay, c.firstSustain, 100.0f));
            // Twelve time constants: every case has stalled (or landed) by then.
            const size_t settle = (size_t) (c.decay * sampleRate / 1000.0 * 12.0);
            e.run(settle, 1.0f, 1.0f, 0.0f, blockSize);
            size_t start = 2; // the first sample after the zero-time attack reached the peak
            if (c.firstSustain != c.sustain)
            {
                e.parameters.sustain = ParameterInput::fromValue(c.sustain);
                start = e.run(settle, 1.0f, 1.0f, 0.0f, blockSize) + 1;
            }
            e.run(4096, 1.0f, 1.0f, 0.0f, blockSize);
            EXPECT_EQ(e.envelope.level, c.sustain);
            EXPECT_EQ(e.out.back(), c.sustain);

            // Each sample moves towards the target by the one-pole step until one that could no
            // longer move the level lands on the target and stays there.
            const float rate = (float) (1000.0 / (c.decay * sampleRate));
            const size_t reached = e.find(start, [&](float v) { return v == c.sustain; });
            ASSERT_LT(reached, e.out.size());
            ASSERT_GT(reached, start + 1000);
            for (size_t i = start; i < reached; ++i)
                ASSERT_EQ(e.out[i], e.out[i - 1] + (c.sustain - e.out[i - 1]) * rate) << i;
            const float before = e.out[reached - 1];
            EXPECT_EQ(before + (c.sustain - before) * rate, before);
            for (size_t i = reached; i < e.out.size(); ++i)
                ASSERT_EQ(e.out[i], c.sustain) << i;
        }
}

// With a peak of 0 the fall of peak / 128 per sample is no fall at all: the level would stay and a
// voice waiting for its envelopes to reach 0 would compute for ever.
TEST(ADSR, AFallWithAZeroPeakEndsAtOnce)
{
    enum Entry { FastReleaseOnRequest, FadeOnANewNote, FadeAlreadyRunning };
    for (Entry entry : { FastReleaseOnRequest, FadeOnANewNote, FadeAlreadyRunning })
    {
        SCOPED_TRACE(::testing::Message() << "entry " << entry);
        EnvelopeRun e(times(0.0f, 0.0f, 0.6f, 1000.0f));
        e.envelope.resumeFromLevel = entry == FastReleaseOnRequest;
        e.run(100, 1.0f);
        size_t from = 0;
        if (entry == FastReleaseOnRequest)
        {
            e.envelope.state = ADSR::FastRelease;
            from = e.run(10, 1.0f, 0.0f);
        }
        else
        {
            e.run(1, 0.0f);
            if (entry == FadeAlreadyRunning)
                e.run(2, 1.0f); // fading at peak 1
            from = e.run(10, 1.0f, 0.0f);
        }
        ASSERT_GT(e.out[from], 0.0f);
        EXPECT_EQ(e.out[from + 1], 0.0f);
        EXPECT_EQ(e.envelope.level, 0.0f);
        EXPECT_EQ(e.envelope.state, entry == FastReleaseOnRequest ? ADSR::FastRelease : ADSR::Decay);
    }
}

TEST(ADSR, SquaredOutput)
{
    EnvelopeRun e(times(1.0f, 1.0f, 0.5f, 1.0f), true);
    e.run(4800, 1.0f);
    EXPECT_NEAR(e.out.back(), 0.25f, 1e-5f);
    EXPECT_NEAR(e.envelope.level, 0.5f, 1e-5f);
}

TEST(ADSR, AttackTimeIsKeptForTheNoteInProgress)
{
    EnvelopeRun e(times(100.0f, 10.0f, 1.0f, 10.0f));
    e.run(480, 1.0f); // 10 ms of a 100 ms attack
    const float slope = e.out[479] - e.out[478];
    e.parameters.attack = ParameterInput::fromValue(1.0f);
    const size_t later = e.run(10, 1.0f);
    EXPECT_NEAR(e.out[later + 5] - e.out[later + 4], slope, 1e-7f);

    // Released, the envelope takes the new attack time for the next note.
    e.run(2000, 0.0f);
    const size_t next = e.run(100, 1.0f);
    EXPECT_NEAR(e.out[next + 24], 0.5f, 1e-5f);
}

TEST(ADSR, PerSampleAttackFollowsItsBuffer)
{
    // 10 ms of attack time for the first half of the block, 1 ms for the second.
    std::vector<float> attack(1000, 10.0f);
    std::fill(attack.begin() + 200, attack.end(), 1.0f);
    for (bool perSample : { false, true })
    {
        SCOPED_TRACE(perSample);
        ADSR::ADSRParameters p = times(0.0f, 10.0f, 1.0f, 10.0f);
        p.attack = ParameterInput::fromBuffer(attack.data());
        EnvelopeRun e(p);
        e.envelope.perSampleAttack = perSample;
        e.run(1000, 1.0f, 1.0f, 0.0f, 1000);
        const float slow = (float) (1000.0 / (10.0 * sampleRate)), fast = (float) (1000.0 / (1.0 * sampleRate));
        EXPECT_NEAR(e.out[100] - e.out[99], slow, 1e-6f);
        EXPECT_NEAR(e.out[205] - e.out[204], perSample ? fast : slow, 1e-6f);
    }
}

TEST(ADSR, BlockSizeDoesNotChangeTheEnvelope)
{
    std::vector<std::vector<float>> results;
    for (size_t blockSize : { 1, 64, 4096 })
    {
        EnvelopeRun e(times(3.0f, 20.0f, 0.3f, 40.0f), true);
        e.envelope.retrigger = true;
        e.run(3000, 1.0f, 0.8f, 0.0f, blockSize);
        e.run(1, 1.0f, 0.8f, 1.0f, blockSize);
        e.run(3000, 1.0f, 0.8f, 0.0f, blockSize);
        e.run(3000, 0.0f, 0.8f, 0.0f, blockSize);
        results.push_back(e.out);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

// A held sustain and an envelope at rest repeat one level; whole blocks of them are filled at
// once. Rendered sample by sample the fill takes over right after the level settles, while one
// 4096-sample block runs the state machine through it: both give the same samples.
TEST(ADSR, SettledBlocksGiveTheSamplesOfTheStateMachine)
{
    const std::vector<float> decay(4096, 2.0f), sustain(4096, 0.6f);
    const ADSR::ADSRParameters buffered { ParameterInput::fromValue(1.0f), ParameterInput::fromBuffer(decay.data()),
                                          ParameterInput::fromBuffer(sustain.data()), ParameterInput::fromValue(3.0f) };
    for (const ADSR::ADSRParameters& parameters : { times(1.0f, 2.0f, 0.6f, 3.0f), buffered })
        for (bool retrigger : { false, true })
        {
            std::vector<std::vector<float>> results;
            for (size_t blockSize : { 1, 64, 4096 })
            {
                EnvelopeRun e(parameters, true);
                e.envelope.retrigger = retrigger;
                e.run(4000, 1.0f, 0.9f, 0.0f, blockSize);
                e.run(4000, 0.0f, 0.9f, 0.0f, blockSize);
                results.push_back(e.out);
            }
            // The level settles within the held part and the rest is reached within the release.
            EXPECT_EQ(results[0][3000], results[0][3999]);
            EXPECT_EQ(results[0][7999], 0.0f);
            EXPECT_EQ(results[0], results[1]) << "retrigger " << retrigger;
            EXPECT_EQ(results[0], results[2]) << "retrigger " << retrigger;
        }
}

// Inputs marked held are read at their first sample, and a block in which every sample repeats
// one level comes back as that value: rendered so, an envelope gives the samples of blocks, also
// when its owner writes its state between blocks or a time moves while it holds.
TEST(ADSR, HeldInputsAndOneValueBlocksGiveTheSamplesOfBlocks)
{
    const std::vector<float> sustain(4096, 0.6f);
    using Owner = void (*)(ADSR&);
    const Owner none = [](ADSR&) {};
    const Owner steal = [](ADSR& e) { e.state = ADSR::FastRelease; };
    const Owner rest = [](ADSR& e) { e.clear(); };
    const Owner lower = [](ADSR& e) { e.level *= 0.5f; };
    struct Segment
    {
        size_t frames;
        float gate, peak, retrigger, decay;
        Owner owner;
    };
    const Segment song[] = { { 3000, 1.0f, 0.8f, 0.0f, 20.0f, none },  { 1, 1.0f, 0.8f, 1.0f, 20.0f, none },
                             { 4000, 1.0f, 0.8f, 0.0f, 20.0f, none },  { 1000, 1.0f, 0.8f, 0.0f, 5.0f, none },
                             { 1000, 1.0f, 0.8f, 0.0f, 5.0f, steal },  { 3000, 0.0f, 0.8f, 0.0f, 5.0f, none },
                             { 3000, 1.0f, 0.8f, 0.0f, 20.0f, none },  { 1000, 1.0f, 0.8f, 0.0f, 20.0f, lower },
                             { 1000, 1.0f, 0.8f, 0.0f, 20.0f, rest },  { 3000, 0.0f, 0.8f, 0.0f, 20.0f, none },
                             { 2000, 1.0f, 0.5f, 0.0f, 20.0f, none },  { 6000, 0.0f, 0.5f, 0.0f, 20.0f, none } };
    for (bool retrigger : { false, true })
        for (size_t blockSize : { 1, 64, 512 })
        {
            SCOPED_TRACE(blockSize);
            ADSR blocks, held;
            for (ADSR* e : { &blocks, &held })
            {
                e->init(1, sampleRate);
                e->retrigger = retrigger;
            }
            ADSR::ADSRParameters parameters = times(3.0f, 20.0f, 0.6f, 40.0f);
            parameters.sustain = ParameterInput::fromHeldBuffer(sustain.data());
            size_t oneValueBlocks = 0;
            for (const Segment& s : song)
            {
                s.owner(blocks);
                s.owner(held);
                parameters.decay = ParameterInput::fromValue(s.decay);
                std::vector<float> g(4096, s.gate), p(4096, s.peak), r(4096, s.retrigger), a(4096), b(4096);
                for (size_t done = 0; done < s.frames; done += blockSize)
                {
                    const size_t n = std::min(blockSize, s.frames - done);
                    blocks.process(a.data(), n, g.data(), p.data(), r.data(), parameters);
                    const ParameterInput out =
                        held.render(b.data(), n, ParameterInput::fromHeldBuffer(g.data()),
                                    ParameterInput::fromHeldBuffer(p.data()), ParameterInput::fromHeldBuffer(r.data()),
                                    parameters);
                    oneValueBlocks += out.useBuffer ? 0 : 1;
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(out.useBuffer ? b[i] : out.value, a[i]) << i;
                }
            }
            EXPECT_GT(oneValueBlocks, 0u);
        }
}

// Envelopes rendered side by side, whatever their settings, inputs and states: each gives the
// samples and ends in the state that render gives it alone.
TEST(ADSR, EnvelopesSideBySideGiveEachItsOwnSamples)
{
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    constexpr size_t count = 21;
    std::vector<ADSR> alone(count), together(count);
    struct Settings
    {
        float attack, decay, release;
        bool decayBlock, releaseBlock, attackBlock;
        int sustainKind; // 0 value, 1 held block, 2 moving block
    };
    std::vector<Settings> settings(count);
    for (size_t k = 0; k < count; ++k)
    {
        const bool resume = random(3) != 0, retrigger = random(2) == 0, squared = random(4) != 0;
        const bool perSample = random(4) == 0;
        for (ADSR* e : { &alone[k], &together[k] })
        {
            e->init(1, 48000.0);
            e->resumeFromLevel = resume;
            e->retrigger = retrigger;
            e->squareOutput = squared;
            e->perSampleAttack = perSample;
        }
        const float times[] = { 0.0f, 0.5f, 2.0f, 7.0f, 30.0f };
        settings[k] = { times[random(5)], times[random(5)], times[random(5)], random(4) == 0, random(4) == 0,
                        random(3) == 0, (int) random(3) };
    }

    std::vector<std::vector<float>> gate(count), peak(count), retrigger(count), sustain(count), decay(count),
        release(count), attack(count), a(count), b(count);
    std::vector<ADSR::Lane> lanes(count);
    size_t moving = 0;
    for (int block = 0; block < 300; ++block)
    {
        const size_t n = 1 + random(200);
        for (size_t k = 0; k < count; ++k)
        {
            const Settings& c = settings[k];
            // Inputs that mostly hold, with events: gates of 0, 1 and other values, new peaks, pulses.
            const float gates[] = { 0.0f, 1.0f, 1.0f, 0.5f };
            const float g0 = gates[random(4)], g1 = random(3) == 0 ? gates[random(4)] : g0;
            const size_t at = random((uint32_t) n);
            gate[k].assign(n, g0);
            std::fill(gate[k].begin() + (long) at, gate[k].end(), g1);
            peak[k].assign(n, random(5) == 0 ? 0.0f : 0.2f + 0.2f * (float) random(5));
            retrigger[k].assign(n, 0.0f);
            if (random(6) == 0)
                retrigger[k][random((uint32_t) n)] = 1.0f;
            sustain[k].assign(n, 0.25f * (float) random(5));
            if (c.sustainKind == 2)
                sustain[k][n - 1] = 0.6f;
            decay[k].assign(n, c.decay);
            release[k].assign(n, c.release);
            attack[k].assign(n, c.attack);
            if (random(3) == 0)
                decay[k][n / 2] = c.decay + 1.0f;
            a[k].assign(n, -1.0f);
            b[k].assign(n, -1.0f);
            if (random(40) == 0)
            {
                alone[k].state = ADSR::FastRelease;
                together[k].state = ADSR::FastRelease;
            }

            ADSR::ADSRParameters p = times(c.attack, c.decay, 0.0f, c.release);
            if (c.attackBlock)
                p.attack = ParameterInput::fromBuffer(attack[k].data());
            if (c.decayBlock)
                p.decay = ParameterInput::fromBuffer(decay[k].data());
            if (c.releaseBlock)
                p.release = ParameterInput::fromBuffer(release[k].data());
            p.sustain = c.sustainKind == 0   ? ParameterInput::fromValue(sustain[k][0])
                        : c.sustainKind == 1 ? ParameterInput::fromHeldBuffer(sustain[k].data())
                                             : ParameterInput::fromBuffer(sustain[k].data());
            const ParameterInput gateInput = g0 == g1 ? ParameterInput::fromHeldBuffer(gate[k].data())
                                                      : ParameterInput::fromBuffer(gate[k].data());
            const ParameterInput peakInput = ParameterInput::fromHeldBuffer(peak[k].data());
            const ParameterInput retriggerInput = ParameterInput::fromBuffer(retrigger[k].data());

            const ParameterInput one = alone[k].render(a[k].data(), n, gateInput, peakInput, retriggerInput, p);
            if (!one.useBuffer)
                std::fill(a[k].begin(), a[k].end(), one.value);
            lanes[k] = {};
            lanes[k].envelope = &together[k];
            lanes[k].out = b[k].data();
            lanes[k].gate = gateInput;
            lanes[k].peak = peakInput;
            lanes[k].retrigger = retriggerInput;
            lanes[k].parameters = p;
        }
        ADSR::renderLanes(lanes.data(), count, n);
        for (size_t k = 0; k < count; ++k)
        {
            SCOPED_TRACE(::testing::Message() << "block " << block << ", envelope " << k);
            if (!lanes[k].result.useBuffer)
                std::fill(b[k].begin(), b[k].end(), lanes[k].result.value);
            else
                ++moving;
            ASSERT_NO_FATAL_FAILURE(expectAlike(a[k], b[k], alone[k], together[k]));
        }
    }
    EXPECT_GT(moving, 1000u);
}

// Envelopes side by side that would render alike (the same operator in the notes of a chord) may
// share one rendering; each must still give its own samples and end in its own state, and one
// that differs in a single detail must never take another's samples. Owners that only read their
// result (all but the first) may be handed another's samples in place of a copy, but never those
// of an owner that may still write into them.
TEST(ADSR, EnvelopesAlikeSideBySideKeepTheirOwnSamples)
{
    struct Case
    {
        const char* name;
        int difference;
    };
    enum Difference
    {
        None,
        GateOneSampleLater,
        PeakOneStepHigher,
        SustainBlockEndsHigher,
        PulseWithRetriggerOn,
        PulseWithRetriggerOff,
        NotSquared,
        NoResume,
        LongerRelease,
    };
    const Case cases[] = {
        { "nothing", None },
        { "the gate opens a sample later", GateOneSampleLater },
        { "the peak is one step higher", PeakOneStepHigher },
        { "the sustain block ends higher", SustainBlockEndsHigher },
        { "a retrigger pulse, retrigger on", PulseWithRetriggerOn },
        { "a retrigger pulse, retrigger off", PulseWithRetriggerOff },
        { "the output is not squared", NotSquared },
        { "no resume from the level", NoResume },
        { "a longer release", LongerRelease },
    };
    // Blocks of a note: it starts, attacks, decays, is struck again while sounding, is released
    // and struck again while still releasing; then, at rest, a note starts on a block's first
    // sample, where the attack is rendered ahead of the rules.
    struct Block
    {
        size_t frames;
        float gateBefore, gateAfter;
        size_t at;
    };
    const Block song[] = { { 64, 0.0f, 1.0f, 5 },  { 128, 1.0f, 1.0f, 0 }, { 37, 1.0f, 1.0f, 0 },
                           { 128, 1.0f, 0.0f, 90 }, { 16, 0.0f, 1.0f, 3 },  { 128, 1.0f, 1.0f, 0 },
                           { 200, 1.0f, 0.0f, 20 }, { 64, 0.0f, 1.0f, 40 }, { 512, 1.0f, 0.0f, 300 },
                           { 1000, 0.0f, 0.0f, 0 }, { 64, 1.0f, 1.0f, 0 },  { 128, 1.0f, 1.0f, 0 } };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 0 and 1 alike, 1 reading 0's very blocks; 2 differs from them, 3 is 2 again in blocks of its own.
        constexpr size_t count = 4;
        std::vector<ADSR> alone(count), together(count);
        const bool variant[count] = { false, false, true, true };
        for (size_t k = 0; k < count; ++k)
            for (ADSR* e : { &alone[k], &together[k] })
            {
                e->init(1, sampleRate);
                e->retrigger = c.difference == PulseWithRetriggerOn;
                e->squareOutput = !(variant[k] && c.difference == NotSquared);
                e->resumeFromLevel = !(variant[k] && c.difference == NoResume);
            }

        std::vector<std::vector<float>> gate(count), peak(count), pulses(count), sustain(count), a(count), b(count);
        std::vector<ADSR::Lane> lanes(count);
        bool apart = false;
        for (const Block& block : song)
        {
            const size_t n = block.frames;
            for (size_t k = 0; k < count; ++k)
            {
                const bool differs = variant[k];
                const size_t at = differs && c.difference == GateOneSampleLater ? block.at + 1 : block.at;
                gate[k].assign(n, block.gateBefore);
                std::fill(gate[k].begin() + (long) std::min(at, n), gate[k].end(), block.gateAfter);
                peak[k].assign(n, differs && c.difference == PeakOneStepHigher ? std::nextafter(0.8f, 1.0f) : 0.8f);
                pulses[k].assign(n, 0.0f);
                if (differs && (c.difference == PulseWithRetriggerOn || c.difference == PulseWithRetriggerOff))
                    pulses[k][n / 2] = 1.0f;
                sustain[k].assign(n, 0.5f);
                if (differs && c.difference == SustainBlockEndsHigher)
                    sustain[k][n - 1] = 0.6f;
                a[k].assign(n, -1.0f);
                b[k].assign(n, -1.0f);
            }
            for (size_t k = 0; k < count; ++k)
            {
                const size_t from = k == 1 ? 0 : k; // 1 reads 0's blocks
                const bool moves = block.gateBefore != block.gateAfter;
                const ParameterInput gateInput = moves ? ParameterInput::fromBuffer(gate[from].data())
                                                       : ParameterInput::fromHeldBuffer(gate[from].data());
                ADSR::ADSRParameters p =
                    times(2.0f, 3.0f, 0.0f, variant[k] && c.difference == LongerRelease ? 4.0f : 1.0f);
                p.sustain = ParameterInput::fromBuffer(sustain[from].data());
                const ParameterInput peakInput = ParameterInput::fromHeldBuffer(peak[from].data());
                const ParameterInput pulseInput = ParameterInput::fromBuffer(pulses[from].data());
                const ParameterInput one = alone[k].render(a[k].data(), n, gateInput, peakInput, pulseInput, p);
                if (!one.useBuffer)
                    std::fill(a[k].begin(), a[k].end(), one.value);
                lanes[k] = {};
                lanes[k].take(together[k], b[k].data(), gateInput, peakInput, pulseInput, p);
                lanes[k].readsResultOnly = k != 0;
            }
            ADSR::renderLanes(lanes.data(), count, n);
            apart = apart || a[0] != a[2];
            for (size_t k = 0; k < count; ++k)
            {
                SCOPED_TRACE(::testing::Message() << "block of " << n << ", envelope " << k);
                const ParameterInput& result = lanes[k].result;
                if (!result.useBuffer)
                    std::fill(b[k].begin(), b[k].end(), result.value);
                else if (result.buffer != b[k].data())
                {
                    ASSERT_NE(result.buffer, b[0].data());
                    b[k].assign(result.buffer, result.buffer + n);
                }
                ASSERT_NO_FATAL_FAILURE(expectAlike(a[k], b[k], alone[k], together[k]));
            }
        }
        // The variant really sounds apart wherever it reads anything that differs.
        EXPECT_EQ(apart, c.difference != None && c.difference != PulseWithRetriggerOff);
    }
}

// Without the snap to 0, a decay towards 0 stalls a hair above it, the release decrement then
// vanishes and an owner waiting for level 0 keeps the voice computing for ever.
// The attack adds rate x peak to the level sample by sample; where those sums land on one grid the
// envelope lays them out as ramps. Each sample must have the bits of the sum taken step by step,
// whatever the rate, the peak, the level a block begins at and the blocks' lengths: across the
// powers of two, where a sum lands halfway between two values, and up to the peak.
TEST(ADSR, AttackRampsGiveTheBitsOfTheStepByStepSum)
{
    struct Case
    {
        const char* name;
        float attackMs, peak;
    };
    std::vector<Case> cases = {
        { "default", 4.0f, 1.0f },        { "a soft note", 4.0f, 0.3071f },  { "a long attack", 2500.0f, 0.87f },
        { "a click", 0.05f, 0.61f },      { "one step", 0.0f, 0.75f },        { "a peak on a power of two", 12.0f, 0.5f },
        { "a tiny peak", 30.0f, 1.0e-7f }, { "a slow crawl", 60000.0f, 1.0f }, { "an odd rate", 7.77f, 0.999f },
    };
    // Peaks and rates drawn at random, and steps that land halfway between two levels: a step of
    // an odd number of half places of a binade the level climbs through.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 40; ++k)
        cases.push_back({ "random", 0.1f + 300.0f * next() * next(), 0.05f + 0.95f * next() });
    for (int place : { -30, -28, -25 })
        cases.push_back({ "ties", 1000.0f / (float) (sampleRate * std::ldexp(3.0, place)), 1.0f });

    for (const Case& c : cases)
        for (size_t blockSize : { (size_t) 1, (size_t) 37, (size_t) 128, (size_t) 1000 })
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", attack " << c.attackMs << " ms, peak " << c.peak
                                              << ", blocks of " << blockSize);
            // A sustain of 1 holds the peak, so the envelope is the attack's sum and then the peak.
            EnvelopeRun run(times(c.attackMs, 100.0f, 1.0f, 100.0f));
            const size_t length = 6000;
            run.run(length, 1.0f, c.peak, 0.0f, blockSize);

            const float rate = c.attackMs == 0.0f ? 1.0f : (float) (1000.0 / ((double) c.attackMs * sampleRate));
            const float step = rate * c.peak;
            // Step by step, each sample's output the level before its update.
            float level = 0.0f;
            for (size_t i = 0; i < length; ++i)
            {
                ASSERT_EQ(run.out[i], level) << "sample " << i;
                if (level == c.peak)
                    continue;
                const float x = std::min(std::max(level + step, 0.0f), c.peak);
                level = std::fabs(x) < ADSR::silenceThreshold ? 0.0f : x;
            }
        }
}

TEST(ADSR, SustainZeroReleaseReachesExactlyZero)
{
    for (bool flushDenormals : { false, true })
        for (float decay : { 2.0f, 100.0f, 1000.0f })
        {
            SCOPED_TRACE(::testing::Message() << "decay " << decay << " ms, FTZ " << flushDenormals);
            std::unique_ptr<KrelixDSP::ScopedFlushDenormals> ftz;
            if (flushDenormals)
                ftz = std::make_unique<KrelixDSP::ScopedFlushDenormals>();
            EnvelopeRun e(times(4.0f, decay, 0.0f, 500.0f), true);
            e.run((size_t) (decay * sampleRate / 1000.0 * 120.0) + 4800, 1.0f); // 120 time constants
            EXPECT_EQ(e.envelope.level, 0.0f);
            e.run(samplesFor(500.0f) + 512, 0.0f);
            EXPECT_EQ(e.envelope.level, 0.0f);
            EXPECT_EQ(e.out.back(), 0.0f);
            EXPECT_TRUE(isCleanAudio(e.out.data(), e.out.size()));
        }
}

TEST(ADSR, ReleaseFromADecayingSustainEndsAtZero)
{
    // The gate falls while the level is still tiny but not yet snapped.
    EnvelopeRun e(times(0.0f, 1.0f, 0.0f, 5000.0f), true);
    e.run(48 * 35, 1.0f); // 35 time constants: about 6e-16
    ASSERT_GT(e.envelope.level, 0.0f);
    e.run(samplesFor(5000.0f) + 10, 0.0f);
    EXPECT_EQ(e.envelope.level, 0.0f);
    EXPECT_TRUE(isCleanAudio(e.out.data(), e.out.size()));
}

TEST(ADSR, EveryParameterInRangeGivesCleanBoundedOutput)
{
    for (float time : { 0.0f, 0.001f, 1.0f, 20000.0f })
        for (float sustain : { 0.0f, 0.5f, 1.0f })
            for (float peak : { 0.0f, 1.0f / 127.0f, 1.0f })
            {
                EnvelopeRun e(times(time, time, sustain, time), true);
                e.envelope.resumeFromLevel = time > 1.0f;
                e.run(3000, 1.0f, peak);
                e.run(3000, 0.0f, peak);
                e.run(50, 1.0f, peak);
                e.envelope.state = ADSR::FastRelease;
                e.run(500, 1.0f, peak);
                ASSERT_TRUE(isCleanAudio(e.out.data(), e.out.size())) << time << " " << sustain << " " << peak;
                EXPECT_LE(peakOf(e.out.data(), e.out.size()), 1.0f);
                EXPECT_GE(*std::min_element(e.out.begin(), e.out.end()), 0.0f);
            }
}

TEST(ADSR, ClearRestsTheEnvelope)
{
    EnvelopeRun e(times(1.0f, 1.0f, 0.5f, 100.0f));
    e.run(500, 1.0f);
    e.envelope.clear();
    EXPECT_EQ(e.envelope.level, 0.0f);
    EXPECT_EQ(e.envelope.state, ADSR::Release);
    const size_t next = e.run(10, 1.0f); // the gate still reads as rising
    EXPECT_GT(e.out[next + 5], 0.0f);
}

TEST(ADSR, ProcessDoesNotAllocate)
{
    ADSR envelope;
    envelope.init(1, sampleRate);
    envelope.perSampleAttack = true;
    std::vector<float> ones(4096, 1.0f), zeros(4096, 0.0f), out(4096), time(4096, 5.0f);
    ADSR::ADSRParameters p { ParameterInput::fromBuffer(time.data()), ParameterInput::fromBuffer(time.data()),
                             ParameterInput::fromValue(0.5f), ParameterInput::fromBuffer(time.data()) };
    AllocationCounter counter;
    envelope.process(out.data(), 4096, ones.data(), ones.data(), zeros.data(), p);
    envelope.process(out.data(), 4096, zeros.data(), ones.data(), zeros.data(), p);
    EXPECT_EQ(counter.count(), 0u);
}
