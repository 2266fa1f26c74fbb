#pragma once

#include "dsp/Common/Parameters/ParameterList.h"
#include "ui/UI/ContainerBuilder.h"
#include "ui/UI/Controls/UIContainer.h"
#include "ui/UI/Controls/ContainerType.h"
#include "ui/UI/MutableGroup.h"
#include "ui/UI/Page.h"
#include "ui/UI/ParameterGroup.h"
#include "ui/UI/PluginDesign.h"
#include "ui/UI/Section.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// What a design must get right, since the editor trusts it inside a host: every id it names (a UI
// setting, an extra parameter, a slot, a section's switch or light, a rule) is a parameter of the
// list; every id a section shows or a rule greys or swaps has a control kind the builder knows;
// and every id a rule reads has a value. Given the design's builder, every setting of a control
// kind also makes its control (its parameters are of the classes and number its kind takes).
// Answers one line per fault, none for a sound design. Reads the design's pages, settings and
// rules as the editor does, without building the editor.
inline std::vector<std::string> findDesignFaults(PluginDesign& design, const ParameterList& parameters,
                                                 ContainerBuilder* builder = nullptr)
{
    std::vector<std::string> faults;
    const std::map<int, ParameterUISettings> settings = design.getUiSettings();
    const auto named = [&](int id) { return parameters.getParameterById(id) != nullptr; };
    const auto hasValue = [&](int id) { return parameters.getDSPParameter(id) != nullptr; };
    const auto hasControl = [&](int id) {
        const auto found = settings.find(id);
        return found != settings.end()
               && (found->second.container != nullptr
                   || (found->second.type >= ContainerType::Slider && found->second.type <= ContainerType::SampleView));
    };
    const auto fault = [&](const std::string& where, int id, const char* what) {
        faults.push_back(where + ": id " + std::to_string(id) + " " + what);
    };
    const auto shown = [&](const std::string& where, int id) {
        if (!named(id))
            fault(where, id, "names no parameter");
        else if (!hasControl(id))
            fault(where, id, "has no control");
    };

    for (const auto& [id, entry] : settings)
    {
        if (!named(id))
            fault("UI settings", id, "names no parameter");
        std::vector<ParameterBase*> extras;
        for (int extra : entry.extraParameters)
        {
            if (!named(extra))
                fault("extra parameter of " + std::to_string(id), extra, "names no parameter");
            extras.push_back(parameters.getParameterById(extra));
        }
        if (builder != nullptr && named(id) && entry.type >= 0 && entry.container == nullptr)
        {
            const std::unique_ptr<UIContainer> control(builder->build(parameters.getParameterById(id), entry.label,
                                                                      entry.type, extras, entry.values, entry.colours));
            if (control == nullptr)
                fault("UI settings", id, ("builds no control of kind " + std::to_string(entry.type)).c_str());
        }
    }

    for (Page* page : design.getUiStack())
    {
        if (page == nullptr)
        {
            faults.push_back("a page is missing");
            continue;
        }
        for (const UISection& place : page->getSections())
        {
            if (place.section == nullptr)
            {
                faults.push_back("page " + page->getTitle() + ": a section is missing");
                continue;
            }
            const std::string where = "section " + place.section->getTitle();
            for (int id : place.section->getParams())
                shown(where, id);
            if (const ParameterGroup* state = place.section->getStateGroup())
                for (const ParameterGroup::StateParameter& condition : state->states)
                    if (!hasValue(condition.parameter))
                        fault(where + " switch", condition.parameter, "has no value");
        }
    }

    for (const ParameterGroup* group : design.getParameterGroups())
    {
        for (const ParameterGroup::StateParameter& condition : group->states)
            if (!hasValue(condition.parameter))
                fault("enable rule", condition.parameter, "has no value");
        for (int id : group->parameters)
            shown("enable rule", id);
    }
    for (const MutableGroup* group : design.getMutableGroups())
    {
        if (!hasValue(group->switchParameter))
            fault("swap rule", group->switchParameter, "has no value");
        for (const std::vector<int>& list : group->lists)
            for (int id : list)
                shown("swap rule", id);
    }
    return faults;
}
