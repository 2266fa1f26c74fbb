#include "instrument/dsp/ModulationDestinations.h"

#include <array>

namespace
{
// The settings of each modulator that higher ranks may reach, in rank order. A modulator's list
// takes the rows of every lower rank, which is what keeps it away from its own settings.
struct ReachableSetting
{
    EModulator owner;
    const char* name;
};

constexpr ReachableSetting reachableSettings[] = {
    { ModulatorLfo2, "Lfo2FreeRate" },
    { ModulatorLfo2, "Lfo2Amount1" },
    { ModulatorLfo2, "Lfo2Amount2" },
    { ModulatorLfo1, "Lfo1FreeRate" },
    { ModulatorLfo1, "Lfo1Amount1" },
    { ModulatorLfo1, "Lfo1Amount2" },
    { ModulatorEnvelope, "EnvelopeAmount1" },
    { ModulatorEnvelope, "EnvelopeAmount2" },
    { ModulatorEnvelope, "TimeRatio" },
    { ModulatorMotionSeq, "MotionSeqAmount1" },
    { ModulatorMotionSeq, "MotionSeqAmount2" },
};

size_t rankIndex(EModulator modulator) noexcept
{
    const int32_t rank = (int32_t) modulator;
    if (rank <= 0)
        return 0;
    return rank >= (int32_t) modulatorCount ? modulatorCount - 1 : (size_t) rank;
}
} // namespace

ModulationDestinations::ModulationDestinations(EModulator modulator)
{
    for (const ReachableSetting& setting : reachableSettings)
        if ((int32_t) setting.owner < (int32_t) modulator)
            add(setting.name, 1.0f, 1.0f);
}

ModulationDestinationGroup& ModulationDestinations::shared(EModulator modulator)
{
    static const std::array<ModulationDestinationGroup*, modulatorCount> lists = {
        new BaseDestinations(),
        new ModulationDestinations(ModulatorLfo1),
        new ModulationDestinations(ModulatorEnvelope),
        new ModulationDestinations(ModulatorMotionSeq),
        new ModulationDestinations(ModulatorPerformance),
    };
    return *lists[rankIndex(modulator)];
}
