#include "dsp/Common/DSPKernel.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Parameters/GenericTemplates.h"
#include "support/AllocationCounter.h"
#include "support/TestParameterList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Id = TestParameterList::Id;

struct KernelOptions
{
    bool callAlloc = true;
    bool callInit = true;
    int32_t skip = -1; // an id whose slot stays empty
    std::vector<int64_t> excluded;
};

KernelOptions skipping(bool callAlloc, bool callInit, int32_t skip = -1)
{
    KernelOptions options;
    options.callAlloc = callAlloc;
    options.callInit = callInit;
    options.skip = skip;
    return options;
}

class TestKernel : public DSPKernel
{
public:
    explicit TestKernel(KernelOptions options = {})
    {
        updates.fill(0);
        lastUpdate.fill(0.0f);
        if (options.callAlloc)
            allocParameters(std::make_unique<TestParameterList>(group, options.excluded, options.skip));
        if (options.callInit)
            initParameters();
    }

    void clear() override { ++clears; }
    void updateParameter(int32_t id, float value) override
    {
        ++updates[(size_t) id];
        lastUpdate[(size_t) id] = value;
    }
    std::string destinationNameToParameter(std::string name) override { return name == "Gain" ? "Volume" : name; }
    float getFineTunedRandomize(std::map<int32_t, float> drawn, int32_t id, float value) override
    {
        drawnBefore[(size_t) id] = drawn.size();
        return id == Id::Offset ? 0.125f : value;
    }
    void handleMIDIEvent(const uint8_t* bytes, size_t size, int64_t timestamp, int64_t position) override
    {
        ++midiEvents;
        lastMidi = { bytes[0], size > 1 ? bytes[1] : uint8_t { 0 }, size > 2 ? bytes[2] : uint8_t { 0 } };
        lastMidiSize = size;
        lastTimestamp = timestamp;
        lastPosition = position;
    }

    Parameter& parameter(int32_t id) { return *getParameters()->getDSPParameter(id); }

    ModulationDestinationGroup group;
    int clears = 0;
    std::array<int, TestParameterList::idCount> updates {};
    std::array<float, TestParameterList::idCount> lastUpdate {};
    std::array<size_t, TestParameterList::idCount> drawnBefore {};
    int midiEvents = 0;
    std::array<uint8_t, 3> lastMidi {};
    size_t lastMidiSize = 0;
    int64_t lastTimestamp = -1;
    int64_t lastPosition = -1;
};

// What the parameter's own state says its UI value is, independent of the kernel's bookkeeping.
float uiValueFromState(Parameter& p)
{
    if (p.isList())
        return p.listUIValue;
    if (p.unit == UnitFrequency && !p.hasFlag(LinearFrequency) && !p.hasFlag(NotSmoothed))
    {
        const float pitch = p.getUIValue();
        if (pitch <= -1500.0f)
            return 0.0f;
        return KrelixDSP::frequencyFromPitch(pitch);
    }
    return p.getUIValue() / p.scale;
}

// The DSP value a parameter is heading for: a ramp's target, or an unsmoothed parameter's value.
float dspTarget(Parameter& p)
{
    const ParameterRamper* ramper = p.value.getRamper();
    return ramper != nullptr ? ramper->getTarget() : p.getDSPValue();
}

void render(DSPKernel& kernel, Parameter& p, size_t frames)
{
    kernel.process(frames, 0, 0);
    bool changed = false;
    p.checkoutValue(frames, changed);
}
} // namespace

TEST(DSPKernel, RampLengthFollowsTheSampleRateInSinglePrecision)
{
    const struct
    {
        double rate;
        uint64_t rampLength;
    } cases[] = { { 44100.0, 881 }, { 48000.0, 959 }, { 96000.0, 1919 } };
    for (const auto& c : cases)
    {
        TestKernel kernel;
        kernel.init(2, c.rate);
        EXPECT_EQ(kernel.getRampLength(), c.rampLength) << c.rate;
        EXPECT_EQ(kernel.getParameters()->rampLength, c.rampLength);
        EXPECT_FLOAT_EQ(kernel.getNyquist(), (float) c.rate * 0.5f);
        EXPECT_FLOAT_EQ(kernel.getInverseNyquist(), 2.0f / (float) c.rate);

        // Set from rest, the ramp holds its target from sample index rampLength on; a shorter
        // request still takes the whole ramp length.
        for (const uint64_t requested : { uint64_t { 0 }, uint64_t { 100 } })
        {
            Parameter& amount = kernel.parameter(Id::Amount);
            const ParameterRamper& ramper = *amount.value.getRamper();
            const float target = requested == 0 ? 1.0f : 0.0f;
            if (requested == 0)
                kernel.setParameter(Id::Amount, 100.0f);
            else
                kernel.startRamp(Id::Amount, 0.0f, requested);
            render(kernel, amount, 512);
            render(kernel, amount, (size_t) c.rampLength - 512 - 1);
            EXPECT_EQ(ramper.getRemaining(), 1u) << c.rate << " " << requested;
            render(kernel, amount, 1);
            EXPECT_EQ(ramper.getRemaining(), 0u);
            EXPECT_GT(std::fabs(ramper.getBuffer()[0] - target), 1e-4f) << "the last sample before the target";
            render(kernel, amount, 1);
            EXPECT_EQ(ramper.getBuffer()[0], target);
        }
    }
    // The stored rate is the single-precision rate.
    TestKernel odd;
    odd.init(1, 44100.3);
    EXPECT_EQ(odd.getSampleRate(), (double) 44100.3f);
    EXPECT_EQ(odd.getChannelCount(), 1);
}

TEST(DSPKernel, ConversionPathsOfSetAndGetParameter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Id id;
        float set;
        float dsp; // ramp target, or the unsmoothed parameter's stored value
        float reported; // getParameter
        float tolerance;
        bool updates; // reaches updateParameter, with this value:
        float updated;
    } cases[] = {
        // Frequencies ramp as pitches and are kept inside the range's pitches.
        { Id::Cutoff, 440.0f, 69.0f, 440.0f, 0.01f, false, 0.0f },
        { Id::Cutoff, 0.0f, KrelixDSP::pitchFromFrequency(20.0f), 20.0f, 0.01f, false, 0.0f },
        { Id::Cutoff, 1.0e9f, KrelixDSP::pitchFromFrequency(20000.0f), 20000.0f, 0.5f, false, 0.0f },
        { Id::Delay, 440.0f, 440.0f, 440.0f, 0.0f, false, 0.0f },
        { Id::Delay, -5.0f, 20.0f, 20.0f, 0.0f, false, 0.0f },
        // A list answers the clamped, unrounded index and ramps to the entry it rounds to.
        { Id::Shape, 1.6f, 1.5f, 1.6f, 0.0f, false, 0.0f },
        { Id::Shape, -3.0f, 0.25f, 0.0f, 0.0f, false, 0.0f },
        { Id::Shape, 0.5f, 1.0f, 0.5f, 0.0f, false, 0.0f },
        { Id::Shape, 99.0f, 1.5f, 2.0f, 0.0f, false, 0.0f },
        { Id::Shape, nan, 1.5f, 2.0f, 0.0f, false, 0.0f },
        // Scaled values are clamped in the scaled range; NaN takes the top.
        { Id::Amount, 50.0f, 0.5f, 50.0f, 0.0f, false, 0.0f },
        { Id::Amount, 150.0f, 1.0f, 100.0f, 0.0f, false, 0.0f },
        { Id::Amount, nan, 1.0f, 100.0f, 0.0f, false, 0.0f },
        // Whole-number parameters ramp to the rounded value but report what they were given.
        { Id::Steps, 2.6f, 3.0f, 2.6f, 0.0f, false, 0.0f },
        { Id::Steps, 2.5f, 3.0f, 2.5f, 0.0f, false, 0.0f },
        // Unsmoothed: stored clamped and scaled at once, updateParameter gets the value as given.
        { Id::Mode, 7.0f, 10.0f, 5.0f, 0.0f, true, 7.0f },
        { Id::Mode, 2.0f, 4.0f, 2.0f, 0.0f, true, 2.0f },
        { Id::Switch, 1.0f, 1.0f, 1.0f, 0.0f, true, 1.0f },
        // A sync rate stored as an index reaches updateParameter as its rate value.
        { Id::Rate, 1.6f, 1.6f, 1.6f, 0.0f, true, 0.25f },
        { Id::Rate, 40.0f, 2.0f, 2.0f, 0.0f, true, 0.25f },
        { Id::Rate, -4.0f, 0.0f, 0.0f, 0.0f, true, 0.0625f },
    };
    for (const auto& c : cases)
    {
        TestKernel kernel;
        kernel.init(2, 44100.0);
        const int before = kernel.updates[c.id];
        kernel.setParameter(c.id, c.set);
        Parameter& p = kernel.parameter(c.id);
        SCOPED_TRACE(p.name + " set to " + std::to_string(c.set));
        EXPECT_NEAR(dspTarget(p), c.dsp, c.tolerance);
        EXPECT_NEAR(kernel.getParameter(c.id), c.reported, c.tolerance * 1e-3f * c.reported) << "relative";
        // The kernel's answer is the parameter's own state, whichever thread asks.
        EXPECT_FLOAT_EQ(kernel.getParameter(c.id), uiValueFromState(p));
        EXPECT_EQ(kernel.updates[c.id] - before, c.updates ? 1 : 0);
        if (c.updates)
        {
            EXPECT_FLOAT_EQ(kernel.lastUpdate[c.id], c.updated);
        }
    }
}

TEST(DSPKernel, DefaultsJumpAndUnsmoothedDefaultsReachTheInstrument)
{
    TestKernel kernel;
    for (Parameter* p : kernel.getParameters()->getDSPParameters())
    {
        SCOPED_TRACE(p->name);
        EXPECT_NEAR(kernel.getParameter(p->id), p->defaultValue, p->defaultValue * 1e-5f);
        if (const ParameterRamper* ramper = p->value.getRamper())
        {
            EXPECT_EQ(ramper->getRemaining(), 0u) << "no ramp before the sample rate is known";
        }
        EXPECT_EQ(kernel.updates[(size_t) p->id], p->hasFlag(NotSmoothed) ? 1 : 0);
    }
    EXPECT_FLOAT_EQ(kernel.lastUpdate[Id::Rate], 0.125f);

    // Before init there is no ramp length: a change jumps, and a whole-number parameter holds the
    // rounded value as its request.
    kernel.setParameter(Id::Steps, 2.6f);
    EXPECT_EQ(kernel.parameter(Id::Steps).value.getRamper()->getRemaining(), 0u);
    EXPECT_FLOAT_EQ(kernel.getParameter(Id::Steps), 3.0f);
    EXPECT_FLOAT_EQ(kernel.getParameter(Id::Steps), uiValueFromState(kernel.parameter(Id::Steps)));
}

TEST(DSPKernel, IdsOutsideTheListAreIgnored)
{
    TestKernel kernel;
    kernel.init(2, 48000.0);
    for (const int32_t id : { -1, (int32_t) Id::Peak, (int32_t) TestParameterList::idCount, 100000 })
    {
        kernel.setParameter(id, 3.0f);
        EXPECT_EQ(kernel.getParameter(id), 0.0f) << id;
        EXPECT_FALSE(kernel.postParameter(id, 3.0f)) << id;
        EXPECT_FALSE(kernel.isModulated(id));
        kernel.setFeedbackValue(id, 5, 1.0f);
        EXPECT_EQ(kernel.getFeedbackValue(id, 5), 0.0f);
    }
    kernel.process(64, 0, 0);
}

TEST(DSPKernel, FeedbackSlotsPerParameter)
{
    TestKernel kernel;
    const struct
    {
        int32_t id;
        size_t count;
    } cases[] = { { Id::Volume, 1 }, { Id::Peak, 2 }, { Id::Cutoff, 1 }, { Id::Shape, 0 }, { Id::Time, 1 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ(kernel.getFeedbackValueCount(c.id), c.count) << c.id;
        for (size_t i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(kernel.getFeedbackValue(c.id, i), 0.0f);
            kernel.setFeedbackValue(c.id, i, 0.5f + (float) i);
            EXPECT_EQ(kernel.getFeedbackValue(c.id, i), 0.5f + (float) i);
        }
        kernel.setFeedbackValue(c.id, c.count, 9.0f);
        EXPECT_EQ(kernel.getFeedbackValue(c.id, c.count), 0.0f) << "one past the slots";
    }
    // Neighbouring ids keep their own slots.
    EXPECT_EQ(kernel.getFeedbackValue(Id::Volume, 0), 0.5f);
    EXPECT_EQ(kernel.getFeedbackValue(Id::Peak, 1), 1.5f);
}

TEST(DSPKernel, ATakenTriggerLeavesZeroAndAnythingElseStays)
{
    TestKernel kernel;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float written;
        float left;
    } cases[] = { { 1.0f, 0.0f }, { 0.25f, 0.0f }, { 0.0f, 0.0f }, { -0.5f, -0.5f } };
    for (const auto& c : cases)
    {
        kernel.setFeedbackValue(Id::Peak, 1, c.written);
        EXPECT_EQ(kernel.takeFeedbackTrigger(Id::Peak, 1), c.written) << c.written;
        EXPECT_EQ(kernel.getFeedbackValue(Id::Peak, 1), c.left) << c.written;
    }
    kernel.setFeedbackValue(Id::Peak, 1, nan);
    EXPECT_TRUE(std::isnan(kernel.takeFeedbackTrigger(Id::Peak, 1)));
    EXPECT_TRUE(std::isnan(kernel.getFeedbackValue(Id::Peak, 1)));
    // Only the slot taken: its neighbour and slots beyond the parameter's are untouched.
    kernel.setFeedbackValue(Id::Peak, 0, 1.0f);
    kernel.setFeedbackValue(Id::Peak, 1, 1.0f);
    EXPECT_EQ(kernel.takeFeedbackTrigger(Id::Peak, 1), 1.0f);
    EXPECT_EQ(kernel.getFeedbackValue(Id::Peak, 0), 1.0f);
    EXPECT_EQ(kernel.takeFeedbackTrigger(Id::Peak, 2), 0.0f);
    EXPECT_EQ(kernel.takeFeedbackTrigger(Id::Shape, 0), 0.0f);
    EXPECT_EQ(kernel.takeFeedbackTrigger(-1, 0), 0.0f);
}

TEST(DSPKernel, ContractsStopTheProgramWithTheirMessage)
{
    const char* initMessage = "^You should call allocParameters\\(\\) at the beginning of child constructor and "
                              "initParameters\\(\\) at the end of child constructor\\.\n?$";
    EXPECT_DEATH(TestKernel(skipping(true, false)).init(2, 44100.0), initMessage);
    EXPECT_DEATH(TestKernel(skipping(false, true)).init(2, 44100.0), initMessage);
    EXPECT_DEATH(TestKernel(skipping(true, true, Id::Time)), "^Parameter not setted\\.\n?$");
    EXPECT_DEATH(TestKernel(skipping(true, true, Id::Peak)), "^Parameter not setted\\.\n?$");
}

TEST(DSPKernel, DestinationsBindByNameThroughTheKernel)
{
    TestKernel kernel;
    EXPECT_EQ(kernel.getDestinationTarget(Id::Destination, 0), -1) << "None names no parameter";
    EXPECT_EQ(kernel.getDestinationTarget(Id::Destination, 1), Id::Amount);
    EXPECT_EQ(kernel.getDestinationTarget(Id::Destination, 2), Id::Steps);
    EXPECT_EQ(kernel.getDestinationTarget(Id::Destination, 3), Id::Volume) << "mapped by destinationNameToParameter";
    EXPECT_EQ(kernel.getDestinationTarget(Id::Destination, 4), -1) << "past the list";
    EXPECT_EQ(kernel.getDestinationTarget(Id::Amount, 1), -1) << "not a selector";
    // The group can be shared by several instances: binding leaves it untouched, so no instance
    // ever reads another's (possibly destroyed) parameters through it.
    for (size_t i = 0; i < kernel.group.size(); ++i)
        EXPECT_EQ(kernel.group[i].parameter, nullptr) << i;
}

TEST(DSPKernel, RandomizeDrawsEachUnitInItsRangeAndAppliesNothing)
{
    KernelOptions options;
    options.excluded = { Id::Volume, Id::Mode };
    TestKernel kernel(options);
    kernel.init(2, 44100.0);
    const std::vector<Parameter*>& dsp = kernel.getParameters()->getDSPParameters();
    std::set<float> switchValues;
    std::set<float> shapeValues;
    for (int round = 0; round < 300; ++round)
    {
        const auto drawn = kernel.randomize();
        EXPECT_TRUE(kernel.isClearRequested());

        std::vector<int32_t> expectedOrder;
        for (const Parameter* p : dsp)
            if (p->id != Id::Volume && p->id != Id::Mode)
                expectedOrder.push_back(p->id);
        ASSERT_EQ(drawn.size(), expectedOrder.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            const Parameter& p = *drawn[i].first;
            const float v = drawn[i].second;
            ASSERT_EQ(p.id, expectedOrder[i]);
            EXPECT_EQ(kernel.drawnBefore[(size_t) p.id], i) << "the fine-tuning sees every earlier draw";
            // The frequency curve's exp and log round by a few parts per million at the ends.
            EXPECT_GE(v, p.minimum - std::fabs(p.minimum) * 1e-5f) << p.name;
            EXPECT_LE(v, p.maximum + std::fabs(p.maximum) * 1e-5f) << p.name;
            if (p.unit == UnitInteger || p.unit == UnitOnOff)
            {
                EXPECT_EQ(v, std::round(v)) << p.name;
            }
            if (p.id == Id::Switch)
                switchValues.insert(v);
            if (p.id == Id::Shape)
                shapeValues.insert(v);
            if (p.id == Id::Offset)
            {
                EXPECT_EQ(v, 0.125f) << "the fine-tuned value is returned";
            }
        }
    }
    EXPECT_EQ(switchValues, (std::set<float> { 0.0f, 1.0f }));
    EXPECT_EQ(shapeValues, (std::set<float> { 0.0f, 1.0f, 2.0f }));
    for (const Parameter* p : dsp)
        EXPECT_NEAR(kernel.getParameter(p->id), p->defaultValue, p->defaultValue * 1e-5f) << "not applied";

    kernel.process(16, 0, 0);
    EXPECT_EQ(kernel.clears, 1);
    EXPECT_FALSE(kernel.isClearRequested());
}

TEST(DSPKernel, RandomDrawsFollowTheValueCurve)
{
    // Through a cube curve a quarter of the draws land in the lowest 1/64 of the range (the cube
    // root of 1/64 is 1/4); a linear draw would put 1/64 of them there.
    TestKernel kernel;
    int low = 0;
    const int rounds = 2000;
    for (int round = 0; round < rounds; ++round)
        for (const auto& [p, v] : kernel.randomize())
            if (p->id == Id::Time && v < 2.0f + 15998.0f / 64.0f)
                ++low;
    EXPECT_GT(low, rounds / 8);
    EXPECT_LT(low, rounds * 3 / 8);
}

TEST(DSPKernel, ClearRequestsRunOnceAtTheNextBlock)
{
    TestKernel kernel;
    kernel.init(2, 44100.0);
    kernel.process(32, 0, 0);
    EXPECT_EQ(kernel.clears, 0);
    kernel.requestClear();
    kernel.requestClear();
    EXPECT_EQ(kernel.clears, 0);
    kernel.process(32, 0, 0);
    kernel.process(32, 0, 0);
    EXPECT_EQ(kernel.clears, 1);
}

TEST(DSPKernel, PostedChangesWaitForTheNextBlock)
{
    TestKernel kernel;
    kernel.init(2, 44100.0);
    Parameter& amount = kernel.parameter(Id::Amount);

    EXPECT_TRUE(kernel.postParameter(Id::Amount, 10.0f));
    EXPECT_TRUE(kernel.postParameter(Id::Amount, 80.0f));
    EXPECT_TRUE(kernel.postParameter(Id::Mode, 3.0f));
    // Other threads read the latest posted value at once; the ramps stay untouched until then.
    EXPECT_FLOAT_EQ(kernel.getParameter(Id::Amount), 80.0f);
    EXPECT_FLOAT_EQ(kernel.getParameter(Id::Mode), 3.0f);
    EXPECT_FLOAT_EQ(dspTarget(amount), 0.5f);
    EXPECT_EQ(kernel.updates[Id::Mode], 1);

    kernel.process(64, 0, 0);
    EXPECT_FLOAT_EQ(dspTarget(amount), 0.8f) << "the last of two posts wins";
    EXPECT_EQ(amount.value.getRamper()->getRemaining(), 881u) << "posted changes ramp like set ones";
    EXPECT_EQ(kernel.updates[Id::Mode], 2) << "one update for the drained value";
    EXPECT_FLOAT_EQ(kernel.lastUpdate[Id::Mode], 3.0f);
    kernel.process(64, 0, 0);
    EXPECT_EQ(kernel.updates[Id::Mode], 2) << "a drained post is applied once";

    // A direct change after a post is the latest: the post must not overwrite it.
    kernel.postParameter(Id::Mode, 1.0f);
    kernel.setParameter(Id::Mode, 4.0f);
    kernel.process(64, 0, 0);
    EXPECT_FLOAT_EQ(kernel.lastUpdate[Id::Mode], 4.0f);
    EXPECT_FLOAT_EQ(kernel.getParameter(Id::Mode), 4.0f);

    // MIDI from another thread reaches handleMIDIEvent at the start of the next block, at
    // position 0 and with its own time stamp.
    const uint8_t note[] = { 0x90, 60, 100 };
    EXPECT_TRUE(kernel.postMidi(note, 3, 1234));
    EXPECT_EQ(kernel.midiEvents, 0);
    kernel.process(64, 0, 0);
    EXPECT_EQ(kernel.midiEvents, 1);
    EXPECT_EQ(kernel.lastMidi, (std::array<uint8_t, 3> { 0x90, 60, 100 }));
    EXPECT_EQ(kernel.lastTimestamp, 1234);
    EXPECT_EQ(kernel.lastPosition, 0);
    const uint8_t sysex[] = { 0xF0, 0x7E, 0x7F, 0xF7 };
    EXPECT_FALSE(kernel.postMidi(sysex, 4, 0)) << "longer than any decoded message";
    EXPECT_FALSE(kernel.postMidi(note, 0, 0));
}

// A state restored into a new instance is posted before the host prepares it: it must be in place
// at the first sample, as a direct set before init would be, not ramp there from the defaults.
TEST(DSPKernel, PostsBeforeInitTakeEffectUnderTheRampLengthTheyWerePostedUnder)
{
    TestKernel kernel;
    Parameter& amount = kernel.parameter(Id::Amount);
    kernel.postParameter(Id::Amount, 80.0f);
    kernel.postParameter(Id::Mode, 3.0f);
    const uint8_t note[] = { 0x90, 60, 100 };
    kernel.postMidi(note, 3, 0);

    kernel.init(2, 44100.0);
    EXPECT_FLOAT_EQ(dspTarget(amount), 0.8f);
    EXPECT_EQ(amount.value.getRamper()->getRemaining(), 0u) << "no ramp length before the first init";
    EXPECT_EQ(kernel.updates[Id::Mode], 2);
    EXPECT_FLOAT_EQ(kernel.lastUpdate[Id::Mode], 3.0f);
    EXPECT_EQ(kernel.midiEvents, 0) << "MIDI waits for the block it belongs to";
    render(kernel, amount, 64);
    EXPECT_FLOAT_EQ(amount.getDSPValue(), 0.8f);
    EXPECT_EQ(kernel.updates[Id::Mode], 2) << "applied once";
    EXPECT_EQ(kernel.midiEvents, 1);

    // Preparing again at another rate: a value posted meanwhile ramps over the length it was
    // posted under (881 at 44.1 kHz), not the new rate's.
    kernel.postParameter(Id::Amount, 20.0f);
    kernel.init(2, 96000.0);
    EXPECT_FLOAT_EQ(dspTarget(amount), 0.2f);
    EXPECT_EQ(amount.value.getRamper()->getRemaining(), 881u);
    kernel.postParameter(Id::Amount, 40.0f);
    kernel.process(64, 0, 0);
    EXPECT_EQ(kernel.getRampLength(), 1919u);
    EXPECT_EQ(amount.value.getRamper()->getRemaining(), 1919u) << "after init the new length holds";
}

TEST(DSPKernel, DisplayValuesFollowEveryChangeAfterBlocksAtRest)
{
    TestKernel kernel;
    kernel.init(2, 44100.0);
    kernel.setParameter(Id::Amount, 25.0f);
    ParameterBufferList buffers;
    buffers.reserveIds(TestParameterList::idCount);
    const std::vector<ParameterElement> elements = { { Id::Amount, true } };
    buffers.setModulatedParameters(elements, 4);
    buffers.setLastPlayedVoice(2);

    // Each step: what one block does to the buffers after blocks at rest, the value shown for
    // Amount in that block (NaN: still ramping) and in the blocks at rest after it.
    const float ramping = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* step;
        std::function<void()> block;
        float then, after;
        bool selected;
    } steps[] = {
        { "at rest", [] {}, 0.25f, 0.25f, false },
        { "a copy written", [&] { buffers.getBuffer(2, Id::Amount)[0] = 0.75f; }, 0.75f, 0.25f, false },
        { "another voice played last", [&] {
              buffers.getBuffer(1, Id::Amount)[0] = 0.5f;
              buffers.setLastPlayedVoice(1);
          }, 0.5f, 0.25f, false },
        { "the selector pointed at Amount", [&] { kernel.setParameter(Id::Destination, 1.0f); }, 0.25f, 0.25f, true },
        { "the parameter moved", [&] { kernel.setParameter(Id::Amount, 60.0f); }, ramping, 0.6f, true },
        { "the selector pointed away", [&] { kernel.setParameter(Id::Destination, 0.0f); }, 0.6f, 0.6f, false },
    };
    for (const auto& step : steps)
    {
        for (int i = 0; i < 24; ++i)
        {
            kernel.process(128, 0, 0);
            kernel.getParameters()->checkOutBuffers(128, buffers);
            if (i == 10)
                step.block();
            kernel.fillModulationFeedbacks(buffers, elements);
            // Past the first ramp, the block of the step, and the blocks at rest past its ramp.
            const float shown = i == 10 ? step.then : step.after;
            if (i < 10 || (i > 10 && i < 18) || std::isnan(shown))
                continue;
            EXPECT_FLOAT_EQ(kernel.getFeedbackValue(Id::Amount, 0), shown) << step.step << ", block " << i;
            EXPECT_EQ(kernel.isModulated(Id::Amount), step.selected) << step.step << ", block " << i;
        }
    }
}

// Every block Amount must show what its entry reads then. The walk skips what cannot have changed:
// the whole walk while the list moved nothing, and with another element moving every block, the
// elements whose entries nothing touched.
TEST(DSPKernel, DisplayValuesShowEveryBlocksRead)
{
    TestKernel kernel;
    kernel.init(2, 44100.0);
    kernel.setParameter(Id::Amount, 25.0f);
    ParameterBufferList buffers;
    buffers.reserveIds(TestParameterList::idCount);
    const std::vector<ParameterElement> elements = { { Id::Amount, true }, { Id::Time, false } };
    buffers.setModulatedParameters(elements, 4);
    buffers.setLastPlayedVoice(2);
    // A list whose changes have run far ahead of the one watched.
    ParameterBufferList other;
    other.reserveIds(TestParameterList::idCount);
    other.setModulatedParameters(elements, 4);
    for (int i = 0; i < 100000; ++i)
        other.getBuffer(0, Id::Time);

    // Each step acts on block 10 of its run (some on the blocks after it too).
    const struct
    {
        const char* step;
        std::function<void(int block)> act;
        size_t frames = 128; // from block 10 on
    } steps[] = {
        { "at rest", [](int) {} },
        { "a copy written", [&](int i) { if (i == 10) buffers.getBuffer(2, Id::Amount)[0] = 0.75f; } },
        { "a copy filled", [&](int i) { if (i == 10) buffers.fillCopy(2, Id::Amount, 0.5f); } },
        { "a copy overwritten", [&](int i) {
              if (i == 10)
                  std::fill_n(buffers.getBufferToOverwrite(2, Id::Amount), 128, 0.125f);
          } },
        { "another voice played last", [&](int i) {
              if (i != 10)
                  return;
              buffers.getBuffer(1, Id::Amount)[0] = 0.5f;
              buffers.setLastPlayedVoice(1);
          } },
        { "a copy kept while its voice renews, then not", [&](int i) {
              if (i >= 10 && i < 14)
                  buffers.renewKeeps(1);
              if (i == 10)
                  buffers.keepCopy(1, Id::Amount, 0.625f);
          } },
        { "a kept copy whose voice misses one block's renewal", [&](int i) {
              if (i >= 10 && i != 14)
                  buffers.renewKeeps(1);
              if (i == 10)
                  buffers.keepCopy(1, Id::Amount, 0.625f);
          } },
        { "a kept copy, then a longer block than it holds, with no ramp written", [&](int i) {
              if (i == 13)
                  buffers.beginBlock(256);
              buffers.renewKeeps(1);
              if (i == 10)
                  buffers.keepCopy(1, Id::Amount, 0.5f);
          } },
        { "a kept copy, then its ramp's block written again, unchanged", [&](int i) {
              buffers.renewKeeps(1);
              if (i == 10)
                  buffers.keepCopy(1, Id::Amount, 0.75f);
              if (i == 14)
                  buffers.writeAt(Id::Amount, nullptr, false, 128, true);
          } },
        { "the parameter moved", [&](int i) { if (i == 10) kernel.setParameter(Id::Amount, 60.0f); } },
        { "two walks in one block", [&](int i) {
              if (i != 10)
                  return;
              buffers.getBuffer(1, Id::Amount)[0] = 0.875f;
              kernel.fillModulationFeedbacks(buffers, elements);
          } },
        { "the display closed over a copy written", [&](int i) {
              if (i == 10)
                  buffers.getBuffer(1, Id::Amount)[0] = 0.375f;
              kernel.setDisplayFeedback(i != 10);
          } },
        { "a walk over another list between", [&](int i) {
              if (i == 10)
                  kernel.fillModulationFeedbacks(other, elements);
              if (i == 11)
                  buffers.getBuffer(1, Id::Amount)[0] = 0.25f;
          } },
        { "shorter blocks", [](int) {}, 64 },
        { "back to full blocks", [](int) {} },
    };
    for (const bool timeMoves : { true, false })
        for (const auto& step : steps)
            for (int i = 0; i < 20; ++i)
            {
                const size_t frames = i >= 10 ? step.frames : 128;
                kernel.process(frames, 0, 0);
                kernel.getParameters()->checkOutBuffers(frames, buffers);
                if (timeMoves)
                    buffers.getBuffer(0, Id::Time)[0] = (float) i;
                step.act(i);
                kernel.fillModulationFeedbacks(buffers, elements);
                if (!kernel.getDisplayFeedback())
                    continue;
                float read = 0.0f;
                ASSERT_TRUE(buffers.getFirstValue(buffers.getLastPlayedVoice(), Id::Amount, read));
                EXPECT_FLOAT_EQ(kernel.getFeedbackValue(Id::Amount, 0), read)
                    << step.step << (timeMoves ? ", Time moving" : ", all else at rest") << ", block " << i;
            }
}

TEST(DSPKernel, FillModulationFeedbacks)
{
    TestKernel kernel;
    kernel.init(2, 44100.0);
    kernel.setParameter(Id::Amount, 25.0f);
    kernel.setParameter(Id::Time, 2000.0f);
    kernel.setParameter(Id::Cutoff, 440.0f);
    kernel.setParameter(Id::Volume, -15.0f);

    ParameterBufferList buffers;
    buffers.reserveIds(TestParameterList::idCount);
    const std::vector<ParameterElement> elements = {
        { Id::Amount, true }, { Id::Time, false }, { Id::Cutoff, false }, { Id::Volume, false }, { Id::Shape, false },
    };
    buffers.setModulatedParameters(elements, 4);

    auto renderBlock = [&](int32_t destination) {
        kernel.setParameter(Id::Destination, (float) destination);
        for (int i = 0; i < 10; ++i) // past the ramps
        {
            kernel.process(128, 0, 0);
            kernel.getParameters()->checkOutBuffers(128, buffers);
        }
        // Voice 2 modulates its copy of Amount and is the last voice played.
        buffers.getBuffer(2, Id::Amount)[0] = 0.75f;
        buffers.setLastPlayedVoice(2);
        kernel.fillModulationFeedbacks(buffers, elements);
    };

    renderBlock(0);
    EXPECT_FLOAT_EQ(kernel.getFeedbackValue(Id::Amount, 0), 0.75f) << "the last played voice's copy, normalised";
    std::vector<float> time = { 2000.0f };
    GenericTemplates::invertPowThree(2.0f, 16000.0f, time.data(), 1);
    EXPECT_NEAR(kernel.getFeedbackValue(Id::Time, 0), time[0], 1e-5f) << "through the inverse curve";
    EXPECT_NEAR(kernel.getFeedbackValue(Id::Cutoff, 0), KrelixDSP::pitchFromFrequency(440.0f), 0.01f)
        << "raw: the block's own value";
    std::vector<float> volume = { -15.0f };
    GenericTemplates::invertPowTwo(-60.0f, 12.0f, volume.data(), 1);
    EXPECT_NEAR(kernel.getFeedbackValue(Id::Volume, 0), volume[0], 1e-5f);

    const struct
    {
        int32_t destination;
        std::set<int32_t> modulated;
    } cases[] = {
        { 0, { Id::Time } },                 // only the parameter that always shows its modulation
        { 1, { Id::Time, Id::Amount } },     // the selector points at Amount
        { 2, { Id::Time, Id::Steps } },      // at Steps, which has no feedback slot
        { 3, { Id::Time, Id::Volume } },     // at Gain, bound to Volume
        { 0, { Id::Time } },                 // and away again: no mark stays behind
    };
    for (const auto& c : cases)
    {
        renderBlock(c.destination);
        for (int32_t id = 0; id < TestParameterList::idCount; ++id)
            EXPECT_EQ(kernel.isModulated(id), c.modulated.count(id) == 1) << c.destination << " " << id;
    }

    // With the display switched off nothing is written.
    renderBlock(1);
    kernel.setDisplayFeedback(false);
    kernel.setFeedbackValue(Id::Amount, 0, -1.0f);
    renderBlock(2);
    EXPECT_EQ(kernel.getFeedbackValue(Id::Amount, 0), -1.0f);
    EXPECT_TRUE(kernel.isModulated(Id::Amount));
    EXPECT_FALSE(kernel.isModulated(Id::Steps));

    // Nothing allocates, not even for elements the buffer list has never seen.
    kernel.setDisplayFeedback(true);
    const std::vector<ParameterElement> strangers = { { 999, false }, { -3, true }, { Id::Peak, false } };
    AllocationCounter counter;
    kernel.fillModulationFeedbacks(buffers, elements);
    kernel.fillModulationFeedbacks(buffers, strangers);
    EXPECT_EQ(counter.count(), 0u);
}
