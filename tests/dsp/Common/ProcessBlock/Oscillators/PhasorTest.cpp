#include "dsp/Common/ProcessBlock/Oscillators/Phasor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

namespace
{
constexpr double sampleRate = 48000.0;

// Distance between two phases on the circle, in cycles.
double circularDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    const double wrapped = d - std::floor(d);
    return std::min(wrapped, 1.0 - wrapped);
}

// The exact phase of every sample: the running sum of frequency / sample rate from phase 0.
std::vector<double> referencePhase(const std::vector<float>& frequency)
{
    std::vector<double> phase(frequency.size());
    double sum = 0.0;
    for (size_t k = 0; k < frequency.size(); ++k)
    {
        phase[k] = sum - std::floor(sum);
        sum += frequency[k] / sampleRate;
    }
    return phase;
}

enum class Form
{
    Buffer,
    Value,
    Alternating, // blocks alternate between the two forms
};

std::vector<float> render(Phasor& phasor, const std::vector<float>& frequency, size_t blockSize, Form form,
                          unsigned long channel = 0)
{
    std::vector<float> out(frequency.size());
    size_t block = 0;
    for (size_t done = 0; done < frequency.size(); done += blockSize, ++block)
    {
        const size_t n = std::min(blockSize, frequency.size() - done);
        PhasorParameters p;
        const bool asBuffer = form == Form::Buffer || (form == Form::Alternating && block % 2 == 0);
        p.frequency = asBuffer ? ParameterInput::fromBuffer(frequency.data() + done)
                               : ParameterInput::fromValue(frequency[done]);
        phasor.process(out.data() + done, n, channel, p);
    }
    return out;
}
} // namespace

TEST(Phasor, PhaseFollowsTheFrequencyAtEveryBlockSize)
{
    const size_t length = 3 * 4096 + 777;
    std::vector<float> constant(length, 440.0f), sweep(length), stepped(length);
    for (size_t k = 0; k < length; ++k)
    {
        sweep[k] = 100.0f + 4900.0f * (float) k / (float) length;
        stepped[k] = (k / 1000) % 2 == 0 ? 220.0f : 3520.0f;
    }
    // The buffer form, which every oscillator of the instrument uses, keeps its phase in double
    // precision from block to block: each sample lands within a few single-precision steps of the
    // exact phase, so the host's block size changes nothing audible even at high frequencies. The
    // value form runs in single precision and drifts by a few 1e-5 cycles over the run; a slipped
    // or repeated sample would be off by frequency / sample rate, 0.002 and more.
    const struct
    {
        const char* name;
        const std::vector<float>* frequency;
        Form form;
        double tolerance; // cycles
    } cases[] = {
        { "constant, buffer", &constant, Form::Buffer, 1e-6 },
        { "constant, value", &constant, Form::Value, 2e-4 },
        { "constant, forms alternating", &constant, Form::Alternating, 2e-4 },
        { "sweep, buffer", &sweep, Form::Buffer, 1e-6 },
        { "steps, buffer", &stepped, Form::Buffer, 1e-6 },
    };
    for (const auto& c : cases)
        for (size_t blockSize : { 1, 64, 441, 4096 })
        {
            // The value form holds one frequency per block: only a constant one is comparable.
            SCOPED_TRACE(::testing::Message() << c.name << ", blocks of " << blockSize);
            Phasor phasor;
            phasor.init(1, sampleRate);
            const std::vector<float> out = render(phasor, *c.frequency, blockSize, c.form);
            const std::vector<double> expected = referencePhase(*c.frequency);
            double worst = 0.0;
            for (size_t k = 0; k < length; ++k)
            {
                ASSERT_GE(out[k], 0.0f) << k;
                ASSERT_LT(out[k], 1.0f) << k;
                worst = std::max(worst, circularDistance(out[k], expected[k]));
            }
            EXPECT_LT(worst, c.tolerance);
        }
}

// What reaches a listener: a held or moving pitch gives the same phase in blocks of any size, the
// held one to the bit.
TEST(Phasor, AnyBlockSizeGivesTheSamePhase)
{
    const size_t length = 3 * 4096 + 777;
    std::vector<float> held(length, 2093.0f), sweep(length);
    for (size_t k = 0; k < length; ++k)
        sweep[k] = 100.0f + 4900.0f * (float) k / (float) length;
    for (const auto* frequency : { &held, &sweep })
    {
        Phasor one;
        one.init(1, sampleRate);
        const std::vector<float> reference = render(one, *frequency, 1, Form::Buffer);
        for (size_t blockSize : { 17, 64, 441, 4096 })
        {
            Phasor phasor;
            phasor.init(1, sampleRate);
            const std::vector<float> out = render(phasor, *frequency, blockSize, Form::Buffer);
            if (frequency == &held)
            {
                EXPECT_EQ(out, reference) << "blocks of " << blockSize;
                continue;
            }
            double worst = 0.0;
            for (size_t k = 0; k < length; ++k)
                worst = std::max(worst, circularDistance(out[k], reference[k]));
            EXPECT_LT(worst, 1e-7) << "sweep, blocks of " << blockSize;
        }
    }
}

TEST(Phasor, TriggersRestartThePhase)
{
    const float f = 1000.0f;
    const float step = (float) (f / sampleRate);
    const struct
    {
        const char* name;
        std::vector<std::pair<size_t, float>> pulses; // position, height
        std::vector<size_t> restarts;
    } cases[] = {
        { "a pulse at sample 0 starts the block at phase 0", { { 0, 1.0f } }, { 0 } },
        { "a pulse inside the block", { { 100, 1.0f } }, { 100 } },
        { "two pulses", { { 10, 1.0f }, { 300, 1.0f } }, { 10, 300 } },
        // Successive maxima: a pulse followed by a higher one is no trigger of its own.
        { "a weaker pulse before a stronger one", { { 10, 0.5f }, { 300, 1.0f } }, { 300 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Phasor phasor;
        phasor.init(1, sampleRate);
        phasor.setTrigger(true);
        std::vector<float> frequency(512, f), trigger(512, 0.0f), out(512);
        PhasorParameters p;
        p.frequency = ParameterInput::fromBuffer(frequency.data());
        phasor.process(out.data(), 333, 0, p); // leaves the phase somewhere inside a cycle
        ASSERT_GT(phasor.getPhase(0), 0.1f);

        for (const auto& pulse : c.pulses)
            trigger[pulse.first] = pulse.second;
        p.trigger = trigger.data();
        phasor.process(out.data(), 512, 0, p);
        for (size_t r : c.restarts)
        {
            EXPECT_EQ(out[r], 0.0f) << r;
            EXPECT_NEAR(out[r + 7], 7 * step, 1e-5f) << r;
        }
        if (c.restarts.front() > 0)
        {
            EXPECT_GT(out[0], 0.1f); // before the first trigger the phase runs on
        }
    }
}

TEST(Phasor, TriggerBlockCountsOnlyWhileTriggersAreEnabled)
{
    std::vector<float> frequency(512, 1000.0f), trigger(512, 0.0f), enabledOut(512), disabledOut(512), free(512);
    trigger[200] = 1.0f;
    auto run = [&](bool enable, const float* triggerBlock, std::vector<float>& out) {
        Phasor phasor;
        phasor.init(1, sampleRate);
        phasor.setTrigger(enable);
        PhasorParameters p;
        p.frequency = ParameterInput::fromBuffer(frequency.data());
        p.trigger = triggerBlock;
        for (int block = 0; block < 3; ++block)
            phasor.process(out.data(), 512, 0, p);
    };
    run(false, nullptr, free);
    run(false, trigger.data(), disabledOut);
    EXPECT_EQ(disabledOut, free);
    run(true, trigger.data(), enabledOut);
    EXPECT_EQ(enabledOut[200], 0.0f);

    // Enabled triggers without a trigger block run on, rather than restarting every block.
    std::vector<float> noTriggerBlock(512);
    run(true, nullptr, noTriggerBlock);
    EXPECT_EQ(noTriggerBlock, free);
}

TEST(Phasor, OffsetsAndShapeApplyAfterTheRamp)
{
    std::vector<float> frequency(256, 0.0f); // a still phase shows the offsets alone
    std::vector<float> offset(256, 0.125f), left(256, 0.25f), right(256, -0.375f), shape(256, 1.0f),
        noShape(256, 0.0f);
    const float* channelOffsets[2] = { left.data(), right.data() };

    const struct
    {
        const char* name;
        float constant;
        const float* phaseOffset;
        bool perChannel;
        const float* shape;
        float expected[2]; // channel 0, channel 1
    } cases[] = {
        { "constant offset", 0.5f, nullptr, false, nullptr, { 0.5f, 0.5f } },
        { "offset block", 0.0f, offset.data(), false, nullptr, { 0.125f, 0.125f } },
        { "per-channel offsets", 0.0f, nullptr, true, nullptr, { 0.25f, -0.375f } },
        // Wrapping truncates: a negative sum stays negative.
        { "all three, wrapped", 0.75f, offset.data(), true, nullptr, { 0.125f, 0.5f } },
        { "negative stays negative", -0.25f, nullptr, true, nullptr, { 0.0f, -0.625f } },
        // The positive sigmoid at full strength takes phase 0.5 to 0.01.
        { "shaped", 0.5f, nullptr, false, shape.data(), { 0.01f, 0.01f } },
        { "shape 0 leaves the phase", 0.375f, nullptr, false, noShape.data(), { 0.375f, 0.375f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Phasor phasor;
        phasor.init(2, sampleRate);
        phasor.constantOffset = c.constant;
        for (unsigned long channel = 0; channel < 2; ++channel)
        {
            std::vector<float> out(256);
            PhasorParameters p;
            p.frequency = ParameterInput::fromBuffer(frequency.data());
            p.phaseOffset = c.phaseOffset;
            p.channelPhaseOffsets = c.perChannel ? channelOffsets : nullptr;
            p.shape = c.shape;
            phasor.process(out.data(), 256, channel, p);
            EXPECT_NEAR(out[0], c.expected[channel], 1e-6f) << "channel " << channel;
            EXPECT_NEAR(out[255], c.expected[channel], 1e-6f) << "channel " << channel;
            EXPECT_EQ(phasor.getPhase(channel), 0.0f); // offsets never move the running phase
        }
    }
}

TEST(Phasor, ChannelsRunApartAndResyncAlone)
{
    Phasor phasor;
    phasor.init(2, sampleRate);
    std::vector<float> fast(1000, 3000.0f), slow(1000, 50.0f), out(1000);
    PhasorParameters p;
    p.frequency = ParameterInput::fromBuffer(fast.data());
    phasor.process(out.data(), 1000, 0, p);
    p.frequency = ParameterInput::fromBuffer(slow.data());
    phasor.process(out.data(), 1000, 1, p);
    EXPECT_NEAR(phasor.getPhase(0), std::fmod(1000 * 3000.0 / sampleRate, 1.0), 1e-5);
    EXPECT_NEAR(phasor.getPhase(1), std::fmod(1000 * 50.0 / sampleRate, 1.0), 1e-5);

    phasor.resync(1);
    EXPECT_EQ(phasor.getPhase(1), 0.0f);
    EXPECT_NE(phasor.getPhase(0), 0.0f);
    phasor.process(out.data(), 1000, 1, p);
    EXPECT_EQ(out[0], 0.0f);

    phasor.clear();
    EXPECT_EQ(phasor.getPhase(0), 0.0f);
    EXPECT_EQ(phasor.getPhase(1), 0.0f);
}

TEST(Phasor, ProcessDoesNotAllocate)
{
    Phasor phasor;
    phasor.init(2, sampleRate);
    phasor.setTrigger(true);
    std::vector<float> frequency(4096), trigger(4096, 0.0f), shape(4096, 0.5f), offset(4096, 0.1f), out(4096);
    for (size_t k = 0; k < frequency.size(); ++k)
        frequency[k] = 200.0f + (float) k;
    for (size_t k = 0; k < trigger.size(); k += 7)
        trigger[k] = 1.0f;
    const float* channelOffsets[2] = { offset.data(), offset.data() };

    AllocationCounter counter;
    for (unsigned long channel = 0; channel < 2; ++channel)
    {
        PhasorParameters p { channelOffsets, offset.data(), shape.data(), trigger.data(),
                             ParameterInput::fromBuffer(frequency.data()) };
        phasor.process(out.data(), 4096, channel, p);
        p.frequency = ParameterInput::fromValue(440.0f);
        phasor.process(out.data(), 4096, channel, p);
        phasor.process(out.data(), 0, channel, p);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
}
