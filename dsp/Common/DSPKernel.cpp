/*
 * Takes a subclass's parameter list and builds the id-indexed tables used for display feedback and
 * destination selectors, converts UI values into clamped, scaled, pitch or list targets and ramps
 * them, and keeps the latest value per id in a hand-over so any thread can read it back. Edits
 * from other threads arrive as posts that process() drains before anything else, and a requested
 * clear then ends the ramps, reseeds and calls clear(). The order the code needs is
 * allocParameters, initParameters, then init, then process per block. After rendering,
 * fillModulationFeedbacks walks the block's buffers into relaxed atomics, and skips the walk when
 * the last two walks show nothing changed.
 */
#include "dsp/Common/DSPKernel.h"

#include "dsp/Common/Assert.h"
#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Parameters/SyncRateParameter.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Kept inside lo..hi; a NaN, which no comparison can place, takes the top of the range.
float clampOrTop(float v, float lo, float hi) noexcept
{
    // Without this check a NaN would pass through, since std::max(NaN, lo) returns its first
    // argument.
    if (std::isnan(v))
        return hi;
    return std::min(std::max(v, lo), hi);
}

// Such parameters ramp and clamp as pitch rather than as hertz.
bool isPitchDomain(const Parameter& p) noexcept { return p.unit == UnitFrequency && !p.hasFlag(LinearFrequency); }

// The entry a list parameter's UI value selects: never past the list, nor past the range.
size_t listEntry(const Parameter& p, float listUIValue) noexcept
{
    // The count passed on is the smaller of the list size and trunc(maximum) + 1. For example, a
    // maximum of 3.7 with six entries allows four. A negative maximum allows one, and the 1e9 cap
    // keeps the cast in range.
    const float top = std::trunc(p.maximum);
    const size_t inRange = top >= 0.0f ? (size_t) std::min(top, 1.0e9f) + 1 : 1;
    return Parameter::entryIndex(listUIValue, std::min(p.valueList.size(), inRange));
}

constexpr float randomScale = 4.656612873077393e-10f; // 2^-31: rand() onto 0..1
} // namespace

DSPKernel::DSPKernel() = default;

DSPKernel::~DSPKernel() = default;

// The base keeps every drawn value, binds each destination name to the parameter of the same name,
// and ignores setup, seeding, panic and MIDI.
float DSPKernel::getFineTunedRandomize(std::map<int32_t, float>, int32_t, float value) { return value; }

std::string DSPKernel::destinationNameToParameter(std::string destinationName) { return destinationName; }

void DSPKernel::setup() {}

void DSPKernel::seedRandom(uint64_t) {}

void DSPKernel::midiPanic() {}

void DSPKernel::handleMIDIEvent(const uint8_t*, size_t, int64_t, int64_t) {}

int64_t DSPKernel::getLatency() { return 0; }

void DSPKernel::allocParameters(std::unique_ptr<ParameterList> list)
{
    // A second list is destroyed on return, leaving the first list and its tables in place.
    if (parametersAlloc)
        return;
    SPRAX_REQUIRE(list != nullptr, "Parameter not setted.");
    parameters = std::move(list);

    const size_t ids = parameters->getIdCount();
    modulatedFlags.reset(new std::atomic<bool>[ids]);
    nextModulatedFlags.reset(new bool[ids]());
    displaySlots.reset(new DisplaySlot[ids]());
    feedbackOffsets.assign(ids, 0);
    feedbackCounts.assign(ids, 0);
    // Offsets are running sums of the feedback counts. For ids with 2, 0 and 3 values, the offsets
    // are 0, unused and 2, and the total is 5.
    size_t total = 0;
    for (size_t id = 0; id < ids; ++id)
    {
        modulatedFlags[id].store(false, std::memory_order_relaxed);
        const ParameterBase* parameter = parameters->getParameterById((int32_t) id);
        SPRAX_REQUIRE(parameter != nullptr, "Parameter not setted.");
        if (parameter->feedbackValueCount > 0)
        {
            feedbackOffsets[id] = total;
            feedbackCounts[id] = (size_t) parameter->feedbackValueCount;
            total += feedbackCounts[id];
        }
    }
    // At least one atomic is allocated even when no parameter has feedback.
    feedbackValues.reset(new std::atomic<float>[std::max<size_t>(total, 1)]);
    for (size_t i = 0; i < std::max<size_t>(total, 1); ++i)
        feedbackValues[i].store(0.0f, std::memory_order_relaxed);

    const std::vector<Parameter*>& dsp = parameters->getDSPParameters();
    for (Parameter* selector : dsp)
    {
        // Only parameters with a destination group act as selectors, and selectorTargets stays
        // parallel to selectors.
        if (selector->destinationGroup == nullptr)
            continue;
        // The group may be shared by every instance of the program: the kernel keeps the ids it
        // binds by name in its own table and leaves the group as it found it.
        selectors.push_back(selector);
        std::vector<int32_t>& targets = selectorTargets.emplace_back();
        for (const ModulationDestination& destination : selector->destinationGroup->destinations)
        {
            const std::string boundName = destinationNameToParameter(destination.name);
            const auto found = std::find_if(dsp.begin(), dsp.end(),
                                            [&](const Parameter* p) { return p->name == boundName; });
            // An unbound name still takes a slot, as -1, so entry indexes keep matching the
            // selector's entries.
            targets.push_back(found != dsp.end() ? (*found)->id : -1);
            if (found != dsp.end())
                selectableIds.push_back((*found)->id);
        }
    }
    // Bits start at 0, but selectorsRead being false forces the first walk to resolve every
    // selector anyway.
    for (const Parameter* selector : selectors)
        selectorReads.push_back({ selector->id, 0, -1 });
    // Several selectors or entries may bind the same id, so the list is sorted and deduplicated
    // once here.
    std::sort(selectableIds.begin(), selectableIds.end());
    selectableIds.erase(std::unique(selectableIds.begin(), selectableIds.end()), selectableIds.end());

    for (size_t id = 0; id < ids; ++id)
    {
        const Parameter* p = parameters->getDSPParameter((int32_t) id);
        // Ids without feedback or without a DSP parameter keep a null slot parameter, and the walk
        // skips them.
        if (feedbackCounts[id] == 0 || p == nullptr)
            continue;
        DisplaySlot& slot = displaySlots[id];
        slot.parameter = p;
        slot.offset = (uint32_t) feedbackOffsets[id];
        slot.alwaysShows = p->hasFlag(AlwaysShowFeedback);
        slot.raw = p->hasFlag(RawFeedback);
    }
    // Selectable is marked even on a slot without a parameter, which the walk never reaches.
    for (int32_t id : selectableIds)
        displaySlots[(size_t) id].selectable = true;

    // The hand-over is indexed by id, so it is sized to the id count.
    parameterHandOver.resize(ids);
    parametersAlloc = true;
}

void DSPKernel::initParameters()
{
    if (parametersInit || parameters == nullptr)
        return;
    for (Parameter* p : parameters->getDSPParameters())
    {
        // Recording the default makes getParameter and seedFromValues see it before any post.
        // Since rampLength is still 0 before init(), startRamp jumps.
        parameterHandOver.record(p->id, p->defaultValue);
        startRamp(p->id, p->defaultValue, rampLength.load(std::memory_order_relaxed));
        p->init();
    }
    parametersInit = true;
}

void DSPKernel::init(int32_t channels, double rate)
{
    SPRAX_REQUIRE(parametersAlloc && parametersInit,
                  "You should call allocParameters() at the beginning of child constructor and initParameters() "
                  "at the end of child constructor.");
    // Values posted since the last block take effect with the ramp length they were posted under,
    // as a direct set would have: before the first preparation there is none, so a state restored
    // into a new instance is in place at its first sample instead of ramping there from the
    // defaults. The host never prepares while a block runs, so this thread may drain.
    parameterHandOver.drain([this](int32_t id, float value) { applyParameter(id, value); });
    // Seeding comes after the drain, so the seed reflects the values just applied.
    SignalProcessing::init();
    seedRandom(seedFromValues());
    channelCount = channels;
    // The rate is rounded through float first, so sampleRate matches the single-precision value
    // that nyquist and the ramp length are computed from.
    const float singleRate = (float) rate;
    sampleRate = (double) singleRate;
    const float newNyquist = singleRate * 0.5f;
    if (newNyquist != nyquist)
    {
        nyquist = newNyquist;
        inverseNyquist = 1.0f / nyquist;
    }
    // 0.02 in single precision (0.0199999995...): 881 samples at 44.1 kHz, not 882.
    const double length = std::floor((double) singleRate * (double) 0.02f);
    // A zero or negative rate gives a ramp length of 0, which means jumps.
    rampLength.store(length > 0.0 ? (uint64_t) length : 0, std::memory_order_relaxed);
    parameters->rampLength = rampLength.load(std::memory_order_relaxed);
}

uint64_t DSPKernel::seedFromValues() const noexcept
{
    // FNV-1a over the values' bits, from an arbitrary odd start.
    uint64_t hash = 0x5350524158u ^ 0xcbf29ce484222325ull;
    if (parameters != nullptr)
        for (const Parameter* p : parameters->getDSPParameters())
        {
            // Latest posted values are used rather than ramp states, so any thread may call this.
            // A value's bits are hashed, so -0 and 0 seed differently, and list order matters.
            const float value = parameterHandOver.latest(p->id);
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            // The four bytes of each value are hashed low byte first.
            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 0x100000001b3ull;
        }
    return hash;
}

void DSPKernel::reset()
{
    // Posts are drained before the ramps end, so they end at the posted targets. A pending clear
    // request is dropped here without calling clear().
    drainHandOvers();
    clearRequested.store(false, std::memory_order_relaxed);
    if (parameters != nullptr)
        parameters->endRamps();
    seedRandom(seedFromValues());
}

void DSPKernel::setParameter(int32_t id, float uiValue)
{
    if (parameters == nullptr || parameters->getDSPParameter(id) == nullptr)
        return;
    // Recording comes before applying, so getParameter already answers the new value while the
    // ramp starts.
    parameterHandOver.record(id, uiValue);
    applyParameter(id, uiValue);
}

void DSPKernel::applyParameter(int32_t id, float uiValue)
{
    // Both direct sets and drained posts ramp over the kernel's current ramp length.
    startRamp(id, uiValue, rampLength.load(std::memory_order_relaxed));
}

void DSPKernel::startRamp(int32_t id, float v, uint64_t frames)
{
    Parameter* p = parameters != nullptr ? parameters->getDSPParameter(id) : nullptr;
    if (p == nullptr)
        return;
    const float s = p->scale;

    if (p->hasFlag(NotSmoothed))
    {
        // The stored value is clamped in the scaled domain. With scale 100, range 0..1 and v =
        // 1.5, it stores 100 with no ramp.
        const float stored = clampOrTop(v * s, p->minimum * s, p->maximum * s);
        p->setValue(stored, 0);
        if (p->isList())
            p->listUIValue = clampOrTop(v, 0.0f, p->maximum);
        float x = v;
        // For a sync rate, the stored value selects one of the rates and updateParameter receives
        // that rate's value. Otherwise it receives v unclamped.
        if (const auto* sync = dynamic_cast<const SyncRateParameter*>(p); sync != nullptr && !sync->rates.empty())
            x = sync->rates[Parameter::entryIndex(stored, sync->rates.size())].value();
        updateParameter(id, x);
        return;
    }

    // The requested length can lengthen the ramp but never shorten it. A request of 0 at a ramp
    // length of 960 still ramps over 960 frames.
    const uint64_t n = std::max(frames, rampLength.load(std::memory_order_relaxed));
    float target;
    if (p->isList())
    {
        // The UI index stays unrounded, and the ramp target is the list's value at the selected
        // entry.
        p->listUIValue = clampOrTop(v, 0.0f, p->maximum);
        target = p->valueList[listEntry(*p, p->listUIValue)];
    }
    else if (isPitchDomain(*p))
    {
        // The clamp and the target are both in pitch, so the ramp moves in pitch rather than in
        // hertz.
        target = clampOrTop(KrelixDSP::pitchFromFrequency(v), KrelixDSP::pitchFromFrequency(p->minimum),
                            KrelixDSP::pitchFromFrequency(p->maximum));
    }
    else
    {
        target = clampOrTop(v * s, p->minimum * s, p->maximum * s);
    }
    p->setValue(target, n);
}

float DSPKernel::getParameter(int32_t id) const noexcept
{
    const Parameter* p = parameters != nullptr ? parameters->getDSPParameter(id) : nullptr;
    if (p == nullptr)
        return 0.0f;
    // This reads the hand-over's latest value rather than the ramp, which only the audio thread
    // may touch.
    return uiValueOf(*p, parameterHandOver.latest(id));
}

float DSPKernel::uiValueOf(const Parameter& p, float v) const noexcept
{
    // The same conversions as startRamp, read back from the latest value given rather than from
    // the ramp, which only the audio thread may touch.
    const float s = p.scale;
    if (p.isList())
        return clampOrTop(v, 0.0f, p.maximum);
    // An unsmoothed pitch parameter is stored scaled by startRamp, so it takes the general path
    // below.
    if (isPitchDomain(p) && !p.hasFlag(NotSmoothed))
    {
        const float pitch = clampOrTop(KrelixDSP::pitchFromFrequency(v), KrelixDSP::pitchFromFrequency(p.minimum),
                                       KrelixDSP::pitchFromFrequency(p.maximum));
        return KrelixDSP::frequencyFromPitchScale(pitch);
    }
    float stored = clampOrTop(v * s, p.minimum * s, p.maximum * s);
    // A rounded ramp that jumps (no ramp length yet) keeps the rounded value as its request.
    if (p.value.isRounded() && !p.hasFlag(NotSmoothed) && rampLength.load(std::memory_order_relaxed) == 0)
        stored = KrelixDSP::roundHalfAway(stored);
    return stored / s;
}

void DSPKernel::process(size_t, size_t, int64_t continuation)
{
    drainHandOvers();
    // The flag is consumed in one step, so a request raised during this block waits for the next
    // one instead of being lost. Posts are drained first, so the clear lands on them.
    if (clearRequested.exchange(false, std::memory_order_acq_rel))
    {
        if (parameters != nullptr)
            parameters->endRamps();
        seedRandom(seedFromValues());
        clear();
    }
    // Parameters are prepared only on the first part of a host call (continuation 0).
    if (continuation == 0 && parameters != nullptr)
        parameters->prepareParameters();
}

void DSPKernel::drainHandOvers() noexcept
{
    // Parameters are applied before the posted MIDI, and each posted message reaches
    // handleMIDIEvent at position 0.
    parameterHandOver.drain([this](int32_t id, float value) { applyParameter(id, value); });
    midiHandOver.drain([this](const MidiHandOver::Record& record) {
        handleMIDIEvent(record.bytes, record.size, record.timestamp, 0);
    });
}

bool DSPKernel::postParameter(int32_t id, float uiValue) noexcept
{
    // Unknown ids are refused before they enter the hand-over. Otherwise the hand-over's own
    // answer is returned.
    if (parameters == nullptr || parameters->getDSPParameter(id) == nullptr)
        return false;
    return parameterHandOver.post(id, uiValue);
}

bool DSPKernel::postMidi(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept
{
    return midiHandOver.post(bytes, size, timestamp);
}

std::vector<std::pair<Parameter*, float>> DSPKernel::randomize()
{
    // A clear is requested even when there is no list to draw from.
    requestClear();
    std::vector<std::pair<Parameter*, float>> result;
    if (parameters == nullptr)
        return result;
    const std::vector<int64_t> excluded = parameters->getUnrandomizable();
    std::map<int32_t, float> drawn;
    for (Parameter* p : parameters->getDSPParameters())
    {
        if (std::find(excluded.begin(), excluded.end(), (int64_t) p->id) != excluded.end())
            continue;
        float value;
        if (p->unit == UnitOnOff)
        {
            // This gives 1 when rand() % 1000 falls in 501..999, and 0 otherwise.
            value = std::rand() % 1000 > 500 ? 1.0f : 0.0f;
        }
        else
        {
            // A 0..1 draw is mapped through the forward curve in place, or linearly. With range
            // 20..20000, a draw of 0.5 gives 10010.
            value = (float) std::rand() * randomScale;
            if (p->forwardValueCurve != nullptr)
                p->forwardValueCurve(p->minimum, p->maximum, &value, 1);
            else
                value = value * (p->maximum - p->minimum) + p->minimum;
            if (p->unit == UnitInteger)
                value = KrelixDSP::roundHalfAway(value);
        }
        // The subclass sees every value drawn so far, and the adjusted value is the one recorded.
        value = getFineTunedRandomize(drawn, p->id, value);
        drawn[p->id] = value;
        result.emplace_back(p, value);
    }
    return result;
}

void DSPKernel::fillModulationFeedbacks(ParameterBufferList& buffers, const std::vector<ParameterElement>& elements)
{
    if (!displayFeedback.load(std::memory_order_relaxed) || parameters == nullptr)
    {
        // Invalidating the last walk makes the next enabled walk read everything afresh.
        lastWalk.valid = false;
        return;
    }
    const size_t ids = parameters->getIdCount();

    // Most blocks of a resting instrument change nothing the walk reads. A copy written in the
    // block before the last still read as the copy then and reads as its ramp now, hence the
    // two revisions, and the block begun between them. A kept copy stops reading as itself
    // without a revision, when its voice stops renewing or a ramp ends the keep.
    const bool sameList = lastWalk.valid && lastWalk.buffers == &buffers && lastWalk.elements == elements.data()
                          && lastWalk.elementCount == elements.size();
    bool same = sameList;
    const bool rampless = rampLength.load(std::memory_order_relaxed) == 0;
    // uiValueOf rounds some values only when there is no ramp length, so a change in that
    // condition forces every selector to be resolved again.
    const bool reread = !selectorsRead || rampless != selectorsRampless;
    selectorsRead = true;
    selectorsRampless = rampless;
    for (size_t s = 0; s < selectorReads.size(); ++s)
    {
        SelectorRead& read = selectorReads[s];
        const float latest = parameterHandOver.latest(read.id);
        uint32_t bits = 0;
        std::memcpy(&bits, &latest, sizeof bits);
        same = same && bits == read.bits;
        if (bits == read.bits && !reread)
            continue;
        read.bits = bits;
        // The walk answers for this one reading of the selector.
        const float value = uiValueOf(*selectors[s], latest);
        const std::vector<int32_t>& targets = selectorTargets[s];
        read.bound = -1;
        // The UI value is truncated to an entry. A value of 2.7 with four targets binds
        // targets[2], and a value that is negative or past the list binds nothing.
        if (value >= 0.0f && value < (float) targets.size())
            read.bound = targets[(size_t) value];
    }
    const uint64_t revision = buffers.getRevision();
    const uint64_t keepBreaks = buffers.getKeepBreaks();
    const size_t lastPlayed = buffers.getLastPlayedVoice();
    const ParameterBufferList::Mark now = buffers.mark();
    // A skip needs the same list, unchanged selectors, and a walk before this one over the same
    // list. It also needs no revision change or keep break across the last two walks, a new block
    // between their marks, and unchanged renewal.
    same = same && lastWalk.validBefore && revision == lastWalk.revision && lastWalk.revision == lastWalk.revisionBefore
           && lastWalk.mark.block != lastWalk.markBefore.block && keepBreaks == lastWalk.keepBreaks
           && now.renewed == lastWalk.mark.renewed && lastPlayed < 64;
    // The values shown stand for the reads of the last walk where an element's entry reads as it
    // did then.
    const bool untouchedKnown =
        sameList && lastWalk.validBefore && lastWalk.read && lastWalk.lastPlayedVoice == lastPlayed;
    // Both marks are copied here because they are overwritten just below.
    const ParameterBufferList::Mark earlier = lastWalk.markBefore;
    const ParameterBufferList::Mark later = lastWalk.mark;
    lastWalk.buffers = &buffers;
    lastWalk.elements = elements.data();
    lastWalk.elementCount = elements.size();
    lastWalk.revisionBefore = lastWalk.revision;
    lastWalk.revision = revision;
    lastWalk.markBefore = lastWalk.mark;
    lastWalk.mark = now;
    lastWalk.keepBreaks = keepBreaks;
    lastWalk.lastPlayedVoice = lastPlayed;
    lastWalk.validBefore = sameList;
    lastWalk.valid = true;
    // A skipped walk leaves read false, so untouchedKnown cannot rely on values it never read.
    lastWalk.read = !same;
    if (same)
        return;

    // A parameter that a selector can point at is modulated only while one does: it starts
    // unmarked every block, or a selector moving away would leave its mark behind for good.
    for (int32_t id : selectableIds)
        nextModulatedFlags[(size_t) id] = false;
    // A bound id is re-checked against the id count before it is used as an index.
    for (const SelectorRead& read : selectorReads)
        if (read.bound >= 0 && (size_t) read.bound < ids)
            nextModulatedFlags[(size_t) read.bound] = true;

    const size_t entries = buffers.size();
    for (const ParameterElement& element : elements)
    {
        if (element.id < 0 || (size_t) element.id >= ids || displaySlots[(size_t) element.id].parameter == nullptr)
            continue;
        const size_t id = (size_t) element.id;
        DisplaySlot& slot = displaySlots[id];
        // A selectable id combines the selectors' mark with alwaysShows. Others show modulated
        // only through alwaysShows.
        if (slot.selectable)
        {
            nextModulatedFlags[id] = nextModulatedFlags[id] || slot.alwaysShows;
            modulatedFlags[id].store(nextModulatedFlags[id], std::memory_order_relaxed);
        }
        else
        {
            modulatedFlags[id].store(slot.alwaysShows, std::memory_order_relaxed);
        }
        // Reading an entry the buffer list lacks would make it grow here, on the audio thread.
        if (id >= entries)
            continue;
        // Per-voice elements read the most recently played voice, and the rest read voice 0.
        const size_t voice = element.perVoice ? lastPlayed : 0;
        // An entry unchanged between the two marks republishes its last shown value without
        // reading the buffers. Nothing is published if the last read found no value.
        if (untouchedKnown && buffers.readsAsAt(id, voice, earlier, later))
        {
            if (slot.read)
                feedbackValues[slot.offset].store(slot.shownValue, std::memory_order_relaxed);
            continue;
        }
        float raw = 0.0f;
        // When no value is found, the feedback slot keeps whatever it held.
        slot.read = buffers.getFirstValue(voice, id, raw);
        if (!slot.read)
            continue;
        uint32_t bits = 0;
        std::memcpy(&bits, &raw, sizeof bits);
        // The UI conversion and the curve run only when the raw bits differ from those last shown.
        if (!slot.shown || bits != slot.shownBits)
        {
            const Parameter& p = *slot.parameter;
            float v = p.convertValueForUI(raw);
            if (!slot.raw)
            {
                if (p.inverseValueCurve != nullptr)
                    p.inverseValueCurve(p.minimum, p.maximum, &v, 1);
                else
                    v = (v - p.minimum) / (p.maximum - p.minimum);
            }
            slot.shown = true;
            slot.shownBits = bits;
            slot.shownValue = v;
        }
        feedbackValues[slot.offset].store(slot.shownValue, std::memory_order_relaxed);
    }
    // Every selectable id is published, including ids absent from the elements, so their flags
    // still follow the selectors.
    for (int32_t id : selectableIds)
        modulatedFlags[(size_t) id].store(nextModulatedFlags[(size_t) id], std::memory_order_relaxed);
}

int32_t DSPKernel::getDestinationTarget(int32_t selectorId, size_t index) const noexcept
{
    // This is a linear search over the selectors. An unknown selector or an index past its entries
    // gives -1.
    for (size_t s = 0; s < selectors.size(); ++s)
        if (selectors[s]->id == selectorId)
            return index < selectorTargets[s].size() ? selectorTargets[s][index] : -1;
    return -1;
}

size_t DSPKernel::getFeedbackValueCount(int32_t id) const noexcept
{
    // Negative ids, ids past the table, and ids without feedback have no values.
    return id >= 0 && (size_t) id < feedbackCounts.size() ? feedbackCounts[(size_t) id] : 0;
}

float DSPKernel::getFeedbackValue(int32_t id, size_t index) const noexcept
{
    if (index >= getFeedbackValueCount(id))
        return 0.0f;
    return feedbackValues[feedbackOffsets[(size_t) id] + index].load(std::memory_order_relaxed);
}

void DSPKernel::setFeedbackValue(int32_t id, size_t index, float value) noexcept
{
    if (index < getFeedbackValueCount(id))
        feedbackValues[feedbackOffsets[(size_t) id] + index].store(value, std::memory_order_relaxed);
}

float DSPKernel::takeFeedbackTrigger(int32_t id, size_t index) noexcept
{
    if (index >= getFeedbackValueCount(id))
        return 0.0f;
    std::atomic<float>& slot = feedbackValues[feedbackOffsets[(size_t) id] + index];
    float value = slot.load(std::memory_order_relaxed);
    // On failure value holds what the audio thread wrote meanwhile: that one is taken instead.
    while (value > 0.0f && !slot.compare_exchange_weak(value, 0.0f, std::memory_order_relaxed))
    {
    }
    return value;
}

bool DSPKernel::isModulated(int32_t id) const noexcept
{
    // This reads false before allocParameters has run and for any id outside the list.
    if (modulatedFlags == nullptr || id < 0 || parameters == nullptr || (size_t) id >= parameters->getIdCount())
        return false;
    return modulatedFlags[(size_t) id].load(std::memory_order_relaxed);
}
