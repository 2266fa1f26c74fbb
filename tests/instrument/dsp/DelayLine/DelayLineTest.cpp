#include "instrument/dsp/DelayLine.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "instrument/dsp/DelayGroup.h"
#include "instrument/dsp/DelayLineDamped.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double pi = 3.14159265358979323846;

std::vector<float> impulse(size_t n, size_t at = 0)
{
    std::vector<float> s(n, 0.0f);
    s[at] = 1.0f;
    return s;
}

// Runs a signal through one channel of the line in blocks of `block` frames at a constant time.
void run(DelayLine& line, std::vector<float>& signal, unsigned long channel, float timeMs, size_t block,
         float feedback = 0.0f)
{
    for (size_t s = 0; s < signal.size(); s += block)
        line.process(signal.data() + s, (unsigned long) std::min(block, signal.size() - s), channel,
                     { ParameterInput::fromValue(timeMs), ParameterInput::fromValue(feedback), true, false });
}

std::vector<size_t> nonZeroPositions(const std::vector<float>& s)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0.0f)
            at.push_back(i);
    return at;
}
} // namespace

TEST(DelayWrite, RingSizeCoversTheLongestDelayRoundedUpPlusTheReadOffset)
{
    const struct { float ms; float rate; int32_t size; } cases[] = {
        { 1000.0f, 44100.0f, 44164 }, { 2100.0f, 44100.0f, 92676 }, { 400.0f, 44100.0f, 17704 },
        { 1.0f, 48000.0f, 112 },      { 1.05f, 44100.0f, 112 },     { 0.03f, 44100.0f, 68 }, // below 2 samples
        { 0.0f, 44100.0f, 68 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.ms << " ms at " << c.rate);
        DelayWrite ring;
        ring.init(c.ms, c.rate);
        EXPECT_EQ(ring.size, c.size);
        EXPECT_EQ(ring.allocatedSamples, c.size + 4);
        EXPECT_EQ(ring.writePosition, 4);
    }
}

TEST(DelayWrite, GuardSamplesRepeatTheRingEndAfterEveryWriteThatReachesIt)
{
    DelayWrite ring;
    ring.init(0.0f, 44100.0f); // 68 samples
    const int32_t S = ring.size;
    std::vector<float> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i + 1);
    // Writes of 5, 64, 1 and 230 frames: wrapping ones, one that ends inside the last four
    // positions, and one longer than the ring itself.
    size_t written = 0;
    for (size_t n : { 5, 64, 1, 230 })
    {
        ring.write(ramp.data() + written, (unsigned long) n);
        written += n;
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(ring.buffer[(size_t) g], ring.buffer[(size_t) (S + g)]) << "after " << written << " guard " << g;
        // The newest sample sits just before the write position, in ring order.
        const int32_t newest = ring.writePosition == 4 ? S + 3 : ring.writePosition - 1;
        EXPECT_EQ(ring.buffer[(size_t) newest], (float) written);
    }
}

TEST(DelayWrite, ASpanFilledInPlaceLeavesTheRingAsAWriteDoes)
{
    // Chunks of 64 and odd lengths around a 132-sample ring: spans that end inside the last four
    // positions, end exactly at the ring's end, and would wrap (no span: the write serves).
    DelayWrite copied, filled;
    copied.init(1.0f, 48000.0f);
    filled.init(1.0f, 48000.0f);
    std::vector<float> ramp(2000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i + 1);
    size_t written = 0, spans = 0;
    for (size_t n : { 64, 64, 3, 64, 1, 64, 64, 60, 64, 64, 64, 7, 64 })
    {
        copied.write(ramp.data() + written, (unsigned long) n);
        if (float* span = filled.span((unsigned long) n))
        {
            std::copy(ramp.begin() + (long) written, ramp.begin() + (long) (written + n), span);
            filled.advance((unsigned long) n);
            ++spans;
        }
        else
            filled.write(ramp.data() + written, (unsigned long) n);
        written += n;
        SCOPED_TRACE(::testing::Message() << "after " << written);
        ASSERT_EQ(filled.writePosition, copied.writePosition);
        for (int32_t p = 0; p < copied.allocatedSamples; ++p)
            ASSERT_EQ(filled.buffer[(size_t) p], copied.buffer[(size_t) p]) << "position " << p;
    }
    EXPECT_GT(spans, 8u);
    EXPECT_LT(spans, 13u);
}

TEST(DelayLine, ImpulseArrivesAtTheRequestedDelayPlus65Samples)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const struct { float ms; size_t expected; } cases[] = {
        { 0.0f, 129 },                  // the 64-sample minimum
        { 1.0f, 129 },                  // 44.1 samples, below the minimum
        { 250.0f, 11025 + 65 },
        { 500.0f, 22050 + 65 },
        { 1000.0f, 44164 - 2 },         // the longest the ring holds, 3 samples short
    };
    for (const auto& c : cases)
        for (size_t block : { 64, 4096 })
        {
            SCOPED_TRACE(::testing::Message() << c.ms << " ms in blocks of " << block);
            DelayLine line(1000.0f);
            line.init(2, sampleRate);
            std::vector<float> signal = impulse(50000);
            run(line, signal, 1, c.ms, block);
            EXPECT_EQ(nonZeroPositions(signal), std::vector<size_t> { c.expected });
            EXPECT_FLOAT_EQ(signal[c.expected], 1.0f);
        }
}

TEST(DelayLine, FractionalDelayUsesTheFourLagrangeWeights)
{
    DelayLine line(100.0f);
    line.init(1, sampleRate);
    const float delaySamples = 100.25f;
    std::vector<float> signal = impulse(400);
    run(line, signal, 0, delaySamples / (float) sampleRate * 1000.0f, 64);
    // Weights of the points 1 newer, at, 1 older and 2 older than the base at fraction x.
    const double x = 0.25;
    const double weights[4] = { -x * (x - 1) * (x - 2) / 6, (x + 1) * (x - 1) * (x - 2) / 2,
                                -(x + 1) * x * (x - 2) / 2, (x + 1) * x * (x - 1) / 6 };
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double expected = i >= 164 && i <= 167 ? weights[i - 164] : 0.0;
        EXPECT_NEAR(signal[i], expected, 2e-4) << "at " << i; // the time passes through milliseconds in float
    }
}

TEST(DelayLine, PerSampleTimesFromABlock)
{
    DelayLine line(100.0f);
    line.init(1, sampleRate);
    std::vector<float> signal(512, 0.0f), times(512);
    signal[10] = 1.0f;
    // The read of frame i uses the time at frame i: 250 ms (11025 samples) until frame 150, then
    // 2.5 ms (110.25 samples), which finds the impulse 110 + 65 frames after it.
    for (size_t i = 0; i < times.size(); ++i)
        times[i] = i < 150 ? 250.0f : 2.5f;
    line.process(signal.data(), 512, 0, times.data(), nullptr, true, false);
    const std::vector<size_t> expected { 184, 185, 186, 187 };
    EXPECT_EQ(nonZeroPositions(signal), expected);
    EXPECT_NEAR(signal[185], 1.0f, 0.3f);
}

TEST(DelayLine, RequestsBeyondTheRingReadTheOldestCompleteNeighbourhood)
{
    // A 10 ms line at 44100 Hz: a ring of 508 samples. Longer requests read 508 - 2 samples back,
    // whatever the block length: every point of the interpolation is still in the ring's history,
    // none of it the newest audio.
    DelayLine line(10.0f);
    line.init(1, sampleRate);
    ASSERT_EQ(line.getRing(0).size, 508);
    for (size_t block : { 1, 7, 64, 300 })
    {
        SCOPED_TRACE(::testing::Message() << "blocks of " << block);
        line.clear();
        std::vector<float> signal = impulse(1200);
        run(line, signal, 0, 1000.0f, block);
        EXPECT_EQ(nonZeroPositions(signal), std::vector<size_t> { 506 });
    }
}

TEST(DelayRead, AReadLongerThanTheRingStaysInsideIt)
{
    // Whole-block reads of 4096 frames from a 68-sample ring leave no room for any delay: at every
    // requested delay the tap plays the ring's history whole and in order, over and over. The ring
    // holds the samples 33 to 100, each its own number, so a read outside the ring or a point of
    // another position's neighbourhood shows as a number out of the sequence.
    DelayWrite ring;
    ring.init(0.0f, 44100.0f);
    ASSERT_EQ(ring.size, 68);
    std::vector<float> samples(100), out(4096), delays(4096);
    for (size_t j = 0; j < samples.size(); ++j)
        samples[j] = (float) (j + 1);
    ring.write(samples.data(), samples.size());
    const auto playsTheRingInOrder = [](const std::vector<float>& o) -> ::testing::AssertionResult {
        for (size_t i = 0; i < o.size(); ++i)
        {
            if (!(o[i] >= 33.0f && o[i] <= 100.0f && o[i] == std::floor(o[i])))
                return ::testing::AssertionFailure() << "frame " << i << " reads " << o[i] << ", not a sample of the ring";
            const float next = o[i] == 100.0f ? 33.0f : o[i] + 1.0f;
            if (i + 1 < o.size() && o[i + 1] != next)
                return ::testing::AssertionFailure() << "frame " << i + 1 << " reads " << o[i + 1] << " after " << o[i];
        }
        return ::testing::AssertionSuccess();
    };
    for (float seconds : { 0.0f, 0.001f, 1.0f, -1.0f, NAN })
    {
        SCOPED_TRACE(::testing::Message() << seconds << " s");
        DelayRead tap;
        tap.init(44100.0f);
        std::fill(delays.begin(), delays.end(), seconds);
        tap.process(delays.data(), out.data(), ring, 4096);
        EXPECT_TRUE(playsTheRingInOrder(out));
        const float last = out.back();
        tap.process(seconds, out.data(), ring, 4096);
        EXPECT_TRUE(playsTheRingInOrder(out));
        EXPECT_EQ(out.front(), last == 100.0f ? 33.0f : last + 1.0f) << "the second read goes on from the first";
    }
}

TEST(DelayLine, SameResultWhateverTheBlockLengthWithTimesShorterThanTheBlock)
{
    KrelixDSP::ScopedFlushDenormals flush;
    std::vector<float> input(20000, 0.0f);
    for (size_t i = 0; i < input.size(); i += 1500)
        input[i] = 1.0f;
    std::vector<float> reference;
    for (size_t block : { 64, 512, 4096, 1000 })
    {
        DelayLine line(100.0f);
        line.init(1, sampleRate);
        std::vector<float> signal = input;
        run(line, signal, 0, 2.5f, block, 0.5f);
        ASSERT_TRUE(isCleanAudio(signal.data(), signal.size()));
        if (reference.empty())
        {
            reference = signal;
            // Echoes every 2.5 ms + 65 samples, each half the one before (an interpolated impulse
            // keeps its sum).
            const size_t period = 110 + 65;
            for (int echo = 1; echo <= 3; ++echo)
            {
                float sum = 0.0f;
                for (size_t i = echo * period - 4; i < echo * period + 8; ++i)
                    sum += reference[i];
                EXPECT_NEAR(sum, std::pow(0.5f, (float) (echo - 1)), 1e-4f) << "echo " << echo;
            }
        }
        else
            EXPECT_EQ(signal, reference) << "blocks of " << block;
    }
}

TEST(DelayLine, WithoutWriteTheBufferReceivesTheInputOrTheRecirculatedDelay)
{
    DelayLine line(50.0f);
    line.init(1, sampleRate);
    std::vector<float> signal = impulse(300);
    run(line, signal, 0, 0.0f, 64); // fills the ring: the impulse comes out at 129
    std::vector<float> pass(64, 0.25f);
    line.process(pass.data(), 64, 0, { ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f), false, false });
    EXPECT_EQ(pass, std::vector<float>(64, 0.25f));
}

TEST(DelayLine, ClearSilencesWithoutMovingPositions)
{
    DelayLine line(50.0f);
    line.init(1, sampleRate);
    std::vector<float> noise(1000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (float) std::sin(0.1 * (double) i);
    run(line, noise, 0, 2.0f, 64);
    const int32_t write = line.getRing(0).writePosition, read = line.getTap(0).readPosition;
    line.clear();
    EXPECT_EQ(line.getRing(0).writePosition, write);
    EXPECT_EQ(line.getTap(0).readPosition, read);
    std::vector<float> silence(3000, 0.0f);
    run(line, silence, 0, 2.0f, 64);
    EXPECT_EQ(peakOf(silence.data(), silence.size()), 0.0f);
}

TEST(DelayLine, ChannelsAreIndependentAndAMissingChannelIsLeftAlone)
{
    DelayLine line(50.0f);
    line.init(1, sampleRate);
    std::vector<float> second(256, 0.5f);
    line.process(second.data(), 256, 1, { ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f), true, false });
    EXPECT_EQ(second, std::vector<float>(256, 0.5f));

    DelayLine stereo(50.0f);
    stereo.init(2, sampleRate);
    std::vector<float> left = impulse(400), right(400, 0.0f);
    run(stereo, left, 0, 0.0f, 64);
    run(stereo, right, 1, 0.0f, 64);
    EXPECT_EQ(nonZeroPositions(left), std::vector<size_t> { 129 });
    EXPECT_EQ(peakOf(right.data(), right.size()), 0.0f);
}

TEST(DelayLineDamped, FeedbackBlendsTowardsTheLowPassedSignal)
{
    // At 70 % a tone well above the cutoff keeps about 30 % of its level; far below it, all.
    const struct { float cutoff, tone, amount, expected; } cases[] = {
        { 800.0f, 10000.0f, 0.7f, 0.296f },
        { 18000.0f, 1000.0f, 0.7f, 1.0f },
        { 800.0f, 10000.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.tone << " Hz through " << c.cutoff << " Hz at " << c.amount);
        DelayLineDamped line(100.0f);
        line.init(1, sampleRate);
        std::vector<float> tone(8192);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = (float) std::sin(2.0 * pi * c.tone * (double) i / sampleRate);
        for (size_t s = 0; s < tone.size(); s += 64)
        {
            std::fill(line.getDampingCutoff(), line.getDampingCutoff() + 64, c.cutoff);
            std::fill(line.getDampingAmount(), line.getDampingAmount() + 64, c.amount);
            line.preFeedbackProcess(tone.data() + s, 64, 0, 0);
        }
        EXPECT_NEAR(rmsOf(tone.data() + 4096, 4096) * std::sqrt(2.0f), c.expected, 0.01f);
    }
}

TEST(DelayGroup, LinesKeepTheirTimesAndTheMinimumDelayReachesEveryTap)
{
    const float times[3] = { 1.0f, 2.0f, 3.0f };
    DelayGroup<DelayLine> group(times, 3, 20.0f);
    group.init(2, sampleRate);
    ASSERT_EQ(group.count, 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(group.lines[i].timeMs, times[i]);
        EXPECT_EQ(group.lines[i].timeBlock[4095], times[i]);
        EXPECT_EQ(group.lines[i].line->getChannelCount(), 2);
    }
    group.setMinSampleTime(10.0f);
    for (auto& d : group.lines)
        for (unsigned long c = 0; c < 2; ++c)
            EXPECT_EQ(d.line->getTap(c).minimumDelaySamples, 10.0f);
    // A shorter minimum shortens the shortest delay: 10 + 65 samples.
    std::vector<float> signal = impulse(200);
    group.lines[0].line->process(signal.data(), 200, 0,
                                 { ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f), true, false });
    EXPECT_EQ(nonZeroPositions(signal), std::vector<size_t> { 75 });
}

TEST(DelayLine, ProcessingAllocatesNothing)
{
    DelayLineDamped line(100.0f);
    line.init(2, sampleRate);
    std::vector<float> signal(4096, 0.1f), times(4096, 3.0f), feedback(4096, 0.5f);
    AllocationCounter counter;
    line.process(signal.data(), 4096, 0, times.data(), feedback.data(), true, false);
    line.process(signal.data(), 4096, 1, { ParameterInput::fromValue(3.0f), ParameterInput::fromValue(0.5f), true, false });
    line.clear();
    EXPECT_EQ(counter.count(), 0u);
}
