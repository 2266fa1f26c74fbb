/*
 * Tests how HostParameterLayout presents FmParameterList's DSP parameters to the host through a
 * FakeProcessor's parameter tree. This covers ids and order, the class chosen by each unit,
 * ranges, default positions, text in both directions, snapping of on/off values, and rounding of
 * curved positions to thousandths. Display-only parameters get no host parameter. Tests compare
 * the host side (processor.tree) with the DSP side (processor.parameters and processor.value).
 */
#include "ui/Processors/HostParameterLayout.h"

#include "dsp/Common/Parameters/GenericTemplates.h"
#include "instrument/dsp/FmParameterList.h"
#include "support/FakeProcessor.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class HostParameterLayoutTest : public ::testing::Test
{
protected:
    const Parameter& dsp(const char* name) const
    {
        // Looks the name up in the DSP parameter list, which also holds display-only entries.
        return *static_cast<const Parameter*>(processor.parameters->getParameter(name));
    }
    juce::RangedAudioParameter& host(const char* name) { return *processor.tree.getParameter(name); }
    juce::String textAt(const char* name, float position)
    {
        // The position is the host's normalised value from 0 to 1, not a value in DSP units.
        return host(name).getText(position, 0);
    }

    // These two members are declared before the processor, so they are constructed first and
    // destroyed last.
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    FakeProcessor processor { std::make_unique<FmParameterList>() };
};

// Fractional integer bounds and on/off defaults other than 0 and 1, which the catalogue lacks.
class EdgeParameterList : public ParameterList
{
public:
    EdgeParameterList() : ParameterList(3)
    {
        // Fractional bounds of -0.5 and 7.5 truncate toward zero to the range 0 to 7, and the
        // default of 2.7 truncates to 2.
        add(0, "HalfBounds", -0.5f, 7.5f, 2.7f, UnitInteger, { NotSmoothed });
        add(1, "SwitchOff", 0.0f, 1.0f, 0.0f, UnitOnOff, { NotSmoothed });
        // A default of 0.5 is non-zero, so the switch starts on.
        add(2, "SwitchHalf", 0.0f, 1.0f, 0.5f, UnitOnOff, { NotSmoothed });
    }
    std::vector<int64_t> getFavourites() override { return {}; }
};
} // namespace

TEST_F(HostParameterLayoutTest, TheHostSeesTheDSPParametersInListOrder)
{
    // The qualified name calls AudioProcessor's own getParameters.
    const auto& hostParameters = processor.juce::AudioProcessor::getParameters();
    const auto& dspParameters = processor.parameters->getDSPParameters();
    ASSERT_EQ(hostParameters.size(), 178);
    ASSERT_EQ((size_t) hostParameters.size(), dspParameters.size());
    for (int i = 0; i < hostParameters.size(); ++i)
    {
        const auto* p = dynamic_cast<juce::RangedAudioParameter*>(hostParameters[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), juce::String(dspParameters[(size_t) i]->name)) << i;
        EXPECT_EQ(p->getName(100), juce::String(dspParameters[(size_t) i]->name)) << i;
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        EXPECT_EQ(p->getLabel(), "");
    }
    // These names exist in the DSP list, but the tree holds no host parameter for them.
    for (const char* displayOnly : { "Peak", "Lfo1Meter", "Lfo2Meter", "WaveshaperView", "MotionSeqCurrentStep" })
    {
        EXPECT_NE(processor.parameters->getParameter(displayOnly), nullptr) << displayOnly;
        EXPECT_EQ(processor.tree.getParameter(displayOnly), nullptr) << displayOnly;
    }
}

TEST_F(HostParameterLayoutTest, KindRangeDefaultAndTextFollowTheUnitForEveryParameter)
{
    for (const Parameter* p : processor.parameters->getDSPParameters())
    {
        juce::RangedAudioParameter& h = *processor.tree.getParameter(p->name);
        const auto& range = h.getNormalisableRange();
        if (p->unit == UnitInteger)
        {
            auto* asInt = dynamic_cast<juce::AudioParameterInt*>(&h);
            ASSERT_NE(asInt, nullptr) << p->name;
            // Integer bounds and defaults are truncated, matching the HalfBounds edge test.
            EXPECT_EQ(asInt->getRange().getStart(), (int) std::trunc(p->minimum)) << p->name;
            EXPECT_EQ(asInt->getRange().getEnd(), (int) std::trunc(p->maximum)) << p->name;
            EXPECT_EQ(processor.value(p->name), std::trunc(p->defaultValue)) << p->name;
            for (int v = asInt->getRange().getStart(); v <= asInt->getRange().getEnd(); ++v)
            {
                // An index formatter, when present, takes precedence over stringFromValue.
                const std::string expected = p->indexFormatter != nullptr ? p->indexFormatter(v)
                                                                          : p->stringFromValue((float) v);
                EXPECT_EQ(h.getText(h.convertTo0to1((float) v), 0), juce::String(expected)) << p->name << " " << v;
            }
        }
        else if (p->unit == UnitOnOff)
        {
            ASSERT_NE(dynamic_cast<juce::AudioParameterBool*>(&h), nullptr) << p->name;
            // Any non-zero default becomes 1.
            EXPECT_EQ(processor.value(p->name), p->defaultValue != 0.0f ? 1.0f : 0.0f) << p->name;
            EXPECT_EQ(h.getText(0.0f, 0), "Off");
            EXPECT_EQ(h.getText(1.0f, 0), "On");
        }
        else
        {
            ASSERT_NE(dynamic_cast<juce::AudioParameterFloat*>(&h), nullptr) << p->name;
            EXPECT_EQ(range.start, p->minimum) << p->name;
            EXPECT_EQ(range.end, p->maximum) << p->name;
            // An interval of 0 makes the range continuous.
            EXPECT_EQ(range.interval, 0.0f) << p->name;
            for (float position : { 0.0f, 0.25f, 0.5f, 1.0f })
                EXPECT_EQ(h.getText(position, 0),
                          juce::String(p->stringFromValue(range.convertFrom0to1(position))))
                    << p->name << " " << position;
            // Only a parameter with both curve functions counts as curved. Any other float
            // parameter must map positions linearly, for example 0.3 to minimum + 0.3 × (maximum −
            // minimum).
            const bool curved = p->forwardValueCurve != nullptr && p->inverseValueCurve != nullptr;
            if (!curved)
            {
                EXPECT_EQ(range.skew, 1.0f) << p->name;
                EXPECT_FLOAT_EQ(range.convertFrom0to1(0.3f), p->minimum + 0.3f * (p->maximum - p->minimum)) << p->name;
            }
        }
    }
}

// A host may write any number into an on/off parameter; it keeps only what that number means.
TEST_F(HostParameterLayoutTest, OnOffParametersHoldOnlyZeroOrOneWhateverTheHostWrites)
{
    int switches = 0;
    for (const Parameter* p : processor.parameters->getDSPParameters())
    {
        if (p->unit != UnitOnOff)
            continue;
        ++switches;
        juce::RangedAudioParameter& h = *processor.tree.getParameter(p->name);
        for (float written : { 0.85f, 0.6f, 0.5f, 0.4999f, 0.15f, 1.0f, 0.0f, 0.7f })
        {
            h.setValueNotifyingHost(written);
            // The threshold is inclusive: 0.5 becomes on and 0.4999 becomes off.
            const float meant = written >= 0.5f ? 1.0f : 0.0f;
            EXPECT_EQ(h.getValue(), meant) << p->name << " written " << written;
            // The snapped value shows up both in the host's normalised value and in the
            // processor's DSP value.
            EXPECT_EQ(processor.value(p->name), meant) << p->name << " written " << written;
        }
    }
    // This check ensures the loop actually ran over a good number of switches.
    EXPECT_GT(switches, 20);
}

TEST_F(HostParameterLayoutTest, HostTextsOfTheCatalogue)
{
    const struct
    {
        const char* name;
        float position;
        const char* text;
    } cases[] = {
        { "Volume", 0.0f, "-60dB" },           { "Volume", 0.913f, "0dB" },
        { "Volume", 1.0f, "12dB" },            { "FilterCutoff", 0.5f, "632Hz" },
        { "Operator1AmpAttack", 1.0f, "16.0s" }, { "Operator1AmpAttack", 0.5f, "2.0s" },
        { "VibratoSpeed", 0.0f, "4.0s" },      { "VibratoSpeed", 1.0f, "50ms" },
        { "ChorusRate", 1.0f, "10.00Hz" },     { "Lfo1FreeRate", 1.0f, "25ms" },
        { "ReverbLength", 1.0f, "16.0s" },     { "Operator1Fine", 0.5f, ".00" },
        { "PolyMode", 1.0f, "On" },            { "PolyMode", 0.0f, "Off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(textAt(c.name, c.position), c.text) << c.name << " at " << c.position;

    // A destination selector shows the destination's name, a sync rate its rate.
    EXPECT_EQ(host("ModWheelDestination1").getCurrentValueAsText(), "VibratoAmount");
    // This mod-wheel selector defaults to None.
    EXPECT_EQ(host("ModWheelDestination2").getCurrentValueAsText(), "None");
    EXPECT_EQ(host("ArpeggiatorSyncRate").getCurrentValueAsText(), "1/16");
}

TEST_F(HostParameterLayoutTest, DefaultPositions)
{
    const struct
    {
        const char* name;
        float position;
    } cases[] = {
        { "PitchBend", 1.0f / 11.0f },
        { "ModWheelDestination1", 2.0f / 45.0f },
        { "ArpeggiatorSyncRate", 0.2f },
        { "DelaySyncTime", 0.5f },
        { "Operator1Multiplier", 0.75f },
        { "MotionSeqLength", 1.0f },
        { "FilterResonance", 0.375f },
        { "ChorusTime", 14.0f / 29.0f },
        { "Drive", 1.0f / 6.0f },
        { "Volume", 0.913f },
        { "FilterCutoff", 0.826f },
        { "Operator1AmpAttack", 0.050f },
    };
    // Integer and selector defaults sit at step fractions, while curved ones such as Volume,
    // FilterCutoff and Operator1AmpAttack sit on whole thousandths.
    for (const auto& c : cases)
        EXPECT_NEAR(host(c.name).getDefaultValue(), c.position, 1e-6f) << c.name;
}

TEST_F(HostParameterLayoutTest, ACurvedDefaultDriftsToTheCurveAtItsRoundedPosition)
{
    const struct
    {
        const char* name;
        float treeValue;
    } cases[] = {
        { "Volume", 0.0169754f },         { "Glide", 0.0f },               { "VibratoSpeed", 7.98955f },
        { "ArpeggiatorFreeRate", 250.683f }, { "Operator1AmpAttack", 3.99975f }, { "Operator2AmpDecay", 100.044f },
        { "Operator3AmpRelease", 502.032f }, { "Operator1FixedFrequency", 999.08f }, { "Operator2Volume", -12.0058f },
        { "Operator4Volume", -90.0f },    { "FilterCutoff", 6012.16f },    { "Lfo1FreeRate", 0.996784f },
        { "ChorusRate", 1.00227f },       { "TremoloRate", 3.99182f },     { "DelayFreeTime", 249.902f },
        { "DelayLowPass", 9983.57f },     { "DelayHighPass", 199.798f },   { "ReverbLowCut", 199.57f },
        { "ReverbLength", 2.29589f },     { "ReverbColor", 3002.01f },
    };
    // The snapshot holds the values the tree settled on after construction.
    const juce::ValueTree state = processor.tree.copyState();
    for (const auto& c : cases)
    {
        // Volume's 0 dB default has a position that rounds to 0.913, and the curve at 0.913 gives
        // 0.0169754, which the tree then holds instead of 0.
        const float value = (float) state.getChildWithProperty("id", c.name)["value"];
        // The tolerance is relative, 1e-4 of the value, with a floor of 1e-6 so that zero values
        // such as Glide still compare.
        EXPECT_NEAR(value, c.treeValue, std::max(1e-4f * std::fabs(c.treeValue), 1e-6f)) << c.name;
    }
}

TEST_F(HostParameterLayoutTest, ACurvedPositionMovesInThousandths)
{
    const Parameter& cutoff = dsp("FilterCutoff");
    juce::RangedAudioParameter& h = host("FilterCutoff");

    float expected = 0.123f;
    // The forward curve maps the position 0.123 to a cutoff value in place, in a one-element
    // array.
    cutoff.forwardValueCurve(cutoff.minimum, cutoff.maximum, &expected, 1);
    h.setValueNotifyingHost(0.12345f);
    // The host writes 0.12345, and it is rounded to 0.123 before the curve maps it.
    EXPECT_FLOAT_EQ(processor.value("FilterCutoff"), expected);

    float inverse = 6000.0f;
    cutoff.inverseValueCurve(cutoff.minimum, cutoff.maximum, &inverse, 1);
    // Going the other way, a value's position is the inverse curve rounded to a thousandth.
    EXPECT_FLOAT_EQ(h.convertTo0to1(6000.0f), HostParameterLayout::roundToThousandth(inverse));
    for (float value : { 30.0f, 440.0f, 6000.0f, 19000.0f })
    {
        const float position = h.convertTo0to1(value);
        // Every position comes out as a whole number of thousandths.
        EXPECT_NEAR(position * 1000.0f, std::round(position * 1000.0f), 1e-3f) << value;
    }
}

TEST(HostParameterLayoutRounding, RoundsToThousandthsHalvesAwayFromZero)
{
    const struct
    {
        float in, out;
    } cases[] = {
        { 0.12345f, 0.123f }, { 0.1236f, 0.124f }, { 0.0f, 0.0f },     { 1.0f, 1.0f },
        { 0.0015f, 0.002f },  { -0.0015f, -0.002f }, { -0.12345f, -0.123f }, { 0.0004f, 0.0f },
    };
    // Halves round away from zero, so 0.0015 becomes 0.002 and -0.0015 becomes -0.002, while
    // 0.0004 drops to 0.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(HostParameterLayout::roundToThousandth(c.in), c.out) << c.in;
}

TEST(HostParameterLayoutEdges, FractionalIntegerBoundsTruncateAndSwitchDefaults)
{
    // This test builds its own home, runtime and processor around the three-entry edge list, in
    // the same order as the fixture.
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    FakeProcessor processor { std::make_unique<EdgeParameterList>() };

    auto* halfBounds = dynamic_cast<juce::AudioParameterInt*>(processor.tree.getParameter("HalfBounds"));
    ASSERT_NE(halfBounds, nullptr);
    EXPECT_EQ(halfBounds->getRange().getStart(), 0);
    EXPECT_EQ(halfBounds->getRange().getEnd(), 7);
    EXPECT_EQ(processor.value("HalfBounds"), 2.0f);
    EXPECT_EQ(processor.value("SwitchOff"), 0.0f);
    EXPECT_EQ(processor.value("SwitchHalf"), 1.0f);
}

TEST_F(HostParameterLayoutTest, EveryTextAHostShowsReadsBackAsTheSameText)
{
    for (const Parameter* p : processor.parameters->getDSPParameters())
    {
        juce::RangedAudioParameter& h = host(p->name.c_str());
        // At most 200 steps are sampled, so parameters with many steps are checked at 201 evenly
        // spaced positions.
        const int steps = h.getNumSteps() < 200 ? h.getNumSteps() : 200;
        for (int i = 0; i <= steps; ++i)
        {
            const float position = (float) i / (float) steps;
            const juce::String text = h.getText(position, 0);
            const float read = h.getValueForText(text);
            // Only the text is compared, so a text that maps to a nearby position still passes as
            // long as it shows the same text.
            EXPECT_EQ(h.getText(read, 0), text) << p->name << " at " << position;
        }
    }
}

TEST_F(HostParameterLayoutTest, TypedTextsReadAsTheValuesTheyName)
{
    const struct
    {
        const char* name;
        const char* text;
        float value;
    } cases[] = {
        { "ModWheelDestination2", "MotionSeqAmount2", 45.0f }, // a destination by name
        { "ArpeggiatorSyncRate", "4bars", 15.0f },            // a sync rate by its text
        { "MotionSeqStepsPerBeat", "32th", 4.0f },
        { "Operator1Coarse", "0.5", 0.0f },                    // a list entry by its text
        { "PitchBend", " 7 ", 7.0f },                          // a plain count
        { "PitchBend", "40", 12.0f },                          // kept in range
        { "ModWheelDestination2", "NoSuchPlace", 0.0f },
        { "Operator1AmpAttack", "2.5s", 2500.0f },             // seconds of a time in ms
        { "Operator1AmpAttack", "250ms", 250.0f },
        { "Lfo1FreeRate", "250ms", 4.0f },                     // a rate typed as its period
        { "Lfo1FreeRate", "2s", 0.5f },
        { "ChorusRate", "2.50Hz", 2.5f },                      // shown in hertz
        { "Volume", "-6dB", -6.0f },
        { "Volume", "-1e9dB", -60.0f },
        { "ChorusMix", "nonsense", 0.0f },
    };
    for (const auto& c : cases)
    {
        const Parameter& p = dsp(c.name);
        // valueFromText returns a value in DSP units, not a position. For example, "250ms" for a
        // rate is taken as a period and becomes 4, "2.5s" for a time held in ms becomes 2500, and
        // "-1e9dB" is held at the minimum of -60.
        EXPECT_NEAR(HostParameterLayout::valueFromText(p, c.text), c.value, 1e-4f * std::max(1.0f, std::fabs(c.value)))
            << c.name << " " << c.text;
    }
}
