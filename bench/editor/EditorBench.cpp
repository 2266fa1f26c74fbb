#include <memory>

#include <benchmark/benchmark.h>

#include "dsp/Common/DSPKernel.h"
#include "instrument/PluginEntry.h"
#include "instrument/SpraxProcessor.h"
#include "instrument/dsp/FmParameterIds.h"
#include "instrument/ui/SpraxEditor.h"
#include "support/TemporaryHome.h"
#include "ui/Processors/AppProperties.h"
#include "ui/Processors/PluginProcessor.h"
#include "ui/UI/PageSelector.h"
#include "ui/UI/PluginDesign.h"

// The instrument editor's cost on the message thread, over the whole plug-in: opening it, one
// tick of its 60 Hz timer with nothing changed and with the displays moving (the regions the tick
// asks to repaint painted at once, as the window would; "repainted" counts their pixels), and a
// full paint of each page with the software renderer, all at scale 1 (1400 x 590). Run it under a
// display (xvfb-run -a build/bench/bench_editor). Every result is one operation; "ms" is its time.

namespace
{
// The plug-in as a host holds it, in a home folder of its own, with the update check off.
struct Plugin
{
    Plugin()
    {
        AppProperties().setUpdateCheckAddress({});
        instance.reset(createPluginFilter());
        processor = dynamic_cast<SpraxProcessor*>(instance.get());
        // Running, so that their displays move: a grey sequencer does not flash.
        for (const char* name : { "MotionSeqState", "WaveshaperState" })
            processor->getParameterTree().getParameter(name)->setValueNotifyingHost(1.0f);
    }

    std::unique_ptr<juce::AudioProcessor> instance;
    SpraxProcessor* processor = nullptr;
};

Plugin& plugin()
{
    static Plugin shared;
    return shared;
}

// What a window does with the repaints a tick asks for: it paints the regions they cover, at
// once, with the software renderer. The recorder sits on the editor's parent and collects them.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(juce::Component& owner) : owner(owner) {}

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override { return region.add(owner.getLocalBounds()), true; }
    bool invalidate(const juce::Rectangle<int>& area) override { return region.add(area), true; }
    void releaseResources() override {}

    juce::RectangleList<int> region;

private:
    juce::Component& owner;
};

// An open editor at scale 1 showing one page.
struct Window
{
    explicit Window(int page)
    {
        editor = std::make_unique<SpraxEditor>(*plugin().processor);
        editor->stopTimer();
        editor->setSize(1400, 590);
        editor->getPageSelector().getTab(page).setToggleState(true, juce::sendNotificationSync);
        host.setSize(editor->getWidth(), editor->getHeight());
        host.setVisible(true); // a hidden component passes no repaint on
        host.addAndMakeVisible(*editor);
        recorder = new RepaintRecorder(host);
        host.setCachedComponentImage(recorder); // the host owns it
        for (int i = 0; i < 3; ++i)
            tick();
        repaintedPixels = 0;
    }
    ~Window() { host.removeChildComponent(editor.get()); }

    void tick()
    {
        editor->timerCallback();
        if (recorder->region.isEmpty())
            return;
        for (const juce::Rectangle<int>& area : recorder->region)
            repaintedPixels += (double) area.getWidth() * (double) area.getHeight();
        juce::Graphics g(canvas);
        g.reduceClipRegion(recorder->region);
        editor->paintEntireComponent(g, true);
        recorder->region.clear();
    }

    juce::Component host;
    std::unique_ptr<SpraxEditor> editor;
    RepaintRecorder* recorder = nullptr;
    juce::Image canvas { juce::Image::ARGB, 1400, 590, true, juce::SoftwareImageType() };
    double repaintedPixels = 0;
};

void reportMilliseconds(benchmark::State& state)
{
    state.counters["ms"] = benchmark::Counter((double) state.iterations() * 1.0e-3,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char* const pageNames[] = { "GENERAL", "FM", "FILTER / DRIVE", "MODULATION", "MOTION", "FXs" };

void reportTicks(benchmark::State& state, const Window& window)
{
    state.SetLabel(pageNames[state.range(0)]);
    reportMilliseconds(state);
    state.counters["repainted"] = window.repaintedPixels / (double) state.iterations();
}

void BM_EditorOpen(benchmark::State& state)
{
    for (auto _ : state)
    {
        SpraxEditor editor(*plugin().processor);
        benchmark::DoNotOptimize(&editor);
        state.PauseTiming();
        editor.stopTimer();
        state.ResumeTiming();
    }
    reportMilliseconds(state);
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond);

// Nothing moves: the tick only looks.
void BM_EditorTickIdle(benchmark::State& state)
{
    Window window((int) state.range(0));
    for (auto _ : state)
        window.tick();
    reportTicks(state, window);
}
BENCHMARK(BM_EditorTickIdle)->ArgName("page")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The engine's display values move every tick as while a sound plays: the output and LFO meters,
// the sequencer's step and the waveshaper's live values.
void BM_EditorTickMoving(benchmark::State& state)
{
    Window window((int) state.range(0));
    DSPKernel& kernel = *plugin().processor->getKernel();
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        const float phase = (float) (frame % 60) / 60.0f;
        kernel.setFeedbackValue(Peak, 0, 60.0f + 30.0f * phase);
        kernel.setFeedbackValue(Peak, 1, 90.0f - 30.0f * phase);
        kernel.setFeedbackValue(Lfo1Meter, 0, 2.0f * phase - 1.0f);
        kernel.setFeedbackValue(Lfo2Meter, 0, 1.0f - 2.0f * phase);
        kernel.setFeedbackValue(MotionSeqCurrentStep, 0, (float) ((frame / 8) % 16));
        kernel.setFeedbackValue(WaveshaperOffset, 0, phase);
        kernel.setFeedbackValue(WaveshaperDepth, 0, 0.5f * phase);
        kernel.setFeedbackValue(WaveshaperPeriod, 0, 0.2f);
        kernel.setFeedbackValue(WaveshaperStrength, 0, phase);
        window.tick();
    }
    reportTicks(state, window);
}
BENCHMARK(BM_EditorTickMoving)->ArgName("page")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The whole window drawn into an image, as when the host uncovers it.
void BM_EditorPaintPage(benchmark::State& state)
{
    Window window((int) state.range(0));
    for (auto _ : state)
    {
        juce::Graphics g(window.canvas);
        window.editor->paintEntireComponent(g, true);
    }
    state.SetLabel(pageNames[state.range(0)]);
    reportMilliseconds(state);
}
BENCHMARK(BM_EditorPaintPage)->ArgName("page")->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI runtime;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plugin().instance.reset();
    return 0;
}
