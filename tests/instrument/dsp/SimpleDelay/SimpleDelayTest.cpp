/*
 * Checks SimpleDelay the same way as the chorus tests: fresh instances from makeDelay, fed unit
 * impulses, noise or sines through run in fixed-length blocks. makeDelay calls init and then sets
 * the pingPong and sync flags. Echo positions are checked in samples, as the free time or synced
 * note length plus a 65-sample line offset, and echo levels against filteredImpulseLevel, which
 * repeats the feedback path's high-pass and low-pass on a lone impulse. Further tests cover the
 * mix law, ping-pong's split between the channels, bypass and restart, bounds at full feedback,
 * allocation, and bit-exact agreement across block lengths and between buffers and constant
 * values. The last tests render the delayStreams table through renderDelay and compare the results
 * between call styles and against recorded hashes.
 */
#include "instrument/dsp/SimpleDelay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "support/EffectStreams.h"
#include "support/TestSignals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The settings of one run, as the kernel hands them over: per-sample blocks.
struct Settings
{
    // Defaults: no feedback, fully wet, a 1/4 note or 250 ms, filters open at 20 Hz and 20 kHz,
    // and stereo 1, which sends the first line's echoes to the left.
    float feedback = 0.0f, mix = 100.0f, syncTime = 0.25f, freeTime = 250.0f;
    float lowPass = 20000.0f, highPass = 20.0f, stereo = 1.0f;
};

class Blocks
{
public:
    // Each setting becomes a constant 4096-sample buffer, enough for the largest block any test
    // uses.
    explicit Blocks(const Settings& s)
        : feedback(4096, s.feedback), mix(4096, s.mix), syncTime(4096, s.syncTime), freeTime(4096, s.freeTime),
          lowPass(4096, s.lowPass), highPass(4096, s.highPass), stereo(4096, s.stereo)
    {
    }

    // The order must follow SimpleDelayParameters: feedback, mix, syncTime, freeTime, lowPass,
    // highPass, stereo.
    SimpleDelayParameters parameters() const
    {
        auto in = [](const std::vector<float>& b) { return ParameterInput::fromBuffer(b.data()); };
        return { in(feedback), in(mix), in(syncTime), in(freeTime), in(lowPass), in(highPass), in(stereo) };
    }

private:
    std::vector<float> feedback, mix, syncTime, freeTime, lowPass, highPass, stereo;
};

// A unit impulse at sample 0 on both channels, then silence.
Stereo impulses(size_t n)
{
    Stereo s { std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f) };
    s.left[0] = s.right[0] = 1.0f;
    return s;
}

void run(SimpleDelay& delay, Stereo& signal, const Settings& settings, size_t block, size_t from = 0)
{
    const Blocks blocks(settings);
    processInBlocks(delay, signal, blocks.parameters(), block, from);
}

// pingPong and sync are plain flags set after init; tests change them, and tempo, between runs of
// the same delay.
std::unique_ptr<SimpleDelay> makeDelay(double sampleRate, bool pingPong, bool sync, int channels = 2)
{
    std::unique_ptr<SimpleDelay> delay(new SimpleDelay());
    delay->init(channels, sampleRate);
    delay->pingPong = pingPong;
    delay->sync = sync;
    return delay;
}

// Sum of a signal over a window: an interpolated, mildly filtered impulse keeps its sum close
// to its level.
float energyAround(const std::vector<float>& s, size_t at, size_t halfWidth = 40)
{
    // Returns the root of the summed squares over [at − halfWidth, at + halfWidth), clamped at
    // both ends; the min keeps the unsigned start from wrapping below zero. For example, at = 0
    // with halfWidth 4096 covers samples 0 to 4095.
    float sum = 0.0f;
    for (size_t i = at - std::min(at, halfWidth); i < std::min(s.size(), at + halfWidth); ++i)
        sum += s[i] * s[i];
    return std::sqrt(sum);
}

// Level of an impulse after `passes` trips through the feedback path's filters, as the echoes
// carry it.
float filteredImpulseLevel(double sampleRate, int passes, float highPass = 20.0f, float lowPass = 20000.0f)
{
    // Each pass clears both filters and sends the buffer through the high-pass, then the low-pass,
    // so passes = 2 filters the once-filtered response again from fresh state; passes = 0 returns
    // exactly 1.
    BiquadFilter hp(BiquadFilterType::HighPass), lp(BiquadFilterType::LowPass);
    hp.init(1, sampleRate);
    lp.init(1, sampleRate);
    std::vector<float> x(4096, 0.0f);
    x[0] = 1.0f;
    for (int p = 0; p < passes; ++p)
    {
        hp.clear();
        lp.clear();
        hp.process(x.data(), 4096, 0, { ParameterInput::fromValue(highPass), ParameterInput::fromValue(-3.0f), ParameterInput::fromValue(0.0f) });
        lp.process(x.data(), 4096, 0, { ParameterInput::fromValue(lowPass), ParameterInput::fromValue(-3.0f), ParameterInput::fromValue(0.0f) });
    }
    return energyAround(x, 0, 4096);
}

// Returns s.size() when no sample exceeds the threshold, so a silent signal cannot match any echo
// position.
size_t firstNonSilent(const std::vector<float>& s, float threshold = 1e-3f)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > threshold)
            return i;
    return s.size();
}
} // namespace

TEST(SimpleDelay, EchoArrivesAtTheFreeOrSyncedTimePlusTheLineOffset)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // syncTime is a fraction of a four-beat whole note: 0.1875 × 4 × 60 / 120 s = 0.375 s, or
    // 18000 samples at 48 kHz; 250 ms free at 44.1 kHz is 11025 samples.
    const struct { bool sync; float tempo, syncTime, freeTime; double rate; double expected; } cases[] = {
        { false, 120.0f, 0.25f, 250.0f, 44100.0, 11025 + 65 },
        { true, 120.0f, 0.1875f, 250.0f, 48000.0, 18000 + 65 },   // 3/16 at 120 bpm: 375 ms
        { true, 120.0f, 0.25f, 250.0f, 48000.0, 24000 + 65 },     // 1/4: 500 ms
        { true, 90.0f, 0.125f, 250.0f, 48000.0, 16000 + 65 },     // 1/8 at 90 bpm: 333.3 ms
        { true, 120.0f, 0.1875f, 250.0f, 44100.0, 16537.5 + 65 }, // between two samples
        { false, 60.0f, 0.25f, 2000.0f, 44100.0, 88200 + 65 },    // the longest free time
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "sync " << c.sync << " tempo " << c.tempo << " note " << c.syncTime
                                          << " free " << c.freeTime << " at " << c.rate);
        auto delay = makeDelay(c.rate, false, c.sync);
        delay->tempo = c.tempo;
        Settings s;
        s.syncTime = c.syncTime;
        s.freeTime = c.freeTime;
        // The 2000 samples past the echo leave room for its filtered tail.
        Stereo signal = impulses((size_t) c.expected + 2000);
        run(*delay, signal, s, 512);
        // Silence up to the echo; its peak on the sample of the delay, or on one of the two
        // around it; the whole impulse in it.
        const size_t before = (size_t) std::floor(c.expected), after = (size_t) std::ceil(c.expected);
        // Samples 1 to before − 2 must stay silent; the two samples just before the echo are left
        // out of the check. With 16602.5 samples, before is 16602 and after 16603, and the peak
        // may fall on either.
        EXPECT_LT(peakOf(signal.left.data() + 1, before - 2), 1e-9f);
        const size_t peak = (size_t) (std::max_element(signal.left.begin() + 1, signal.left.end(),
                                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                                      signal.left.begin());
        EXPECT_GE(peak, before);
        EXPECT_LE(peak, after);
        // Only a whole-sample delay keeps the impulse in one piece, so only then must its energy
        // equal one pass through the filters.
        if (before == after)
        {
            EXPECT_NEAR(energyAround(signal.left, before, 1000), filteredImpulseLevel(c.rate, 1), 1e-3f);
        }
        // Without ping-pong, equal inputs on both channels give equal outputs.
        EXPECT_EQ(signal.left, signal.right);
    }
}

TEST(SimpleDelay, MixLaw)
{
    // The two-sided blend of the dry signal and the delay's wet signal: both at full level at 50 %.
    const struct { float mix, dry, wet; } cases[] = { { 0, 1, 0 }, { 25, 1, 0.5f }, { 50, 1, 1 }, { 75, 0.5f, 1 }, { 100, 0, 1 } };
    const Stereo input { noise(20000, 1), noise(20000, 2) };
    Settings s;
    s.feedback = 0.6f;
    s.freeTime = 50.0f;
    Stereo wet = input;
    // The mix-100 ping-pong run with feedback 0.6 is the wet reference, so the wet signal, echoes
    // included, must not depend on mix.
    run(*makeDelay(44100.0, true, false), wet, s, 256);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mix " << c.mix);
        auto delay = makeDelay(44100.0, true, false);
        // The table follows dry = min(1, 2 × (1 − mix / 100)) and wet = min(1, 2 × mix / 100); at
        // 75 that gives dry 0.5 and wet 1.
        s.mix = c.mix;
        Stereo signal = input;
        run(*delay, signal, s, 256);
        for (size_t i = 0; i < signal.left.size(); i += 97)
        {
            ASSERT_NEAR(signal.left[i], c.dry * input.left[i] + c.wet * wet.left[i], 1e-6f) << "at " << i;
            ASSERT_NEAR(signal.right[i], c.dry * input.right[i] + c.wet * wet.right[i], 1e-6f) << "at " << i;
        }
        if (c.mix == 0.0f)
        {
            EXPECT_EQ(signal.left, input.left);
            EXPECT_EQ(signal.right, input.right);
        }
    }
}

TEST(SimpleDelay, WithoutFeedbackASingleDelaySoundsOneEcho)
{
    auto delay = makeDelay(44100.0, false, false);
    Settings s;
    s.freeTime = 100.0f; // 4410 + 65 samples
    Stereo signal = impulses(30000);
    run(*delay, signal, s, 512);
    // One filter pass at the echo; where a second echo would fall, only the high-pass's tail
    // remains, and past three periods nothing exceeds 1e-7.
    EXPECT_NEAR(energyAround(signal.left, 4475, 1000), filteredImpulseLevel(44100.0, 1), 1e-3f);
    EXPECT_LT(energyAround(signal.left, 2 * 4475, 1000), 1e-4f); // the high-pass tail of the one echo
    EXPECT_LT(peakOf(signal.left.data() + 3 * 4475, signal.left.size() - 3 * 4475), 1e-7f);
}

TEST(SimpleDelay, PingPongAlternatesEchoesBetweenTheChannels)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // Time 100 ms: echoes every 4475 samples, the first line's on odd counts, the second's on
    // even ones, each the feedback times the one before. Echo k has passed the filters
    // (k + 1) / 2 times: the second line takes the first's output unfiltered.
    const size_t period = 4475;
    // leftOdd is w = (1 + stereo) / 2. The first line's echoes reach the left with w and the right
    // with 1 − w, and the second line's the other way round, so stereo 0.5 gives 0.75 and 0.25.
    const struct { float stereo; float leftOdd, leftEven; } cases[] = {
        { 1.0f, 1.0f, 0.0f },   // left hears the first line, right the second
        { -1.0f, 0.0f, 1.0f },  // the reverse
        { 0.0f, 0.5f, 0.5f },   // both hear the average
        { 0.5f, 0.75f, 0.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "stereo " << c.stereo);
        auto delay = makeDelay(44100.0, true, false);
        Settings s;
        s.freeTime = 100.0f;
        s.feedback = 0.5f;
        s.stereo = c.stereo;
        Stereo signal = impulses(5 * period + 100);
        run(*delay, signal, s, 512);
        for (size_t echo = 1; echo <= 4; ++echo)
        {
            const bool odd = echo % 2 == 1;
            // Integer (echo + 1) / 2 gives 1, 1, 2, 2 passes, and 0.5 to the power echo − 1 gives
            // 1, 0.5, 0.25, 0.125.
            const float level = std::pow(0.5f, (float) (echo - 1)) * filteredImpulseLevel(44100.0, (int) (echo + 1) / 2);
            EXPECT_NEAR(energyAround(signal.left, echo * period, 1000), level * (odd ? c.leftOdd : c.leftEven), 1e-3f)
                << "echo " << echo;
            EXPECT_NEAR(energyAround(signal.right, echo * period, 1000), level * (odd ? 1 - c.leftOdd : 1 - c.leftEven),
                        1e-3f)
                << "echo " << echo;
        }
    }
}

TEST(SimpleDelay, PingPongWithoutFeedbackSoundsOnlyTheFirstEcho)
{
    auto delay = makeDelay(44100.0, true, false);
    Settings s;
    s.freeTime = 100.0f;
    s.stereo = 0.5f; // w = 0.75
    Stereo signal = impulses(20000);
    run(*delay, signal, s, 512);
    const float echo = filteredImpulseLevel(44100.0, 1);
    EXPECT_NEAR(energyAround(signal.left, 4475, 1000), 0.75f * echo, 1e-3f);
    EXPECT_NEAR(energyAround(signal.right, 4475, 1000), 0.25f * echo, 1e-3f);
    // Without feedback nothing comes back at 2 × 4475 in either channel, so the second line sounds
    // the first's output only once.
    for (const std::vector<float>* channel : { &signal.left, &signal.right })
        EXPECT_LT(energyAround(*channel, 2 * 4475, 2000), 1e-3f);
}

TEST(SimpleDelay, FeedbackPathIsFiltered)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // A 100 Hz tone fed through a high-pass at 2 kHz comes back much weaker than through 20 Hz.
    float levels[2];
    for (int i = 0; i < 2; ++i)
    {
        auto delay = makeDelay(44100.0, false, false);
        Settings s;
        s.freeTime = 50.0f;
        // Only the high-pass differs between the two runs.
        s.highPass = i == 0 ? 20.0f : 2000.0f;
        Stereo signal { std::vector<float>(20000), std::vector<float>(20000) };
        for (size_t k = 0; k < signal.left.size(); ++k)
            signal.left[k] = signal.right[k] = (float) std::sin(2.0 * 3.14159265358979 * 100.0 * (double) k / 44100.0);
        run(*delay, signal, s, 512);
        // With feedback 0 and mix 100, the output is the single echo, arriving at 2205 + 65 = 2270
        // samples. At a 20 Hz high-pass this keeps a full sine's rms of 0.707.
        levels[i] = rmsOf(signal.left.data() + 10000, 8000);
    }
    EXPECT_NEAR(levels[0], 0.707f, 0.01f);
    EXPECT_LT(levels[1], 0.01f);
}

TEST(SimpleDelay, SameResultWhateverTheBlockLength)
{
    KrelixDSP::ScopedFlushDenormals flush;
    for (bool pingPong : { false, true })
    {
        SCOPED_TRACE(::testing::Message() << "ping-pong " << pingPong);
        Stereo reference;
        for (size_t block : { 64, 512, 4096 })
        {
            auto delay = makeDelay(48000.0, pingPong, true);
            delay->tempo = 140.0f;
            Settings s;
            // About 2571 samples at 48 kHz, so with 4096-frame blocks an echo falls inside the
            // block that made it.
            s.syncTime = 1.0f / 32.0f; // 53.6 ms: shorter than a 4096-frame block
            s.feedback = 0.8f;
            s.mix = 60.0f;
            s.stereo = 0.3f;
            s.lowPass = 6000.0f;
            s.highPass = 150.0f;
            Stereo signal { noise(3 * 48000, 3), noise(3 * 48000, 4) };
            // Noise only in the first second, then silence, so the runs compare the decay of the
            // feedback as well.
            for (size_t i = 48000; i < signal.left.size(); ++i)
                signal.left[i] = signal.right[i] = 0.0f;
            run(*delay, signal, s, block);
            ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
            ASSERT_TRUE(isCleanAudio(signal.right.data(), signal.right.size()));
            if (reference.left.empty())
                reference = signal;
            else
            {
                // Exact equality: the delay must give the same bits whatever the block length.
                EXPECT_EQ(signal.left, reference.left) << "blocks of " << block;
                EXPECT_EQ(signal.right, reference.right) << "blocks of " << block;
            }
        }
    }
}

TEST(SimpleDelay, SwitchedOffItPassesTheSignalAndStartsAgainFromSilence)
{
    auto delay = makeDelay(44100.0, true, false);
    Settings s;
    s.freeTime = 200.0f;
    s.feedback = 0.9f;
    s.mix = 50.0f;
    Stereo loud { noise(44100, 5), noise(44100, 6) };
    // A second of loud noise at feedback 0.9 fills both lines.
    run(*delay, loud, s, 512);

    delay->on = false;
    Stereo passed { noise(4096, 7), noise(4096, 8) };
    const Stereo input = passed;
    run(*delay, passed, s, 512);
    EXPECT_EQ(passed.left, input.left);
    EXPECT_EQ(passed.right, input.right);

    delay->on = true;
    Stereo silence { std::vector<float>(3 * 44100, 0.0f), std::vector<float>(3 * 44100, 0.0f) };
    // Every sample must be exactly 0: once on again, the delay sounds nothing it held before the
    // pause.
    run(*delay, silence, s, 512);
    EXPECT_EQ(peakOf(silence.left.data(), silence.left.size()), 0.0f);
    EXPECT_EQ(peakOf(silence.right.data(), silence.right.size()), 0.0f);
}

TEST(SimpleDelay, PingPongReturningAfterSingleModeBringsNoStaleEcho)
{
    auto delay = makeDelay(44100.0, true, false);
    Settings s;
    s.freeTime = 50.0f;
    s.feedback = 0.9f;
    Stereo loud { noise(22050, 9), noise(22050, 10) };
    run(*delay, loud, s, 512);

    // Single mode without feedback drains the first line; the second is left as it was.
    delay->pingPong = false;
    s.feedback = 0.0f;
    Stereo drain { std::vector<float>(22050, 0.0f), std::vector<float>(22050, 0.0f) };
    run(*delay, drain, s, 512);

    delay->pingPong = true;
    Stereo silence { std::vector<float>(22050, 0.0f), std::vector<float>(22050, 0.0f) };
    run(*delay, silence, s, 512);
    // Exact zeros show the second line's old content does not return when ping-pong comes back.
    EXPECT_EQ(peakOf(silence.left.data(), silence.left.size()), 0.0f);
    EXPECT_EQ(peakOf(silence.right.data(), silence.right.size()), 0.0f);
}

TEST(SimpleDelay, FeedbackAtItsHighestStaysBounded)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // At 100 % the loop's only losses would be the filters' edges: a sustained input would build
    // up without end. Loud noise for 30 s through the shortest time, most passes per second.
    for (bool pingPong : { false, true })
    {
        SCOPED_TRACE(::testing::Message() << "ping-pong " << pingPong);
        auto delay = makeDelay(48000.0, pingPong, false);
        Settings s;
        // 10 ms at 48 kHz is 480 + 65 = 545 samples a pass, about 88 passes a second.
        s.freeTime = 10.0f;
        s.feedback = 1.0f;
        Stereo signal { noise(30 * 48000, 11), noise(30 * 48000, 12) };
        run(*delay, signal, s, 512);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        ASSERT_TRUE(isCleanAudio(signal.right.data(), signal.right.size()));
        // Noise at 0.29 rms: the steady state of a 0.98 loop lies near 5 times that.
        const size_t second = 48000;
        // Bounds on the last second's rms and on the peak of the whole run, and no more than 20 %
        // growth between the eleventh and the thirtieth second.
        EXPECT_LT(rmsOf(signal.left.data() + 29 * second, second), 2.0f);
        EXPECT_LT(peakOf(signal.left.data(), signal.left.size()), 10.0f);
        EXPECT_LT(rmsOf(signal.left.data() + 29 * second, second), 1.2f * rmsOf(signal.left.data() + 10 * second, second));
    }
}

TEST(SimpleDelay, RequestsBeyondTheLinesEchoAtTheLongestTime)
{
    // 1/1 at 40 bpm asks for 6 s; the 2100 ms line answers at its longest, never with the newest
    // audio.
    auto delay = makeDelay(44100.0, false, true);
    delay->tempo = 40.0f;
    Settings s;
    s.syncTime = 1.0f;
    Stereo signal = impulses(100000);
    run(*delay, signal, s, 512);
    // The first sample above 1e-6 must sit exactly here and carry the energy of one filter pass.
    const size_t longest = 92676 - 2;
    EXPECT_EQ(firstNonSilent(signal.left, 1e-6f), longest);
    EXPECT_NEAR(energyAround(signal.left, longest, 1000), filteredImpulseLevel(44100.0, 1), 1e-3f);
}

TEST(SimpleDelay, MonoOutputTouchesOneChannelOnly)
{
    auto delay = makeDelay(44100.0, true, false, 1);
    Settings s;
    s.feedback = 0.5f;
    Stereo signal { noise(8192, 13), std::vector<float>(8192, 0.25f) };
    const Blocks blocks(s);
    // Processed per channel by hand in 16 blocks of 512; the calls for channel 1 must leave its
    // buffer at 0.25.
    for (size_t i = 0; i < 8192; i += 512)
    {
        delay->process(signal.left.data() + i, 512, 0, blocks.parameters());
        delay->process(signal.right.data() + i, 512, 1, blocks.parameters());
    }
    EXPECT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
    EXPECT_EQ(signal.right, std::vector<float>(8192, 0.25f));
}

TEST(SimpleDelay, ConstantValuesServeWhereNoBlockIsGiven)
{
    auto withBlocks = makeDelay(44100.0, true, false), withValues = makeDelay(44100.0, true, false);
    Settings s;
    s.feedback = 0.5f;
    s.mix = 40.0f;
    s.stereo = 0.2f;
    Stereo a { noise(20000, 14), noise(20000, 15) }, b = a;
    run(*withBlocks, a, s, 512);
    // Constants from fromValue in place of buffers must give the same bits as the buffers holding
    // those values.
    const SimpleDelayParameters values { ParameterInput::fromValue(s.feedback), ParameterInput::fromValue(s.mix),
                                         ParameterInput::fromValue(s.syncTime), ParameterInput::fromValue(s.freeTime),
                                         ParameterInput::fromValue(s.lowPass), ParameterInput::fromValue(s.highPass),
                                         ParameterInput::fromValue(s.stereo) };
    for (size_t i = 0; i < 20000; i += 512)
    {
        // 20000 is 39 blocks of 512 and a last block of 32.
        const unsigned long n = (unsigned long) std::min<size_t>(512, 20000 - i);
        withValues->process(b.left.data() + i, n, 0, values);
        withValues->process(b.right.data() + i, n, 1, values);
    }
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(SimpleDelay, ProcessingAllocatesNothing)
{
    auto delay = makeDelay(48000.0, true, true);
    Settings s;
    s.feedback = 0.5f;
    const Blocks blocks(s);
    std::vector<float> left = noise(4096, 16), right = noise(4096, 17);
    // The counter starts after init and the flag settings, so only the process calls count, across
    // ping-pong, single, off and both-channels processing.
    AllocationCounter counter;
    delay->process(left.data(), 4096, 0, blocks.parameters());
    delay->process(right.data(), 4096, 1, blocks.parameters());
    delay->pingPong = false;
    delay->process(left.data(), 4096, 0, blocks.parameters());
    delay->on = false;
    delay->process(left.data(), 4096, 0, blocks.parameters());
    delay->on = true;
    delay->pingPong = true;
    float* channels[2] = { left.data(), right.data() };
    delay->processChannels(channels, 4096, blocks.parameters());
    EXPECT_EQ(counter.count(), 0u);
}

namespace
{
// A stream's settings and switches: the switches, where they move, flip every so many samples
// (ping-pong, sync and on at different periods, the tempo in steps).
struct DelayStream
{
    const char* name;
    Handing handing;
    // With switching set, renderDelay overrides pingPong, sync, on and tempo at every block;
    // otherwise the first two flags hold for the whole stream.
    bool pingPong, sync, switching;
    Glide feedback, mix, syncTime, freeTime, lowPass, highPass, stereo;
};

// StreamsKeepTheirRecordedBits pairs each entry with the hash at the same index in its recorded
// table, so reordering or inserting entries changes which hash each one must match.
const DelayStream delayStreams[] = {
    { "ping-pong at rest", Handing::Held, true, true, false, holding(0.5f), holding(50.0f), holding(0.1875f),
      holding(250.0f), holding(10000.0f), holding(200.0f), holding(1.0f) },
    { "one line, moving", Handing::Blocks, false, false, false, gliding(0.2f, 0.97f, 0, 60000),
      gliding(10.0f, 90.0f, 5000, 50000), holding(0.25f), gliding(250.0f, 40.0f, 20000, 70000),
      gliding(12000.0f, 700.0f, 0, 90000), stepping(30.0f, 900.0f, 7000), holding(1.0f) },
    { "ping-pong, moving", Handing::Held, true, false, false, holding(0.9f), holding(60.0f), holding(0.25f),
      gliding(180.0f, 90.0f, 28800, 28800 + 4800), holding(8000.0f), holding(100.0f),
      gliding(-1.0f, 1.0f, 0, 96000) },
    { "switching", Handing::Held, true, true, true, holding(0.7f), holding(70.0f), holding(0.25f), holding(100.0f),
      holding(5000.0f), holding(300.0f), holding(-0.5f) },
    { "values", Handing::Values, true, true, false, holding(0.4f), holding(50.0f), holding(0.125f),
      holding(250.0f), holding(9000.0f), holding(150.0f), holding(0.3f) },
};

// The stream through a fresh stereo delay, both channels in one call or one per call.
EffectStream renderDelay(const DelayStream& d, bool pair)
{
    KrelixDSP::ScopedFlushDenormals flush;
    SimpleDelay delay;
    delay.init(2, 48000.0);
    delay.pingPong = d.pingPong;
    delay.sync = d.sync;
    EffectStream stream;
    SettingBlocks blocks(7);
    stream.run([&](float* left, float* right, size_t at, size_t n) {
        if (d.switching)
        {
            // Decided from the block start at: ping-pong flips every 15000 samples, sync every
            // 25000, the delay is off for every fourth stretch of 33000, and the tempo steps
            // through 90, 103, 116, 129 and 142 every 10000 samples.
            delay.pingPong = (at / 15000) % 2 == 0;
            delay.sync = (at / 25000) % 2 == 0;
            delay.on = (at / 33000) % 4 != 3;
            delay.tempo = 90.0f + 13.0f * (float) ((at / 10000) % 5);
        }
        const Glide* g[7] = { &d.feedback, &d.mix, &d.syncTime, &d.freeTime, &d.lowPass, &d.highPass, &d.stereo };
        ParameterInput in[7];
        // Setting k is built through input index k, the same place it takes in
        // SimpleDelayParameters.
        for (size_t k = 0; k < 7; ++k)
            in[k] = blocks.input(k, *g[k], at, n, d.handing);
        const SimpleDelayParameters p { in[0], in[1], in[2], in[3], in[4], in[5], in[6] };
        float* channels[2] = { left, right };
        if (pair)
            processStereo(delay, channels, (unsigned long) n, p, 0);
        else
            processStereo(delay, channels, (unsigned long) n, p, 0L);
    });
    return stream;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // Sizes are compared first so memcmp never reads past the shorter vector; comparing bits means
    // 0 and −0 count as different.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

TEST(SimpleDelay, BothChannelsInOneCallHaveTheBitsOfOneCallEach)
{
    for (const DelayStream& d : delayStreams)
    {
        SCOPED_TRACE(d.name);
        // Each render starts from a fresh delay inside renderDelay, so pair is the only input that
        // differs.
        const EffectStream pair = renderDelay(d, true), single = renderDelay(d, false);
        EXPECT_TRUE(sameBits(pair.signal.left, single.signal.left));
        EXPECT_TRUE(sameBits(pair.signal.right, single.signal.right));
    }
}

// The echoes keep their exact samples through settings that hold, glide, jump and switch, in blocks
// of every size. SPRAX_PRINT_HASHES=1 prints the table afresh, for a change that alters the sound
// on purpose.
TEST(SimpleDelay, StreamsKeepTheirRecordedBits)
{
    // One recorded hash per entry of delayStreams, in the same order.
    const uint64_t recorded[] = { 0xa0061b748085d4a5ull, 0x8d827cb1a49e1670ull, 0x61d8f852b97f8303ull,
                                  0xfbba506403326a3full, 0x1bb7617338f9805dull };
    std::string table;
    for (size_t i = 0; i < sizeof delayStreams / sizeof delayStreams[0]; ++i)
    {
        // Each hash comes from a render with pair set to true.
        const uint64_t hash = renderDelay(delayStreams[i], true).hash();
        EXPECT_EQ(hash, recorded[i]) << delayStreams[i].name;
        char line[64];
        // Each entry is 23 characters, well within line; table gathers all five for printing.
        std::snprintf(line, sizeof line, "0x%016llxull, ", (unsigned long long) hash);
        table += line;
    }
    // The table is printed whether or not the hashes matched.
    if (std::getenv("SPRAX_PRINT_HASHES") != nullptr)
        std::printf("{ %s}\n", table.c_str());
}
