/*
 * Builds the editor control for one parameter record from a control kind number, the main
 * parameter, its extras, value labels and colours. Each kind checks with dynamic_cast that the
 * main parameter is a Parameter or a ParameterUI, as the kind needs, and that the record has
 * enough extras. A record that fails these checks gets null. The container is allocated with new
 * and handed back without the builder keeping a pointer to it. The helpers cast single entries,
 * convert the whole extras list position by position, and split a double filter's parameters over
 * two filter groups by unit.
 */
#include "instrument/ui/SpraxContainerBuilder.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/ADSR/ADSRContainer.h"
#include "ui/UI/Controls/Button/BitFlagsGroupContainer.h"
#include "ui/UI/Controls/Button/OnOffGroupContainer.h"
#include "ui/UI/Controls/Button/SimpleButtonContainer.h"
#include "ui/UI/Controls/Compressor/CompressorViewContainer.h"
#include "ui/UI/Controls/Compressor/DoubleCompressorViewContainer.h"
#include "ui/UI/Controls/Compressor/MultibandCompressorContainer.h"
#include "ui/UI/Controls/ContainerType.h"
#include "ui/UI/Controls/Curve/SimpleCurveContainer.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerContainer.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"
#include "ui/UI/Controls/Filter/DoubleFilterContainer.h"
#include "ui/UI/Controls/Filter/FilterContainer.h"
#include "ui/UI/Controls/Firefly/FireflyViewContainer.h"
#include "ui/UI/Controls/Granulizer/GranulizerViewContainer.h"
#include "ui/UI/Controls/Knob/KnobContainer.h"
#include "ui/UI/Controls/Knob/WaveformKnobContainer.h"
#include "ui/UI/Controls/Meters/LEDContainer.h"
#include "ui/UI/Controls/Meters/PeakMeterContainer.h"
#include "ui/UI/Controls/MutableContainer/MutableContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/Oscilloscopes/MultiOscilloscopeContainer.h"
#include "ui/UI/Controls/Phaser/PhaserViewContainer.h"
#include "ui/UI/Controls/Radio/RadioContainer.h"
#include "ui/UI/Controls/Sample/SampleViewContainer.h"
#include "ui/UI/Controls/Slider/DoubleSliderContainer.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/Controls/StepSequencer/StepSequencerContainer.h"
#include "ui/UI/Controls/Waveshaper/TableWaveshaperViewContainer.h"
#include "ui/UI/Controls/Waveshaper/WaveshaperViewContainer.h"
#include "ui/UI/Controls/Wavetable/WavetableViewContainer.h"
#include "ui/UI/Controls/XY/TimeStopXYControlContainer.h"
#include "ui/UI/Controls/XY/XYControlContainer.h"
#include "ui/UI/Controls/XY/XYMidiContainer.h"

#include <string>

namespace
{
// Yields null both for a null parameter and for one that is not a T, so callers test a single
// pointer.
template <typename T>
T* as(ParameterBase* parameter)
{
    return dynamic_cast<T*>(parameter);
}

// Every extra as a Parameter, null where one is not.
std::vector<Parameter*> parameterList(const std::vector<ParameterBase*>& extras)
{
    std::vector<Parameter*> list;
    // Every extra keeps its slot, so extras {Parameter, non-Parameter, Parameter} become {p, null,
    // p} and the controls can read them by index.
    for (ParameterBase* extra : extras)
        list.push_back(as<Parameter>(extra));
    return list;
}

// The double filter's two filters, from its parameters in order by unit: the first parameter of
// a field's unit goes to the first filter, the last further one to the second.
std::pair<FilterParameterGroup, FilterParameterGroup> sortFilterParameters(ParameterBase* main,
                                                                          const std::vector<ParameterBase*>& extras)
{
    FilterParameterGroup first;
    FilterParameterGroup second;
    // With frequencies A, B and C in that order, A goes to the first filter, B to the second, and
    // C then overwrites B in the second.
    const auto place = [&](Parameter* FilterParameterGroup::*field, Parameter* parameter) {
        if (first.*field == nullptr)
            first.*field = parameter;
        else
            second.*field = parameter;
    };
    // The main parameter goes first, so its field lands in the first filter.
    std::vector<ParameterBase*> all { main };
    all.insert(all.end(), extras.begin(), extras.end());
    for (ParameterBase* entry : all)
    {
        Parameter* parameter = as<Parameter>(entry);
        // Entries that are not Parameters, including a null main, are skipped rather than taking a
        // slot.
        if (parameter == nullptr)
            continue;
        // Resonance is tested before gain because both are in decibels, and only a name containing
        // "Res" tells them apart. Parameters in any other unit are ignored.
        if (parameter->unit == UnitFrequency)
            place(&FilterParameterGroup::frequency, parameter);
        else if (parameter->unit == UnitDecibels && parameter->name.find("Res") != std::string::npos)
            place(&FilterParameterGroup::resonance, parameter);
        else if (parameter->unit == UnitDecibels)
            place(&FilterParameterGroup::gain, parameter);
        else if (parameter->unit == UnitOnOff)
            place(&FilterParameterGroup::state, parameter);
    }
    // A group that received nothing for a field keeps that field null, for example a second filter
    // without gain.
    return { first, second };
}
} // namespace

UIContainer* SpraxContainerBuilder::build(ParameterBase* parameter, std::string label, int type,
                                          std::vector<ParameterBase*> extras, std::vector<std::string> values,
                                          std::vector<juce::Colour> colours)
{
    // The same parameter is cast both ways, and each kind uses the one it needs.
    Parameter* const main = as<Parameter>(parameter);
    ParameterUI* const display = as<ParameterUI>(parameter);
    // Extra i as a Parameter; callers first make sure there are enough.
    const auto extra = [&](size_t i) { return as<Parameter>(extras[i]); };
    // The main parameter followed by every extra.
    const auto mainAndExtras = [&] {
        // The result is main at index 0, followed by the extras at their own positions shifted by
        // one. Group controls rely on this order.
        std::vector<Parameter*> list = parameterList(extras);
        list.insert(list.begin(), main);
        return list;
    };
    // A control that edits its main parameter and reads that many extras.
    const auto editsWith = [&](size_t extrasRead) { return main != nullptr && extras.size() >= extrasRead; };
    // A display of its main parameter's values that reads that many extras.
    const auto showsWith = [&](size_t extrasRead) { return display != nullptr && extras.size() >= extrasRead; };

    // A kind's branch reads only the extras its guard has counted. For example, editsWith(2)
    // guarantees that extra(0) and extra(1) exist.
    switch (type)
    {
        case ContainerType::Slider:
            return editsWith(0) ? new SliderContainer(main, label, false, values) : nullptr;
        case ContainerType::DoubleSlider:
            return editsWith(1) ? new DoubleSliderContainer(main, extra(0), label, colours) : nullptr;
        case ContainerType::Knob:
            if (main == nullptr)
                return nullptr;
            if (extras.empty())
                return new KnobContainer(main, label, false, values);
            // Only the first extra is read, as display values. Further extras are ignored.
            return new KnobContainer(main, as<ParameterUI>(extras[0]), label, false, values);
        case ContainerType::WaveformKnob:
            // The first value label is the picture's name, and any further labels are not used.
            return editsWith(0) && !values.empty() ? new WaveformKnobContainer(main, label, false, values[0]) : nullptr;
        case ContainerType::OnOff:
            return editsWith(0) ? new OnOffContainer(main, label, values) : nullptr;
        case ContainerType::OnOffGroup:
            return editsWith(0) ? new OnOffGroupContainer(mainAndExtras(), label, values) : nullptr;
        case ContainerType::BitFlagsGroup:
            return editsWith(0) ? new BitFlagsGroupContainer(main, label, values) : nullptr;
        case ContainerType::SimpleButton:
            // This is built without any check, so a null main reaches the button.
            return new SimpleButtonContainer(main, label);
        case ContainerType::XYControl:
            return editsWith(1) ? new XYControlContainer<XYControlView>(main, extra(0), label) : nullptr;
        case ContainerType::TimeStopXYControl:
            return editsWith(2) ? new TimeStopXYControlContainer(main, extra(0), extra(1), label) : nullptr;
        case ContainerType::XYMidi:
            if (!editsWith(1))
                return nullptr;
            // One extra gives the two-parameter form. Two or more use the first two, and the rest
            // are ignored.
            if (extras.size() == 1)
                return new XYMidiContainer(main, extra(0), label);
            return new XYMidiContainer(main, extra(0), extra(1), label);
        case ContainerType::Filter:
            return editsWith(1) ? new FilterContainer(main, extra(0), label) : nullptr;
        case ContainerType::DoubleFilter:
        {
            // The raw parameter is passed rather than main, so a main that is not a Parameter is
            // skipped by the sorting instead of blocking the control.
            const auto [first, second] = sortFilterParameters(parameter, extras);
            // Without a frequency there is no filter to draw or drag.
            return first.frequency != nullptr ? new DoubleFilterContainer(first, second, label) : nullptr;
        }
        case ContainerType::Radio:
            return editsWith(0) ? new RadioContainer(main, label, values) : nullptr;
        case ContainerType::PeakMeter:
            return showsWith(0) ? new PeakMeterContainer(display, label) : nullptr;
        case ContainerType::LED:
            return showsWith(0) ? new LEDContainer(display, label) : nullptr;
        case ContainerType::DropdownList:
            // The drop-down takes the parameter uncast, of either class.
            return parameter != nullptr ? new DropdownListContainer(parameter, label, values, colours) : nullptr;
        case ContainerType::MultiOscilloscope:
            return showsWith(0) ? new MultiOscilloscopeContainer(display, label) : nullptr;
        case ContainerType::GranulizerView:
            return showsWith(0) ? new GranulizerViewContainer(display, label) : nullptr;
        case ContainerType::StepSequencer:
            // The sequencer receives every extra, with nulls kept in place so step positions do
            // not shift.
            return editsWith(0) ? new StepSequencerContainer(main, parameterList(extras), label) : nullptr;
        case ContainerType::CurveSequencer:
            return editsWith(0) ? new CurveSequencerContainer(main, parameterList(extras), label) : nullptr;
        case ContainerType::WaveshaperView:
            // Without extras the main parameter is passed as cast, possibly null. With extras at
            // least two are required, and only the first two are used.
            if (extras.empty())
                return new WaveshaperViewContainer(main, label);
            if (extras.size() < 2)
                return nullptr;
            return new WaveshaperViewContainer(main, extra(0), extra(1), label);
        case ContainerType::PhaserView:
            return editsWith(1) ? new PhaserViewContainer(main, extra(0), label) : nullptr;
        case ContainerType::Mutable:
            return editsWith(0) ? new MutableContainer(mainAndExtras(), label) : nullptr;
        case ContainerType::ADSR:
            return editsWith(0) ? new ADSRContainer(main, parameterList(extras), label) : nullptr;
        case ContainerType::FireflyView:
            return showsWith(0) ? new FireflyViewContainer(display, label) : nullptr;
        case ContainerType::WavetableView:
            return editsWith(1) ? new WavetableViewContainer(main, extra(0), label) : nullptr;
        case ContainerType::TableWaveshaperView:
            return editsWith(2) ? new TableWaveshaperViewContainer(main, extra(0), extra(1), label) : nullptr;
        case ContainerType::SimpleCurve:
            // The display values and the mode when given; further extras are not read.
            if (!editsWith(0))
                return nullptr;
            // The first extra is read as display values and the second as a Parameter. Either may
            // be null when absent or of the other class.
            return new SimpleCurveContainer(main, label, extras.size() > 0 ? as<ParameterUI>(extras[0]) : nullptr,
                                            extras.size() > 1 ? extra(1) : nullptr);
        case ContainerType::CompressorView:
            // The main parameter must be a display, while the two extras are passed as Parameters.
            return showsWith(2) ? new CompressorViewContainer(display, extra(0), extra(1), label) : nullptr;
        case ContainerType::MultibandCompressor:
            return showsWith(0) ? new MultibandCompressorContainer(display, parameterList(extras), label) : nullptr;
        case ContainerType::DoubleCompressorView:
            return showsWith(2) ? new DoubleCompressorViewContainer(display, extra(0), extra(1), label) : nullptr;
        case ContainerType::SampleView:
            return showsWith(0) ? new SampleViewContainer(display, parameterList(extras), label) : nullptr;
        // Kinds with no case here build nothing.
        default:
            return nullptr;
    }
}
