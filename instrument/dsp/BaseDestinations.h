#pragma once

#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

// The destinations every modulator offers: pitch, vibrato, the FM routing, volume and pan, the
// four operators, the drive, waveshaper and filter. Entry names are the parameter names they
// modulate, except "None", "Pitch" and "Pan", which the voice resolves itself.
class BaseDestinations : public ModulationDestinationGroup
{
public:
    BaseDestinations();
    virtual ~BaseDestinations() = default;

    const float pitchDepth;
    const float coarseDepth;

    // The shared base list (the one the second LFO offers).
    static const BaseDestinations& instance();
};
