#include "instrument/dsp/FmParameterList.h"
#include "instrument/ui/SpraxContainerBuilder.h"
#include "instrument/ui/SpraxDesign.h"
#include "support/ControlFixture.h"
#include "support/DesignValidation.h"
#include "ui/UI/Controls/ADSR/ADSRContainer.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerContainer.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"
#include "ui/UI/Controls/Filter/FilterContainer.h"
#include "ui/UI/Controls/Knob/KnobContainer.h"
#include "ui/UI/Controls/Meters/PeakMeterContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/Radio/RadioContainer.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/Controls/Waveshaper/WaveshaperViewContainer.h"

#include <climits>
#include <memory>
#include <typeinfo>

namespace
{
class ContainerBuilderTest : public GuiTest
{
protected:
    ParameterBase* byName(const char* name) const { return catalogue.getParameter(name); }

    std::unique_ptr<UIContainer> build(const char* name, int kind, std::vector<const char*> extraNames = {},
                                       std::vector<std::string> values = {})
    {
        std::vector<ParameterBase*> extras;
        for (const char* extra : extraNames)
            extras.push_back(byName(extra));
        return std::unique_ptr<UIContainer>(
            builder.build(name != nullptr ? byName(name) : nullptr, "LABEL", kind, extras, values, {}));
    }

    FmParameterList catalogue;
    SpraxContainerBuilder builder;
};

const char* className(const UIContainer* container)
{
    return container != nullptr ? typeid(*container).name() : "null";
}
} // namespace

TEST_F(ContainerBuilderTest, BuildsTheTenKindsOfTheInstrumentFromTheirParameters)
{
    const struct
    {
        int kind;
        const char* main;
        std::vector<const char*> extras;
        const std::type_info& expected;
    } cases[] = {
        { 0, "Operator1Volume", {}, typeid(SliderContainer) },
        { 2, "Volume", {}, typeid(KnobContainer) },
        { 2, "Volume", { "Peak" }, typeid(KnobContainer) }, // with an activity dot
        { 4, "PolyMode", {}, typeid(OnOffContainer) },
        { 11, "FilterCutoff", { "FilterResonance" }, typeid(FilterContainer) },
        { 13, "FilterType", {}, typeid(RadioContainer) },
        { 14, "Lfo1Meter", {}, typeid(PeakMeterContainer) },
        { 16, "Algorithm", {}, typeid(DropdownListContainer) },
        { 16, "WaveshaperView", {}, typeid(DropdownListContainer) }, // the parameter goes on unconverted
        { 20, "MotionSeqStep01", { "MotionSeqStep02", "MotionSeqStep03" }, typeid(CurveSequencerContainer) },
        { 21, "WaveshaperView", {}, typeid(WaveshaperViewContainer) },
        { 21, "WaveshaperView", { "WaveshaperOffset", "WaveshaperDepth" }, typeid(WaveshaperViewContainer) },
        { 24, "FilterAttack", { "FilterDecay", "FilterSustain", "FilterRelease" }, typeid(ADSRContainer) },
        // A list keeps an extra of the wrong class in its place, as null.
        { 24, "FilterAttack", { "FilterDecay", "Peak", "FilterRelease" }, typeid(ADSRContainer) },
    };
    for (const auto& c : cases)
    {
        const std::unique_ptr<UIContainer> built = build(c.main, c.kind, c.extras);
        ASSERT_NE(built, nullptr) << "kind " << c.kind << " " << c.main;
        EXPECT_EQ(typeid(*built), c.expected) << "kind " << c.kind << " " << c.main;
        EXPECT_EQ(built->getTitle(), "LABEL");
    }

    // The view's drags edit the offset upwards and the depth across.
    const std::unique_ptr<UIContainer> view = build("WaveshaperView", 21, { "WaveshaperOffset", "WaveshaperDepth" });
    const WaveshaperWindow& window = dynamic_cast<WaveshaperViewContainer&>(*view).getWindow();
    EXPECT_EQ(window.verticalParameter, byName("WaveshaperOffset"));
    EXPECT_EQ(window.horizontalParameter, byName("WaveshaperDepth"));
    EXPECT_EQ(dynamic_cast<WaveshaperViewContainer&>(*build("WaveshaperView", 21)).getWindow().verticalParameter,
              nullptr);
}

TEST_F(ContainerBuilderTest, BuildsNothingForAnotherKindOrParametersThatCannotMakeTheControl)
{
    const std::vector<int> built { 0, 2, 4, 11, 13, 14, 16, 20, 21, 24 };
    for (int kind : { -1, -5, 33, 40, INT_MIN, INT_MAX })
        EXPECT_EQ(build("Volume", kind), nullptr) << kind;
    for (int kind = 0; kind <= 32; ++kind)
    {
        if (std::find(built.begin(), built.end(), kind) != built.end())
            continue;
        EXPECT_EQ(build("Volume", kind, { "Drive", "Glide" }, { "a", "b" }), nullptr) << kind;
    }

    const struct
    {
        const char* name;
        int kind;
        const char* main;
        std::vector<const char*> extras;
    } refused[] = {
        { "a filter pad without its resonance", 11, "FilterCutoff", {} },
        { "a waveshaper view with one drag parameter", 21, "WaveshaperView", { "WaveshaperOffset" } },
        { "a knob of a display value", 2, "Peak", {} },
        { "a meter of an automatable parameter", 14, "Volume", {} },
        { "a slider without parameter", 0, nullptr, {} },
        { "a drop-down without parameter", 16, nullptr, {} },
        { "an envelope without parameter", 24, nullptr, { "FilterDecay" } },
    };
    for (const auto& c : refused)
    {
        std::unique_ptr<UIContainer> container = build(c.main, c.kind, c.extras);
        EXPECT_EQ(container, nullptr) << c.name << ": " << className(container.get());
    }
}

TEST_F(ContainerBuilderTest, BuildsTheDesignedControlOfEveryParameterOfTheInstrumentsSoundDesign)
{
    SpraxDesign design;
    EXPECT_EQ(findDesignFaults(design, catalogue), std::vector<std::string>());

    // The control classes of the design's kinds.
    const std::map<int, const std::type_info*> classes {
        { 0, &typeid(SliderContainer) },          { 2, &typeid(KnobContainer) },
        { 4, &typeid(OnOffContainer) },           { 11, &typeid(FilterContainer) },
        { 13, &typeid(RadioContainer) },          { 14, &typeid(PeakMeterContainer) },
        { 16, &typeid(DropdownListContainer) },   { 20, &typeid(CurveSequencerContainer) },
        { 21, &typeid(WaveshaperViewContainer) }, { 24, &typeid(ADSRContainer) },
    };
    for (const auto& [id, record] : design.getUiSettings())
    {
        std::vector<ParameterBase*> extras;
        for (int extra : record.extraParameters)
            extras.push_back(catalogue.getParameterById(extra));
        const std::unique_ptr<UIContainer> built(builder.build(catalogue.getParameterById(id), record.label, record.type,
                                                               extras, record.values, record.colours));
        ASSERT_NE(built, nullptr) << "id " << id;
        ASSERT_EQ(classes.count(record.type), 1u) << "id " << id;
        EXPECT_EQ(typeid(*built), *classes.at(record.type)) << "id " << id;
    }

    // An editor would take the rules.
    for (ParameterGroup* group : design.getParameterGroups())
        delete group;
    for (MutableGroup* group : design.getMutableGroups())
        delete group;
}
