#pragma once

#include "support/ControlFixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The parameters of the displays that the instrument's design does not build: compressors, the
// pitch read-out, the granulizer and the sample view, each with the display values its control
// reads, plus display-only parameters with none and with too few of them.
class DisplayParameterList : public ParameterList
{
public:
    enum Id : int32_t
    {
        PitchDisplay,          // 4 values: the levels of the upper and lower wings, left and right pitch in Hz
        CompressorDisplay,     // 5 values: threshold, slope, knee, level (dB + 100), makeup gain
        CompressorThreshold,   // -60 to 0 dB
        CompressorRatio,       // 1 to 20
        DoubleCompressorLevel, // 1 value, dB
        UpperThreshold,        // -60 to 0 dB
        LowerThreshold,
        BandLevels, // 6 values: per band the marker's and the bar's level, dB
        LowLowerThreshold,
        LowUpperThreshold,
        LowLowerRatio, // 1 to 20
        LowUpperRatio,
        MidLowerThreshold,
        MidUpperThreshold,
        MidLowerRatio,
        MidUpperRatio,
        HighLowerThreshold,
        HighUpperThreshold,
        HighLowerRatio,
        HighUpperRatio,
        Grains,       // display only, no values
        NoDisplay,    // display only, no values
        ShortDisplay, // display only, 2 values
        SampleDisplay,   // display only, no values
        SampleReverse,   // off
        SampleGain,      // -24 to 24 dB, 0
        SampleStart,     // 0 to 100 %, 0
        SampleEnd,       // 0 to 100 %, 100
        SampleLoopStart, // 0 to 100 %, 20
        SampleLoopMode,  // integer 0 to 2, 0: loop with crossfade, 1 without, 2 no loop
        SampleLoopOn,    // off
        SampleCrossfade, // 0 to 100 %, 50
        idCount
    };

    DisplayParameterList() : ParameterList(idCount)
    {
        const auto threshold = [this](int32_t id, const std::string& name, float defaultValue) {
            add(id, name, -60.0f, 0.0f, defaultValue, UnitDecibels, {});
        };
        const auto ratio = [this](int32_t id, const std::string& name) { add(id, name, 1.0f, 20.0f, 4.0f, UnitPlain, {}); };
        addUI(PitchDisplay, "PitchDisplay", 4);
        addUI(CompressorDisplay, "CompressorDisplay", 5);
        threshold(CompressorThreshold, "CompressorThreshold", -20.0f);
        ratio(CompressorRatio, "CompressorRatio");
        addUI(DoubleCompressorLevel, "DoubleCompressorLevel", 1);
        threshold(UpperThreshold, "UpperThreshold", -20.0f);
        threshold(LowerThreshold, "LowerThreshold", -40.0f);
        addUI(BandLevels, "BandLevels", 6);
        const char* const bands[] = { "Low", "Mid", "High" };
        for (int32_t b = 0; b < 3; ++b)
        {
            const std::string band = bands[b];
            threshold(LowLowerThreshold + 4 * b, band + "LowerThreshold", -40.0f);
            threshold(LowUpperThreshold + 4 * b, band + "UpperThreshold", -12.0f);
            ratio(LowLowerRatio + 4 * b, band + "LowerRatio");
            ratio(LowUpperRatio + 4 * b, band + "UpperRatio");
        }
        addUI(Grains, "Grains", 0);
        addUI(NoDisplay, "NoDisplay", 0);
        addUI(ShortDisplay, "ShortDisplay", 2);
        addUI(SampleDisplay, "SampleDisplay", 0);
        add(SampleReverse, "SampleReverse", 0.0f, 1.0f, 0.0f, UnitOnOff, { NotSmoothed });
        add(SampleGain, "SampleGain", -24.0f, 24.0f, 0.0f, UnitDecibels, {});
        add(SampleStart, "SampleStart", 0.0f, 100.0f, 0.0f, UnitPercent, {});
        add(SampleEnd, "SampleEnd", 0.0f, 100.0f, 100.0f, UnitPercent, {});
        add(SampleLoopStart, "SampleLoopStart", 0.0f, 100.0f, 20.0f, UnitPercent, {});
        add(SampleLoopMode, "SampleLoopMode", 0.0f, 2.0f, 0.0f, UnitInteger, { NotSmoothed });
        add(SampleLoopOn, "SampleLoopOn", 0.0f, 1.0f, 0.0f, UnitOnOff, { NotSmoothed });
        add(SampleCrossfade, "SampleCrossfade", 0.0f, 100.0f, 50.0f, UnitPercent, {});
    }

    std::vector<int64_t> getFavourites() override { return {}; }
};

// Controls over the real processor whose tree holds the display parameters above; the test writes
// their display values as the engine would.
class DisplayControlTest : public ControlTest
{
protected:
    DisplayControlTest() { processor = makeProcessor(std::make_unique<DisplayParameterList>()); }

    template <typename T = Parameter>
    T* parameter(DisplayParameterList::Id id)
    {
        return dynamic_cast<T*>(kernel().getParameters()->getParameterById(id));
    }

    // Exactly one right-click was reported, with these records in order.
    void expectOneReport(const std::vector<std::pair<const char*, Parameter*>>& expected)
    {
        ASSERT_EQ(delegate.received.size(), 1u);
        const std::vector<ControlParameter>& records = delegate.received[0];
        ASSERT_EQ(records.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(records[i].name, juce::String(expected[i].first)) << i;
            EXPECT_EQ(records[i].parameter, expected[i].second) << i;
        }
    }

    void setDisplayValues(DisplayParameterList::Id id, std::initializer_list<float> values)
    {
        size_t index = 0;
        for (float v : values)
            kernel().setFeedbackValue(id, index++, v);
    }
};
