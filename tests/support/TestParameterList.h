#pragma once

#include "dsp/Common/Parameters/GenericTemplates.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/Parameters/SyncRateParameter.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include <cstdint>
#include <vector>

// A small parameter list for kernel tests: one parameter of every kind the kernel converts or
// randomises differently, one display-only entry and a destination selector.
class TestParameterList : public ParameterList
{
public:
    enum Id : int32_t
    {
        Volume,      // decibels, square curve, one feedback value
        Peak,        // display only, two feedback values
        Cutoff,      // frequency ramped as a pitch, frequency curves, raw feedback
        Shape,       // list of 0.25, 1, 1.5
        Mode,        // unsmoothed, 0..5, scale 2
        Amount,      // percent, scale 0.01, linear feedback
        Steps,       // integer 0..8, smoothed: ramps to whole numbers
        Switch,      // on/off, unsmoothed
        Rate,        // sync rate stored as its index: unsmoothed, reaches updateParameter as a rate
        Delay,       // linear frequency
        Destination, // selector over None, Amount, Steps, Gain (bound to Volume by the kernel)
        Time,        // envelope time, cube curve, always shows feedback
        Offset,      // plain, -1..1
        idCount
    };

    // skip leaves that id's slot empty.
    explicit TestParameterList(ModulationDestinationGroup& group, std::vector<int64_t> excluded = {},
                               int32_t skip = -1)
        : ParameterList(idCount), unrandomizable(std::move(excluded))
    {
        if (group.size() == 0)
        {
            group.add("None", 0.0f, 1.0f);
            group.add("Amount", 1.0f, 1.0f);
            group.add("Steps", 1.0f, 8.0f);
            group.add("Gain", 1.0f, 12.0f);
        }
        const GenericTemplates t;
        const ParameterTemplate shapes({ 0.25f, 1.0f, 1.5f }, {}, nullptr);
        const SyncRateParameterTemplate rates({ { 1, 16 }, { 1, 8 }, { 1, 4 } }, SyncRateParameterTemplate::StoreIndex,
                                              false, {});
        const ParameterTemplate selector(&group);
        auto unless = [skip](int32_t id) { return id != skip; };

        if (unless(Volume)) addTemplate(Volume, "Volume", t.volume, 0.0f, 1);
        if (unless(Peak)) addUI(Peak, "Peak", 2);
        if (unless(Cutoff)) addTemplate(Cutoff, "Cutoff", t.filterCutoff, 1000.0f, 1);
        if (unless(Shape)) addTemplate(Shape, "Shape", shapes, 1.0f, 0);
        if (unless(Mode)) add(Mode, "Mode", 0.0f, 5.0f, 1.0f, UnitPlain, { NotSmoothed }, 2.0f);
        if (unless(Amount)) addTemplate(Amount, "Amount", t.percentScaled, 50.0f, 1);
        if (unless(Steps)) add(Steps, "Steps", 0.0f, 8.0f, 4.0f, UnitInteger, {});
        if (unless(Switch)) addTemplate(Switch, "Switch", t.onOff, 0.0f, 0);
        if (unless(Rate)) addTemplate(Rate, "Rate", rates, KrelixDSP::SyncRate { 1, 8 }, 0);
        if (unless(Delay)) addTemplate(Delay, "Delay", t.delayFilterFrequency, 440.0f, 0);
        if (unless(Destination)) addTemplate(Destination, "Destination", selector, 0.0f, 0);
        if (unless(Time)) addTemplate(Time, "Time", t.envelopeTime, 100.0f, 1);
        if (unless(Offset)) add(Offset, "Offset", -1.0f, 1.0f, 0.0f, UnitPlain, {});
    }

    std::vector<int64_t> getFavourites() override { return { 0 }; }
    std::vector<int64_t> getUnrandomizable() override { return unrandomizable; }

private:
    std::vector<int64_t> unrandomizable;
};
