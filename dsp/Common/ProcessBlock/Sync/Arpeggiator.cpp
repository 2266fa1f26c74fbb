/*
 * Builds a step sequence from the held notes, then plays it one step per clock pulse.
 * computeArpNotes copies up to 128 held notes, adds an optional bass note, sorts or shuffles them,
 * and repeats them across the octave range as groups of one note or one whole chord. orderGroups
 * then turns those groups into the mode's sequence of group indices, which may be reversed or
 * mirrored. process scans the clock sample by sample: a pulse that passes the chance test reaches
 * trigNextNoteOn, which gathers the step's groups into pending, ends sounding notes of the same
 * pitch and writes note-ons. Note-offs follow from the gate length in samples, or from a clock
 * value of -1 in clock-gate mode. Every vector is reserved at construction, and take and
 * appendToPending refuse growth past that storage.
 */
#include "dsp/Common/ProcessBlock/Sync/Arpeggiator.h"

#include "dsp/Common/Math/DSPMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KrelixDSP
{
namespace
{
// 128 notes times 11 octave copies gives at most 1408 groups.
constexpr size_t maxGroups = Arpeggiator::maxInputNotes * (size_t) (Arpeggiator::maxOctaveRange + 1);
// The longest orderings visit about six groups per group and there-and-back doubles that.
constexpr size_t maxSequenceLength = 16 * maxGroups;

double nearest(double x) noexcept { return std::round(x); }

// A step length in samples; a length that is not a number or negative (a step of 0 steps per
// quarter, a negative rate) is 0 rather than an undefined conversion.
uint64_t toSamples(double x) noexcept
{
    // Written as !(x > 0.0) so that a NaN also returns 0.
    if (!(x > 0.0))
        return 0;
    // The cap keeps the conversion inside the range of uint64_t.
    return (uint64_t) std::min(x, 9.0e15);
}

ArpeggiatorPlayModeList standardModes(bool extended)
{
    namespace P = ArpeggiatorPlayModes;
    if (!extended)
        return { P::Normal, P::Up, P::Down, P::UpAndDown, P::Random };
    return { P::Normal,   P::Up,       P::Down,       P::UpAndDown, P::DownAndUp, P::Walk,
             P::Climb,    P::Trance3,  P::Converge,   P::Diverge,   P::ConDiverge, P::Pinky,
             P::Thumb,    P::Random,   P::RandomOther, P::RandomOnce };
}
} // namespace

// The shuffler is seeded once here from a random device, never from the audio thread.
Arpeggiator::Arpeggiator(ArpeggiatorPlayModeList modes) : playModes(std::move(modes)), shuffler(std::random_device {}())
{
    reserveStorage();
}

Arpeggiator::Arpeggiator(bool extended) : Arpeggiator(standardModes(extended)) {}

void Arpeggiator::restart() noexcept
{
    sounding.clear();
    pending.clear();
    output.removeAll();
    output.notesProcessed();
    stepPosition = 0;
    cycleCount = 0;
    done = false;
    pulseCounter = 0;
    resetRequested = false;
}

void Arpeggiator::reserveStorage()
{
    order.reserve(maxInputNotes);
    baseNotes.reserve(maxGroups);
    sequence.reserve(maxSequenceLength);
    bassNotes.reserve(1);
    // A step holds at most maxStepNotes groups of one note, or one chord of maxInputNotes, plus
    // the bass note.
    pending.reserve(std::max(maxStepNotes, maxInputNotes) + 1);
    pitches.reserve(pending.capacity());
    sounding.reserve(maxSoundingNotes);
}

const ArpeggiatorPlayMode& Arpeggiator::currentPlayMode() const noexcept
{
    // The play-mode parameter may arrive out of its range: the index never reads past the list.
    if (playModes.empty())
        return ArpeggiatorPlayModes::Normal;
    // The list is known to be non-empty here, so size() - 1 is valid: index 20 with five modes
    // reads mode 4.
    return playModes[std::min<size_t>(playModeIndex, playModes.size() - 1)];
}

void Arpeggiator::setNotesState(NotesState* held)
{
    input = held;
    if (input != nullptr)
    {
        output.setKeyTrackCurve(input->getKeyTrackCurve());
        output.setNoteValueCurve(input->getNoteValueCurve());
        // Copying a small callable (a lambda holding a pointer) stays inside std::function.
        output.setNoteValueCallback(input->getNoteValueCallback());
    }
    // A null or empty input leaves every list cleared, and trigNextNoteOn then plays nothing.
    computeArpNotes();
}

void Arpeggiator::updateContext(MusicalContextStruct context, TransportStateStruct)
{
    // A host that reports no tempo would make every step length a division by zero.
    if (context.bpm > 0.0 && std::isfinite(context.bpm))
        tempo = context.bpm;
}

Arpeggiator::ArpNoteGroup Arpeggiator::getGroup(size_t step) const noexcept
{
    if (step >= sequence.size())
        return {};
    // With groupSize 3, a sequence entry of 2 views baseNotes[6..8].
    return { baseNotes.data() + (size_t) sequence[step] * groupSize, groupSize };
}

// Every ordering loop stops when this returns false, so the sequence never grows past its reserved
// storage.
bool Arpeggiator::take(int64_t groupIndex)
{
    if (sequence.size() >= maxSequenceLength)
        return false;
    sequence.push_back((int32_t) groupIndex);
    return true;
}

void Arpeggiator::computeArpNotes()
{
    sequence.clear();
    baseNotes.clear();
    bassNotes.clear();
    order.clear();
    if (input == nullptr || input->getNotes().empty())
        return;

    const ArpeggiatorPlayMode& mode = currentPlayMode();
    const bool reversed = (mode.flags & ArpeggiatorPlayMode::Reversed) != 0 || reversedSwitch;
    const bool thereAndBack = (mode.flags & ArpeggiatorPlayMode::ThereAndBack) != 0 || thereAndBackSwitch;

    const auto& held = input->getNotes();
    order.assign(held.begin(), held.begin() + (std::ptrdiff_t) std::min(held.size(), maxInputNotes));

    if (bassOctaves != 0)
    {
        // The bass note is taken from the lowest held note before sorting, so its source does not
        // depend on the play order.
        const auto lowest = std::min_element(order.begin(), order.end(),
                                             [](const Note& a, const Note& b) { return a.note < b.note; });
        Note bass = *lowest;
        // With bassOctaves 2 the bass note sounds 24 semitones below the lowest held note.
        bass.note -= (uint32_t) (12 * bassOctaves);
        bassNotes.push_back(bass);
    }

    // Played keeps the held order, and every other mode sorts by pitch first.
    if (mode.mode != ArpeggiatorPlayMode::Played)
    {
        // Insertion sort: stable, in place and without a temporary buffer.
        for (size_t i = 1; i < order.size(); ++i)
            for (size_t j = i; j > 0 && order[j - 1].note > order[j].note; --j)
                std::swap(order[j - 1], order[j]);
        // The shuffle runs on the sorted order, so the result does not depend on the held order.
        if (mode.mode == ArpeggiatorPlayMode::RandomShuffled || mode.mode == ArpeggiatorPlayMode::RandomShuffledOnce)
            std::shuffle(order.begin(), order.end(), shuffler);
    }

    // The range is clamped to 0..10 and one is added: a range of 2 gives copies at +0, +12 and +24
    // semitones.
    const int64_t octaves = std::clamp<int64_t>(octaveRange, 0, maxOctaveRange) + 1;
    // In chord mode each octave copy is one group, so the group count equals the octave count.
    groupSize = chord ? order.size() : 1;
    for (int64_t o = 0; o < octaves; ++o)
        for (Note n : order)
        {
            n.note += (uint32_t) (12 * o);
            baseNotes.push_back(n);
        }

    const size_t n = baseNotes.size() / groupSize;
    orderGroups(mode, n);

    const size_t length = sequence.size();
    if (reversed && length >= 2)
        std::reverse(sequence.begin(), sequence.end());
    // For the sequence 0 1 2 3, the mirror appends 2 1 to give 0 1 2 3 2 1, while KeepEnds appends
    // 3 2 1 0.
    if (thereAndBack && length >= 2)
    {
        const bool keepEnds = (mode.flags & ArpeggiatorPlayMode::KeepEnds) != 0;
        const size_t first = keepEnds ? 0 : 1;
        const size_t last = keepEnds ? length : length - 1; // one past the last step copied
        for (size_t i = last; i > first; --i)
            if (!take(sequence[i - 1]))
                break;
    }

    // The transpose comes last, so sorting and the bass choice see the untransposed pitches.
    if (octaveTranspose != 0)
    {
        const auto shift = (uint32_t) (12 * octaveTranspose);
        for (auto& note : baseNotes)
            note.note += shift;
        for (auto& note : bassNotes)
            note.note += shift;
    }
}

void Arpeggiator::orderGroups(const ArpeggiatorPlayMode& mode, size_t groupCount)
{
    const auto n = (int64_t) groupCount;
    const int64_t s = mode.groupSize;
    auto keepOrder = [&] {
        for (int64_t i = 0; i < n; ++i)
            take(i);
    };

    // Every loop also ends when the sequence is full, whatever the mode's own stop rule does.
    switch (mode.mode)
    {
        // The ends alternate inward: with n = 5 the order is 0 4 1 3 2.
        case ArpeggiatorPlayMode::Converge:
            for (int64_t lo = 0, hi = n - 1; lo <= hi;)
            {
                if (!take(lo++) || (lo <= hi && !take(hi--)))
                    break;
            }
            break;

        // The walk moves up 2, then down 1: with n = 5 it plays 0 2 1 3 2 4 and stops at the top.
        case ArpeggiatorPlayMode::Walk:
            for (int64_t f = 0, rising = 1; take(f) && f != n - 1;)
            {
                f += rising ? 2 : -1;
                rising = !rising;
                if (f >= n)
                    break;
            }
            break;

        // Runs of three start one group higher each time: with n = 4 the order is 0 1 2 1 2 3.
        case ArpeggiatorPlayMode::Climb:
            for (int64_t k = 0, finished = 0; !finished; ++k)
                for (int64_t j = 0; j < 3 && !finished; ++j)
                    finished = !take(k + j) || k + j == n - 1;
            break;

        // Each lower group is followed by the top one: with n = 4 the order is 0 3 1 3 2 3.
        case ArpeggiatorPlayMode::Pinky:
            if (n < 2)
                return keepOrder();
            for (int64_t i = 0; i <= n - 2; ++i)
                if (!take(i) || !take(n - 1))
                    break;
            break;

        // The bottom group comes before each other group: with n = 4 the order is 0 1 0 2 0 3.
        case ArpeggiatorPlayMode::Thumb:
            if (n < 2)
                return keepOrder();
            for (int64_t i = 1; i < n; ++i)
                if (!take(0) || !take(i))
                    break;
            break;

        case ArpeggiatorPlayMode::Trance:
            // A negative figure size has no figure (and would divide by zero).
            if (!(s >= 0 && s < n))
                return keepOrder();
            // The figure 0..s-1 repeats, and each repeat ends on a group one higher: with s = 2
            // and n = 5 the order is 0 1 2 0 1 3 0 1 4.
            for (int64_t m = 0, l = s; l < n; m = (m + 1) % (s + 1))
            {
                if (!take(m == s ? l++ : m))
                    break;
            }
            break;

        case ArpeggiatorPlayMode::TranceUp:
            // Each figure falls by one and rises by s: below 2 the run never reaches the top.
            if (!(s >= 2 && s < n))
                return keepOrder();
            // With s = 2 and n = 5 the order is 0 1 2 0 2 3 0 3 4.
            for (int64_t j = s, i = 0; j < n; i = (i + 1) % (s + 1))
            {
                if (i == 0)
                {
                    if (!take(0))
                        break;
                    j -= 1;
                }
                else
                {
                    if (!take(j))
                        break;
                    j += 1;
                }
            }
            break;

        case ArpeggiatorPlayMode::ZarellinePattern:
            // Each figure plays b, b+1, b-1, b-2 clamped to the top, and stops after the figure
            // that reaches the top: with n = 5 the order is 2 3 1 0 3 4 2 1.
            for (int64_t b = 2, finished = 0; !finished; ++b)
                for (int64_t o : { 0, 1, -1, -2 })
                {
                    const int64_t g = std::min(b + o, n - 1);
                    if (!take(g))
                        return;
                    finished |= g == n - 1;
                }
            break;

        case ArpeggiatorPlayMode::BrixomaticPattern:
        {
            int64_t h = 3;
            // The opening alternates 0 1 0 1, but stops at the top group when only one or two
            // groups exist.
            for (int64_t l = 0; l < 4; ++l)
            {
                take(l % 2);
                if (l % 2 == n - 1)
                {
                    h = l;
                    break;
                }
            }
            // The walk goes down 2, then up 3, until it leaves the range: with n = 6 it plays 3 1
            // 4 2 5 3 after the opening.
            for (bool down = true; h >= 0 && h < n; down = !down)
            {
                if (!take(h))
                    break;
                h += down ? -2 : 3;
            }
            break;
        }

        case ArpeggiatorPlayMode::Continue:
            // The steps are +2, +2, -3: with n = 6 the order is 0 2 4 1 3 5.
            for (int64_t h = 0, c = 0; take(h) && h != n - 1;)
            {
                if (c < 2)
                {
                    h += 2;
                    ++c;
                }
                else
                {
                    h -= 3;
                    c = 0;
                }
                if (h >= n)
                    break;
            }
            break;

        case ArpeggiatorPlayMode::QuorvelPattern:
            if (n < 2)
                return keepOrder();
            // Each lower group is paired with the top group, and the lower index moves +2, then
            // -1: with n = 5 the order is 0 4 2 4 1 4 3 4 2 4.
            for (int64_t i = 0, rising = 1; i <= n - 2; rising = !rising)
            {
                if (!take(i) || !take(n - 1))
                    break;
                i += rising ? 2 : -1;
            }
            break;

        case ArpeggiatorPlayMode::Gratitude:
        case ArpeggiatorPlayMode::Ternarium:
        {
            static constexpr int64_t gratitude[6] = { 2, 1, -3, 1, -2, 2 };
            static constexpr int64_t ternarium[6] = { 1, 3, -1, -1, 2, -3 };
            const bool isGratitude = mode.mode == ArpeggiatorPlayMode::Gratitude;
            if (isGratitude && n < 2)
                return keepOrder();
            const int64_t* steps = isGratitude ? gratitude : ternarium;
            // Each six-step cycle rises by one in total, so the walk always leaves the range: for
            // Gratitude with n = 5 the order is 1 3 4 1 2 0 2 4. Gratitude starts at group 1,
            // which needs at least two groups.
            for (int64_t a = isGratitude ? 1 : 0, k = 0; take(a); k = (k + 1) % 6)
            {
                a += steps[k];
                if (a < 0 || a > n - 1)
                    break;
            }
            break;
        }

        default: // played, sorted and the random orders keep the grouped order
            keepOrder();
            break;
    }
}

// Wraps a into 0..n-1, so with n = 4, -1 gives 3 and 5 gives 1. When folding applies to extra
// notes, the index bounces between the ends: 4 gives 3, 5 gives 2 and 9 gives 1.
int Arpeggiator::clampIndex(int64_t a, int64_t n, bool extra) const noexcept
{
    if (n <= 0)
        return 0;
    if (foldExtraNotes == 1 && extra)
    {
        a = std::llabs(a);
        const int64_t q = a / n;
        return (int) (q % 2 == 1 ? n - 1 - a % n : a % n);
    }
    return (int) (((a % n) + n) % n);
}

// A chance of 50 gives 500, so the pulse passes when the draw modulo 1001 is at most 500.
bool Arpeggiator::testChance() { return nearest(chance * 10.0) >= (double) (random.next() % 1001); }

uint64_t Arpeggiator::computeStepLength() const noexcept
{
    if (sync)
        return toSamples(std::floor(60.0 / tempo * sampleRate / stepsPerQuarter));
    // A free rate of 250 ms at 48000 Hz gives 12000 samples.
    return toSamples((double) rate / 1000.0 * sampleRate);
}

void Arpeggiator::process(float* clock, unsigned long frames, unsigned long, float* reset)
{
    // The step length is computed once per block, so tempo and rate changes take effect at block
    // boundaries.
    stepLength = computeStepLength();
    const double noteLength = (double) stepLength * gate;

    for (unsigned long i = 0; i < frames; ++i)
    {
        // A reset only raises a flag, and trigNextNoteOn applies it at the next pulse.
        if (reset != nullptr && reset[i] > 0.0f)
            resetRequested = true;

        if (clock[i] > 0.0f)
        {
            if (testChance())
                trigNextNoteOn(i, clock[i] == kMuteValue);
            else
            {
                // A failed pulse is cleared in the clock buffer, so whatever reads the clock next
                // does not see it.
                clock[i] = 0.0f;
                if (advanceOnFailedChance)
                    trigNextNoteOn(i, true);
            }
        }

        if (clockGate)
        {
            if (clock[i] == -1.0f)
                for (auto& n : sounding)
                    if (n.active)
                        trigNoteOff(&n, i);
        }
        else
        {
            for (auto& n : sounding)
                if (n.active && (double) ++n.age >= noteLength)
                    trigNoteOff(&n, i);
        }
    }

    // Ended notes are dropped once, after the sample loop.
    sounding.erase(std::remove_if(sounding.begin(), sounding.end(), [](const ArpNote& n) { return !n.active; }),
                   sounding.end());
}

void Arpeggiator::appendToPending(const Note& n)
{
    // Notes beyond the reserved capacity are dropped rather than allocated.
    if (pending.size() >= pending.capacity())
        return;
    ArpNote a;
    a.note = n;
    // The transpose changes only the number sent out, and the held note is kept for the note-off.
    a.outputNote = (int32_t) n.note + transpose;
    pending.push_back(a);
}

void Arpeggiator::appendGroupToPending(size_t group)
{
    for (const Note& n : getGroup(group))
        appendToPending(n);
}

void Arpeggiator::makeRoomInSounding(size_t incoming, unsigned long position)
{
    // Full: the oldest notes make room, ended properly so that no voice hangs.
    const size_t total = sounding.size() + incoming;
    if (total <= maxSoundingNotes)
        return;
    // With 1020 sounding notes and 10 incoming, the six oldest at the front are ended and removed.
    const size_t excess = std::min(total - maxSoundingNotes, sounding.size());
    for (size_t i = 0; i < excess; ++i)
        if (sounding[i].active)
            trigNoteOff(&sounding[i], position);
    sounding.erase(sounding.begin(), sounding.begin() + (std::ptrdiff_t) excess);
}

void Arpeggiator::trigNextNoteOn(unsigned long position, bool mute)
{
    // Without a sequence (notes changed but not yet rebuilt) there is no group to read.
    if (input == nullptr || input->getNotes().empty() || sequence.empty())
        return;
    const auto mode = currentPlayMode().mode;

    bool newStep = true;
    if (resetRequested)
    {
        // Setting pulseCounter to stepRepeats forces a new step, which starts again from position
        // 0.
        pulseCounter = stepRepeats;
        cycleCount = 0;
        done = false;
        stepPosition = 0;
        resetRequested = false;
    }
    else if (pulseCounter < stepRepeats)
        newStep = false;

    if (newStep)
    {
        pulseCounter = 0;
        const auto n = (int64_t) sequence.size();
        // The position is wrapped into the sequence: with n = 6, 7 becomes 1 and -1 becomes 5.
        const auto b = (int32_t) (((int64_t) stepPosition % n + n) % n);
        // A position that had to wrap marks the end of a pass. After repeatCycles passes, done
        // silences the note-ons until a reset.
        if (repeatCycles > 0 && b != stepPosition)
        {
            if (++cycleCount >= repeatCycles)
            {
                cycleCount = 0;
                done = true;
            }
        }
        stepPosition = b;
        pending.clear();

        int64_t indices = 1;
        // Several groups per step need more than one group and no chord mode, and their count is
        // capped by the group count.
        if (n > 1 && notesPerStep > 1 && !chord)
            indices = std::min<int64_t>({ n, notesPerStep, (int64_t) maxStepNotes });
        // From b the indices move by noteSpacing: with b = 2, spacing 2, three notes and n = 4,
        // wrapping gives 2 0 2, while folding gives 2 3 1.
        for (int64_t j = 0, k = b; j < indices; ++j, k += noteSpacing)
        {
            const bool extra = j > 0;
            const int group = mode == ArpeggiatorPlayMode::RandomEachStep ? (n < 2 ? 0 : (int) (random.next() % n))
                                                                          : clampIndex(indexOffset + k, n, extra);
            appendGroupToPending((size_t) group);
        }
        for (const Note& bass : bassNotes)
            appendToPending(bass);

        const int64_t next = (int64_t) stepPosition + stepIncrement;
        // RandomShuffled reshuffles whenever the next position leaves the sequence, so each pass
        // gets a new order.
        if (mode == ArpeggiatorPlayMode::RandomShuffled && (next < 0 || next >= n))
            computeArpNotes();
        // The position is stored unwrapped, so that the next step's wrap reveals a finished pass.
        stepPosition = (int32_t) next;
    }

    // The previous notes of the same pitch end where the new ones start. One pass over the
    // sounding notes against the step's sorted pitches: a large chord against many sounding
    // notes would otherwise cost their product.
    pitches.clear();
    for (const ArpNote& p : pending)
        pitches.push_back(p.outputNote);
    std::sort(pitches.begin(), pitches.end());
    sounding.erase(std::remove_if(sounding.begin(), sounding.end(),
                                  [&](ArpNote& s) {
                                      if (!std::binary_search(pitches.begin(), pitches.end(), s.outputNote))
                                          return false;
                                      if (s.active)
                                          trigNoteOff(&s, position);
                                      return true;
                                  }),
                   sounding.end());

    const size_t m = pending.size();
    for (size_t k = 0; k < m; ++k)
    {
        ArpNote& p = pending[k];
        int base;
        if (fixedVelocity)
        {
            const double v = fixedVelocityBuffer != nullptr ? (double) fixedVelocityBuffer[position] : fixedVelocityValue;
            base = (int) (v * 1.26 + 1.0);
        }
        else
            base = (int) p.note.velocity;

        // The spread falls from 0.5 to -0.5 across the step: with three notes and velocitySpread
        // 100, the accents are 63, 0 and -63.
        const float spread = m < 2 ? 0.0f : 0.5f - (float) k / (float) (m - 1);
        const float accent = spread * velocitySpread * 0.01f * 126.0f;
        const double r = velocityRandomBuffer != nullptr ? (double) velocityRandomBuffer[position] : velocityRandom;
        // Drawn for every note, sounding or not, so that muting leaves the random sequence as is.
        const int u = random.next();

        p.outputOrder = 0;
        // A muted or finished note sends no note-on, but it still joins the sounding list with
        // outputOrder 0.
        if (!done && !mute)
        {
            const auto K = (float) nearest(r * 1.27);
            const float L = 2.0f * K * ((float) u * 4.656612873e-10f) - K;
            const int velocity = std::clamp(base + (int) std::round(accent) + (int) std::round(L), 1, 127);
            output.addNote((uint32_t) p.outputNote, (uint32_t) velocity, p.note.channel, (int64_t) position);
            // The order stamp is kept so that the note-off can name the note-on it ends.
            p.outputOrder = output.getNotes().back().order;
        }
    }

    // Room is made before the insert, so the sounding list stays within maxSoundingNotes.
    makeRoomInSounding(pending.size(), position);
    sounding.insert(sounding.end(), pending.begin(), pending.end());
    ++pulseCounter;
}

void Arpeggiator::trigNoteOff(ArpNote* note, unsigned long position)
{
    // The note-off carries the held note's channel, key track and value along with the note-on's
    // order stamp.
    output.addNoteOff((uint32_t) note->outputNote, note->note.channel, (int64_t) position, note->note.keyTrack,
                      note->note.value, note->outputOrder);
    // Only the flag is set here, and the caller removes the entry.
    note->active = false;
}

void Arpeggiator::allNotesOff(unsigned long position)
{
    for (auto& n : sounding)
        if (n.active)
            trigNoteOff(&n, position);
    sounding.clear();
}
} // namespace KrelixDSP
