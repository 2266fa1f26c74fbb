/*
 * Times the parameter work an instrument does for each block. A parameter list shaped like the
 * instrument is built once, with a buffer list that holds per-voice slots. Each iteration calls
 * prepareParameters and then checkOutBuffers, the same order as one kernel block, both at rest and
 * with every parameter ramping. Separately, one modulation destination is bound to a one-id buffer
 * list and run through ModulationHelper::processDestinations with a curved, pitch-domain,
 * list-index or silent amount.
 */
#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Parameters/GenericTemplates.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t idCount = 183;
constexpr size_t voices = 14;

class BenchList : public ParameterList
{
public:
    // The list starts empty; Instrument fills its ids through addUI and addTemplate.
    BenchList() : ParameterList(idCount) {}
    std::vector<int64_t> getFavourites() override { return { 0 }; }
};

// The instrument's shape: 183 ids, 5 of them display-only, 178 smoothed parameters, 60 of them
// modulated per voice.
struct Instrument
{
    Instrument()
    {
        const GenericTemplates t;
        for (int32_t id = 0; id < (int32_t) idCount; ++id)
        {
            const std::string name = "Parameter" + std::to_string(id);
            // Ids divisible by 3 take the envelope-time template and the rest bipolar percent; 105
            // and 153 are multiples of 3 but go to the display-only branch first, so 59 ids are
            // envelope times and 119 are bipolar.
            if (id == 1 || id == 84 || id == 105 || id == 115 || id == 153)
                list.addUI(id, name, 1);
            else if (id % 3 == 0)
                list.addTemplate(id, name, t.envelopeTime, 100.0f, 1);
            else
                list.addTemplate(id, name, t.bipolarPercent, 0.0f, 0);
        }
        list.rampLength = 881;
        // Sizes the buffer list for all 183 ids before the per-voice set is declared.
        buffers.reserveIds(idCount);
        std::vector<ParameterElement> modulated;
        // Ids 30 through 89 make the 60 per-voice parameters, each given 14 voice slots below.
        for (int64_t id = 30; id < 90; ++id)
            modulated.push_back({ id, true });
        buffers.setModulatedParameters(modulated, voices);
    }

    BenchList list;
    ParameterBufferList buffers;
};

// The kernel's parameter work of one block: every ramp prepared, every buffer checked out.
void prepareAndCheckOutEveryBlock(benchmark::State& state, Instrument& instrument, size_t frames)
{
    for (auto _ : state)
    {
        instrument.list.prepareParameters();
        instrument.list.checkOutBuffers(frames, instrument.buffers);
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerBlock(state, (double) frames);
}

void PrepareAndCheckOutAtRest(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const size_t frames = (size_t) state.range(0);
    Instrument instrument;
    // This untimed first pass does the at-rest fill, so the timed loop sees only the blocks after
    // it.
    instrument.list.prepareParameters();
    instrument.list.checkOutBuffers(frames, instrument.buffers); // the one fill at rest
    prepareAndCheckOutEveryBlock(state, instrument, frames);
}

void PrepareAndCheckOutRamping(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const size_t frames = (size_t) state.range(0);
    Instrument instrument;
    // A ramp long enough to last the whole run: every block of every parameter is a ramp block.
    instrument.list.rampLength = uint64_t(1) << 40;
    for (Parameter* p : instrument.list.getDSPParameters())
        p->value.getRamper()->postValue(p->maximum);
    prepareAndCheckOutEveryBlock(state, instrument, frames);
}

BENCHMARK(PrepareAndCheckOutAtRest)->Arg(64)->Arg(512);
BENCHMARK(PrepareAndCheckOutRamping)->Arg(64)->Arg(512);

// One voice's destination as the voices bind it, fed through a buffer list so every block starts
// from a fresh copy of the ramp, as in the instrument.
enum class Kind { curved, pitch, list, silentAmount };

void ProcessDestination(benchmark::State& state, Kind kind)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const size_t frames = (size_t) state.range(0);
    const GenericTemplates t;

    std::unique_ptr<Parameter> parameter;
    ModulationDestinationGroup group;
    group.add("Destination", 1.0f, 1.0f);
    ModulationDestination& d = group[0];
    float value = 0.0f;
    switch (kind)
    {
        case Kind::curved:
        case Kind::silentAmount:
            parameter = std::make_unique<Parameter>(0, "Decay", t.envelopeTime, 100.0f, 1);
            d.minimum = 2.0f;
            d.maximum = 16000.0f;
            d.forwardValueCurve = parameter->forwardValueCurve;
            d.inverseValueCurve = parameter->inverseValueCurve;
            value = 100.0f;
            break;
        case Kind::pitch:
            parameter = std::make_unique<Parameter>(0, "Cutoff", t.filterCutoff, 6000.0f, 1);
            d.minimum = 20.0f;
            d.maximum = 20000.0f;
            d.pitchDomain = true;
            d.forwardValueCurve = parameter->forwardValueCurve;
            d.inverseValueCurve = parameter->inverseValueCurve;
            // With pitchDomain set, the ramp carries the pitch of 6000 Hz rather than the
            // frequency itself.
            value = KrelixDSP::pitchFromFrequency(6000.0f);
            break;
        case Kind::list:
        {
            // 49 entries: 0.5 first, then 1 through 48; the ramp value 12 is one of them.
            std::vector<float> coarse { 0.5f };
            for (int i = 1; i < 49; ++i)
                coarse.push_back((float) i);
            parameter = std::make_unique<Parameter>(0, "Coarse", ParameterTemplate(coarse, {}, nullptr), 1.0f, 1);
            d.minimum = 0.5f;
            d.maximum = 48.0f;
            d.listIndex = true;
            d.depthScale = 48.0f * ModulationDestination::ratioFactor;
            value = 12.0f;
            break;
        }
    }
    d.parameter = parameter.get();

    ParameterBufferList buffers;
    buffers.reserveIds(1);
    // Only id 0 is modulated, with 14 voice slots; d.voice = 3 reads one of them.
    buffers.setModulatedParameters({ { 0, true } }, voices);
    d.bufferList = &buffers;
    d.voice = 3;

    std::vector<float> ramp(4096, value), source(4096), amount(4096, kind == Kind::silentAmount ? 0.0f : 50.0f),
        scratch(4096);
    // A sawtooth with a period of 200 samples: i = 0 gives -1, i = 100 gives 0, and i = 199 gives
    // 0.99.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (float) (i % 200) / 100.0f - 1.0f;
    // The first write, with true, happens outside timing; each iteration then rewrites the ramp
    // with false before processing.
    buffers.writeAt(0, ramp.data(), true, frames);

    for (auto _ : state)
    {
        buffers.writeAt(0, ramp.data(), false, frames);
        // In the silentAmount case the amount buffer is all zeros, the case the benchmark name
        // labels as an early exit.
        ModulationHelper::processDestinations({ 0, amount.data(), true }, frames, source.data(), scratch.data(), group,
                                              false, 1.0f);
        benchmark::ClobberMemory();
    }
    // Items are counted in samples, so the rate is reported per sample of one destination.
    state.SetItemsProcessed((int64_t) (state.iterations() * frames));
}

BENCHMARK_CAPTURE(ProcessDestination, Curved, Kind::curved)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(ProcessDestination, PitchWithFrequencyCurve, Kind::pitch)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(ProcessDestination, List, Kind::list)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(ProcessDestination, SilentAmountEarlyExit, Kind::silentAmount)->Arg(64)->Arg(512);
} // namespace
