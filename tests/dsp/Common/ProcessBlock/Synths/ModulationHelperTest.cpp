/*
 * Tests ModulationHelper::processDestinations, which adds a source block times an amount block,
 * scaled by depth, to one destination's block, works in that destination's domain, clips to its
 * range and returns whether it wrote. The domains are linear, symmetric, curved, Hz, pitch,
 * cutoff, list and whole-number index. Rig binds one destination of a ModulationDestinationGroup
 * to a direct 4096-sample buffer. Other tests route through one voice's copy in a
 * ParameterBufferList instead. The checks cover expected values per domain, per-sample amounts,
 * bit-identical results when inputs are flagged or found resting, untouched blocks for silent
 * input, unbound or out-of-range destinations, and no allocation while processing.
 */
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Parameters/GenericTemplates.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
// Only 256 samples are processed, while every buffer holds 4096, so a write past the block shows
// in sample `frames`.
constexpr size_t frames = 256;

// Compares bit patterns, so +0 and −0 differ and a NaN matches only a NaN with the same bits.
bool sameFloat(float a, float b)
{
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// One destination modulated through a direct buffer, with constant source and amount blocks.
struct Rig
{
    // Buffers are sized once here, so later calls fill them without allocating.
    Rig() : block(4096), source(4096), amount(4096), scratch(4096) {}

    std::vector<float> run(float value, float sourceValue, float amountValue, bool unipolar, float depth,
                           int32_t index = 0)
    {
        apply(value, sourceValue, amountValue, unipolar, depth, index);
        return std::vector<float>(block.begin(), block.begin() + frames);
    }

    // Whole buffers are filled, not just `frames`, so the tail beyond the block keeps `value` and
    // shows any overrun.
    void apply(float value, float sourceValue, float amountValue, bool unipolar, float depth, int32_t index = 0)
    {
        std::fill(block.begin(), block.end(), value);
        std::fill(source.begin(), source.end(), sourceValue);
        std::fill(amount.begin(), amount.end(), amountValue);
        // Bound again on each call, as the test may have changed the group in between.
        group[0].directBuffer = block.data();
        ModulationNode node;
        node.destinationIndex = index;
        node.amount = amount.data();
        wrote = ModulationHelper::processDestinations(node, frames, source.data(), scratch.data(), group, unipolar,
                                                      depth);
    }

    bool wrote = false;

    ModulationDestinationGroup group;
    std::vector<float> block, source, amount, scratch;
};

Parameter listParameter(std::vector<float> values)
{
    return Parameter(0, "List", ParameterTemplate(std::move(values), {}, nullptr), 0.0f, 0);
}

const GenericTemplates templates;
Parameter steps = listParameter({ 1.0f, 2.0f, 4.0f });
Parameter whole(0, "Whole", 0.0f, 8.0f, 0.0f, UnitInteger, {});

// In the cases the second argument scales the offset: 10 + 0.5 × 3 × 2 = 13, and with depth 0.5 it
// gives 11.5. 10 ± 1 × 10 × 2 clips to 20 above and to 0 below.
void linear(ModulationDestinationGroup& g) { g.add("Linear", 2.0f, 20.0f); }
// Unipolar input is recentred here: source 0 gives 0.3 − 0.01 and source 1 gives 0.3 + 0.01, while
// bipolar 0.5 gives 0.305.
void symmetric(ModulationDestinationGroup& g) { g.addSym("Symmetric", -1.0f, 1.0f); }
// The cases fit a squared curve over 0..100: 25 sits at 0.5, adding amount 50 reaches 100, adding
// 20 gives 0.7² × 100 = 49, and depth has no effect.
void curved(ModulationDestinationGroup& g)
{
    g.add("Curved", 1.0f, 100.0f);
    g[0].forwardValueCurve = GenericTemplates::powTwo;
    g[0].inverseValueCurve = GenericTemplates::invertPowTwo;
}
// Amount counts in semitones here: ±1 × 12 moves 440 Hz an octave to 880 or 220.
void hertz(ModulationDestinationGroup& g)
{
    g.add("Hertz", 1.0f, 20000.0f);
    g[0].minimum = 20.0f;
    g[0].hzDomain = true;
}
// Clip bounds of a pitch destination are given in Hz even though its block holds semitones.
void pitch(ModulationDestinationGroup& g)
{
    g.add("Pitch", 1.0f, 20000.0f);
    g[0].pitchDomain = true;
}
// Same pitch destination with a floor of 20.
void pitchFloor20(ModulationDestinationGroup& g)
{
    pitch(g);
    g[0].minimum = 20.0f;
}
// A floor of −3000 so the result below 0 Hz is not clipped.
void pitchUnclipped(ModulationDestinationGroup& g)
{
    pitch(g);
    g[0].minimum = -3000.0f;
}
// A cutoff as the voices bind it: pitch block, exponential frequency curves, Hz range.
void cutoff(ModulationDestinationGroup& g)
{
    pitchFloor20(g);
    g[0].forwardValueCurve = GenericTemplates::ratioToFrequencies;
    g[0].inverseValueCurve = GenericTemplates::frequenciesToRatio;
}
void listed(ModulationDestinationGroup& g)
{
    g.add("Steps", 1.0f, 4.0f);
    g[0].minimum = 1.0f;
    g[0].listIndex = true;
    g[0].parameter = &steps;
}
void wholeNumbers(ModulationDestinationGroup& g)
{
    g.add("Whole", 1.0f, 8.0f);
    g[0].listIndex = true;
    g[0].parameter = &whole;
}
} // namespace

TEST(ModulationHelper, DestinationsInEveryDomain)
{
    // The cutoff case adds 10 % of a 20 Hz to 20 kHz range, a factor of 1000, so 1000 Hz becomes
    // 1000 × 1000^0.1, about 1995 Hz.
    const float cutoffPitch = KrelixDSP::pitchFromFrequency(1000.0f);
    const struct
    {
        const char* name;
        std::function<void(ModulationDestinationGroup&)> configure;
        float value, source, amount;
        bool unipolar;
        float depth, expected, tolerance;
    } cases[] = {
        { "linear", linear, 10.0f, 0.5f, 3.0f, false, 1.0f, 13.0f, 1e-5f },
        { "linear depth", linear, 10.0f, 0.5f, 3.0f, false, 0.5f, 11.5f, 1e-5f },
        { "linear clipped high", linear, 10.0f, 1.0f, 10.0f, false, 1.0f, 20.0f, 0.0f },
        { "linear clipped low", linear, 10.0f, -1.0f, 10.0f, false, 1.0f, 0.0f, 0.0f },
        { "centred unipolar at 0", symmetric, 0.3f, 0.0f, 1.0f, true, 1.0f, 0.29f, 1e-6f },
        { "centred unipolar at 1", symmetric, 0.3f, 1.0f, 1.0f, true, 1.0f, 0.31f, 1e-6f },
        { "symmetric bipolar", symmetric, 0.3f, 0.5f, 1.0f, false, 1.0f, 0.305f, 1e-6f },
        { "symmetric clipped", symmetric, -0.995f, 0.0f, 1.0f, true, 1.0f, -1.0f, 0.0f },
        { "curve", curved, 25.0f, 1.0f, 50.0f, false, 7.0f, 100.0f, 1e-3f },
        { "curve ignores depth", curved, 25.0f, 1.0f, 50.0f, false, 0.001f, 100.0f, 1e-3f },
        { "curve partial", curved, 25.0f, 1.0f, 20.0f, false, 1.0f, 49.0f, 1e-3f },
        { "Hz, an octave up", hertz, 440.0f, 1.0f, 12.0f, false, 1.0f, 880.0f, 0.05f },
        { "Hz, an octave down", hertz, 440.0f, -1.0f, 12.0f, false, 1.0f, 220.0f, 0.05f },
        { "pitch, plus 440 Hz", pitch, 69.0f, 1.0f, 440.0f, false, 1.0f, 81.0f, 2e-3f },
        { "pitch below 0 Hz", pitchUnclipped, 69.0f, -1.0f, 1000.0f, false, 1.0f, -1500.0f, 0.0f },
        { "pitch below 0 Hz, clipped", pitchFloor20, 69.0f, -1.0f, 1000.0f, false, 1.0f, 20.0f, 0.0f },
        { "cutoff, a tenth of the range up", cutoff, cutoffPitch, 1.0f, 10.0f, false, 1.0f,
          KrelixDSP::pitchFromFrequency(1000.0f * std::pow(1000.0f, 0.1f)), 2e-3f },
        { "list, one step up", listed, 2.0f, 1.0f, 1.4f, false, 1.0f, 4.0f, 0.0f },
        { "list, clipped before lookup", listed, 2.0f, 1.0f, 10.0f, false, 1.0f, 4.0f, 0.0f },
        { "list, rounded back", listed, 2.0f, 1.0f, -0.6f, false, 1.0f, 1.0f, 0.0f },
        { "list, far below", listed, 2.0f, 1.0f, -10.0f, false, 1.0f, 1.0f, 0.0f },
        { "whole numbers", wholeNumbers, 3.0f, 1.0f, 1.4f, false, 1.0f, 4.0f, 0.0f },
        { "whole numbers clipped", wholeNumbers, 3.0f, 1.0f, 9.0f, false, 1.0f, 8.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh Rig per case, so no destination settings leak between cases.
        Rig rig;
        c.configure(rig.group);
        // Pitch cases add Hz: 69 is 440 Hz, plus 440 Hz is 880 Hz, which is pitch 81.
        const std::vector<float> out = rig.run(c.value, c.source, c.amount, c.unipolar, c.depth);
        ASSERT_TRUE(isCleanAudio(out.data(), out.size()));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], c.expected, c.tolerance) << i;
        EXPECT_EQ(rig.source[0], c.source); // the source block is only read
    }
}

TEST(ModulationHelper, AmountIsAppliedSampleBySample)
{
    Rig rig;
    linear(rig.group);
    std::fill(rig.block.begin(), rig.block.end(), 1.0f);
    std::fill(rig.source.begin(), rig.source.end(), 0.5f);
    for (size_t i = 0; i < frames; ++i)
        rig.amount[i] = (float) i / (float) frames;
    rig.group[0].directBuffer = rig.block.data();
    // Amount ramps from 0 to 255/256 with source 0.5 and the linear scale of 2, so each sample is
    // 1 + 0.5 × a × 2 = 1 + a.
    ModulationHelper::processDestinations({ 0, rig.amount.data(), true }, frames, rig.source.data(), rig.scratch.data(),
                                          rig.group, false, 1.0f);
    for (size_t i = 0; i < frames; ++i)
        ASSERT_NEAR(rig.block[i], 1.0f + rig.amount[i], 1e-6f) << i;
    EXPECT_EQ(rig.block[frames], 1.0f); // nothing beyond the block
}

// A source or amount said to hold one value is judged silent or not by its first sample; whatever
// the verdict, the block ends as it does when the whole source and amount are looked through.
TEST(ModulationHelper, HeldSourcesAndAmountsAreJudgedByTheirFirstSample)
{
    // −0 is included so a negative zero must get the same silent-or-not verdict as +0.
    for (float source : { 0.0f, -0.0f, 0.25f })
        for (float amount : { 0.0f, 50.0f })
            for (bool unipolar : { false, true })
            {
                SCOPED_TRACE(::testing::Message() << source << " x " << amount << (unipolar ? ", unipolar" : ""));
                Rig looked, held;
                symmetric(looked.group);
                symmetric(held.group);
                // Reference: nothing is flagged, so the whole source and amount are looked
                // through.
                looked.apply(0.3f, source, amount, unipolar, 1.0f);
                std::fill(held.block.begin(), held.block.end(), 0.3f);
                std::fill(held.source.begin(), held.source.end(), source);
                std::fill(held.amount.begin(), held.amount.end(), amount);
                held.group[0].directBuffer = held.block.data();
                ModulationNode node;
                node.amount = held.amount.data();
                node.amountHeld = true;
                // amountHeld and the trailing true mark amount and source as holding one value, so
                // only their first samples are examined.
                const bool wrote = ModulationHelper::processDestinations(node, frames, held.source.data(),
                                                                         held.scratch.data(), held.group, unipolar,
                                                                         1.0f, true);
                // Both the return value and every sample must match the reference, including when
                // the verdict is silent.
                EXPECT_EQ(wrote, looked.wrote);
                EXPECT_EQ(held.block, looked.block);
            }
}

// A block that rests is converted through one sample; its samples must match, bit for bit, those
// of a block that moves only in its last sample and goes through every sample.
TEST(ModulationHelper, ARestingBlockConvertsAsAMovingOneDoes)
{
    const struct
    {
        const char* name;
        std::function<void(ModulationDestinationGroup&)> configure;
        float value;
        bool movingSource;
    } cases[] = {
        { "cutoff, moving source", cutoff, 60.0f, true },
        { "cutoff, resting source", cutoff, 60.0f, false },
        { "Hz", hertz, 440.0f, false },
        { "pitch", pitch, 69.0f, true },
        { "curve", curved, 25.0f, false },
        { "list, moving source", listed, 2.0f, true },
        { "list between entries", listed, 3.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> results[2];
        for (int moving = 0; moving < 2; ++moving)
        {
            Rig rig;
            c.configure(rig.group);
            std::fill(rig.block.begin(), rig.block.end(), c.value);
            // The moving variant differs only in its last sample, which forces the per-sample
            // conversion path.
            rig.block[frames - 1] = moving ? c.value * 0.5f : c.value;
            for (size_t i = 0; i < frames; ++i)
                rig.source[i] = c.movingSource ? (float) i / (float) frames : 0.25f;
            std::fill(rig.amount.begin(), rig.amount.end(), 30.0f);
            rig.group[0].directBuffer = rig.block.data();
            ModulationHelper::processDestinations({ 0, rig.amount.data(), true }, frames, rig.source.data(),
                                                  rig.scratch.data(), rig.group, false, 1.0f);
            results[moving].assign(rig.block.begin(), rig.block.begin() + frames);
            EXPECT_EQ(rig.block[frames], c.value); // nothing beyond the block
        }
        // The last sample is skipped, as it is the one place the inputs differ.
        for (size_t i = 0; i + 1 < frames; ++i)
            ASSERT_TRUE(sameFloat(results[0][i], results[1][i])) << i;
    }
}

// Source, amount and block all resting take the chain through their first sample alone, and a
// parameter's stale copy is written from its ramp without being filled first: every sample must
// have the bits the sample-by-sample chain gives, in every domain.
TEST(ModulationHelper, RestingInputsGiveTheBitsOfTheWholeChain)
{
    const struct
    {
        const char* name;
        std::function<void(ModulationDestinationGroup&)> configure;
        float value;
        bool unipolar;
    } cases[] = {
        { "linear", linear, 2.0f, false },     { "symmetric, centred", symmetric, 0.3f, true },
        { "curve", curved, 25.0f, false },     { "Hz", hertz, 440.0f, false },
        { "pitch", pitch, 69.0f, false },      { "cutoff", cutoff, 60.0f, false },
        { "list", listed, 3.0f, false },       { "whole numbers", wholeNumbers, 3.0f, false },
    };
    for (const auto& c : cases)
        for (float sourceValue : { 0.25f, -0.7f })
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", source " << sourceValue);
            std::vector<float> results[2];
            // hinted 0 takes the sample-by-sample chain, while hinted 1 flags amount and source as
            // held and lets the chain use the first sample alone.
            for (int hinted = 0; hinted < 2; ++hinted)
            {
                Rig rig;
                c.configure(rig.group);
                std::fill(rig.block.begin(), rig.block.end(), c.value);
                std::fill(rig.source.begin(), rig.source.end(), sourceValue);
                std::fill(rig.amount.begin(), rig.amount.end(), 30.0f);
                rig.group[0].directBuffer = rig.block.data();
                ModulationNode node;
                node.amount = rig.amount.data();
                node.amountHeld = hinted == 1;
                EXPECT_TRUE(ModulationHelper::processDestinations(node, frames, rig.source.data(), rig.scratch.data(),
                                                                  rig.group, c.unipolar, 1.0f, hinted == 1));
                results[hinted].assign(rig.block.begin(), rig.block.begin() + frames);
                EXPECT_EQ(rig.block[frames], c.value); // nothing beyond the block
            }
            // All samples are compared here, since both runs see identical inputs.
            for (size_t i = 0; i < frames; ++i)
                ASSERT_TRUE(sameFloat(results[0][i], results[1][i])) << i;
        }

    // The same through one voice's stale copy, which reads the ramp's block where it lies.
    for (bool hinted : { false, true })
        for (const auto& configure : { linear, curved })
        {
            // A parameter resting at 25; its ramp's block feeds the buffer list.
            Parameter level(5, "Level", 0.0f, 100.0f, 25.0f, UnitPlain, {});
            level.setValue(25.0f, 0);
            ParameterBufferList buffers;
            buffers.reserveIds(8);
            // Id 5 is the only modulated parameter, so voice copies of it exist in the list.
            buffers.setModulatedParameters({ { 5, true } }, 4);
            bool changed = false;
            // The ramp is written with `changed` forced true, and the held state comes from the
            // parameter itself.
            buffers.writeAt(5, level.checkoutValue(frames, changed), true, frames, level.isHeld());
            Rig direct;
            configure(direct.group);
            // The direct rig runs the same value, source and amount and gives the reference bits
            // for voice 2's copy.
            direct.apply(25.0f, 0.25f, 30.0f, false, 1.0f);

            ModulationDestinationGroup group;
            configure(group);
            group[0].bufferList = &buffers;
            group[0].parameter = &level;
            group[0].voice = 2;
            ModulationNode node;
            node.amount = direct.amount.data();
            node.amountHeld = hinted;
            EXPECT_TRUE(ModulationHelper::processDestinations(node, frames, direct.source.data(), direct.scratch.data(),
                                                              group, false, 1.0f, hinted));
            // Voice 2's copy must equal the direct result bit for bit even though it was not
            // filled first.
            const float* copy = buffers.getReadBuffer(2, 5);
            for (size_t i = 0; i < frames; ++i)
                ASSERT_TRUE(sameFloat(copy[i], direct.block[i])) << i;
            // Only voice 2 was modulated, so voice 1 and the ramp's own block stay at 25.
            EXPECT_EQ(buffers.getReadBuffer(1, 5)[0], 25.0f); // the other voices read the ramp
            EXPECT_EQ(level.value.getRamper()->getBuffer()[0], 25.0f);
        }
}

TEST(ModulationHelper, SilentBlocksLeaveTheDestinationAlone)
{
    const struct
    {
        const char* name;
        std::function<void(ModulationDestinationGroup&)> configure;
        float source, amount;
        bool unipolar;
    } cases[] = {
        { "zero amount", linear, 1e6f, 0.0f, false },
        { "zero amount, centred", symmetric, 0.0f, 0.0f, true },
        { "zero amount, curve", curved, 1.0f, 0.0f, false },
        { "zero source", linear, 0.0f, 1.0f, false },
        { "zero source, unipolar but not symmetric", linear, 0.0f, 1.0f, true },
        { "zero source, symmetric but bipolar", symmetric, 0.0f, 1.0f, false },
        { "zero amount, pitch", pitch, 1.0f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.configure(rig.group);
        // Out of range on purpose: the clip would show if any work had been done.
        const std::vector<float> out = rig.run(12345.5f, c.source, c.amount, c.unipolar, 1.0f);
        for (float v : out)
            ASSERT_EQ(v, 12345.5f);
        EXPECT_FALSE(rig.wrote) << "the owner counts on an untouched block";
        // The same destination with source 1 and amount 1 must write, so the false above comes
        // from the silence check alone.
        rig.run(12345.5f, 1.0f, 1.0f, c.unipolar, 1.0f);
        EXPECT_TRUE(rig.wrote);
    }
}

TEST(ModulationHelper, DestinationWithoutABlockIsSkipped)
{
    Rig rig;
    linear(rig.group);
    // Destination 1 gets no direct buffer and no buffer list, so it has no block to write.
    rig.group.add("Unbound", 1.0f, 1.0f);
    std::fill(rig.source.begin(), rig.source.end(), 1.0f);
    std::fill(rig.amount.begin(), rig.amount.end(), 1.0f);
    ModulationHelper::processDestinations({ 1, rig.amount.data(), true }, frames, rig.source.data(), rig.scratch.data(),
                                          rig.group, false, 1.0f);

    ParameterBufferList buffers;
    rig.group[1].bufferList = &buffers; // a buffer list without a bound parameter has no block either
    ModulationHelper::processDestinations({ 1, rig.amount.data(), true }, frames, rig.source.data(), rig.scratch.data(),
                                          rig.group, false, 1.0f);
    // Without a bound parameter, the list gains no entries.
    EXPECT_EQ(buffers.size(), 0u);
}

TEST(ModulationHelper, IndexOutsideTheGroupRoutesNowhere)
{
    // −1, 1 (one past the single destination), 46 and INT32_MAX all lie outside the group.
    for (int32_t index : { -1, 1, 46, INT32_MAX })
    {
        Rig rig;
        linear(rig.group);
        const std::vector<float> out = rig.run(3.0f, 1.0f, 1.0f, false, 1.0f, index);
        for (float v : out)
            ASSERT_EQ(v, 3.0f) << index;
    }
}

TEST(ModulationHelper, BufferListDestinationModulatesOneVoicesCopy)
{
    Parameter level(5, "Level", 0.0f, 1.0f, 0.5f, UnitPlain, {});
    level.setValue(0.5f, 0);
    ParameterBufferList buffers;
    buffers.reserveIds(8);
    // Id 5 is registered as modulated, so each voice has its own copy of it.
    buffers.setModulatedParameters({ { 5, true } }, 14);
    bool changed = false;
    float* ramp = level.checkoutValue(frames, changed);
    // Every voice starts by reading the ramp's 0.5.
    buffers.writeAt(5, ramp, changed, frames);

    ModulationDestinationGroup group;
    group.add("Level", 1.0f, 1.0f);
    group[0].bufferList = &buffers;
    group[0].parameter = &level;
    group[0].voice = 2;

    // Silent modulation leaves the copy unread and stale: the voice reads the resting ramp.
    std::vector<float> source(4096, 1.0f), silent(4096, 0.0f), amount(4096, 0.25f), scratch(4096);
    // An all-zero amount counts as silent, so the copy is neither written nor marked fresh.
    ModulationHelper::processDestinations({ 0, silent.data(), true }, frames, source.data(), scratch.data(), group,
                                          false, 1.0f);
    EXPECT_TRUE(buffers.isCopyStale(2, 5));
    ModulationHelper::processDestinations({ 0, amount.data(), true }, frames, source.data(), scratch.data(), group,
                                          false, 1.0f);
    EXPECT_FALSE(buffers.isCopyStale(2, 5));
    // Source 1 × amount 0.25 added to 0.5 gives 0.75 across the whole block of voice 2.
    EXPECT_EQ(buffers.getBuffer(2, 5)[0], 0.75f);
    EXPECT_EQ(buffers.getBuffer(2, 5)[frames - 1], 0.75f);
    // Voice 3 was not routed, so it still reads the ramp's 0.5.
    EXPECT_EQ(buffers.getBuffer(3, 5)[0], 0.5f);
    EXPECT_EQ(level.value.getRamper()->getBuffer()[0], 0.5f); // the ramp's own block is untouched
}

TEST(ModulationHelper, ProcessingAllocatesNothing)
{
    std::vector<std::function<void(ModulationDestinationGroup&)>> kinds = { linear, symmetric, curved, hertz,
                                                                            pitch, cutoff, listed, wholeNumbers };
    // The rigs and their buffers are built before the counter exists, so only processing is
    // counted.
    std::vector<Rig> rigs(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        kinds[i](rigs[i].group);

    AllocationCounter counter;
    for (Rig& rig : rigs)
        rig.apply(2.0f, 0.5f, 1.0f, true, 1.0f);
    EXPECT_EQ(counter.count(), 0u);
}
