#include "dsp/Common/ProcessBlock/Sync/Clock.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
using Positions = std::vector<int64_t>;

struct Host
{
    double bpm = 120.0;
    bool playing = true;
    double startPpq = 0.0;
    double sampleRate = 44100.0;
    bool reportsTempo = true; // false: the host reports 0 BPM while its position moves on
};

TransportStateStruct transportAt(double ppq, bool playing)
{
    TransportStateStruct t;
    t.ppqPosition = ppq;
    t.isPlaying = playing;
    return t;
}

// Renders `total` samples the way the kernel drives a clock: host blocks of `blockSize`, each
// with the host's position at its start, optionally cut into sub-blocks of `cut` samples that
// pass their offset into the host block. Answers the absolute positions of the pulses.
Positions render(Clock& clock, const Host& host, int64_t total, unsigned long blockSize, unsigned long cut = 0,
                 const Positions& resets = {})
{
    std::vector<float> out(4096), reset(4096);
    Positions pulses;
    const double beatsPerSample = host.bpm / 60.0 / host.sampleRate;
    for (int64_t start = 0; start < total;)
    {
        const auto n = (unsigned long) std::min<int64_t>((int64_t) blockSize, total - start);
        const double ppq = host.startPpq + (double) start * beatsPerSample;
        const unsigned long step = cut == 0 ? n : cut;
        for (unsigned long offset = 0; offset < n; offset += step)
        {
            const unsigned long m = std::min(step, n - offset);
            std::fill(reset.begin(), reset.end(), 0.0f);
            for (int64_t r : resets)
                if (r >= start + (int64_t) offset && r < start + (int64_t) (offset + m))
                    reset[(size_t) (r - start - (int64_t) offset)] = 1.0f;
            std::fill(out.begin(), out.end(), 7.0f);
            clock.updateContext({ host.reportsTempo ? host.bpm : 0.0, 4.0, 4 }, transportAt(ppq, host.playing));
            clock.process(out.data(), m, offset, resets.empty() ? nullptr : reset.data());
            for (unsigned long i = 0; i < m; ++i)
            {
                EXPECT_TRUE(out[i] == 0.0f || out[i] == 1.0f) << "a pulse is 1, everything else 0";
                if (out[i] == 1.0f)
                    pulses.push_back(start + (int64_t) (offset + i));
            }
        }
        start += (int64_t) n;
    }
    return pulses;
}

Positions firstOf(const Positions& p, size_t n) { return Positions(p.begin(), p.begin() + (long) std::min(n, p.size())); }

// The same run rendered in host blocks of 1, 64, 441 and 4096 samples, and as 4096-sample host
// blocks cut into sub-blocks of 100: every rendering must match the first.
template <typename MakeClock>
Positions renderEveryWay(MakeClock make, const Host& host, int64_t total, const Positions& resets = {})
{
    Positions first;
    bool haveFirst = false;
    const struct
    {
        unsigned long block, cut;
    } ways[] = { { 4096, 0 }, { 1, 0 }, { 64, 0 }, { 441, 0 }, { 4096, 100 } };
    for (const auto& w : ways)
    {
        Clock clock = make();
        clock.init(1, host.sampleRate);
        const Positions p = render(clock, host, total, w.block, w.cut, resets);
        if (!haveFirst)
        {
            first = p;
            haveFirst = true;
        }
        else
            EXPECT_EQ(p, first) << "block " << w.block << " cut " << w.cut;
    }
    return first;
}
} // namespace

TEST(Clock, FreeStepsAndSwingWhateverTheBlockSize)
{
    const struct
    {
        float rate;
        double swing, sampleRate;
        Positions expected;
    } cases[] = {
        { 250.0f, 0.0, 44100.0, { 0, 11025, 22050, 33075, 44100 } },
        // Swing alternates (1 + swing) P and (1 - swing) P, the longer first.
        { 250.0f, 0.5, 44100.0, { 0, 16537, 22049, 38586, 44098 } },
        { 250.0f, -0.5, 44100.0, { 0, 5512, 22049, 27561, 44098 } },
        { 250.0f, 0.0, 48000.0, { 0, 12000, 24000, 36000, 48000 } },
        { 20.0f, 0.0, 44100.0, { 0, 882, 1764, 2646, 3528 } },
        // A full swing leaves a step of no length: it still ends, after one sample.
        { 100.0f, 1.0, 44100.0, { 0, 8820, 8821, 17641, 17642 } },
    };
    for (const auto& c : cases)
    {
        Host host;
        host.sampleRate = c.sampleRate;
        const Positions p = renderEveryWay(
            [&] {
                Clock clock;
                clock.sync = false;
                clock.rate = c.rate;
                clock.swing = c.swing;
                return clock;
            },
            host, 50000);
        EXPECT_EQ(firstOf(p, c.expected.size()), c.expected) << c.rate << " ms, swing " << c.swing;
    }
}

TEST(Clock, FreeResetStartsANewStep)
{
    const Positions p = renderEveryWay(
        [] {
            Clock clock;
            clock.sync = false;
            return clock;
        },
        Host {}, 30000, { 3000, 20000 });
    EXPECT_EQ(p, (Positions { 0, 3000, 14025, 20000 }));
}

TEST(Clock, FreeRateShortenedMidStepDoesNotStall)
{
    // 10000 samples into a 4 s step the rate drops to 20 ms (882 samples): the counter is
    // already past the new length, and the clock goes on from the next sample.
    Clock clock;
    clock.init(1, 44100.0);
    clock.sync = false;
    clock.rate = 4000.0f;
    std::vector<float> out(4096);
    Positions pulses;
    int64_t now = 0;
    for (int block = 0; block < 20; ++block, now += 1000)
    {
        if (block == 10)
            clock.rate = 20.0f;
        clock.process(out.data(), 1000, 0, nullptr);
        for (int64_t i = 0; i < 1000; ++i)
            if (out[(size_t) i] == 1.0f)
                pulses.push_back(now + i);
    }
    EXPECT_EQ(firstOf(pulses, 4), (Positions { 0, 10001, 10883, 11765 }));
}

TEST(Clock, SyncedPulsesOnTheHostGridWhateverTheBlockSize)
{
    // A pulse marks the first sample whose position (taken at the sample's end) reaches a step:
    // at 120 BPM and 44.1 kHz a sixteenth is 5512.5 samples.
    const struct
    {
        double bpm, sampleRate, stepsPerQuarter, startPpq;
        int64_t tickOffset, ticksPerQuarter;
        Positions expected;
    } cases[] = {
        { 120, 44100, 4, 0.0, 0, 96, { 0, 5512, 11024, 16537, 22049, 27562 } },
        { 120, 44100, 16, 0.0, 0, 96, { 0, 1378, 2756, 4134, 5512, 6890 } },
        { 120, 44100, 1, 0.0, 0, 96, { 0, 22049, 44099 } },
        { 90, 44100, 4, 0.0, 0, 96, { 0, 7349, 14699, 22049 } },
        { 120, 48000, 4, 0.0, 0, 96, { 0, 5999, 11999, 17999 } },
        // Joining mid-step: the first pulse waits for the next step.
        { 120, 44100, 4, 1.3, 0, 96, { 4409, 9922, 15434 } },
        // Before the song start (a count-in) the grid runs on through 0.
        { 120, 44100, 4, -1.0, 0, 96, { 0, 5512, 11024, 16537, 22049, 27562 } },
        // 1/6 of a whole note: 64 ticks a step, 1.5 steps per quarter.
        { 120, 44100, 1.5, 0.0, 0, 96, { 0, 14699, 29399, 44099 } },
        // Steps shifted by half a sixteenth; the same grid at a finer resolution.
        { 120, 44100, 4, 0.0, 12, 96, { 2756, 8268, 13781, 19293 } },
        { 120, 44100, 4, 0.0, -12, 96, { 2756, 8268, 13781, 19293 } },
        { 120, 44100, 4, 0.0, 0, 960, { 0, 5512, 11024, 16537, 22049, 27562 } },
    };
    for (const auto& c : cases)
    {
        Host host { c.bpm, true, c.startPpq, c.sampleRate };
        const Positions p = renderEveryWay(
            [&] {
                Clock clock;
                clock.stepsPerQuarter = c.stepsPerQuarter;
                clock.tickOffset = c.tickOffset;
                clock.ticksPerQuarter = c.ticksPerQuarter;
                return clock;
            },
            host, 45000);
        EXPECT_EQ(firstOf(p, c.expected.size()), c.expected)
            << c.bpm << " BPM, " << c.stepsPerQuarter << " steps per quarter from " << c.startPpq << ", offset "
            << c.tickOffset << " of " << c.ticksPerQuarter;
    }
}

TEST(Clock, SyncedSilentWhileTheHostIsStopped)
{
    Host stopped;
    stopped.playing = false;
    EXPECT_TRUE(renderEveryWay([] { return Clock(); }, stopped, 30000).empty());

    // Stop mid-step and start again: the transport restarting re-reads the grid, and nothing
    // armed before the stop leaks out.
    Clock clock;
    clock.init(1, 44100.0);
    std::vector<float> out(4096);
    clock.updateContext({ 120.0, 4.0, 4 }, transportAt(0.0, true));
    clock.process(out.data(), 100, 0, nullptr);
    EXPECT_EQ(out[0], 1.0f);
    clock.updateContext({ 120.0, 4.0, 4 }, transportAt(0.0, false));
    EXPECT_FALSE(clock.armed);
    clock.process(out.data(), 4096, 0, nullptr);
    EXPECT_EQ(std::count(out.begin(), out.end(), 1.0f), 0);
    clock.updateContext({ 120.0, 4.0, 4 }, transportAt(0.0, true));
    EXPECT_EQ(clock.lastTick, -1);
    clock.process(out.data(), 100, 0, nullptr);
    EXPECT_EQ(out[0], 1.0f) << "starting again from 0 pulses at once";
}

TEST(Clock, SyncedSwingDelaysOddSteps)
{
    // 120 BPM, sixteenths: L = 5512 samples a step; swing s delays every odd step's pulse by
    // floor(s L) samples from the step's first sample. Late in a song the delay is the same as
    // at its start.
    const struct
    {
        double swing, startPpq;
        Positions expected;
    } cases[] = {
        { 0.5, 0.0, { 0, 5512 + 2756, 11024, 16537 + 2756, 22049 } },
        { 0.25, 0.0, { 0, 5512 + 1378, 11024, 16537 + 1378, 22049 } },
        { -0.5, 0.0, { 0, 5512, 11024, 16537, 22049 } },
        { 0.5, 1000.0, { 0, 5512 + 2756, 11024, 16537 + 2756, 22049 } },
        { 0.5, 4321.0, { 0, 5512 + 2756, 11024, 16537 + 2756, 22049 } },
        // From 0.95 on an odd step never sounds on its own: it merges into the next step.
        { 0.97, 0.0, { 0, 11024, 22049, 33074 } },
    };
    for (const auto& c : cases)
    {
        Host host { 120.0, true, c.startPpq, 44100.0 };
        const Positions p = renderEveryWay(
            [&] {
                Clock clock;
                clock.swing = c.swing;
                return clock;
            },
            host, 40000);
        EXPECT_EQ(firstOf(p, c.expected.size()), c.expected) << "swing " << c.swing << " from " << c.startPpq;
    }

    // Steps shifted by a tick offset are counted from it: every second shifted step waits its
    // whole swing, also past the tick where an unshifted step would begin.
    const Positions shifted = renderEveryWay(
        [] {
            Clock clock;
            clock.swing = 0.75;
            clock.tickOffset = 12;
            return clock;
        },
        Host {}, 24000);
    EXPECT_EQ(shifted, (Positions { 2756, 8268 + 4134, 13781, 19293 + 4134 }));
}

TEST(Clock, ChanceKeepsItsShareOfPulses)
{
    // 3000 steps of 1 ms at 48 kHz (free) or 1/64 at 200 BPM (synced).
    for (bool sync : { false, true })
    {
        const Host host { 200.0, true, 0.0, 48000.0 };
        const int64_t length = sync ? 3000 * 900 : 3000 * 48;
        auto pulses = [&](double chance) {
            Clock clock;
            clock.init(1, host.sampleRate);
            clock.sync = sync;
            clock.rate = 1.0f;
            clock.stepsPerQuarter = 16.0;
            clock.chance = chance;
            return (double) render(clock, host, length, 512).size();
        };
        const double steps = pulses(100.0);
        ASSERT_NEAR(steps, 3000.0, 1.0);
        for (double chance : { 0.0, 25.0, 50.0, 75.0 })
        {
            // A draw % 1001 against nearest(chance * 10): chance 0 still passes one in 1001.
            const double expected = (chance * 10.0 + 1.0) / 1001.0;
            EXPECT_NEAR(pulses(chance) / steps, expected, chance == 0.0 ? 0.004 : 0.04)
                << (sync ? "synced " : "free ") << chance;
        }
    }
}

TEST(Clock, TempoOfZeroOrBelowKeepsTheLastValidTempo)
{
    Clock clock;
    clock.init(1, 44100.0);
    for (double bpm : { 0.0, -60.0, std::nan(""), std::numeric_limits<double>::infinity() })
        clock.updateContext({ bpm, 4.0, 4 }, transportAt(0.0, true));
    EXPECT_EQ(clock.tempo, 120.0) << "120 until a valid tempo arrives";
    clock.updateContext({ 90.0, 4.0, 4 }, transportAt(0.0, true));
    clock.updateContext({ 0.0, 4.0, 4 }, transportAt(0.0, true));
    EXPECT_EQ(clock.tempo, 90.0);

    // A host reporting 0 BPM throughout: the grid runs at the last valid tempo.
    Host host;
    host.reportsTempo = false;
    const Positions p = renderEveryWay([] { return Clock(); }, host, 12000);
    EXPECT_EQ(p, (Positions { 0, 5512, 11024 }));
}

TEST(Clock, GridsThatCannotBeDividedStillPulse)
{
    // More steps per quarter than ticks or than samples per beat: one tick a step, a pulse on
    // every tick, and no division by zero.
    Clock clock;
    clock.init(1, 44100.0);
    clock.stepsPerQuarter = 1.0e6;
    clock.swing = 0.5;
    const Positions p = render(clock, Host {}, 1000, 512);
    EXPECT_EQ(p, (Positions { 0, 229, 459, 689, 918 })) << "a tick is 229.6875 samples";
}

TEST(Clock, ZeroFramesOnlyMovesToTheOffset)
{
    Clock clock;
    clock.init(1, 44100.0);
    clock.updateContext({ 120.0, 4.0, 4 }, transportAt(2.0, true));
    float out = 7.0f;
    clock.process(&out, 0, 441, nullptr);
    EXPECT_DOUBLE_EQ(clock.beatPosition, 2.02);
    EXPECT_EQ(out, 7.0f);
}

TEST(Clock, ProcessDoesNotAllocate)
{
    Clock free, synced;
    free.sync = false;
    free.swing = 0.3;
    synced.swing = 0.3;
    for (Clock* c : { &free, &synced })
        c->init(1, 44100.0);
    std::vector<float> out(4096), reset(4096, 0.0f);
    reset[100] = 1.0f;
    AllocationCounter counter;
    for (int block = 0; block < 20; ++block)
        for (Clock* c : { &free, &synced })
        {
            c->updateContext({ block % 3 == 0 ? 0.0 : 140.0, 4.0, 4 }, transportAt(block * 0.5, block % 5 != 4));
            c->process(out.data(), 4096, (unsigned long) block, reset.data());
        }
    EXPECT_EQ(counter.count(), 0u);
}
