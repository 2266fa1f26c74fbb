#pragma once

#include "dsp/Common/Parameters/ParameterList.h"
#include "support/ControlFixture.h"

#include <cstdint>
#include <memory>
#include <string>

// Parameters for the controls the instrument's design does not use, of the kinds those controls
// take: two filters (frequencies, resonances, gains and switches, each level with a display value
// as the engine would keep it), a group of switches, two bit-flag integers, sixteen steps, three
// shape values, and a pad's two axes, hold switch and trigger.
class WidgetParameterList : public ParameterList
{
public:
    enum Id : int32_t
    {
        LowCutoff,     // 20 to 20000 Hz, 200
        HighCutoff,    // 20 to 20000 Hz, 5000
        LowResonance,  // -24 to 24 dB, 0
        HighResonance, // -24 to 24 dB, 6
        LowGain,       // -24 to 24 dB, 0
        HighGain,      // -24 to 24 dB, 0
        LowOn,         // on
        HighOn,        // on
        Toggle1,       // five switches, all off
        Toggle5 = Toggle1 + 4,
        Bits15,        // integer 0 to 15, 0
        Bits10,        // integer 0 to 10, 0
        Step1,         // sixteen steps of -12 to 12, 0
        Step16 = Step1 + 15,
        Shape1,        // three shape values of 0 to 1, 0.5
        Shape2,
        Shape3,
        PadX,          // -100 to 100, 0
        PadY,          // 0 to 10, 0
        PadHold,       // on
        Trigger,       // 0 to 1, 0
        idCount
    };

    WidgetParameterList() : ParameterList(idCount)
    {
        const ParameterTemplate frequency(20.0f, 20000.0f, UnitFrequency, { RawFeedback });
        const ParameterTemplate level(-24.0f, 24.0f, UnitDecibels, { RawFeedback });
        addTemplate(LowCutoff, "LowCutoff", frequency, 200.0f, 1);
        addTemplate(HighCutoff, "HighCutoff", frequency, 5000.0f, 1);
        addTemplate(LowResonance, "LowResonance", level, 0.0f, 1);
        addTemplate(HighResonance, "HighResonance", level, 6.0f, 1);
        addTemplate(LowGain, "LowGain", level, 0.0f, 1);
        addTemplate(HighGain, "HighGain", level, 0.0f, 1);
        add(LowOn, "LowOn", 0.0f, 1.0f, 1.0f, UnitOnOff, { NotSmoothed });
        add(HighOn, "HighOn", 0.0f, 1.0f, 1.0f, UnitOnOff, { NotSmoothed });
        for (int32_t i = 0; i <= Toggle5 - Toggle1; ++i)
            add(Toggle1 + i, "Toggle" + std::to_string(i + 1), 0.0f, 1.0f, 0.0f, UnitOnOff, { NotSmoothed });
        add(Bits15, "Bits15", 0.0f, 15.0f, 0.0f, UnitInteger, { NotSmoothed });
        add(Bits10, "Bits10", 0.0f, 10.0f, 0.0f, UnitInteger, { NotSmoothed });
        for (int32_t i = 0; i <= Step16 - Step1; ++i)
            add(Step1 + i, "Step" + std::to_string(i + 1), -12.0f, 12.0f, 0.0f, UnitPlain, {});
        for (int32_t i = 0; i <= Shape3 - Shape1; ++i)
            add(Shape1 + i, "Shape" + std::to_string(i + 1), 0.0f, 1.0f, 0.5f, UnitPlain, {});
        add(PadX, "PadX", -100.0f, 100.0f, 0.0f, UnitPlain, {});
        add(PadY, "PadY", 0.0f, 10.0f, 0.0f, UnitPlain, {});
        add(PadHold, "PadHold", 0.0f, 1.0f, 1.0f, UnitOnOff, { NotSmoothed });
        add(Trigger, "Trigger", 0.0f, 1.0f, 0.0f, UnitPlain, { NotSmoothed });
    }

    std::vector<int64_t> getFavourites() override { return {}; }
};

// Controls over the real processor with the parameters above.
class WidgetTest : public ControlTest
{
protected:
    WidgetTest() { processor = makeProcessor(std::make_unique<WidgetParameterList>()); }

    using ControlTest::parameter;
    Parameter* parameter(WidgetParameterList::Id id) { return kernel().getParameters()->getDSPParameter(id); }
};
