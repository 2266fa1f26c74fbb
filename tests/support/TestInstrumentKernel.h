#pragma once

#include "dsp/Instrument/InstrumentDSPKernel.h"
#include "instrument/dsp/FmParameterList.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// A small instrument for processor tests: the instrument's real parameter catalogue (or a list of
// the test's own), a sine of amplitude 0.1 per held note on every output channel, and a log of
// what the processor asked of it. The logs are reserved up front, so recording allocates nothing
// in the tests' blocks.
class TestInstrumentKernel : public InstrumentDSPKernel
{
public:
    static constexpr float amplitude = 0.1f;

    struct ProcessCall
    {
        size_t frames;
        size_t offset;
        size_t eventsBefore; // MIDI events handed over before this call

        bool operator==(const ProcessCall& other) const
        {
            return frames == other.frames && offset == other.offset && eventsBefore == other.eventsBefore;
        }
    };

    struct MidiEvent
    {
        std::array<uint8_t, 3> bytes;
        size_t size;
        int64_t timestamp;
        int64_t position;
    };

    struct Update
    {
        int32_t id;
        float value;
    };

    explicit TestInstrumentKernel(std::unique_ptr<ParameterList> list = std::make_unique<FmParameterList>())
    {
        calls.reserve(1 << 16);
        events.reserve(1 << 16);
        updates.reserve(1 << 16);
        allocParameters(std::move(list));
        initParameters();
        updates.clear();
    }

    void clear() override
    {
        ++clears;
        phases.fill(0.0);
    }

    void updateParameter(int32_t id, float value) override
    {
        if (updates.size() < updates.capacity())
            updates.push_back({ id, value });
    }

    int64_t getLatency() override { return latency; }

    void setup() override
    {
        ++setups;
        MidiKernel::setup();
    }

    void midiPanic() override
    {
        ++panics;
        MidiKernel::midiPanic();
    }

    void handleMIDIEvent(const uint8_t* bytes, size_t size, int64_t timestamp, int64_t position) override
    {
        if (events.size() < events.capacity())
        {
            MidiEvent event { {}, size, timestamp, position };
            for (size_t i = 0; i < size && i < event.bytes.size(); ++i)
                event.bytes[i] = bytes[i];
            events.push_back(event);
        }
        if (size == 3 && bytes[1] < 128)
        {
            const int kind = bytes[0] & 0xf0;
            if (kind == 0x90 && bytes[2] > 0)
                ++noteOns[bytes[1]];
            else if (kind == 0x80 || kind == 0x90)
                ++noteOffs[bytes[1]];
        }
        MidiKernel::handleMIDIEvent(bytes, size, timestamp, position);
    }

    void process(size_t frames, size_t offset, int64_t continuation) override
    {
        MidiKernel::process(frames, offset, continuation);
        if (calls.size() < calls.capacity())
            calls.push_back({ frames, offset, events.size() });
        maxFrames = frames > maxFrames ? frames : maxFrames;
#if defined(__SSE__)
        // Flush-to-zero and denormals-are-zero.
        denormalsFlushedInEveryCall = denormalsFlushedInEveryCall && (_mm_getcsr() & 0x8040) == 0x8040;
#endif
        if (outputBuffers == nullptr)
            return;

        const double rate = getSampleRate();
        for (uint32_t note : notes.getHeld())
        {
            const double increment = 440.0 * std::pow(2.0, ((double) note - 69.0) / 12.0) / rate;
            for (size_t i = 0; i < frames; ++i)
            {
                const float sample = amplitude * (float) std::sin(2.0 * M_PI * phases[note]);
                phases[note] += increment;
                phases[note] -= std::floor(phases[note]);
                for (size_t c = 0; c < BufferList::capacity; ++c)
                    if (float* channel = outputBuffers->channels[c])
                        channel[offset + i] += sample;
            }
        }
    }

    // The value a smoothed parameter ramps to, as the audio side holds it (DSP units).
    float rampTargetOf(const char* name) const
    {
        auto* p = static_cast<Parameter*>(getParameters()->getParameter(name));
        return p->value.getRamper() != nullptr ? p->value.getRamper()->getTarget() : p->getDSPValue();
    }

    std::vector<ProcessCall> calls;
    std::vector<MidiEvent> events;
    std::vector<Update> updates;
    // Note-ons and note-offs (velocity 0 included) by note number, however long the log runs.
    std::array<int, 128> noteOns {}, noteOffs {};
    int clears = 0;
    int setups = 0;
    int panics = 0;
    int64_t latency = 0;
    size_t maxFrames = 0;
    bool denormalsFlushedInEveryCall = true;

private:
    std::array<double, 128> phases {};
};
