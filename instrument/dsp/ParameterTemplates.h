#pragma once

#include "dsp/Common/Parameters/GenericTemplates.h"

namespace KrelixFm
{
// The instrument's full set of parameter shapes: the family's generic templates followed by the
// FM-specific ones. The catalogue builds one while it fills itself and copies from it, so the set
// lives only as long as that constructor; the destination lists its selectors point to are the
// program-wide shared lists and outlive it.
class ParameterTemplates : public GenericTemplates
{
public:
    ParameterTemplates();
    ~ParameterTemplates() override;

    ParameterTemplate coarse;
    ParameterTemplate fine;
    ParameterTemplate multiplier;
    ParameterTemplate fixedFrequency;
    SyncRateParameterTemplate lfoSyncRate;
    ParameterTemplate lfo1Destination;
    ParameterTemplate lfo2Destination;
    ParameterTemplate envelopeDestination;
    ParameterTemplate motionSeqDestination;
    ParameterTemplate performanceDestination;
    ParameterTemplate filterType;
    ParameterTemplate filterKeyboard;
    ParameterTemplate drive;
    ParameterTemplate waveshaperAlgorithm;
    ParameterTemplate stepsPerBeat;
    ParameterTemplate chorusTime;
    ParameterTemplate chorusFeedback;
    ParameterTemplate chorusRate;
    ParameterTemplate tremoloRate;
    ParameterTemplate delayFreeTime;
    SyncRateParameterTemplate delaySyncTime;
    ParameterTemplate delayFeedback;
    ParameterTemplate reverbLength;
    ParameterTemplate reverbColor;
    ParameterTemplate reverbPreDelay;
    ParameterTemplate reverbLowCut;
};
} // namespace KrelixFm
