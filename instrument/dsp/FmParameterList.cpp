/*
 * Builds the FM instrument's parameter catalogue. The constructor sizes the base ParameterList
 * with idCount, then registers the parameters one after another in a fixed sequence: most through
 * addTemplate with a shared shape from KrelixFm::ParameterTemplates plus a default, some through
 * add with an explicit minimum, maximum, default, unit and flags, and display entries through
 * addUI. Two local helpers compute values the registrations need: a destination's position as a
 * float default, and the two-digit suffix of the motion-sequence step names. getFavourites and
 * getUnrandomizable then return fixed lists of ids registered here.
 */
#include "instrument/dsp/FmParameterList.h"

#include "instrument/dsp/BaseDestinations.h"
#include "instrument/dsp/FmParameterIds.h"
#include "instrument/dsp/ParameterTemplates.h"

#include <string>

namespace
{
using KrelixDSP::SyncRate;

// The index of the first destination of that name, or "None" (0) when there is none.
float destinationIndex(const ModulationDestinationGroup& group, const std::string& name)
{
    // A linear scan from the front, so with duplicate names the lowest index wins. The index is
    // returned as a float because it is used directly as a parameter default; if the name sits at
    // position 5, the default becomes 5.0f.
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i].name == name)
            return (float) i;
    return 0.0f;
}

// Pads single digits with a leading zero: 7 gives "07" and 16 gives "16". It is only called with
// the step numbers 1 to 16.
std::string twoDigits(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}
} // namespace

// idCount comes from the header and sizes the base list before any parameter is added.
FmParameterList::FmParameterList() : ParameterList(idCount)
{
    // Each template member bundles the shape several parameters share, so a parameter's range,
    // unit and smoothing live in the template rather than at its call site.
    const KrelixFm::ParameterTemplates t;
    // Slots for the kernel to show modulated values in, for the parameters it modulates.
    const int32_t shown = displayModulations() ? 1 : 0;

    // The last argument is `shown` for the parameters the kernel modulates and 0 for the rest;
    // when displayModulations() is false, every one of them gets 0.
    addTemplate(Volume, "Volume", t.volume, 0.0f, 0);
    // Registered through addUI, so this list gives it no range or default.
    addUI(Peak, "Peak", 2);
    // Arguments after the name are minimum, maximum and default: a bend range of 1 to 12 in whole
    // steps, starting at 2, and not smoothed.
    add(PitchBend, "PitchBend", 1.0f, 12.0f, 2.0f, UnitInteger, { NotSmoothed });
    addTemplate(Glide, "Glide", t.glide, 0.0f, 0);
    addTemplate(Retrigger, "Retrigger", t.onOff, 1.0f, 0);
    addTemplate(PolyMode, "PolyMode", t.onOff, 1.0f, 0);
    addTemplate(VibratoSpeed, "VibratoSpeed", t.vibratoSpeed, 8.0f, 0);
    addTemplate(VibratoAmount, "VibratoAmount", t.percentScaled, 0.0f, shown);
    addTemplate(VelocityFiltersLevel, "VelocityFiltersLevel", t.percentImmediate, 20.0f, 0);
    addTemplate(VelocityModEnvLevel, "VelocityModEnvLevel", t.percentImmediate, 0.0f, 0);

    addTemplate(ModWheelAmount1, "ModWheelAmount1", t.bipolarPercent, 100.0f, 0);
    // The default is wherever "VibratoAmount" sits in BaseDestinations. If that destination is
    // renamed or removed, the default silently becomes 0, and reordering that group changes the
    // stored default.
    addTemplate(ModWheelDestination1, "ModWheelDestination1", t.performanceDestination,
                destinationIndex(BaseDestinations::instance(), "VibratoAmount"), 0);
    addTemplate(ModWheelAmount2, "ModWheelAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(ModWheelDestination2, "ModWheelDestination2", t.performanceDestination, 0.0f, 0);
    addTemplate(PressureAmount1, "PressureAmount1", t.bipolarPercent, 0.0f, 0);
    addTemplate(PressureDestination1, "PressureDestination1", t.performanceDestination, 0.0f, 0);
    addTemplate(PressureAmount2, "PressureAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(PressureDestination2, "PressureDestination2", t.performanceDestination, 0.0f, 0);
    addTemplate(SlideAmount1, "SlideAmount1", t.bipolarPercent, 0.0f, 0);
    addTemplate(SlideDestination1, "SlideDestination1", t.performanceDestination, 0.0f, 0);
    addTemplate(SlideAmount2, "SlideAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(SlideDestination2, "SlideDestination2", t.performanceDestination, 0.0f, 0);

    addTemplate(ArpeggiatorState, "ArpeggiatorState", t.onOff, 0.0f, 0);
    addTemplate(ArpeggiatorPlayMode, "ArpeggiatorPlayMode", t.arpeggiatorPlayMode, 0.0f, 0);
    // Three integer modes, 0 to 2, unsmoothed. The LFO sync modes below use the same shape.
    add(ArpeggiatorSyncMode, "ArpeggiatorSyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(ArpeggiatorFreeRate, "ArpeggiatorFreeRate", t.arpeggiatorFreeRate, 250.0f, 0);
    // Sync-rate defaults are passed as a SyncRate pair rather than a float, so they go through a
    // different addTemplate overload.
    addTemplate(ArpeggiatorSyncRate, "ArpeggiatorSyncRate", t.arpeggiatorSyncRate, SyncRate { 1, 16 }, 0);
    add(ArpeggiatorOctaveRange, "ArpeggiatorOctaveRange", 0.0f, 5.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(ArpeggiatorGate, "ArpeggiatorGate", t.percentImmediate, 50.0f, 0);
    addTemplate(ArpeggiatorRepeat, "ArpeggiatorRepeat", t.arpeggiatorRepeat, 1.0f, 0);

    // The four operator blocks register the same eleven parameters in the same order with the same
    // defaults. Only the operator volume differs: 0, -12, -36 and -90.
    addTemplate(Operator1AmpAttack, "Operator1AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(Operator1AmpDecay, "Operator1AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(Operator1AmpSustain, "Operator1AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(Operator1AmpRelease, "Operator1AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(Operator1Mode, "Operator1Mode", t.onOff, 0.0f, 0);
    addTemplate(Operator1Coarse, "Operator1Coarse", t.coarse, 1.0f, shown);
    addTemplate(Operator1Fine, "Operator1Fine", t.fine, 0.0f, shown);
    addTemplate(Operator1FixedFrequency, "Operator1FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(Operator1Multiplier, "Operator1Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(Operator1Velocity, "Operator1Velocity", t.percentImmediate, 0.0f, 0);
    addTemplate(Operator1Volume, "Operator1Volume", t.operatorVolume, 0.0f, shown);

    addTemplate(Operator2AmpAttack, "Operator2AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(Operator2AmpDecay, "Operator2AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(Operator2AmpSustain, "Operator2AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(Operator2AmpRelease, "Operator2AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(Operator2Mode, "Operator2Mode", t.onOff, 0.0f, 0);
    addTemplate(Operator2Coarse, "Operator2Coarse", t.coarse, 1.0f, shown);
    addTemplate(Operator2Fine, "Operator2Fine", t.fine, 0.0f, shown);
    addTemplate(Operator2FixedFrequency, "Operator2FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(Operator2Multiplier, "Operator2Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(Operator2Velocity, "Operator2Velocity", t.percentImmediate, 0.0f, 0);
    addTemplate(Operator2Volume, "Operator2Volume", t.operatorVolume, -12.0f, shown);

    addTemplate(Operator3AmpAttack, "Operator3AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(Operator3AmpDecay, "Operator3AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(Operator3AmpSustain, "Operator3AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(Operator3AmpRelease, "Operator3AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(Operator3Mode, "Operator3Mode", t.onOff, 0.0f, 0);
    addTemplate(Operator3Coarse, "Operator3Coarse", t.coarse, 1.0f, shown);
    addTemplate(Operator3Fine, "Operator3Fine", t.fine, 0.0f, shown);
    addTemplate(Operator3FixedFrequency, "Operator3FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(Operator3Multiplier, "Operator3Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(Operator3Velocity, "Operator3Velocity", t.percentImmediate, 0.0f, 0);
    addTemplate(Operator3Volume, "Operator3Volume", t.operatorVolume, -36.0f, shown);

    addTemplate(Operator4AmpAttack, "Operator4AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(Operator4AmpDecay, "Operator4AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(Operator4AmpSustain, "Operator4AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(Operator4AmpRelease, "Operator4AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(Operator4Mode, "Operator4Mode", t.onOff, 0.0f, 0);
    addTemplate(Operator4Coarse, "Operator4Coarse", t.coarse, 1.0f, shown);
    addTemplate(Operator4Fine, "Operator4Fine", t.fine, 0.0f, shown);
    addTemplate(Operator4FixedFrequency, "Operator4FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(Operator4Multiplier, "Operator4Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(Operator4Velocity, "Operator4Velocity", t.percentImmediate, 0.0f, 0);
    // The fourth operator's default volume is the lowest of the four, at -90.
    addTemplate(Operator4Volume, "Operator4Volume", t.operatorVolume, -90.0f, shown);

    addTemplate(Feedback, "Feedback", t.percentScaled, 0.0f, shown);
    // Algorithm is shown with its modulated value like the other kernel-modulated controls, while
    // Octave and Tune below never are.
    addTemplate(Algorithm, "Algorithm", t.algorithm, 0.0f, shown);
    addTemplate(TimeRatio, "TimeRatio", t.bipolarPercentScaled, 0.0f, shown);
    addTemplate(Octave, "Octave", t.octave, 0.0f, 0);
    addTemplate(Tune, "Tune", t.tune, 0.0f, 0);
    // This global Fine shares the operators' fine template but is a separate id. It is the one
    // getUnrandomizable protects.
    addTemplate(Fine, "Fine", t.fine, 0.0f, 0);

    addTemplate(WaveshaperState, "WaveshaperState", t.onOff, 0.0f, 0);
    addTemplate(Drive, "Drive", t.drive, 0.0f, shown);
    addTemplate(WaveshaperBlend, "WaveshaperBlend", t.percent, 100.0f, shown);
    addTemplate(WaveshaperAlgorithm, "WaveshaperAlgorithm", t.waveshaperAlgorithm, 2.0f, 0);
    addUI(WaveshaperView, "WaveshaperView", 0);
    addTemplate(WaveshaperStrength, "WaveshaperStrength", t.unitInterval, 0.2f, shown);
    addTemplate(WaveshaperDepth, "WaveshaperDepth", t.unitInterval, 0.0f, shown);
    addTemplate(WaveshaperPeriod, "WaveshaperPeriod", t.unitInterval, 0.1f, shown);
    addTemplate(WaveshaperOffset, "WaveshaperOffset", t.bipolarPercent, 0.0f, shown);

    addTemplate(FilterState, "FilterState", t.onOff, 0.0f, 0);
    addTemplate(FilterType, "FilterType", t.filterType, 0.0f, 0);
    // Cutoff defaults to 6000 and resonance to -6 in their templates' units. The filter sustain,
    // like every sustain here, defaults to 0.85 on the unit interval.
    addTemplate(FilterCutoff, "FilterCutoff", t.filterCutoff, 6000.0f, shown);
    addTemplate(FilterResonance, "FilterResonance", t.filterResonance, -6.0f, shown);
    addTemplate(FilterEnvelope, "FilterEnvelope", t.bipolarPercent, 0.0f, 0);
    addTemplate(FilterKeyboard, "FilterKeyboard", t.filterKeyboard, 0.0f, 0);
    addTemplate(DoubleFilter, "DoubleFilter", t.onOff, 0.0f, 0);
    addTemplate(FilterAttack, "FilterAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(FilterDecay, "FilterDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(FilterSustain, "FilterSustain", t.unitInterval, 0.85f, 0);
    addTemplate(FilterRelease, "FilterRelease", t.envelopeTime, 500.0f, shown);

    add(Lfo1SyncMode, "Lfo1SyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(Lfo1SyncRate, "Lfo1SyncRate", t.lfoSyncRate, SyncRate { 1, 2 }, shown);
    addTemplate(Lfo1SyncOffset, "Lfo1SyncOffset", t.percent, 0.0f, 0);
    addTemplate(Lfo1FreeRate, "Lfo1FreeRate", t.lfoFreeRate, 1.0f, shown);
    // The waveform is an integer choice from 0 to 5, six values, and is never smoothed, so a
    // change takes effect at once.
    add(Lfo1Waveform, "Lfo1Waveform", 0.0f, 5.0f, 0.0f, UnitInteger, { NotSmoothed });
    addUI(Lfo1Meter, "Lfo1Meter", 1);
    addTemplate(Lfo1Amount1, "Lfo1Amount1", t.bipolarPercent, 0.0f, shown);
    // LFO 1 and LFO 2 draw their destinations from separate templates, lfo1Destination and
    // lfo2Destination, so their destination choices can differ.
    addTemplate(Lfo1Destination1, "Lfo1Destination1", t.lfo1Destination, 0.0f, 0);
    addTemplate(Lfo1Amount2, "Lfo1Amount2", t.bipolarPercent, 0.0f, shown);
    addTemplate(Lfo1Destination2, "Lfo1Destination2", t.lfo1Destination, 0.0f, 0);

    add(Lfo2SyncMode, "Lfo2SyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(Lfo2SyncRate, "Lfo2SyncRate", t.lfoSyncRate, SyncRate { 1, 2 }, shown);
    addTemplate(Lfo2SyncOffset, "Lfo2SyncOffset", t.percent, 0.0f, 0);
    addTemplate(Lfo2FreeRate, "Lfo2FreeRate", t.lfoFreeRate, 1.0f, shown);
    add(Lfo2Waveform, "Lfo2Waveform", 0.0f, 5.0f, 0.0f, UnitInteger, { NotSmoothed });
    addUI(Lfo2Meter, "Lfo2Meter", 1);
    addTemplate(Lfo2Amount1, "Lfo2Amount1", t.bipolarPercent, 0.0f, shown);
    addTemplate(Lfo2Destination1, "Lfo2Destination1", t.lfo2Destination, 0.0f, 0);
    addTemplate(Lfo2Amount2, "Lfo2Amount2", t.bipolarPercent, 0.0f, shown);
    addTemplate(Lfo2Destination2, "Lfo2Destination2", t.lfo2Destination, 0.0f, 0);

    addTemplate(EnvelopeAttack, "EnvelopeAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(EnvelopeDecay, "EnvelopeDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(EnvelopeSustain, "EnvelopeSustain", t.unitInterval, 0.85f, 0);
    addTemplate(EnvelopeRelease, "EnvelopeRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(EnvelopeAmount1, "EnvelopeAmount1", t.bipolarPercent, 0.0f, shown);
    addTemplate(EnvelopeDestination1, "EnvelopeDestination1", t.envelopeDestination, 0.0f, 0);
    addTemplate(EnvelopeAmount2, "EnvelopeAmount2", t.bipolarPercent, 0.0f, shown);
    addTemplate(EnvelopeDestination2, "EnvelopeDestination2", t.envelopeDestination, 0.0f, 0);

    addTemplate(MotionSeqState, "MotionSeqState", t.onOff, 0.0f, 0);
    addTemplate(MotionSeqMode, "MotionSeqMode", t.onOff, 0.0f, 0);
    // The length runs from 1 to 16 and defaults to 16, which matches the sixteen step parameters
    // registered below.
    add(MotionSeqLength, "MotionSeqLength", 1.0f, 16.0f, 16.0f, UnitInteger, { NotSmoothed });
    addTemplate(MotionSeqArpReset, "MotionSeqArpReset", t.onOff, 0.0f, 0);
    addTemplate(MotionSeqDispatch, "MotionSeqDispatch", t.onOff, 0.0f, 0);
    addTemplate(MotionSeqGridSnap, "MotionSeqGridSnap", t.onOff, 0.0f, 0);
    addTemplate(MotionSeqRandomness, "MotionSeqRandomness", t.percentImmediate, 0.0f, 0);
    addTemplate(MotionSeqStepsPerBeat, "MotionSeqStepsPerBeat", t.stepsPerBeat, 2.0f, 0);
    add(MotionSeqTrigForSteps, "MotionSeqTrigForSteps", 1.0f, 16.0f, 1.0f, UnitInteger, { NotSmoothed });
    // The step ids must be contiguous from MotionSeqStep01 in FmParameterIds. For step 9, the id
    // is MotionSeqStep01 + 8 and the name is "MotionSeqStep09". Each step ranges from 0 to 1,
    // defaults to 0.5, and is plain and unsmoothed.
    for (int step = 1; step <= 16; ++step)
        add(MotionSeqStep01 + step - 1, "MotionSeqStep" + twoDigits(step), 0.0f, 1.0f, 0.5f, UnitPlain,
            { NotSmoothed });
    addTemplate(MotionSeqAmount1, "MotionSeqAmount1", t.bipolarPercent, 0.0f, 0);
    addTemplate(MotionSeqDestination1, "MotionSeqDestination1", t.motionSeqDestination, 0.0f, 0);
    addTemplate(MotionSeqAmount2, "MotionSeqAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(MotionSeqDestination2, "MotionSeqDestination2", t.motionSeqDestination, 0.0f, 0);
    // The current step is a display entry added after the step values and routing, not beside the
    // other motion-sequence settings.
    addUI(MotionSeqCurrentStep, "MotionSeqCurrentStep", 1);

    addTemplate(ChorusState, "ChorusState", t.onOff, 0.0f, 0);
    addTemplate(ChorusTime, "ChorusTime", t.chorusTime, 15.0f, 0);
    addTemplate(ChorusFeedback, "ChorusFeedback", t.chorusFeedback, 0.0f, 0);
    addTemplate(ChorusRate, "ChorusRate", t.chorusRate, 1.0f, 0);
    addTemplate(ChorusDepth, "ChorusDepth", t.percent, 30.0f, 0);
    addTemplate(ChorusMix, "ChorusMix", t.percent, 50.0f, 0);

    addTemplate(TremoloState, "TremoloState", t.onOff, 0.0f, 0);
    addTemplate(TremoloRate, "TremoloRate", t.tremoloRate, 4.0f, 0);
    addTemplate(TremoloAmount, "TremoloAmount", t.percent, 50.0f, 0);

    addTemplate(DelayState, "DelayState", t.onOff, 0.0f, 0);
    addTemplate(DelayPingPong, "DelayPingPong", t.onOff, 1.0f, 0);
    // Unlike the arpeggiator and LFO sync modes, the delay's sync mode uses the two-state onOff
    // template and defaults to on.
    addTemplate(DelaySyncMode, "DelaySyncMode", t.onOff, 1.0f, 0);
    addTemplate(DelayFreeTime, "DelayFreeTime", t.delayFreeTime, 250.0f, 0);
    // The delay's sync time defaults to SyncRate {3, 16}, and its free time defaults to 250 in the
    // delayFreeTime template's units.
    addTemplate(DelaySyncTime, "DelaySyncTime", t.delaySyncTime, SyncRate { 3, 16 }, 0);
    addTemplate(DelayFeedback, "DelayFeedback", t.delayFeedback, 20.0f, 0);
    addTemplate(DelayMix, "DelayMix", t.percent, 50.0f, 0);
    addTemplate(DelayLowPass, "DelayLowPass", t.delayFilterFrequency, 10000.0f, 0);
    addTemplate(DelayHighPass, "DelayHighPass", t.delayFilterFrequency, 200.0f, 0);
    // DelayStereo defaults to 100 on the scaled bipolar template, whereas TimeRatio uses the same
    // template with a default of 0.
    addTemplate(DelayStereo, "DelayStereo", t.bipolarPercentScaled, 100.0f, 0);

    addTemplate(ReverbState, "ReverbState", t.onOff, 0.0f, 0);
    addTemplate(ReverbPreDelay, "ReverbPreDelay", t.reverbPreDelay, 10.0f, 0);
    addTemplate(ReverbLowCut, "ReverbLowCut", t.reverbLowCut, 200.0f, 0);
    addTemplate(ReverbLength, "ReverbLength", t.reverbLength, 2.3f, 0);
    addTemplate(ReverbColor, "ReverbColor", t.reverbColor, 3000.0f, 0);
    addTemplate(ReverbMix, "ReverbMix", t.percent, 50.0f, 0);
}

// Only Volume is marked as a favourite.
std::vector<int64_t> FmParameterList::getFavourites() { return { Volume }; }

// Randomization leaves these 18 ids as they are. Octave and Glide are not listed, so they can
// still be randomized even though Tune and Fine cannot.
std::vector<int64_t> FmParameterList::getUnrandomizable()
{
    // The player's setup rather than the sound: output level, bend range, velocity response, the
    // performance controllers' routing and the tuning.
    return {
        Volume, PitchBend, ModWheelAmount1, ModWheelAmount2, ModWheelDestination1, ModWheelDestination2,
        PressureAmount1, PressureAmount2, PressureDestination1, PressureDestination2, SlideAmount1, SlideAmount2,
        SlideDestination1, SlideDestination2, VelocityFiltersLevel, VelocityModEnvLevel, Tune, Fine
    };
}
