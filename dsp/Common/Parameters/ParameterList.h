#pragma once

#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterTemplate.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParameterBufferList;
class SyncRateParameter;

// Owns every parameter of one instrument, indexed by id, and keeps the DSP parameters in the
// order they were added: the order of ramp preparation, buffer check-out, randomisation and host
// parameter creation. Built once; afterwards only the per-block calls run, on the audio thread.
class ParameterList
{
public:
    explicit ParameterList(size_t idCount);
    virtual ~ParameterList();

    ParameterList(const ParameterList&) = delete;
    ParameterList& operator=(const ParameterList&) = delete;

    virtual std::vector<int64_t> getFavourites() = 0;
    virtual std::vector<int64_t> getUnrandomizable();
    virtual bool displayModulations();

    Parameter* add(int32_t id, const std::string& name, float minimum, float maximum, float defaultValue,
                   ParameterUnit unit, const std::vector<ParameterFlags>& flags, float scale = 1.0f);
    Parameter* addTemplate(int32_t id, const std::string& name, const ParameterTemplate& source, float defaultValue,
                           int32_t feedbackValueCount);
    SyncRateParameter* addTemplate(int32_t id, const std::string& name, const SyncRateParameterTemplate& source,
                                   KrelixDSP::SyncRate defaultRate, int32_t feedbackValueCount);
    ParameterUI* addUI(int32_t id, const std::string& name, int32_t feedbackValueCount);
    Parameter* addDSPParameter(std::unique_ptr<Parameter> parameter);

    // Null for an empty slot, a display-only entry or an id outside the table.
    Parameter* getDSPParameter(int32_t id) const noexcept
    {
        if (id < 0 || (size_t) id >= dspById.size())
            return nullptr;
        return dspById[(size_t) id];
    }
    // Any entry, display-only ones included; null for an empty slot or an id outside the table.
    ParameterBase* getParameterById(int32_t id) const noexcept;
    // The first parameter, from id 0 upward, whose name matches byte for byte.
    ParameterBase* getParameter(const std::string& name) const noexcept;

    // Re-targets ramps posted from other threads over the ramp length.
    void prepareParameters() noexcept;
    // Every smoothed parameter at its target at once.
    void endRamps() noexcept;
    // Advances every smoothed parameter's ramp by frames and hands its block to the buffer list,
    // which keeps the blocks of ramps at rest as they were.
    void checkOutBuffers(size_t frames, ParameterBufferList& buffers);

    size_t getIdCount() const noexcept { return idTable.size(); }
    const std::vector<Parameter*>& getDSPParameters() const noexcept { return dspParameters; }

    // Written by the kernel when it learns the sample rate.
    uint64_t rampLength = 0;

private:
    void claimSlot(int32_t id, std::unique_ptr<ParameterBase> parameter);

    std::vector<std::unique_ptr<ParameterBase>> idTable;
    std::vector<Parameter*> dspById; // the DSP parameters by id, null for empty and display-only slots
    std::vector<Parameter*> dspParameters;
    // Counted up by every value posted to a ramp (ParameterRamper::setPostSignal), and the count
    // the last preparation saw.
    std::atomic<uint32_t> posted { 0 };
    uint32_t postedSeen = 0;
};
