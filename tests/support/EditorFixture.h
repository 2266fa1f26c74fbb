#pragma once

#include "dsp/Common/Parameters/ParameterList.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/ContainerBuilder.h"
#include "ui/UI/Controls/ContainerType.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"
#include "ui/UI/Controls/Knob/KnobContainer.h"
#include "ui/UI/Controls/Meters/LEDContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/MutableGroup.h"
#include "ui/UI/Page.h"
#include "ui/UI/ParameterGroup.h"
#include "ui/UI/PluginDesign.h"
#include "ui/UI/Section.h"

#include <memory>
#include <string>
#include <vector>

// A small design over the instrument's own parameters, with controls of the kinds built so far
// (knob, slider, on/off, LED, drop-down list), for the editor's tests. Pages:
//   0 "OUTPUT":  "LEVEL" (Volume, Glide, PolyMode), "ARP" (its title-row switch ArpeggiatorState
//                governs Gate and OctaveRange; Lfo1Meter as a light in a slot)
//   1 "FILTER":  "FILTER" (FilterType, then one slot shared by Cutoff, Resonance and Envelope, which
//                FilterType swaps: 0, 1, 2; 3 shows none)
//   2 "EFFECTS": "TREMOLO" (TremoloState, TremoloRate, TremoloAmount), "CHORUS" (ChorusRate,
//                ChorusMix, and the destination list Lfo2Destination1)
//   3, 4, 5:     one section each (ReverbMix, DelayMix, DelayFeedback)
// Enable rules of the design: Glide only while PolyMode is 0; TremoloRate and TremoloAmount while
// TremoloState is on; ChorusMix while both TremoloState and ChorusState are on (ChorusState has a
// control but no slot). ReverbLength has a control and no section.
class FixtureDesign : public PluginDesign
{
public:
    // With pageCount 1 only the first page.
    explicit FixtureDesign(const ParameterList& parameters, int pageCount = 6) : list(parameters)
    {
        width = 1400;
        height = 590;
        minScale = 0.5f;
        maxScale = 1.2f;

        auto column = [](std::vector<UIParameter> slots, float weight = 1.0f) { return UIColumn { std::move(slots), weight }; };
        auto slot = [this](const char* name, std::vector<int> alternatives = {}) {
            return UIParameter { id(name), 1.0f, 0.0f, 1.0f, std::move(alternatives) };
        };
        auto section = [this](std::vector<UIColumn> columns, const char* title, juce::Colour colour, int state = -1) {
            sections.push_back(std::make_unique<Section>(std::move(columns), title, colour, state, -1, false, true, true));
            return sections.back().get();
        };
        auto page = [this](std::vector<UISection> placed, const char* title) {
            ownedPages.push_back(std::make_unique<Page>(std::move(placed), title));
        };

        page({ { section({ column({ slot("Volume"), slot("Glide") }), column({ slot("PolyMode") }) }, "Level",
                         Krelix::blue) },
               { section({ column({ slot("ArpeggiatorGate"), slot("ArpeggiatorOctaveRange") }), column({ slot("Lfo1Meter") }, 0.5f) },
                         "Arp", Krelix::orange, id("ArpeggiatorState")),
                 2.0f } },
             "OUTPUT");
        page({ { section({ column({ slot("FilterType") }),
                           column({ slot("FilterCutoff", { id("FilterResonance"), id("FilterEnvelope") }) }) },
                         "Filter", Krelix::green) } },
             "FILTER");
        page({ { section({ column({ slot("TremoloState"), slot("TremoloRate"), slot("TremoloAmount") }) }, "Tremolo",
                         Krelix::mauve) },
               { section({ column({ slot("ChorusRate"), slot("ChorusMix"), slot("Lfo2Destination1") }) }, "Chorus",
                         Krelix::yellow) } },
             "EFFECTS");
        page({ { section({ column({ slot("ReverbMix") }) }, "Reverb", Krelix::red) } }, "REVERB");
        page({ { section({ column({ slot("DelayMix") }) }, "Delay", Krelix::blue) } }, "DELAY");
        page({ { section({ column({ slot("DelayFeedback") }) }, "Feedback", Krelix::orange) } }, "FEEDBACK");
        ownedPages.resize((size_t) pageCount);

        settings = {
            { id("Volume"), knob("volume") },
            { id("Glide"), knob("glide") },
            { id("PolyMode"), kind("poly", ContainerType::OnOff) },
            { id("ArpeggiatorState"), kind("arp", ContainerType::OnOff) },
            { id("ArpeggiatorGate"), knob("gate") },
            { id("ArpeggiatorOctaveRange"), kind("octaves", ContainerType::Slider) },
            { id("Lfo1Meter"), kind("lfo", ContainerType::LED) },
            { id("FilterType"), kind("type", ContainerType::Slider) },
            { id("FilterCutoff"), knob("cutoff") },
            { id("FilterResonance"), knob("resonance") },
            { id("FilterEnvelope"), knob("envelope") },
            { id("TremoloState"), kind("tremolo", ContainerType::OnOff) },
            { id("TremoloRate"), knob("rate") },
            { id("TremoloAmount"), knob("amount") },
            { id("ChorusState"), kind("chorus", ContainerType::OnOff) },
            { id("ChorusRate"), knob("rate") },
            { id("ChorusMix"), knob("mix") },
            { id("Lfo2Destination1"), kind("destination", ContainerType::DropdownList) },
            { id("ReverbMix"), knob("mix") },
            { id("ReverbLength"), knob("length") },
            { id("DelayMix"), knob("mix") },
            { id("DelayFeedback"), knob("feedback") },
        };
        groups = { new ParameterGroup({ { id("PolyMode"), { 0 } } }, { id("Glide") }, false),
                   new ParameterGroup({ { id("TremoloState"), {} } }, { id("TremoloRate"), id("TremoloAmount") }, false),
                   new ParameterGroup({ { id("TremoloState"), {} }, { id("ChorusState"), {} } }, { id("ChorusMix") }, false) };
        swaps = { new MutableGroup(id("FilterType"), { { id("FilterCutoff") }, { id("FilterResonance") }, { id("FilterEnvelope") } }) };
    }

    ~FixtureDesign() override
    {
        // An editor takes the rules and deletes them; a design it never built keeps them.
        if (header == nullptr)
        {
            for (ParameterGroup* group : groups)
                delete group;
            for (MutableGroup* group : swaps)
                delete group;
        }
    }

    int id(const char* name) const
    {
        const ParameterBase* parameter = list.getParameter(name);
        return parameter != nullptr ? parameter->id : -1;
    }

    std::vector<Page*> getUiStack() override
    {
        std::vector<Page*> stack;
        for (const auto& page : ownedPages)
            stack.push_back(page.get());
        return stack;
    }
    std::map<int, ParameterUISettings> getUiSettings() override { return settings; }
    std::vector<ParameterGroup*> getParameterGroups() override { return groups; }
    std::vector<MutableGroup*> getMutableGroups() override { return swaps; }
    std::vector<juce::String> getCategories() override
    {
        return { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs", "Keys", "Lead", "Mpe", "Pads", "Sequence" };
    }
    bool showPresetPackInfo() override { return true; }

    static ParameterUISettings knob(const char* label) { return kind(label, ContainerType::Knob); }
    static ParameterUISettings kind(const char* label, int type)
    {
        return ParameterUISettings(label, type, {}, false, {}, { false, false }, {});
    }

    // Public so that a test can break the design before an editor reads it.
    std::map<int, ParameterUISettings> settings;
    std::vector<ParameterGroup*> groups;
    std::vector<MutableGroup*> swaps;
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<std::unique_ptr<Page>> ownedPages;

private:
    const ParameterList& list;
};

// Builds the kinds the fixture design uses; null for any other. Counts what it built.
class FixtureBuilder : public ContainerBuilder
{
public:
    explicit FixtureBuilder(int* builtCount = nullptr) : built(builtCount) {}

    UIContainer* build(ParameterBase* parameter, std::string label, int type, std::vector<ParameterBase*>,
                       std::vector<std::string> values, std::vector<juce::Colour> colours) override
    {
        UIContainer* container = nullptr;
        auto* dsp = dynamic_cast<Parameter*>(parameter);
        switch (type)
        {
            case ContainerType::Knob: container = dsp != nullptr ? new KnobContainer(dsp, label, false, values) : nullptr; break;
            case ContainerType::Slider: container = dsp != nullptr ? new SliderContainer(dsp, label, false, values) : nullptr; break;
            case ContainerType::OnOff: container = dsp != nullptr ? new OnOffContainer(dsp, label, values) : nullptr; break;
            case ContainerType::DropdownList: container = new DropdownListContainer(parameter, label, values, colours); break;
            case ContainerType::LED:
                if (auto* display = dynamic_cast<ParameterUI*>(parameter))
                    container = new LEDContainer(display, label);
                break;
            default: break;
        }
        if (container != nullptr && built != nullptr)
            ++*built;
        return container;
    }

private:
    int* built;
};
