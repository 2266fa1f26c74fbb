#pragma once

#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModulationDestinationGroup;
class ParameterTemplate;

// How a value is shown and how the kernel converts it to the DSP domain. Codes above UnitDecibels
// are shown like UnitOther.
enum ParameterUnit : int32_t
{
    UnitPlain = 0,
    UnitInteger = 1,
    UnitOnOff = 2,
    UnitPercent = 3,
    UnitSeconds = 4,
    UnitMilliseconds = 5,
    UnitDegrees = 6,
    UnitRate = 7,
    UnitFrequency = 8,
    UnitOther = 9,
    UnitDecibels = 10,
};

enum ParameterFlags : int32_t
{
    NotSmoothed = 0x2,
    LinearFrequency = 0x4,
    DestinationSelector = 0x8,
    ShowHertz = 0x10,
    StoredAsText = 0x20,
    RawFeedback = 0x80,
    AlwaysShowFeedback = 0x100,
};

int32_t combineFlags(const std::vector<ParameterFlags>& flags) noexcept;

// Maps count values in place: a forward curve from 0..1 onto minimum..maximum, an inverse curve
// back. Null stands for the linear mapping.
using ValueCurve = void (*)(float minimum, float maximum, float* buffer, size_t count);
using IndexFormatter = std::string (*)(int32_t index);

class ParameterBase
{
public:
    ParameterBase(int32_t id, std::string name, int32_t feedbackValueCount);
    virtual ~ParameterBase() = default;

    ParameterBase(const ParameterBase&) = delete;
    ParameterBase& operator=(const ParameterBase&) = delete;

    const int32_t id;
    const std::string name;
    // Floats the kernel keeps for this parameter's display values.
    const int32_t feedbackValueCount;
};

// A value that exists only for display (meters, the sequencer's current step).
class ParameterUI : public ParameterBase
{
public:
    using ParameterBase::ParameterBase;
};

// A linear ramp and the block buffer that carries it to the audio code. Apart from postValue,
// every operation belongs to the thread that renders.
class ParameterRamper
{
public:
    static constexpr size_t capacity = SignalProcessing::maxFrames;

    ParameterRamper();

    // Re-targets from the current position, so the value never jumps while ramping; frames 0
    // jumps. Returns the target, rounded half away from zero when round is set.
    float startRamp(float value, uint64_t frames, bool round) noexcept;

    // The next frames samples of the ramp; sets changed whenever the buffer was rewritten. At
    // rest the buffer is written once per block length and then handed back untouched.
    float* getAndStep(size_t frames, bool& changed) noexcept
    {
        if (restsAt(frames))
            return buffer.get();
        return refill(frames, changed);
    }

    // Re-targets to the requested value over frames samples (frames 0 jumps), without rounding.
    // Unlike startRamp it never writes the requested value, so a value posted meanwhile survives.
    void rampToRequested(uint64_t frames) noexcept { retarget(getRequestedValue(), frames); }

    // Any thread: the audio thread picks the value up through takePostedChange at its next block.
    void postValue(float value) noexcept;
    // Counted up, after the ramp's own count, by every change postValue makes: the owner of many
    // ramps looks through them only when it has moved. Set before the ramp is shared; not owned.
    void setPostSignal(std::atomic<uint32_t>* signal) noexcept { postSignal = signal; }
    // Whether getAndStep(frames) would hand back the block it handed out last, untouched.
    bool restsAt(size_t frames) const noexcept { return remaining == 0 && constantFilled && frames == filledLength; }
    // True once for each posted change since the last call.
    bool takePostedChange() noexcept
    {
        const int32_t count = changeCounter.load(std::memory_order_acquire);
        if (count == seenCounter)
            return false;
        seenCounter = count;
        return true;
    }
    // Ends any ramp at the requested value; the next block is refilled.
    void jumpToRequested() noexcept { rampToRequested(0); }
    // Ends a ramp in progress at its target, as if its time had run out.
    void endRamp() noexcept
    {
        if (remaining > 0)
            retarget(target, 0);
    }
    // Whether the block getAndStep handed out last holds the target in every sample.
    bool isHeld() const noexcept { return remaining == 0 && constantFilled; }

    float getRequestedValue() const noexcept { return requestedValue.load(std::memory_order_relaxed); }
    // The first sample the next getAndStep gives.
    float getNextValue() const noexcept { return remaining > 0 ? (float) remaining * step + target : target; }
    float getTarget() const noexcept { return target; }
    float getStep() const noexcept { return step; }
    uint64_t getRemaining() const noexcept { return remaining; }
    int32_t getChangeCount() const noexcept { return changeCounter.load(std::memory_order_acquire); }
    const float* getBuffer() const noexcept { return buffer.get(); }

private:
    float* refill(size_t frames, bool& changed) noexcept;
    void retarget(float value, uint64_t frames) noexcept;

    std::atomic<float> requestedValue { 0.0f };
    float target = 0.0f;
    float step = 0.0f; // the value with n samples remaining is target + n * step
    uint64_t remaining = 0;
    std::atomic<int32_t> changeCounter { 0 };
    int32_t seenCounter = 0;
    bool constantFilled = false;
    uint64_t filledLength = 0;
    std::unique_ptr<float[]> buffer;
    std::atomic<uint32_t>* postSignal = nullptr;
};

// The value the audio code reads: ramped unless the parameter is unsmoothed.
class ParameterValue
{
public:
    ParameterValue(bool smoothed, bool rounded);

    // Re-targets a posted value over frames samples (no rounding).
    void prepare(uint64_t frames) noexcept
    {
        if (ramper && ramper->takePostedChange())
            ramper->rampToRequested(frames);
    }
    // The ramp's block, or null for an unsmoothed value (changed is then left alone).
    float* checkout(size_t frames, bool& changed) noexcept
    {
        return ramper ? ramper->getAndStep(frames, changed) : nullptr;
    }
    // Whether the block checked out last holds one value throughout.
    bool isHeld() const noexcept { return ramper && ramper->isHeld(); }
    void init() noexcept;
    float getDSPValue() noexcept;
    float setValue(float value, uint64_t frames) noexcept;

    ParameterRamper* getRamper() noexcept { return ramper ? &*ramper : nullptr; }
    const ParameterRamper* getRamper() const noexcept { return ramper ? &*ramper : nullptr; }
    bool isRounded() const noexcept { return rounded; }

private:
    // Held inline: the per-block walk over all parameters reads it next to the parameter itself.
    std::optional<ParameterRamper> ramper;
    // The unsmoothed value, or the ramper's requested value as last read.
    float plainValue = 0.0f;
    bool rounded = false; // integer parameters ramp towards whole numbers
};

// An automatable value. Its UI value is what the host, presets and controls see (a number in
// minimum..maximum, or an index into the value list); its DSP value is what the audio code reads.
class Parameter : public ParameterBase
{
public:
    Parameter(int32_t id, std::string name, float minimum, float maximum, float defaultValue,
              ParameterUnit unit, const std::vector<ParameterFlags>& flags, float scale = 1.0f);
    Parameter(int32_t id, std::string name, const ParameterTemplate& source, float defaultValue,
              int32_t feedbackValueCount);
    ~Parameter() override;

    virtual std::string stringFromValue(float value) const;
    std::string stringWithDecimals(float value, int decimals) const;
    float stringToIntValue(const std::string& text) const;

    void prepare(uint64_t frames) noexcept { value.prepare(frames); }
    float* checkoutValue(size_t frames, bool& changed) noexcept { return value.checkout(frames, changed); }
    bool isHeld() const noexcept { return value.isHeld(); }
    void init() noexcept { value.init(); }
    float getDSPValue() noexcept { return value.getDSPValue(); }
    float getUIValue() noexcept;
    float setValue(float newValue, uint64_t frames) noexcept { return value.setValue(newValue, frames); }
    float convertValueForUI(float dspValue) const noexcept;

    // The list index nearest to x (the list runs up or down), trying hint first.
    float valueToIndex(float x, float hint) const noexcept;
    // In place, each search starting from the previous result; the last result stays in indexHint.
    void valueToIndex(float* buffer, size_t count) noexcept;
    // In place: whole indices, kept inside the list, replaced by their listed values.
    void indexToValue(float* buffer, size_t count) const noexcept;

    // The entry of a list of size entries that a value selects: rounded, and kept inside the list
    // whatever arrives (NaN and infinities included).
    static size_t entryIndex(float value, size_t size) noexcept;

    bool hasFlag(ParameterFlags flag) const noexcept { return (flags & flag) != 0; }
    bool isList() const noexcept { return !valueList.empty(); }

    const float minimum;
    const float maximum;
    const float defaultValue;
    const ParameterUnit unit;
    const int32_t flags;
    const float scale;
    const std::vector<float> valueList;
    const std::vector<std::string> valueNames;
    // For a list parameter, the last UI value the kernel was given, clamped to 0..maximum.
    float listUIValue = 0.0f;
    ModulationDestinationGroup* const destinationGroup; // not owned; selectors only
    const ValueCurve forwardValueCurve;
    const ValueCurve inverseValueCurve;
    const IndexFormatter indexFormatter;
    ParameterValue value;
    float indexHint = 0.0f;

protected:
    Parameter(int32_t id, std::string name, float minimum, float maximum, float defaultValue,
              ParameterUnit unit, int32_t flags, float scale, std::vector<float> valueList,
              std::vector<std::string> valueNames, ModulationDestinationGroup* group,
              ValueCurve forward, ValueCurve inverse, IndexFormatter formatter,
              int32_t feedbackValueCount);
};
