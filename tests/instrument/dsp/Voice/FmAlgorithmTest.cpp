#include "instrument/dsp/FmAlgorithm.h"

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VoiceRig.h"
#include "support/AudioChecks.h"

namespace
{
// Every operator in fixed-frequency mode at its own frequency.
constexpr std::array<float, 4> frequencies = { 1000.0f, 130.0f, 170.0f, 230.0f };
constexpr int32_t modeIds[] = { 30, 41, 52, 63 };
constexpr int32_t fixedFrequencyIds[] = { 33, 44, 55, 66 };
constexpr int32_t volumeIds[] = { 36, 47, 58, 69 };
constexpr int32_t decayIds[] = { 38, 49, 60, 71 };
constexpr int32_t algorithmId = 75, feedbackId = 74;
// A held note at sustain: the envelope's square of 0.85.
constexpr double sustainLevel = 0.85 * 0.85;

struct Routing
{
    std::set<int> carriers;
    std::set<std::pair<int, int>> edges; // (modulator, modulated), 0-based
    int feedbackOperator;
};

// The routings as the instrument defines them, operators 0 to 3.
const std::array<Routing, 11> routings { {
    { { 0 }, { { 1, 0 }, { 2, 1 }, { 3, 2 } }, 3 },
    { { 0 }, { { 1, 0 }, { 2, 1 }, { 3, 1 } }, 3 },
    { { 0 }, { { 1, 0 }, { 3, 0 }, { 2, 1 } }, 2 },
    { { 0 }, { { 1, 0 }, { 2, 0 }, { 3, 1 }, { 3, 2 } }, 3 },
    { { 0, 1 }, { { 2, 0 }, { 2, 1 }, { 3, 2 } }, 3 },
    { { 0, 1 }, { { 2, 1 }, { 3, 2 } }, 3 },
    { { 0 }, { { 1, 0 }, { 2, 0 }, { 3, 0 } }, 3 },
    { { 0, 1 }, { { 2, 0 }, { 3, 1 } }, 3 },
    { { 0, 1, 2 }, { { 3, 0 }, { 3, 1 }, { 3, 2 } }, 3 },
    { { 0, 1, 2 }, { { 3, 2 } }, 3 },
    { { 0, 1, 2, 3 }, {}, 3 },
} };

// A held note through one algorithm with the chosen operators at full volume and the others at
// the lowest (-90 dB): the voice's output and each operator's output over the last quarter second.
struct Render
{
    std::vector<float> output;
    std::array<std::vector<float>, 4> operators;
};

Render renderAlgorithm(int algorithm, std::set<int> loud, float feedback = 0.0f)
{
    VoiceRig rig;
    for (int op = 0; op < 4; ++op)
    {
        rig.set(modeIds[op], 1.0f);
        rig.set(fixedFrequencyIds[op], frequencies[(size_t) op]);
        rig.set(volumeIds[op], loud.count(op) ? 0.0f : -90.0f);
        rig.set(decayIds[op], 2.0f); // at sustain well before the measurement
    }
    rig.set(algorithmId, (float) algorithm);
    rig.set(feedbackId, feedback);
    rig.prepare();

    constexpr size_t settle = 16384, measured = 12000;
    Render r;
    rig.afterVoice = [&](size_t frames) {
        for (size_t op = 0; op < 4; ++op)
        {
            const float* out = rig.voice.getGenerator().getOperatorOutput(op);
            r.operators[op].insert(r.operators[op].end(), out, out + frames);
        }
    };
    rig.noteOn(60, 127);
    r.output = rig.render(settle + measured);
    EXPECT_TRUE(isCleanAudio(r.output.data(), r.output.size()));
    r.output.erase(r.output.begin(), r.output.begin() + settle);
    for (auto& o : r.operators)
        o.erase(o.begin(), o.begin() + settle);
    return r;
}

double level(const std::vector<float>& x, double hz) { return amplitudeAt(x.data(), x.size(), hz); }

class FmAlgorithmRouting : public ::testing::TestWithParam<int>
{
};

// Alone at full volume, an operator is heard exactly when the algorithm makes it a carrier.
TEST_P(FmAlgorithmRouting, EachOperatorAloneIsHeardOnlyAsACarrier)
{
    const int algorithm = GetParam();
    for (int op = 0; op < 4; ++op)
    {
        const Render r = renderAlgorithm(algorithm, { op });
        const double heard = level(r.output, frequencies[(size_t) op]);
        if (routings[(size_t) algorithm].carriers.count(op))
            EXPECT_NEAR(heard, sustainLevel, 2e-3) << "operator " << op;
        else
            EXPECT_LT(heard, 1e-3) << "operator " << op;
    }
}

// With two operators at full volume, the higher one puts sidebands on the lower one's output
// exactly when the algorithm routes it there directly.
TEST_P(FmAlgorithmRouting, EachPairShowsSidebandsOnlyAlongAnEdge)
{
    const int algorithm = GetParam();
    for (int carrier = 0; carrier < 4; ++carrier)
        for (int modulator = carrier + 1; modulator < 4; ++modulator)
        {
            const Render r = renderAlgorithm(algorithm, { carrier, modulator });
            const double sideband =
                level(r.operators[(size_t) carrier], frequencies[(size_t) carrier] + frequencies[(size_t) modulator]);
            if (routings[(size_t) algorithm].edges.count({ modulator, carrier }))
                EXPECT_GT(sideband, 0.05) << modulator << " -> " << carrier;
            else
                EXPECT_LT(sideband, 1e-3) << modulator << " -> " << carrier;
        }
}

// "Feedback" gives harmonics to the feedback operator only.
TEST_P(FmAlgorithmRouting, FeedbackActsOnTheFeedbackOperatorOnly)
{
    const int algorithm = GetParam();
    for (int op = 0; op < 4; ++op)
    {
        const Render r = renderAlgorithm(algorithm, { op }, 50.0f);
        const double harmonic = level(r.operators[(size_t) op], 2.0 * frequencies[(size_t) op]);
        if (op == routings[(size_t) algorithm].feedbackOperator)
            EXPECT_GT(harmonic, 0.05) << "operator " << op;
        else
            EXPECT_LT(harmonic, 1e-3) << "operator " << op;
    }
}

INSTANTIATE_TEST_SUITE_P(All, FmAlgorithmRouting, ::testing::Range(0, 11));

TEST(FmAlgorithm, TheLastAlgorithmIsThePlainSumOfAllFour)
{
    const Render r = renderAlgorithm(10, { 0, 1, 2, 3 });
    for (size_t op = 0; op < 4; ++op)
        EXPECT_NEAR(level(r.output, frequencies[op]), sustainLevel, 2e-3) << "operator " << op;
}

TEST(FmAlgorithm, ASharedModulatorIsRenderedOnceForAllItsCarriers)
{
    // Algorithm 8: operator 3 modulates 0, 1 and 2; each sees the same modulator block.
    const Render r = renderAlgorithm(8, { 0, 1, 2, 3 });
    for (size_t carrier = 0; carrier < 3; ++carrier)
        EXPECT_GT(level(r.operators[carrier], frequencies[carrier] + frequencies[3]), 0.05);
    EXPECT_NEAR(level(r.operators[3], frequencies[3]), sustainLevel, 2e-3);
}

TEST(FmAlgorithm, TheTableHoldsElevenRoutingsAndIsSharedByReference)
{
    const std::vector<FmAlgorithm>& table = FmAlgorithm::table();
    EXPECT_EQ(table.size(), 11u);
    EXPECT_EQ(&FmAlgorithm::table(), &table);
}

// The value that selects an entry is truncated, and kept inside the table whatever arrives.
TEST(FmAlgorithm, SelectionIsTruncatedAndKeptInsideTheTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, size_t> cases[] = {
        { 0.0f, 0 },  { 3.9f, 3 },  { 9.99f, 9 }, { 10.0f, 10 }, { 11.0f, 10 }, { 42.0f, 10 },
        { -0.5f, 0 }, { -7.0f, 0 }, { inf, 10 },  { -inf, 0 },   { std::nanf(""), 0 },
    };
    for (const auto& [value, index] : cases)
        EXPECT_EQ(FmAlgorithm::indexFor(value, 11), index) << value;
}

// The generator reads the first sample of the voice's block only, through the same guard.
TEST(FmAlgorithm, TheGeneratorUsesTheFirstSampleOfTheVoicesAlgorithmBlock)
{
    const std::pair<float, size_t> cases[] = { { 3.9f, 3 }, { 42.0f, 10 }, { -3.0f, 0 }, { std::nanf(""), 0 } };
    for (const auto& [first, index] : cases)
    {
        VoiceRig rig;
        rig.prepare();
        rig.beforeVoice = [&](size_t frames) {
            float* block = rig.block(75);
            std::fill(block, block + frames, 1.0f);
            block[0] = first;
        };
        rig.noteOn(60, 100);
        rig.render(128);
        EXPECT_EQ(&rig.voice.getGenerator().currentAlgorithm(), &FmAlgorithm::table()[index]) << first;
    }
}

using FmAlgorithmDeathTest = ::testing::Test;

TEST(FmAlgorithmDeathTest, RoutingsThatTheRenderingOrderCannotServeAreRefused)
{
    EXPECT_DEATH(FmAlgorithm({ 0 }, { 0 }, {}, {}, 3), "An FM operator can only be modulated by a higher operator.");
    EXPECT_DEATH(FmAlgorithm({ 1 }, {}, { 0 }, {}, 3), "An FM operator can only be modulated by a higher operator.");
    EXPECT_DEATH(FmAlgorithm({ 0 }, { 1 }, { 2 }, {}, 1), "The feedback operator of an FM algorithm takes no other modulator.");
    EXPECT_DEATH(FmAlgorithm({ 4 }, {}, {}, {}, 3), "An FM algorithm names an operator outside 0 to 3.");
    EXPECT_DEATH(FmAlgorithm({ 0 }, {}, {}, {}, 4), "An FM algorithm names an operator outside 0 to 3.");
    EXPECT_DEATH(FmAlgorithm({}, {}, {}, {}, 3), "An FM algorithm needs at least one carrier.");
}
} // namespace
