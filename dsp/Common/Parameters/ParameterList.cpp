/*
 * Builds and looks up the parameters of one instrument, then drives their ramps each block. Each
 * add call wraps a parameter and passes it to claimSlot, which checks the name and id and files it
 * under its id. DSP parameters are also recorded by id and in the order they were added, and any
 * ramp they have is wired to the shared posted counter. Per block, prepareParameters retargets the
 * ramps only when that counter has moved, and checkOutBuffers starts a block on the buffer list
 * and hands over the block of each ramp that is not at rest.
 */
#include "dsp/Common/Parameters/ParameterList.h"

#include "dsp/Common/Assert.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Common/Parameters/SyncRateParameter.h"

// Both id tables are sized to idCount up front, so every id below it has a slot from the start,
// null until claimed; dspParameters only reserves, since it grows in add order.
ParameterList::ParameterList(size_t idCount) : idTable(idCount), dspById(idCount)
{
    dspParameters.reserve(idCount);
}

ParameterList::~ParameterList() = default;

std::vector<int64_t> ParameterList::getUnrandomizable() { return {}; }

bool ParameterList::displayModulations() { return true; }

Parameter* ParameterList::add(int32_t id, const std::string& name, float minimum, float maximum, float defaultValue,
                              ParameterUnit unit, const std::vector<ParameterFlags>& flags, float scale)
{
    return addDSPParameter(std::make_unique<Parameter>(id, name, minimum, maximum, defaultValue, unit, flags, scale));
}

Parameter* ParameterList::addTemplate(int32_t id, const std::string& name, const ParameterTemplate& source,
                                      float defaultValue, int32_t feedbackValueCount)
{
    return addDSPParameter(std::make_unique<Parameter>(id, name, source, defaultValue, feedbackValueCount));
}

SyncRateParameter* ParameterList::addTemplate(int32_t id, const std::string& name,
                                              const SyncRateParameterTemplate& source, KrelixDSP::SyncRate defaultRate,
                                              int32_t feedbackValueCount)
{
    auto parameter = std::make_unique<SyncRateParameter>(id, name, source, defaultRate, feedbackValueCount);
    // The typed pointer is taken before the move, which empties the unique_ptr, and
    // addDSPParameter returns only a Parameter*.
    SyncRateParameter* added = parameter.get();
    addDSPParameter(std::move(parameter));
    return added;
}

ParameterUI* ParameterList::addUI(int32_t id, const std::string& name, int32_t feedbackValueCount)
{
    auto parameter = std::make_unique<ParameterUI>(id, name, feedbackValueCount);
    ParameterUI* added = parameter.get();
    claimSlot(id, std::move(parameter));
    return added;
}

Parameter* ParameterList::addDSPParameter(std::unique_ptr<Parameter> parameter)
{
    // The raw pointer stays valid after the move because idTable then owns the object.
    Parameter* added = parameter.get();
    // claimSlot's checks run before the parameter enters dspById or dspParameters.
    claimSlot(added->id, std::move(parameter));
    // Only a parameter that has a ramp is wired to the posted counter.
    if (ParameterRamper* ramper = added->value.getRamper())
        ramper->setPostSignal(&posted);
    // The id needs no range check here: claimSlot has already required it to lie inside idTable,
    // and dspById has the same size.
    dspById[(size_t) added->id] = added;
    dspParameters.push_back(added);
    return added;
}

void ParameterList::claimSlot(int32_t id, std::unique_ptr<ParameterBase> parameter)
{
    SPRAX_REQUIRE(parameter->name.find(':') == std::string::npos, "Parameter names must not contain ':'.");
    SPRAX_REQUIRE(id >= 0 && (size_t) id < idTable.size(), "Parameter id outside the list.");
    // A second parameter under one id would leave the first one dangling in the DSP order.
    SPRAX_REQUIRE(idTable[(size_t) id] == nullptr, "Parameter id added twice.");
    idTable[(size_t) id] = std::move(parameter);
}

ParameterBase* ParameterList::getParameterById(int32_t id) const noexcept
{
    if (id < 0 || (size_t) id >= idTable.size())
        return nullptr;
    return idTable[(size_t) id].get();
}

ParameterBase* ParameterList::getParameter(const std::string& name) const noexcept
{
    // A linear scan from id 0, so of two parameters with the same name the lower id is found.
    for (const auto& parameter : idTable)
        if (parameter != nullptr && parameter->name == name)
            return parameter.get();
    return nullptr;
}

void ParameterList::prepareParameters() noexcept
{
    // Acquire pairs with the release in postValue: a count seen here has its ramp's count behind it.
    const uint32_t count = posted.load(std::memory_order_acquire);
    // Equality is the only test, so a counter that wraps past the uint32 range still reads as
    // moved unless exactly a multiple of 2^32 posts fell between calls.
    if (count == postedSeen)
        return;
    postedSeen = count;
    // Once anything is posted, every DSP parameter is prepared, not just the one posted to: with
    // postedSeen at 7 and count at 9, the whole list runs.
    for (Parameter* parameter : dspParameters)
        parameter->prepare(rampLength);
}

void ParameterList::endRamps() noexcept
{
    for (Parameter* parameter : dspParameters)
        if (ParameterRamper* ramper = parameter->value.getRamper())
            ramper->endRamp();
}

void ParameterList::checkOutBuffers(size_t frames, ParameterBufferList& buffers)
{
    // beginBlock comes first, so every copy goes stale and the block length is set before any
    // writeAt.
    buffers.beginBlock(frames);
    for (Parameter* parameter : dspParameters)
    {
        // A ramp at rest hands back the block it handed out last, held as it was then.
        const ParameterRamper* ramper = parameter->value.getRamper();
        // A skipped parameter gets no writeAt, so the buffer list keeps its earlier block and held
        // mark; a null block from checkoutValue likewise writes nothing.
        if (ramper == nullptr || ramper->restsAt(frames))
            continue;
        bool changed = false;
        if (float* block = parameter->checkoutValue(frames, changed))
            buffers.writeAt((size_t) parameter->id, block, changed, frames, parameter->isHeld());
    }
}
