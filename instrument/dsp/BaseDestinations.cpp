/*
 * Fills in the list of destinations that modulators offer, one add or addSym call per target, in a
 * fixed order. instance hands out the list registered for the second LFO, seen through this type,
 * as the common base list.
 */
#include "instrument/dsp/BaseDestinations.h"

#include "instrument/dsp/ModulationDestinations.h"

// coarseDepth is stored once and reused by all four operator coarse entries, and pitchDepth by the
// Pitch entry.
BaseDestinations::BaseDestinations() : pitchDepth(0.12f), coarseDepth(0.6f)
{
    add("None", 0.0f, 1.0f);
    add("Pitch", pitchDepth, 1000.0f);
    add("VibratoAmount", 0.005f, 1.0f);
    add("Feedback", 1.0f, 1.0f);
    add("Algorithm", 1.0f, 1.0f);
    // Volume and Pan use addSym where every other entry uses add.
    addSym("Volume", 0.0f, 2.0f);
    addSym("Pan", -1.0f, 1.0f);
    add("Operator1Coarse", coarseDepth, 1.0f);
    add("Operator1Fine", 0.5f, 1.0f);
    add("Operator1FixedFrequency", 5.0f, 1.0f);
    add("Operator1Multiplier", 0.005f, 1.0f);
    add("Operator1Volume", 0.01f, 1.0f);
    add("Operator2Coarse", coarseDepth, 1.0f);
    add("Operator2Fine", 0.5f, 1.0f);
    add("Operator2FixedFrequency", 5.0f, 1.0f);
    add("Operator2Multiplier", 0.005f, 1.0f);
    add("Operator2Volume", 0.01f, 1.0f);
    add("Operator3Coarse", coarseDepth, 1.0f);
    add("Operator3Fine", 0.5f, 1.0f);
    add("Operator3FixedFrequency", 5.0f, 1.0f);
    add("Operator3Multiplier", 0.005f, 1.0f);
    add("Operator3Volume", 0.01f, 1.0f);
    add("Operator4Coarse", coarseDepth, 1.0f);
    add("Operator4Fine", 0.5f, 1.0f);
    add("Operator4FixedFrequency", 5.0f, 1.0f);
    add("Operator4Multiplier", 0.005f, 1.0f);
    add("Operator4Volume", 0.01f, 1.0f);
    add("Drive", 1.0f, 1.0f);
    add("WaveshaperBlend", 1.0f, 1.0f);
    add("WaveshaperOffset", 1.0f, 1.0f);
    add("WaveshaperDepth", 1.0f, 1.0f);
    add("WaveshaperPeriod", 1.0f, 1.0f);
    add("WaveshaperStrength", 1.0f, 1.0f);
    add("FilterCutoff", 1.0f, 1.0f);
    add("FilterResonance", 1.0f, 1.0f);
}

const BaseDestinations& BaseDestinations::instance()
{
    // The cast relies on the destination group registered for ModulatorLfo2 being a
    // BaseDestinations object.
    return static_cast<const BaseDestinations&>(ModulationDestinations::shared(ModulatorLfo2));
}
