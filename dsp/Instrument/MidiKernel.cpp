/*
 * Turns MIDI 1.0 channel messages into held notes in NotesState and into per-channel expression
 * values, calling the matching virtual hook after each change. handleMIDIEvent checks each message
 * and passes note-ons and controllers to handleNoteOn and handleControlChange. notesChanged marks
 * that the note hooks must run, and process runs them once, on a call whose continuation is not
 * above zero, after silencing the output channels. setup, midiPanic and reset drop every held
 * note, and reset also puts every controller back at rest. acceptsMidi gates the MIDI handling and
 * the note-hook pass.
 */
#include "dsp/Instrument/MidiKernel.h"

#include "dsp/Common/MidiBytes.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <algorithm>

namespace
{
// Maps 0..127 onto 0..1, so 64 gives about 0.504.
float unipolar(uint8_t v) noexcept { return (float) ((double) v / 127.0); }

// -1 at 0, 0 at 64, +1 at 127.
float bipolar(uint8_t v) noexcept
{
    // The centre is 64, divided by 64 below it and by 63 above it, so both ends reach exactly ±1:
    // 0 gives -64/64 = -1, 127 gives 63/63 = 1, and 96 gives 32/63 ≈ 0.508.
    const float centred = (float) v - 64.0f;
    return v >= 64 ? centred / 63.0f : centred / 64.0f;
}


// Bytes a channel message of that kind occupies, status included.
size_t messageLength(uint8_t kind) noexcept { return kind == 0xC0 || kind == 0xD0 ? 2 : 3; }

} // namespace

MidiKernel::MidiKernel()
{
    // NotesState is given the addresses of the curve settings, not their values.
    notes.setKeyTrackCurve(&keyTrackCurve);
    notes.setNoteValueCurve(&noteValueCurve);
}

MidiKernel::~MidiKernel() = default;

void MidiKernel::didAddNote(int64_t) {}
void MidiKernel::didRemoveNote(int64_t) {}
void MidiKernel::updateNoteOffVelocity() {}
void MidiKernel::updatePitchBendState() {}
void MidiKernel::updateChannelPitchBendState() {}
void MidiKernel::updateMPETimbreState() {}
void MidiKernel::updateChannelPressureState() {}
void MidiKernel::updateChannelExtraModulationState() {}
void MidiKernel::updateModWheelState() {}
void MidiKernel::updateXAxisState() {}
void MidiKernel::updateYAxisState() {}
void MidiKernel::checkNotesStateUpdate() {}
// A subclass that returns false makes every MIDI entry point here, and the note-hook pass in
// process, do nothing.
bool MidiKernel::acceptsMidi() { return true; }
void MidiKernel::allSoundOff(uint32_t) {}

void MidiKernel::setup()
{
    if (!acceptsMidi())
        return;
    notes.removeAll();
    notesChanged = true;
}

void MidiKernel::midiPanic()
{
    if (!acceptsMidi())
        return;
    notes.removeAll();
    notesChanged = true;
    // Unlike setup, a panic also clears the kernel's sounding state through clear().
    clear();
}

void MidiKernel::reset()
{
    // The base reset runs even when MIDI is not accepted.
    DSPKernel::reset();
    if (!acceptsMidi())
        return;
    notes.removeAll();
    notesChanged = true;
    // Each of the 16 channels has its controllers reset, and every reset fires its own hooks.
    for (uint32_t channel = 0; channel < midiChannels; ++channel)
        resetControllers(channel);
    noteOffVelocity.fill(0.0f);
    extraModulation.fill(0.0f);
    timbreAtNoteOn.fill(0.0f);
    xAxis = yAxis = 0.0f;
    updateNoteOffVelocity();
    updateChannelExtraModulationState();
    updateXAxisState();
    updateYAxisState();
}

void MidiKernel::process(size_t frames, size_t offset, int64_t continuation)
{
    DSPKernel::process(frames, offset, continuation);

    if (outputBuffers != nullptr)
    {
        // The reported channel count is clamped to the table's two entries, so a negative count
        // clears nothing and a count above two clears only two.
        const size_t count = (size_t) std::clamp<int32_t>(getChannelCount(), 0, (int32_t) BufferList::capacity);
        for (size_t c = 0; c < count; ++c)
            if (float* channel = outputBuffers->channels[c])
                SignalProcessing::clear(channel + offset, frames);
    }

    // Only a call whose continuation is zero or below runs the note hooks; calls with a positive
    // continuation skip them even when notes changed.
    if (continuation <= 0 && acceptsMidi() && notesChanged)
    {
        checkNotesStateUpdate();
        updateChannelPitchBendState();
        updateChannelPressureState();
        updateMPETimbreState();
        notesChanged = false;
    }
}

void MidiKernel::handleMIDIEvent(const uint8_t* bytes, size_t size, int64_t timestamp, int64_t)
{
    if (!acceptsMidi() || bytes == nullptr || size == 0)
        return;
    const uint8_t status = bytes[0];
    // A data byte first is running status, which needs the previous message's status: ignored,
    // like the system messages (0xF0 and above).
    if (MidiBytes::isDataByte(status) || status >= MidiBytes::firstSystem)
        return;
    // The upper nibble is the message kind and the lower nibble is the channel index 0..15, so
    // status 0x93 is a note-on on channel index 3.
    const uint8_t kind = status & 0xF0;
    const uint32_t channel = status & 0x0F;
    const size_t length = messageLength(kind);
    // Program change (0xC0) and channel pressure (0xD0) need 2 bytes and every other kind needs 3;
    // a shorter message is dropped whole.
    if (size < length)
        return;
    // Each data byte must have its top bit clear, or the whole message is dropped.
    for (size_t i = 1; i < length; ++i)
        if (!MidiBytes::isDataByte(bytes[i]))
            return;

    switch (kind)
    {
        case MidiBytes::noteOff:
            // Release velocity is kept per channel, not per note, scaled to 0..1.
            notes.removeNote(bytes[1], false);
            didRemoveNote(timestamp);
            notesChanged = true;
            noteOffVelocity[channel] = unipolar(bytes[2]);
            updateNoteOffVelocity();
            break;
        case MidiBytes::noteOn: handleNoteOn(channel, bytes[1], bytes[2], timestamp); break;
        case MidiBytes::controlChange: handleControlChange(channel, bytes[1], bytes[2], timestamp); break;
        case MidiBytes::channelPressure:
        {
            const float p = unipolar(bytes[1]);
            // Squaring softens the start of the pressure range: value 64 gives 0.504 squared,
            // about 0.254.
            channelPressure[channel] = p * p;
            updateChannelPressureState();
            break;
        }
        case MidiBytes::pitchWheel:
            if (channel == 0)
            {
                // The global wheel reads its upper seven bits only.
                pitchBend = bipolar(bytes[2]);
                updatePitchBendState();
            }
            else
            {
                // Builds the 14-bit position from the LSB in bytes[1] and the MSB in bytes[2],
                // divided by 16384; the centre value 8192 gives 0.5, which means no bend.
                const float position = (float) (bytes[2] * 128 + bytes[1]) * (1.0f / 16384.0f);
                // Scales the position to ±48 semitones: 0 gives -48, and 16383 gives about 47.99,
                // just short of +48.
                channelPitchBend[channel] = (position - 0.5f) * 2.0f * 48.0f;
                updateChannelPitchBendState();
            }
            break;
        default: break; // polyphonic pressure and program change play no part
    }
}

void MidiKernel::handleNoteOn(uint32_t channel, uint8_t note, uint8_t velocity, int64_t timestamp)
{
    // Every note-on starts the channel's expression afresh, a velocity-0 note-on too.
    extraModulation[channel] = 0.0f;
    updateChannelExtraModulationState();
    noteOffVelocity[channel] = 0.0f;
    updateNoteOffVelocity();
    // Stores the channel's latest controller 74 as this note's reference; in relative mode timbre
    // then restarts at 0, and later controller 74 values are measured from that reference.
    timbreAtNoteOn[channel] = lastTimbre[channel];
    if (relativeTimbre)
        timbre[channel] = 0.0f;
    updateMPETimbreState();

    if (velocity > 0)
    {
        float shaped = velocity;
        // The shaped velocity is floored at 1 so a curve never turns a real note-on into a
        // velocity-0 note, and it is truncated to an integer when added.
        if (velocityCurve != 0.0f)
            shaped = std::max(127.0f * KrelixDSP::responseCurve((float) velocity / 127.0f, velocityCurve), 1.0f);
        notes.addNote(note, (uint32_t) shaped, channel, 0);
        didAddNote(timestamp);
    }
    else
    {
        // A velocity-0 note-on acts as a note-off, with a release velocity of 0 because
        // noteOffVelocity was zeroed above.
        notes.removeNote(note, false);
        didRemoveNote(timestamp);
    }
    notesChanged = true;
}

void MidiKernel::handleControlChange(uint32_t channel, uint8_t controller, uint8_t value, int64_t timestamp)
{
    switch (controller)
    {
        case 1:
            modWheel = unipolar(value);
            updateModWheelState();
            break;
        case 64:
            // Sustain is on from value 64 upward: 64/127 ≈ 0.504 is above 0.5, while 63 gives
            // about 0.496.
            notes.setSustainState(unipolar(value) > 0.5f);
            notesChanged = true;
            break;
        case 74:
        {
            const float u = unipolar(value);
            lastTimbre[channel] = u;
            // Relative mode doubles the distance from the note-on reference: with a reference of
            // 0.5, value 127 gives (1 - 0.5) * 2 = 1 and value 0 gives -1.
            timbre[channel] = relativeTimbre ? std::clamp((u - timbreAtNoteOn[channel]) * 2.0f, -1.0f, 1.0f)
                                             : std::clamp(u, 0.0f, 1.0f);
            updateMPETimbreState();
            break;
        }
        case 75:
            // A controller 75 value on a channel with no held notes is ignored and not stored.
            if (notes.hasNotesOnChannel(channel))
            {
                extraModulation[channel] = bipolar(value);
                updateChannelExtraModulationState();
            }
            break;
        case 113:
            xAxis = bipolar(value);
            updateXAxisState();
            break;
        case 114:
            yAxis = bipolar(value);
            updateYAxisState();
            break;
        // The channel mode messages a host's stop or panic sends; their value plays no part.
        case 120: // All Sound Off: the channel falls silent at once, whatever the pedal holds.
            notes.releaseChannel(channel, true);
            notesChanged = true;
            allSoundOff(channel);
            break;
        case 121: resetControllers(channel); break;
        case 123: // All Notes Off: as a note-off for each of the channel's notes; the pedal still holds.
            notes.releaseChannel(channel, false);
            didRemoveNote(timestamp);
            notesChanged = true;
            noteOffVelocity[channel] = 0.0f;
            updateNoteOffVelocity();
            break;
        default: break;
    }
}

void MidiKernel::resetControllers(uint32_t channel)
{
    // The mod wheel and the sustain state are single values shared by all channels, so resetting
    // the controllers of any one channel clears them for every channel.
    modWheel = 0.0f;
    updateModWheelState();
    notes.setSustainState(false);
    notesChanged = true;
    channelPressure[channel] = 0.0f;
    updateChannelPressureState();
    // Channel 1 bends every note; the others bend their own notes.
    if (channel == 0)
    {
        pitchBend = 0.0f;
        updatePitchBendState();
    }
    else
    {
        channelPitchBend[channel] = 0.0f;
        updateChannelPitchBendState();
    }
    lastTimbre[channel] = 0.0f;
    timbre[channel] = 0.0f;
    updateMPETimbreState();
}
