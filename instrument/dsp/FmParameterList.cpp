#include "instrument/dsp/FmParameterList.h"

#include "instrument/dsp/BaseDestinations.h"
#include "instrument/dsp/ParameterTemplates.h"

#include <string>

namespace
{
using KrelixDSP::SyncRate;

// The index of the first destination of that name, or "None" (0) when there is none.
float destinationIndex(const ModulationDestinationGroup& group, const std::string& name)
{
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i].name == name)
            return (float) i;
    return 0.0f;
}

std::string twoDigits(int number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}
} // namespace

FmParameterList::FmParameterList() : ParameterList(idCount)
{
    const KrelixFm::ParameterTemplates t;
    // Slots for the kernel to show modulated values in, for the parameters it modulates.
    const int32_t shown = displayModulations() ? 1 : 0;

    addTemplate(0, "Volume", t.volume, 0.0f, 0);
    addUI(1, "Peak", 2);
    add(3, "PitchBend", 1.0f, 12.0f, 2.0f, UnitInteger, { NotSmoothed });
    addTemplate(4, "Glide", t.glide, 0.0f, 0);
    addTemplate(5, "Retrigger", t.onOff, 1.0f, 0);
    addTemplate(2, "PolyMode", t.onOff, 1.0f, 0);
    addTemplate(6, "VibratoSpeed", t.vibratoSpeed, 8.0f, 0);
    addTemplate(7, "VibratoAmount", t.percentScaled, 0.0f, shown);
    addTemplate(8, "VelocityFiltersLevel", t.percentImmediate, 20.0f, 0);
    addTemplate(9, "VelocityModEnvLevel", t.percentImmediate, 0.0f, 0);

    addTemplate(11, "ModWheelAmount1", t.bipolarPercent, 100.0f, 0);
    addTemplate(10, "ModWheelDestination1", t.performanceDestination,
                destinationIndex(BaseDestinations::instance(), "VibratoAmount"), 0);
    addTemplate(13, "ModWheelAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(12, "ModWheelDestination2", t.performanceDestination, 0.0f, 0);
    addTemplate(15, "PressureAmount1", t.bipolarPercent, 0.0f, 0);
    addTemplate(14, "PressureDestination1", t.performanceDestination, 0.0f, 0);
    addTemplate(17, "PressureAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(16, "PressureDestination2", t.performanceDestination, 0.0f, 0);
    addTemplate(19, "SlideAmount1", t.bipolarPercent, 0.0f, 0);
    addTemplate(18, "SlideDestination1", t.performanceDestination, 0.0f, 0);
    addTemplate(21, "SlideAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(20, "SlideDestination2", t.performanceDestination, 0.0f, 0);

    addTemplate(22, "ArpeggiatorState", t.onOff, 0.0f, 0);
    addTemplate(26, "ArpeggiatorPlayMode", t.arpeggiatorPlayMode, 0.0f, 0);
    add(23, "ArpeggiatorSyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(25, "ArpeggiatorFreeRate", t.arpeggiatorFreeRate, 250.0f, 0);
    addTemplate(24, "ArpeggiatorSyncRate", t.arpeggiatorSyncRate, SyncRate { 1, 16 }, 0);
    add(27, "ArpeggiatorOctaveRange", 0.0f, 5.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(28, "ArpeggiatorGate", t.percentImmediate, 50.0f, 0);
    addTemplate(29, "ArpeggiatorRepeat", t.arpeggiatorRepeat, 1.0f, 0);

    addTemplate(37, "Operator1AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(38, "Operator1AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(39, "Operator1AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(40, "Operator1AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(30, "Operator1Mode", t.onOff, 0.0f, 0);
    addTemplate(31, "Operator1Coarse", t.coarse, 1.0f, shown);
    addTemplate(32, "Operator1Fine", t.fine, 0.0f, shown);
    addTemplate(33, "Operator1FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(34, "Operator1Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(35, "Operator1Velocity", t.percentImmediate, 0.0f, 0);
    addTemplate(36, "Operator1Volume", t.operatorVolume, 0.0f, shown);

    addTemplate(48, "Operator2AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(49, "Operator2AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(50, "Operator2AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(51, "Operator2AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(41, "Operator2Mode", t.onOff, 0.0f, 0);
    addTemplate(42, "Operator2Coarse", t.coarse, 1.0f, shown);
    addTemplate(43, "Operator2Fine", t.fine, 0.0f, shown);
    addTemplate(44, "Operator2FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(45, "Operator2Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(46, "Operator2Velocity", t.percentImmediate, 0.0f, 0);
    addTemplate(47, "Operator2Volume", t.operatorVolume, -12.0f, shown);

    addTemplate(59, "Operator3AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(60, "Operator3AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(61, "Operator3AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(62, "Operator3AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(52, "Operator3Mode", t.onOff, 0.0f, 0);
    addTemplate(53, "Operator3Coarse", t.coarse, 1.0f, shown);
    addTemplate(54, "Operator3Fine", t.fine, 0.0f, shown);
    addTemplate(55, "Operator3FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(56, "Operator3Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(57, "Operator3Velocity", t.percentImmediate, 0.0f, 0);
    addTemplate(58, "Operator3Volume", t.operatorVolume, -36.0f, shown);

    addTemplate(70, "Operator4AmpAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(71, "Operator4AmpDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(72, "Operator4AmpSustain", t.unitInterval, 0.85f, 0);
    addTemplate(73, "Operator4AmpRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(63, "Operator4Mode", t.onOff, 0.0f, 0);
    addTemplate(64, "Operator4Coarse", t.coarse, 1.0f, shown);
    addTemplate(65, "Operator4Fine", t.fine, 0.0f, shown);
    addTemplate(66, "Operator4FixedFrequency", t.fixedFrequency, 1000.0f, shown);
    addTemplate(67, "Operator4Multiplier", t.multiplier, 3.0f, shown);
    addTemplate(68, "Operator4Velocity", t.percentImmediate, 0.0f, 0);
    addTemplate(69, "Operator4Volume", t.operatorVolume, -90.0f, shown);

    addTemplate(74, "Feedback", t.percentScaled, 0.0f, shown);
    addTemplate(75, "Algorithm", t.algorithm, 0.0f, shown);
    addTemplate(76, "TimeRatio", t.bipolarPercentScaled, 0.0f, shown);
    addTemplate(77, "Octave", t.octave, 0.0f, 0);
    addTemplate(78, "Tune", t.tune, 0.0f, 0);
    addTemplate(79, "Fine", t.fine, 0.0f, 0);

    addTemplate(80, "WaveshaperState", t.onOff, 0.0f, 0);
    addTemplate(81, "Drive", t.drive, 0.0f, shown);
    addTemplate(82, "WaveshaperBlend", t.percent, 100.0f, shown);
    addTemplate(83, "WaveshaperAlgorithm", t.waveshaperAlgorithm, 2.0f, 0);
    addUI(84, "WaveshaperView", 0);
    addTemplate(85, "WaveshaperStrength", t.unitInterval, 0.2f, shown);
    addTemplate(86, "WaveshaperDepth", t.unitInterval, 0.0f, shown);
    addTemplate(87, "WaveshaperPeriod", t.unitInterval, 0.1f, shown);
    addTemplate(88, "WaveshaperOffset", t.bipolarPercent, 0.0f, shown);

    addTemplate(89, "FilterState", t.onOff, 0.0f, 0);
    addTemplate(90, "FilterType", t.filterType, 0.0f, 0);
    addTemplate(91, "FilterCutoff", t.filterCutoff, 6000.0f, shown);
    addTemplate(92, "FilterResonance", t.filterResonance, -6.0f, shown);
    addTemplate(93, "FilterEnvelope", t.bipolarPercent, 0.0f, 0);
    addTemplate(94, "FilterKeyboard", t.filterKeyboard, 0.0f, 0);
    addTemplate(95, "DoubleFilter", t.onOff, 0.0f, 0);
    addTemplate(96, "FilterAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(97, "FilterDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(98, "FilterSustain", t.unitInterval, 0.85f, 0);
    addTemplate(99, "FilterRelease", t.envelopeTime, 500.0f, shown);

    add(100, "Lfo1SyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(101, "Lfo1SyncRate", t.lfoSyncRate, SyncRate { 1, 2 }, shown);
    addTemplate(102, "Lfo1SyncOffset", t.percent, 0.0f, 0);
    addTemplate(103, "Lfo1FreeRate", t.lfoFreeRate, 1.0f, shown);
    add(104, "Lfo1Waveform", 0.0f, 5.0f, 0.0f, UnitInteger, { NotSmoothed });
    addUI(105, "Lfo1Meter", 1);
    addTemplate(107, "Lfo1Amount1", t.bipolarPercent, 0.0f, shown);
    addTemplate(106, "Lfo1Destination1", t.lfo1Destination, 0.0f, 0);
    addTemplate(109, "Lfo1Amount2", t.bipolarPercent, 0.0f, shown);
    addTemplate(108, "Lfo1Destination2", t.lfo1Destination, 0.0f, 0);

    add(110, "Lfo2SyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, { NotSmoothed });
    addTemplate(111, "Lfo2SyncRate", t.lfoSyncRate, SyncRate { 1, 2 }, shown);
    addTemplate(112, "Lfo2SyncOffset", t.percent, 0.0f, 0);
    addTemplate(113, "Lfo2FreeRate", t.lfoFreeRate, 1.0f, shown);
    add(114, "Lfo2Waveform", 0.0f, 5.0f, 0.0f, UnitInteger, { NotSmoothed });
    addUI(115, "Lfo2Meter", 1);
    addTemplate(117, "Lfo2Amount1", t.bipolarPercent, 0.0f, shown);
    addTemplate(116, "Lfo2Destination1", t.lfo2Destination, 0.0f, 0);
    addTemplate(119, "Lfo2Amount2", t.bipolarPercent, 0.0f, shown);
    addTemplate(118, "Lfo2Destination2", t.lfo2Destination, 0.0f, 0);

    addTemplate(120, "EnvelopeAttack", t.envelopeTime, 4.0f, shown);
    addTemplate(121, "EnvelopeDecay", t.envelopeTime, 100.0f, shown);
    addTemplate(122, "EnvelopeSustain", t.unitInterval, 0.85f, 0);
    addTemplate(123, "EnvelopeRelease", t.envelopeTime, 500.0f, shown);
    addTemplate(125, "EnvelopeAmount1", t.bipolarPercent, 0.0f, shown);
    addTemplate(124, "EnvelopeDestination1", t.envelopeDestination, 0.0f, 0);
    addTemplate(127, "EnvelopeAmount2", t.bipolarPercent, 0.0f, shown);
    addTemplate(126, "EnvelopeDestination2", t.envelopeDestination, 0.0f, 0);

    addTemplate(128, "MotionSeqState", t.onOff, 0.0f, 0);
    addTemplate(129, "MotionSeqMode", t.onOff, 0.0f, 0);
    add(130, "MotionSeqLength", 1.0f, 16.0f, 16.0f, UnitInteger, { NotSmoothed });
    addTemplate(131, "MotionSeqArpReset", t.onOff, 0.0f, 0);
    addTemplate(132, "MotionSeqDispatch", t.onOff, 0.0f, 0);
    addTemplate(133, "MotionSeqGridSnap", t.onOff, 0.0f, 0);
    addTemplate(136, "MotionSeqRandomness", t.percentImmediate, 0.0f, 0);
    addTemplate(134, "MotionSeqStepsPerBeat", t.stepsPerBeat, 2.0f, 0);
    add(135, "MotionSeqTrigForSteps", 1.0f, 16.0f, 1.0f, UnitInteger, { NotSmoothed });
    for (int step = 1; step <= 16; ++step)
        add(136 + step, "MotionSeqStep" + twoDigits(step), 0.0f, 1.0f, 0.5f, UnitPlain, { NotSmoothed });
    addTemplate(155, "MotionSeqAmount1", t.bipolarPercent, 0.0f, 0);
    addTemplate(154, "MotionSeqDestination1", t.motionSeqDestination, 0.0f, 0);
    addTemplate(157, "MotionSeqAmount2", t.bipolarPercent, 0.0f, 0);
    addTemplate(156, "MotionSeqDestination2", t.motionSeqDestination, 0.0f, 0);
    addUI(153, "MotionSeqCurrentStep", 1);

    addTemplate(158, "ChorusState", t.onOff, 0.0f, 0);
    addTemplate(159, "ChorusTime", t.chorusTime, 15.0f, 0);
    addTemplate(161, "ChorusFeedback", t.chorusFeedback, 0.0f, 0);
    addTemplate(160, "ChorusRate", t.chorusRate, 1.0f, 0);
    addTemplate(162, "ChorusDepth", t.percent, 30.0f, 0);
    addTemplate(163, "ChorusMix", t.percent, 50.0f, 0);

    addTemplate(164, "TremoloState", t.onOff, 0.0f, 0);
    addTemplate(165, "TremoloRate", t.tremoloRate, 4.0f, 0);
    addTemplate(166, "TremoloAmount", t.percent, 50.0f, 0);

    addTemplate(167, "DelayState", t.onOff, 0.0f, 0);
    addTemplate(168, "DelayPingPong", t.onOff, 1.0f, 0);
    addTemplate(169, "DelaySyncMode", t.onOff, 1.0f, 0);
    addTemplate(173, "DelayFreeTime", t.delayFreeTime, 250.0f, 0);
    addTemplate(174, "DelaySyncTime", t.delaySyncTime, SyncRate { 3, 16 }, 0);
    addTemplate(175, "DelayFeedback", t.delayFeedback, 20.0f, 0);
    addTemplate(176, "DelayMix", t.percent, 50.0f, 0);
    addTemplate(170, "DelayLowPass", t.delayFilterFrequency, 10000.0f, 0);
    addTemplate(171, "DelayHighPass", t.delayFilterFrequency, 200.0f, 0);
    addTemplate(172, "DelayStereo", t.bipolarPercentScaled, 100.0f, 0);

    addTemplate(177, "ReverbState", t.onOff, 0.0f, 0);
    addTemplate(178, "ReverbPreDelay", t.reverbPreDelay, 10.0f, 0);
    addTemplate(179, "ReverbLowCut", t.reverbLowCut, 200.0f, 0);
    addTemplate(180, "ReverbLength", t.reverbLength, 2.3f, 0);
    addTemplate(181, "ReverbColor", t.reverbColor, 3000.0f, 0);
    addTemplate(182, "ReverbMix", t.percent, 50.0f, 0);
}

std::vector<int64_t> FmParameterList::getFavourites() { return { 0 }; }

std::vector<int64_t> FmParameterList::getUnrandomizable()
{
    // The player's setup rather than the sound: output level, bend range, velocity response, the
    // performance controllers' routing and the tuning.
    return { 0, 3, 11, 13, 10, 12, 15, 17, 14, 16, 19, 21, 18, 20, 8, 9, 78, 79 };
}
