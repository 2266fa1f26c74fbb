#include "instrument/ui/SpraxEditor.h"

#include "dsp/Common/DSPKernel.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"
#include "instrument/SpraxProcessor.h"
#include "instrument/dsp/FmAlgorithm.h"
#include "instrument/dsp/FmParameterIds.h"
#include "instrument/ui/FmAlgoImageGenerator.h"
#include "instrument/ui/SpraxContainerBuilder.h"
#include "instrument/ui/SpraxDesign.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerContainer.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"
#include "ui/UI/Controls/Filter/FilterContainer.h"
#include "ui/UI/Controls/Meters/PeakMeterContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/Radio/RadioContainer.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/Controls/Waveshaper/WaveshaperViewContainer.h"
#include "ui/UI/Page.h"
#include "ui/UI/Section.h"

#include <cmath>

namespace
{
// A value as the nearest whole number, halves away from zero; 0 for what has none (NaN, infinity).
int rounded(float value)
{
    return std::isfinite(value) ? (int) std::lround(juce::jlimit(-1.0e6f, 1.0e6f, value)) : 0;
}

int truncated(float value)
{
    return std::isfinite(value) ? (int) juce::jlimit(-1.0e6f, 1.0e6f, value) : 0;
}

// The shapes whose curve the strength bends: "Hyperbolic Tangent" and "Exponential".
bool shapeUsesStrength(int algorithm)
{
    return algorithm == WaveshaperWindow::HyperbolicTangent || algorithm == WaveshaperWindow::Exponential;
}

// Runs apply on the control of each id that is a Control; a design fault (no control, another
// kind) is left to the design's validation test.
template <typename Control, typename Apply>
void forEach(const Editor& editor, std::initializer_list<int> ids, Apply apply)
{
    for (int id : ids)
        if (auto* control = dynamic_cast<Control*>(editor.getContainer(id)))
            apply(*control);
}
} // namespace

SpraxEditor::SpraxEditor(SpraxProcessor& processor)
    : InstrumentEditor(processor, new SpraxDesign(), new SpraxContainerBuilder())
{
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    pendingValues.push_back(std::make_unique<PendingParameterValue>(MotionSeqLength));
    pendingValues.push_back(std::make_unique<PendingParameterValue>(MotionSeqRandomness));
    waveshaperState = tree.getRawParameterValue("WaveshaperState");
    sequencer = dynamic_cast<CurveSequencerContainer*>(getContainer(MotionSeqStep01));
    filterPad = dynamic_cast<FilterContainer*>(getContainer(FilterCutoff));
    waveshaperView = dynamic_cast<WaveshaperViewContainer*>(getContainer(WaveshaperView));
    waveshaperOffset = FeedbackSlot::find(tree, WaveshaperOffset);
    waveshaperDepth = FeedbackSlot::find(tree, WaveshaperDepth);
    waveshaperPeriod = FeedbackSlot::find(tree, WaveshaperPeriod);
    waveshaperStrength = FeedbackSlot::find(tree, WaveshaperStrength);
    currentStep = FeedbackSlot::find(tree, MotionSeqCurrentStep);

    configureControls();

    // Heard before the current values are read, so that a change the host makes meanwhile is not
    // lost: the listener and the reads below only store.
    for (int id : { WaveshaperState, WaveshaperAlgorithm, FilterType, DoubleFilter, MotionSeqLength,
                    MotionSeqGridSnap, MotionSeqRandomness })
        if (const ParameterBase* parameter = processor.getKernel()->getParameters()->getParameterById(id))
        {
            heard.emplace_back(parameter->name);
            tree.addParameterListener(heard.back(), this);
        }

    for (const auto& pending : pendingValues)
        pending->value.store(getParameterValue(pending->id));
    if (sequencer != nullptr)
        sequencer->setSnap(getParameterValue(MotionSeqGridSnap) >= 0.5f);
    const int algorithm = truncated(getParameterValue(WaveshaperAlgorithm));
    waveshaperAlgorithm.store(algorithm, std::memory_order_relaxed);
    storeStrengthEnabled(getParameterValue(WaveshaperState) >= 0.5f, algorithm);
    updateWaveshaperAlgo();
    updateWaveshaper();
    setFilterType(getParameterValue(FilterType));
    setFilterOrder(getParameterValue(DoubleFilter));
}

SpraxEditor::~SpraxEditor()
{
    juce::AudioProcessorValueTreeState& tree = getPluginProcessor().getParameterTree();
    for (const juce::String& name : heard)
        tree.removeParameterListener(name, this);
}

void SpraxEditor::configureControls()
{
    forEach<PeakMeterContainer>(*this, { Peak }, [](PeakMeterContainer& meter) {
        meter.setIsStereo(true);
        meter.setIsUp(true);
    });
    forEach<RadioContainer>(*this, { Lfo1Waveform, Lfo2Waveform }, [](RadioContainer& radio) {
        radio.setIsWaveform(true);
    });
    forEach<RadioContainer>(*this, { FilterType }, [](RadioContainer& radio) {
        radio.setIsWaveform(true);
        radio.setIsHorizontal(true);
    });
    forEach<UIContainer>(*this,
                         { Peak, WaveshaperView, FilterCutoff, FilterType, DoubleFilter, Lfo1Meter, Lfo1Waveform,
                           Lfo1SyncMode, Lfo2Meter, Lfo2Waveform, Lfo2SyncMode, MotionSeqStep01 },
                         [](UIContainer& control) { control.setDisplayTitle(false); });
    // The LFOs swing both ways around the middle.
    forEach<PeakMeterContainer>(*this, { Lfo1Meter, Lfo2Meter }, [](PeakMeterContainer& meter) {
        meter.setIsStereo(false);
        meter.setIsDecibel(false);
        meter.setIsSymmetric(true);
        meter.setIsUp(true);
    });
    forEach<OnOffContainer>(*this,
                            { PolyMode, Retrigger, ArpeggiatorState, Operator1Mode, Operator2Mode, Operator3Mode,
                              Operator4Mode, WaveshaperState, FilterState, MotionSeqState, MotionSeqArpReset,
                              MotionSeqGridSnap, ChorusState, TremoloState, DelayState, DelayPingPong, ReverbState },
                            [](OnOffContainer& button) { button.setForceSquare(true); });
    forEach<RadioContainer>(*this,
                            { ArpeggiatorSyncMode, ArpeggiatorPlayMode, MotionSeqMode, MotionSeqDispatch,
                              DelaySyncMode },
                            [](RadioContainer& radio) { radio.setForceAdapt(true); });
    forEach<SliderContainer>(*this, { Operator1Volume, Operator2Volume, Operator3Volume, Operator4Volume },
                             [](SliderContainer& slider) { slider.setForceAdapt(true); });
    // Destinations in their section's colour, without arrows: the list is long and the slot small.
    forEach<DropdownListContainer>(*this,
                                   { ModWheelDestination1, ModWheelDestination2, SlideDestination1,
                                     SlideDestination2, PressureDestination1, PressureDestination2, Lfo1Destination1,
                                     Lfo1Destination2, Lfo2Destination1, Lfo2Destination2, EnvelopeDestination1,
                                     EnvelopeDestination2, MotionSeqDestination1, MotionSeqDestination2 },
                                   [](DropdownListContainer& list) {
                                       list.useArrows(false);
                                       list.forceUseMainColor();
                                   });
    // The filter pad's response reaches down to the section's edge.
    forEach<UIContainer>(*this, { FilterCutoff }, [](UIContainer& pad) { pad.setUseMargins(true, true, true, false); });

    if (sequencer != nullptr)
    {
        // 25 guide lines, every 1/24 of the range, centred on the middle level, from which every
        // step is filled.
        std::vector<CurveSequencerGrid::Line> lines;
        for (int i = 0; i <= 24; ++i)
            lines.push_back({ (float) i / 24.0f, {}, false, 0.4f });
        sequencer->setLines(std::move(lines));
        sequencer->setReferecenceValues(0.5f, 0.5f);
    }

    forEach<DropdownListContainer>(*this, { Algorithm }, [](DropdownListContainer& list) {
        list.initWithImages(FmAlgoImageGenerator::createImages(FmAlgorithm::table()));
    });
}

Page* SpraxEditor::findPage(int id) const
{
    for (Page* page : getDesign().pages)
        for (const UISection& place : page->getSections())
            if (place.section != nullptr && place.section->containsParam(id))
                return page;
    return nullptr;
}

Section* SpraxEditor::findSection(int id) const
{
    for (Page* page : getDesign().pages)
        for (const UISection& place : page->getSections())
            if (place.section != nullptr && place.section->containsParam(id))
                return place.section;
    return nullptr;
}

void SpraxEditor::parameterChanged(const juce::String& id, float value)
{
    // The enable and swap rules are not run here: the framework's own listener hears every
    // parameter, these seven included.
    if (idMatchesParameter(id, MotionSeqGridSnap))
    {
        if (sequencer != nullptr)
            sequencer->setSnap(value != 0.0f);
    }
    else if (idMatchesParameter(id, WaveshaperState))
    {
        storeStrengthEnabled(value != 0.0f, waveshaperAlgorithm.load(std::memory_order_relaxed));
    }
    else if (idMatchesParameter(id, WaveshaperAlgorithm))
    {
        const int algorithm = truncated(value);
        waveshaperAlgorithm.store(algorithm, std::memory_order_relaxed);
        storeStrengthEnabled(waveshaperState != nullptr && waveshaperState->load() >= 0.5f, algorithm);
    }
    else if (idMatchesParameter(id, FilterType))
    {
        setFilterType(value);
    }
    else if (idMatchesParameter(id, DoubleFilter))
    {
        setFilterOrder(value);
    }

    for (const auto& pending : pendingValues)
        if (idMatchesParameter(id, pending->id))
        {
            pending->value.store(value);
            break;
        }
}

void SpraxEditor::storeStrengthEnabled(bool waveshaperOn, int algorithm)
{
    strengthEnabled.store(waveshaperOn && shapeUsesStrength(algorithm), std::memory_order_relaxed);
    waveshaperNeedsUpdate.store(true, std::memory_order_release);
}

void SpraxEditor::setFilterType(float value)
{
    if (filterPad == nullptr)
        return;
    const int type = rounded(value);
    filterPad->setType(type >= 1 && type <= 3 ? (BiquadFilterType) type : BiquadFilterType::LowPass);
}

void SpraxEditor::setFilterOrder(float value)
{
    if (filterPad != nullptr)
        filterPad->setOrder(rounded(value) != 0 ? 2 : 1);
}

void SpraxEditor::timerCallback()
{
    InstrumentEditor::timerCallback();
    updateWaveshaperAlgo();
    updateWaveshaper();

    for (const auto& pending : pendingValues)
    {
        float value = 0.0f;
        if (!pending->value.take(value) || sequencer == nullptr)
            continue;
        if (pending->id == MotionSeqRandomness)
            sequencer->setRandomness(value / 100.0f);
        else if (pending->id == MotionSeqLength)
            sequencer->setSequencerLength(rounded(value));
    }

    // A step flashes once when the sequence reaches it; after a stop (no step) the step it restarts
    // on flashes again.
    if (currentStep.exists() && sequencer != nullptr)
    {
        const int step = rounded(currentStep.value());
        if (step >= 0 && step != lastSequencerStep)
            sequencer->blinkStep(step);
        lastSequencerStep = step;
    }
}

void SpraxEditor::updateWaveshaperAlgo()
{
    const bool changed = waveshaperNeedsUpdate.exchange(false, std::memory_order_acquire);
    // Checked on every tick, after the framework's rules: the waveshaper's rule greys STRENGTH
    // too, by the switch alone, and the tree may call its listener after this editor's (automation
    // landing between the two calls), so the rule can undo STRENGTH's state a tick later. Applied
    // last, STRENGTH's own state wins whatever the order.
    if (UIContainer* strength = getContainer(WaveshaperStrength))
    {
        const bool grey = !strengthEnabled.load(std::memory_order_relaxed);
        if (changed || strength->getIsGrey() != grey)
            strength->setIsGrey(grey);
    }
    if (changed && waveshaperView != nullptr)
        waveshaperView->setAlgorithm((WaveshaperWindow::Algorithm) waveshaperAlgorithm.load(std::memory_order_relaxed));
}

void SpraxEditor::updateWaveshaper()
{
    if (waveshaperView == nullptr || !waveshaperOffset.exists())
        return;
    // The engine reports the offset as 0 to 1 of its range; the view draws it from -1 to 1.
    waveshaperView->setValues(2.0f * waveshaperOffset.value() - 1.0f, waveshaperDepth.value(),
                              waveshaperPeriod.value(), waveshaperStrength.value());
}
