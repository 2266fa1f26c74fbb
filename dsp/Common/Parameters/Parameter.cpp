/*
 * Implements parameter values and their display. A Parameter wraps a ParameterValue, which either
 * stores a plain float or owns a ParameterRamper that turns set or posted values into per-block
 * sample buffers. Any thread may post through postValue; the render thread takes the change,
 * retargets the ramp from where it stands and steps it block by block. UI values map to the DSP
 * domain by scale and clamping, or by index into the value list. stringFromValue formats by names,
 * then formatter, then list, then unit, and stringToIntValue parses by formatting candidates with
 * it.
 */
#include "dsp/Common/Parameters/Parameter.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Parameters/ParameterTemplate.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

namespace
{
// The value rounded to a 32-bit integer, saturating instead of overflowing; NaN gives 0.
int32_t roundedInt(float v) noexcept
{
    const float r = KrelixDSP::roundHalfAway(v);
    // NaN is the only value unequal to itself, and casting it to an integer would be undefined.
    if (!(r == r))
        return 0;
    // The float literal rounds up to 2^31, so any value reaching it would overflow the cast.
    if (r >= 2147483647.0f)
        return INT32_MAX;
    if (r <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t) r;
}

std::string fixedText(float v, int decimals)
{
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal point, which the trailing-zero search in
    // stringFromValue looks for.
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(decimals);
    out << v;
    return out.str();
}
} // namespace

size_t Parameter::entryIndex(float v, size_t size) noexcept
{
    const float r = KrelixDSP::roundHalfAway(v);
    // Zero, negatives and NaN all fail r > 0 and select entry 0; an empty list also gives 0, which
    // names no entry.
    if (size == 0 || !(r > 0.0f))
        return 0;
    // Positive infinity ends here. Example with size 4: 2.5 rounds to 3, and 3 >= 3 gives entry 3;
    // 1.4 gives entry 1.
    if (r >= (float) (size - 1))
        return size - 1;
    return (size_t) r;
}

int32_t combineFlags(const std::vector<ParameterFlags>& flags) noexcept
{
    // An empty list gives 0, and a repeated flag changes nothing because the flags are OR-ed.
    int32_t combined = 0;
    for (ParameterFlags f : flags)
        combined |= f;
    return combined;
}

ParameterBase::ParameterBase(int32_t parameterId, std::string parameterName, int32_t feedbackCount)
    : id(parameterId), name(std::move(parameterName)), feedbackValueCount(feedbackCount)
{
}

// ---------------------------------------------------------------------------------------------

ParameterRamper::ParameterRamper() : buffer(new float[capacity]()) {}

float ParameterRamper::startRamp(float value, uint64_t frames, bool round) noexcept
{
    // The requested value is stored unrounded first, so while a rounded parameter ramps,
    // getDSPValue still sees the exact value given.
    requestedValue.store(value, std::memory_order_relaxed);
    if (round)
        value = KrelixDSP::roundHalfAway(value);
    // A jump stores the rounded value as well, so afterwards the requested value and the target
    // agree.
    if (frames == 0)
        requestedValue.store(value, std::memory_order_relaxed);
    retarget(value, frames);
    return value;
}

void ParameterRamper::retarget(float value, uint64_t frames) noexcept
{
    if (frames > 0)
    {
        // The current position is remaining * step + target, and the new step carries it to value
        // in frames samples. Example: at rest on 0, value 1 over 4 frames gives step -0.25, so the
        // value with n samples left is 1 - 0.25n, starting at 0.
        step = ((float) remaining * step + target - value) / (float) frames;
        remaining = frames;
        target = value;
    }
    else
    {
        // Clearing constantFilled makes the next refill write the new target even when the block
        // length is unchanged.
        target = value;
        step = 0.0f;
        remaining = 0;
        constantFilled = false;
    }
}

float* ParameterRamper::refill(size_t frames, bool& changed) noexcept
{
    // The buffer holds capacity floats, and a larger block would write past it.
    assert(frames <= capacity);
    if (remaining > 0)
    {
        // Where the ramp stands at the block's start; it and the target bound every sample of the
        // block.
        const float position = (float) remaining * step + target;
        // Each sample from its distance to the ramp's end: a position carried from call to call
        // would round differently for each size of call, and a glide with it.
        SignalProcessing::countdownRamp(target, step, (int64_t) std::min<uint64_t>(remaining, INT64_MAX), buffer.get(),
                                        frames);
        // A ramp that ends inside the block holds its target for the rest of it.
        SignalProcessing::clip(buffer.get(), std::min(position, target), std::max(position, target),
                               buffer.get(), frames);
        // changed is only ever set here, never cleared.
        changed = true;
        // Saturates at 0 when the ramp ends inside this block.
        remaining = remaining > frames ? remaining - frames : 0;
        // The buffer now holds ramp samples, so the first block at rest must be refilled with the
        // target.
        constantFilled = false;
    }
    else if (!constantFilled || frames != filledLength)
    {
        // At rest the buffer is rewritten only after a ramp, a jump or a change of block length.
        SignalProcessing::fill(buffer.get(), target, frames);
        constantFilled = true;
        filledLength = frames;
        changed = true;
    }
    return buffer.get();
}

void ParameterRamper::postValue(float value) noexcept
{
    // The exchange returns the old value, so posting the same value twice counts once; NaN is
    // unequal to itself and counts every time.
    const float previous = requestedValue.exchange(value, std::memory_order_relaxed);
    // Release pairs with the acquire in takePostedChange: whoever sees the new count sees the value.
    if (previous != value)
    {
        changeCounter.fetch_add(1, std::memory_order_release);
        // The shared signal is optional; without it only this ramp's own counter moves.
        if (postSignal != nullptr)
            postSignal->fetch_add(1, std::memory_order_release);
    }
}

// ---------------------------------------------------------------------------------------------

ParameterValue::ParameterValue(bool smoothed, bool isRounded)
    : rounded(isRounded)
{
    // An unsmoothed parameter has no ramper: checkout returns null, and the value lives in
    // plainValue.
    if (smoothed)
        ramper.emplace();
}

void ParameterValue::init() noexcept
{
    if (ramper)
        ramper->jumpToRequested();
}

float ParameterValue::getDSPValue() noexcept
{
    // With a ramper this is the latest requested value, not the ramp's current sample, so it can
    // run ahead of what the audio is playing.
    if (ramper)
        plainValue = ramper->getRequestedValue();
    return plainValue;
}

float ParameterValue::setValue(float value, uint64_t frames) noexcept
{
    // The ramper rounds for integer parameters; the unsmoothed path stores the value as given.
    if (ramper)
        return ramper->startRamp(value, frames, rounded);
    plainValue = value;
    return value;
}

// ---------------------------------------------------------------------------------------------

Parameter::Parameter(int32_t parameterId, std::string parameterName, float minimumValue, float maximumValue,
                     float defaultUIValue, ParameterUnit parameterUnit, int32_t parameterFlags, float dspScale,
                     std::vector<float> values, std::vector<std::string> names,
                     ModulationDestinationGroup* group, ValueCurve forward, ValueCurve inverse,
                     IndexFormatter formatter, int32_t feedbackCount)
    : ParameterBase(parameterId, std::move(parameterName), feedbackCount),
      minimum(minimumValue),
      maximum(maximumValue),
      defaultValue(defaultUIValue),
      unit(parameterUnit),
      flags(parameterFlags),
      scale(dspScale),
      valueList(std::move(values)),
      valueNames(std::move(names)),
      destinationGroup(group),
      forwardValueCurve(forward),
      inverseValueCurve(inverse),
      indexFormatter(formatter),
      value((parameterFlags & NotSmoothed) == 0, parameterUnit == UnitInteger && valueList.empty())
{
}

// A plain parameter has no list, names, destination group, curves, formatter or feedback values.
Parameter::Parameter(int32_t parameterId, std::string parameterName, float minimumValue, float maximumValue,
                     float defaultUIValue, ParameterUnit parameterUnit, const std::vector<ParameterFlags>& flagList,
                     float dspScale)
    : Parameter(parameterId, std::move(parameterName), minimumValue, maximumValue, defaultUIValue, parameterUnit,
                combineFlags(flagList), dspScale, {}, {}, nullptr, nullptr, nullptr, nullptr, 0)
{
}

// Everything except the name, the default and the feedback count comes from the template, and the
// list and names are copied out of it.
Parameter::Parameter(int32_t parameterId, std::string parameterName, const ParameterTemplate& source,
                     float defaultUIValue, int32_t feedbackCount)
    : Parameter(parameterId, std::move(parameterName), source.minimum, source.maximum, defaultUIValue, source.unit,
                source.flags, source.scale, source.valueList, source.valueNames, source.destinationGroup,
                source.forwardValueCurve, source.inverseValueCurve, source.indexFormatter, feedbackCount)
{
}

Parameter::~Parameter() = default;

float Parameter::getUIValue() noexcept
{
    const float v = getDSPValue();
    // A list parameter reports the index of the entry nearest its DSP value.
    return isList() ? valueToIndex(v, 0.0f) : v;
}

float Parameter::convertValueForUI(float dspValue) const noexcept
{
    if (isList())
        return valueToIndex(dspValue, 0.0f);
    // Example: scale 100 and DSP value 0.5 give 50, which is then clamped to minimum..maximum.
    const float v = dspValue / scale;
    // A zero scale turns 0 into NaN, which is shown as maximum; any other value over zero becomes
    // an infinity that the clamp catches.
    if (std::isnan(v))
        return maximum;
    return std::min(std::max(v, minimum), maximum);
}

float Parameter::valueToIndex(float x, float hint) const noexcept
{
    const size_t size = valueList.size();
    // The hint is only trusted when it names an entry of the list.
    const float hinted = std::trunc(hint);
    // The hint comes back as given, fraction included, when its whole part names an entry equal to
    // x.
    if (hinted >= 0.0f && hinted < (float) size && valueList[(size_t) hinted] == x)
        return hint;
    if (size == 0)
        return 0.0f;

    float smallest = 0.0f;
    for (size_t i = 0; i < size; ++i)
    {
        if (x == valueList[i])
            return (float) i;
        // Assumes a monotonic list, so distances fall until the nearest entry and rise after it.
        // Example with {1, 2, 4, 8} and x = 3: the distances are 2, 1, 1, giving index 1.
        const float distance = std::fabs(x - valueList[i]);
        // Ties keep the lower index; a NaN distance ends the walk at index 0.
        if (i > 0 && !(distance < smallest))
            return (float) (i - 1);
        smallest = distance;
    }
    // Reached when distances keep falling: with {1, 2, 4, 8}, x = 10 gives 3.
    return (float) (size - 1);
}

void Parameter::valueToIndex(float* buffer, size_t count) noexcept
{
    // An empty call leaves indexHint untouched.
    if (count == 0)
        return;
    float hint = indexHint;
    for (size_t i = 0; i < count; ++i)
        buffer[i] = hint = valueToIndex(buffer[i], hint);
    indexHint = hint;
}

void Parameter::indexToValue(float* buffer, size_t count) const noexcept
{
    if (valueList.empty())
        return;
    // Example with {1, 2, 4, 8}: 2.6 rounds to 3 and reads 8, while -1 clips to 0 and reads 1.
    SignalProcessing::clip(buffer, 0.0f, (float) (valueList.size() - 1), buffer, count);
    SignalProcessing::roundToInt(buffer, buffer, count);
    SignalProcessing::tableRead(buffer, valueList.data(), valueList.size(), buffer, count);
}

std::string Parameter::stringFromValue(float v) const
{
    if (!valueNames.empty())
        return valueNames[entryIndex(v, valueNames.size())];
    if (indexFormatter != nullptr)
        return indexFormatter(isList() ? (int32_t) entryIndex(v, valueList.size()) : roundedInt(v));
    if (isList())
    {
        const float listed = valueList[entryIndex(v, valueList.size())];
        // As many decimals as the listed value needs: 0.25 shows as 0.25, 1 as 1.
        const std::string full = fixedText(listed, 6);
        const size_t point = full.find('.');
        int decimals = 0;
        if (point != std::string::npos)
        {
            size_t end = full.size();
            while (end > point + 1 && full[end - 1] == '0')
                --end;
            decimals = (int) (end - point - 1);
        }
        return stringWithDecimals(listed, decimals);
    }

    switch (unit)
    {
        case UnitPlain: return stringWithDecimals(v, 1);
        case UnitInteger: return stringWithDecimals(v, 0);
        // Only a value that rounds to 1 shows On; 2 and -1 both show Off.
        case UnitOnOff: return roundedInt(v) == 1 ? "On" : "Off";
        case UnitPercent: return stringWithDecimals(v, 0) + "%";
        case UnitSeconds: return stringWithDecimals(v, 1) + "s";
        case UnitMilliseconds:
            // Example: 1500 shows 1.5s, and 999 shows 999ms.
            return v >= 1000.0f ? stringWithDecimals(v / 1000.0f, 1) + "s" : stringWithDecimals(v, 0) + "ms";
        case UnitDegrees: return stringWithDecimals(v, 0) + "\xC2\xB0";
        case UnitRate:
        {
            if (hasFlag(ShowHertz))
                return stringWithDecimals(v, 2) + "Hz";
            // Without ShowHertz a rate is shown as its period, 1000 / v milliseconds: 4 gives
            // 250ms, and 0.5 gives 2000ms, shown as 2.0s.
            const float period = (float) (1000.0 / (double) v);
            return period >= 1000.0f ? stringWithDecimals(period / 1000.0f, 1) + "s"
                                     : stringWithDecimals(period, 0) + "ms";
        }
        case UnitFrequency:
            // Below 10 in magnitude one decimal is shown: 4.5 gives 4.5Hz, and 440 gives 440Hz.
            return stringWithDecimals(v, (v >= 10.0f || v <= -10.0f) ? 0 : 1) + "Hz";
        case UnitDecibels: return stringWithDecimals(v, 0) + "dB";
        case UnitOther:
        default: return stringWithDecimals(v, 1);
    }
}

std::string Parameter::stringWithDecimals(float v, int decimals) const
{
    // Decided by the range, not the value: every value of such a parameter gets 2 decimals,
    // whatever decimals asks for.
    const bool belowOne = std::fabs(maximum) < 1.0f && std::fabs(minimum) < 1.0f;
    std::string text = fixedText(v, belowOne ? 2 : decimals);
    if (belowOne)
    {
        // Ranges inside -1..1 drop the leading zero (.25, -.25); a value that rounds to 1.00 keeps
        // its digit.
        const size_t position = (!text.empty() && text[0] == '-') ? 1 : 0;
        if (position < text.size() && text[position] == '0')
            text.erase(position, 1);
    }
    return text;
}

float Parameter::stringToIntValue(const std::string& text) const
{
    // Tries whole numbers from the truncated minimum up to maximum and returns the first whose
    // text matches. Counting in double keeps the step exact beyond 2^24, where adding 1 to a float
    // would stall.
    for (double v = std::trunc((double) minimum); v <= (double) maximum; v += 1.0)
        if (stringFromValue((float) v) == text)
            return (float) v;
    // No match also gives 0, the same result as a match on 0.
    return 0.0f;
}
