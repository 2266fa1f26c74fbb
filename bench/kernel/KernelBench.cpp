#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Parameters/GenericTemplates.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Synths/MPEBuffers.h"
#include "dsp/Instrument/InstrumentDSPKernel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t idCount = 183;

class BenchList : public ParameterList
{
public:
    // The instrument's shape: 183 ids, 5 of them display-only, 178 DSP parameters of which a few
    // are unsmoothed switches and lists.
    BenchList() : ParameterList(idCount)
    {
        const GenericTemplates t;
        for (int32_t id = 0; id < (int32_t) idCount; ++id)
        {
            const std::string name = "Parameter" + std::to_string(id);
            if (id == 1 || id == 84 || id == 105 || id == 115 || id == 153)
                addUI(id, name, 1);
            else if (id % 7 == 0)
                addTemplate(id, name, t.onOff, 0.0f, 0);
            else if (id % 3 == 0)
                addTemplate(id, name, t.envelopeTime, 100.0f, 1);
            else if (id % 11 == 0)
                addTemplate(id, name, t.arpeggiatorSyncRate, KrelixDSP::SyncRate { 1, 16 }, 0);
            else
                addTemplate(id, name, t.bipolarPercent, 0.0f, 0);
        }
    }
    std::vector<int64_t> getFavourites() override { return { 0 }; }
};

class BenchKernel : public InstrumentDSPKernel
{
public:
    BenchKernel()
    {
        allocParameters(std::make_unique<BenchList>());
        initParameters();
    }
    void clear() override {}
    void updateParameter(int32_t, float) override {}
};

// The fixed cost of one rendering call of the kernel chain with no notes and every parameter at
// rest: the idle hand-over drains, the ramp preparation walk and the clearing of two outputs.
void KernelProcessAtRest(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const size_t frames = (size_t) state.range(0);
    BenchKernel kernel;
    kernel.init(2, 48000.0);
    kernel.setup();
    std::vector<float> left(4096), right(4096);
    BufferList outputs;
    outputs.channels[0] = left.data();
    outputs.channels[1] = right.data();
    kernel.setBuffers(&outputs);
    kernel.process(frames, 0, 0);
    for (auto _ : state)
    {
        kernel.process(frames, 0, 0);
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerBlock(state, (double) frames);
}

BENCHMARK(KernelProcessAtRest)->Arg(1)->Arg(8)->Arg(64)->Arg(512);

// Every voice copies the five expression blocks of its note's channel each block; here 14 voices
// share channel 1, at rest or with every value gliding.
void MPEGettersFourteenVoicesOneChannel(benchmark::State& state, bool gliding)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const size_t frames = (size_t) state.range(0);
    constexpr size_t voices = 14;
    MPEBuffers mpe;
    mpe.init(48000.0);
    MPEBuffers::ChannelValues values {};
    float sink = 0.0f;
    int step = 0;
    for (auto _ : state)
    {
        if (gliding)
        {
            values[0] = (float) (++step % 2);
            mpe.setPitchBendPositions(values, 0.0f);
            mpe.setPressures(values, 0.0f);
            mpe.setTimbres(values, 0.0f);
            mpe.setNoteOffVelocities(values, 0.0f);
            mpe.setExtraModulations(values, 0.0f);
        }
        mpe.beginBlock(frames);
        for (size_t v = 0; v < voices; ++v)
        {
            sink += mpe.getNoteOffVelocity(0)[0];
            sink += mpe.getPitchBendPosition(0)[0];
            sink += mpe.getPressure(0)[0];
            sink += mpe.getTimbre(0)[0];
            sink += mpe.getExtraModulation(0)[0];
        }
        benchmark::DoNotOptimize(sink);
    }
    reportNanosecondsPerBlock(state, (double) frames);
}

BENCHMARK_CAPTURE(MPEGettersFourteenVoicesOneChannel, AtRest, false)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(MPEGettersFourteenVoicesOneChannel, Gliding, true)->Arg(64)->Arg(512);
} // namespace
