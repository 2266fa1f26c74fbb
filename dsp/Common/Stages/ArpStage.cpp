/*
 * Turns the kernel's parameter ids into arpeggiator settings, and on each sub-block chooses the
 * step length and host lock from the sync mode. It then runs the clock into clockBlock and lets
 * the arpeggiator read those pulses. init, restart and updateContext each run the SyncStage part
 * first and then the arpeggiator. Settings that change the note sequence rebuild it.
 */
#include "dsp/Common/Stages/ArpStage.h"

#include <algorithm>
#include <cmath>

namespace
{
// nearest(v) of the parameter model (halves away from zero, single precision), defined for
// every input: values reach updateParameter unclamped, and a NaN is 0.
int32_t nearest(float v) noexcept
{
    // A NaN has no rounding, so it maps to 0.
    if (std::isnan(v))
        return 0;
    // The clamp keeps the cast inside int32 range. Halves go away from zero: 2.5 gives 3 and -2.5
    // gives -3.
    return (int32_t) std::round(std::clamp(v, -1.0e9f, 1.0e9f));
}

// Zero, negatives, NaN and infinities all fail.
bool isPositive(float v) noexcept { return v > 0.0f && std::isfinite(v); }
} // namespace

ArpStage::ArpStage(KrelixDSP::ArpeggiatorPlayModeList playModes) : arpeggiator(std::move(playModes)) {}

void ArpStage::init(double sampleRate)
{
    SyncStage::init(sampleRate);
    arpeggiator.init(1, sampleRate);
}

void ArpStage::restart()
{
    SyncStage::restart();
    arpeggiator.restart();
}

void ArpStage::updateContext(MusicalContextStruct context, TransportStateStruct transport)
{
    SyncStage::updateContext(context, transport);
    arpeggiator.updateContext(context, transport);
}

void ArpStage::updateParameter(unsigned long id, float value)
{
    uint64_t index = 0;
    if (!findLocalIndex(id, index))
        return;

    auto& arp = arpeggiator;
    // The note sequence is rebuilt only when the value really changes, so a repeated value costs
    // nothing. Sync mode, gate and repeats never rebuild it.
    auto setAndRebuild = [&arp](auto& field, auto newValue) {
        if (field == newValue)
            return;
        field = newValue;
        arp.computeArpNotes();
    };

    switch (index)
    {
        case 0:
            syncMode = nearest(value);
            break;
        case 1:
            // A gate of 0 (or not a number) would end a note on the sample it starts.
            arp.gate = (double) value / 100.0 > 0.01 ? (double) value / 100.0 : 0.01;
            break;
        case 2:
        {
            // The index never points past the list, whatever value arrives.
            const int32_t last = std::max<int32_t>((int32_t) arp.playModes.size() - 1, 0);
            // With four play modes, 7.6 rounds to 8 and clamps to 3. An empty list gives index 0.
            setAndRebuild(arp.playModeIndex, (uint32_t) std::clamp(nearest(value), 0, last));
            break;
        }
        case 3:
            setAndRebuild(arp.octaveRange, (int64_t) nearest(value));
            break;
        case 4:
            arp.stepRepeats = nearest(value);
            break;
        case 5:
            // The switches take any nonzero rounded value as on, so 0.4 is off.
            setAndRebuild(arp.chord, nearest(value) != 0);
            break;
        case 6:
            setAndRebuild(arp.reversedSwitch, nearest(value) != 0);
            break;
        case 7:
            setAndRebuild(arp.thereAndBackSwitch, nearest(value) != 0);
            break;
        default:
            break;
    }
}

void ArpStage::process(unsigned long frames, unsigned long offset, const float* syncRatio, const float* freeRate,
                       const float* swing, const float* chance)
{
    // A ratio of 0 would make the steps per quarter infinite, a rate of 0 a pulse every sample.
    if (syncRatio != nullptr && isPositive(syncRatio[0]))
        syncRatioValue = syncRatio[0];
    if (freeRate != nullptr && isPositive(freeRate[0]))
        freeRateValue = freeRate[0];
    const float c = syncRatio != nullptr ? syncRatioValue : 1.0f;
    const float free = freeRate != nullptr ? freeRateValue : 250.0f;

    // This is milliseconds per whole note times the ratio. At 120 BPM a ratio of 0.25 gives 500
    // ms.
    const auto tempoStep = (float) ((double) c * (60.0 / tempo * 1000.0 * 4.0));
    bool locked = false;
    float step = free;
    // Mode 2 locks to the host only while it plays. Mode 1 uses the tempo rate unlocked, and any
    // other value uses the free rate.
    if (syncMode == 2)
    {
        locked = playing;
        step = tempoStep;
    }
    else if (syncMode == 1)
        step = tempoStep;

    // A ratio of 0.25 gives 1 step per quarter, and 0.0625 gives 4.
    const double stepsPerQuarter = 1.0 / (4.0 * (double) c);
    clock.sync = arpeggiator.sync = locked;
    clock.rate = arpeggiator.rate = step;
    clock.stepsPerQuarter = arpeggiator.stepsPerQuarter = stepsPerQuarter;

    if (chance != nullptr && !std::isnan(chance[0]))
        arpeggiator.chance = std::clamp((double) chance[0], 0.0, 100.0);
    if (swing != nullptr && !std::isnan(swing[0]))
        clock.swing = std::clamp(((double) swing[0] - 50.0) * 2.0 / 100.0, -1.0, 1.0);

    // The clock runs on every call, enabled or not. The arpeggiator gets offset 0 on the
    // sub-block's pulses.
    clock.process(clockBlock.get(), frames, offset, nullptr);
    if (enabled)
        arpeggiator.process(clockBlock.get(), frames, 0, nullptr);
}
