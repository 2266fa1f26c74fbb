#include "instrument/ui/SpraxContainerBuilder.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/ADSR/ADSRContainer.h"
#include "ui/UI/Controls/ContainerType.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerContainer.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"
#include "ui/UI/Controls/Filter/FilterContainer.h"
#include "ui/UI/Controls/Knob/KnobContainer.h"
#include "ui/UI/Controls/Meters/PeakMeterContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/Radio/RadioContainer.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/Controls/Waveshaper/WaveshaperViewContainer.h"

namespace
{
template <typename T>
T* as(ParameterBase* parameter)
{
    return dynamic_cast<T*>(parameter);
}

// Every extra as a Parameter, null where one is not.
std::vector<Parameter*> parameterList(const std::vector<ParameterBase*>& extras)
{
    std::vector<Parameter*> list;
    for (ParameterBase* extra : extras)
        list.push_back(as<Parameter>(extra));
    return list;
}
} // namespace

UIContainer* SpraxContainerBuilder::build(ParameterBase* parameter, std::string label, int type,
                                          std::vector<ParameterBase*> extras, std::vector<std::string> values,
                                          std::vector<juce::Colour> colours)
{
    Parameter* const main = as<Parameter>(parameter);
    switch (type)
    {
        case ContainerType::Slider:
            return main != nullptr ? new SliderContainer(main, label, false, values) : nullptr;
        case ContainerType::Knob:
            if (main == nullptr)
                return nullptr;
            if (extras.empty())
                return new KnobContainer(main, label, false, values);
            return new KnobContainer(main, as<ParameterUI>(extras[0]), label, false, values);
        case ContainerType::OnOff:
            return main != nullptr ? new OnOffContainer(main, label, values) : nullptr;
        case ContainerType::Filter:
            if (main == nullptr || extras.empty())
                return nullptr;
            return new FilterContainer(main, as<Parameter>(extras[0]), label);
        case ContainerType::Radio:
            return main != nullptr ? new RadioContainer(main, label, values) : nullptr;
        case ContainerType::PeakMeter:
        {
            auto* meter = as<ParameterUI>(parameter);
            return meter != nullptr ? new PeakMeterContainer(meter, label) : nullptr;
        }
        case ContainerType::DropdownList:
            return parameter != nullptr ? new DropdownListContainer(parameter, label, values, colours) : nullptr;
        case ContainerType::CurveSequencer:
            return main != nullptr ? new CurveSequencerContainer(main, parameterList(extras), label) : nullptr;
        case ContainerType::WaveshaperView:
            if (extras.empty())
                return new WaveshaperViewContainer(main, label);
            if (extras.size() < 2)
                return nullptr;
            return new WaveshaperViewContainer(main, as<Parameter>(extras[0]), as<Parameter>(extras[1]), label);
        case ContainerType::ADSR:
            return main != nullptr ? new ADSRContainer(main, parameterList(extras), label) : nullptr;
        default:
            return nullptr;
    }
}
