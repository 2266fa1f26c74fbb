/*
 * Exercises SpraxContainerBuilder against the instrument's parameter catalogue. The first test
 * builds each container kind from 0 to 32 from named parameters and checks its dynamic class and
 * title. It then attaches the container to the processor tree, renders it at 240×160 and looks for
 * expected colours in areas given as shares of that size. The second test passes out-of-range
 * kinds and parameter sets that a kind cannot use, and expects null without a throw. A separate
 * fixture checks how the double filter sorts its parameters. The last two tests run every
 * SpraxDesign record through the builder and check that findDesignFaults reports records broken on
 * purpose.
 */
#include "instrument/dsp/FmParameterList.h"
#include "instrument/ui/SpraxContainerBuilder.h"
#include "instrument/ui/SpraxDesign.h"
#include "support/ControlFixture.h"
#include "support/DesignValidation.h"
#include "support/StrokeProbes.h"
#include "support/WidgetFixture.h"
#include "ui/UI/Controls/ADSR/ADSRContainer.h"
#include "ui/UI/Controls/Button/BitFlagsGroupContainer.h"
#include "ui/UI/Controls/Button/OnOffGroupContainer.h"
#include "ui/UI/Controls/Button/SimpleButtonContainer.h"
#include "ui/UI/Controls/Compressor/CompressorViewContainer.h"
#include "ui/UI/Controls/Compressor/DoubleCompressorViewContainer.h"
#include "ui/UI/Controls/Compressor/MultibandCompressorContainer.h"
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

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <typeinfo>

namespace
{
// The builder over the instrument's catalogue, in the real processor's tree.
class ContainerBuilderTest : public ControlTest
{
protected:
    // Looks a parameter up by its catalogue name. Both the main parameter and every extra go
    // through here.
    ParameterBase* byName(const char* name) const { return catalogue.getParameter(name); }

    // Resolves the extra names in order, so their positions match what the kind reads, and passes
    // a null main parameter when name is null. Every container gets the label "LABEL", which the
    // first test checks through getTitle. The caller owns the result through the returned
    // unique_ptr, which is null when the builder refuses.
    std::unique_ptr<UIContainer> build(const char* name, int kind, std::vector<const char*> extraNames = {},
                                       std::vector<std::string> values = {})
    {
        std::vector<ParameterBase*> extras;
        for (const char* extra : extraNames)
            extras.push_back(byName(extra));
        return std::unique_ptr<UIContainer>(
            builder.build(name != nullptr ? byName(name) : nullptr, "LABEL", kind, extras, values, {}));
    }

    // Bound once, when the fixture is built, to the kernel's parameter list. Both byName and the
    // design tests read from it.
    const ParameterList& catalogue = *kernel().getParameters();
    SpraxContainerBuilder builder;
};

// typeid on the dereferenced pointer gives the dynamic class. Its name only appears in failure
// messages, so its exact spelling does not matter.
const char* className(const UIContainer* container)
{
    return container != nullptr ? typeid(*container).name() : "null";
}
} // namespace

// Each case names a kind, its main parameter and its extras, the exact class expected, optional
// values, an optional extra check and the inks that must show. kindBuilt then proves that every
// kind from 0 to 32 was built at least once.
TEST_F(ContainerBuilderTest, BuildsEveryKindFromItsParametersAndTheControlAttachesAndDraws)
{
    using Check = std::function<void(UIContainer&)>;
    // Ink of a colour somewhere in an area, given in shares of the control's width and height: a
    // blank control, or one drawn elsewhere, shows none there.
    struct Ink
    {
        // Given as shares of the control's size. inArea scales it to pixels at 240×160.
        juce::Rectangle<float> area;
        juce::Colour colour;
    };
    using Inks = std::vector<Ink>;
    const juce::Colour blue = Krelix::blue, white = juce::Colours::white;
    // A knob's ring at its left and its bottom.
    const Inks ring { { { 0.217f, 0.537f, 0.058f, 0.075f }, blue }, { { 0.467f, 0.925f, 0.067f, 0.056f }, blue } };
    // A framed view's left and right sides.
    const Inks frame { { { 0.0f, 0.375f, 0.025f, 0.375f }, white }, { { 0.967f, 0.375f, 0.033f, 0.375f }, white } };
    // A translucent blue strip, plus the frame's left side.
    const Inks curve { { { 0.392f, 0.188f, 0.042f, 0.75f }, blue.withAlpha(0.4f) }, frame[0] };
    const Inks sampler { { { 0.0f, 0.062f, 0.05f, 0.875f }, Krelix::red } };
    // The mutable panel's owner hands it its modes: here one slider in the mode it starts in.
    static const MutableConfiguration::ValueSettings level { 0.0f, 0.0f, 1.0f, "", nullptr, nullptr, -1 };
    static const MutableConfiguration::Control levelSlider { MutableConfiguration::Control::Slider, 1, "LEVEL", &level };
    // A single mode named "Volume", holding one slider. Case 23's check selects it by that name.
    static const MutableConfiguration::Modes modes { { "Volume", { &levelSlider } } };

    // Eight parameters, shared by the multiband compressor and the sample view.
    const std::vector<const char*> eight { "Volume", "Drive", "Glide", "FilterCutoff",
                                           "FilterResonance", "FilterType", "PolyMode", "Retrigger" };
    const struct
    {
        int kind;
        const char* main;
        std::vector<const char*> extras;
        // Compared with typeid of the built object, so this must be the exact dynamic class, not a
        // base.
        const std::type_info& expected;
        std::vector<std::string> values = {};
        // Runs before attach, so it sees the container as the builder returned it.
        Check check = nullptr;
        Inks inks = {};
        // When true, white ink must also appear in the top band where the title is drawn.
        bool titled = true; // the title over the control, in white
    } cases[] = {
        { 0, "Operator1Volume", {}, typeid(SliderContainer), {}, nullptr, { { { 0.167f, 0.312f, 0.167f, 0.188f }, blue } } },
        { 1, "DelayHighPass", { "DelayLowPass" }, typeid(DoubleSliderContainer), {}, nullptr,
          { { { 0.042f, 0.312f, 0.125f, 0.188f }, Krelix::green },
            { { 0.458f, 0.312f, 0.125f, 0.188f }, blue },
            { { 0.883f, 0.312f, 0.042f, 0.188f }, Krelix::red } } },
        { 2, "Volume", {}, typeid(KnobContainer), {}, nullptr, ring },
        { 2, "Volume", { "Peak" }, typeid(KnobContainer), {}, nullptr, // with an activity dot
          { ring[0], ring[1], { { 0.708f, 0.219f, 0.042f, 0.062f }, blue.withAlpha(0.4f) } } },
        { 3, "Volume", {}, typeid(WaveformKnobContainer), { "sine" }, nullptr, ring },
        { 4, "PolyMode", {}, typeid(OnOffContainer), {}, nullptr, { { { 0.083f, 0.312f, 0.167f, 0.188f }, blue } } },
        // The main parameter heads the group; an extra of the wrong class keeps its place.
        { 5, "PolyMode", { "Peak", "Retrigger" }, typeid(OnOffGroupContainer), {},
          [](UIContainer& c) { EXPECT_EQ(dynamic_cast<OnOffGroupContainer&>(c).buttonCount(), 3u); },
          { { { 0.083f, 0.25f, 0.167f, 0.062f }, blue }, { { 0.083f, 0.625f, 0.167f, 0.188f }, blue } } },
        { 6, "FilterType", {}, typeid(BitFlagsGroupContainer), {}, nullptr,
          { { { 0.0f, 0.375f, 0.025f, 0.375f }, blue },
            { { 0.475f, 0.375f, 0.05f, 0.125f }, blue },
            { { 0.2f, 0.525f, 0.1f, 0.1f }, blue } } },
        { 7, "Retrigger", {}, typeid(SimpleButtonContainer), {}, nullptr,
          { { { 0.167f, 0.312f, 0.167f, 0.188f }, blue }, { { 0.417f, 0.875f, 0.167f, 0.062f }, blue } }, false },
        { 7, nullptr, {}, typeid(SimpleButtonContainer), {}, nullptr, // a button that only reports clicks
          { { { 0.167f, 0.312f, 0.167f, 0.188f }, blue }, { { 0.417f, 0.875f, 0.167f, 0.062f }, blue } }, false },
        { 8, "Volume", { "Drive" }, typeid(XYControlContainer<XYControlView>), {}, nullptr, frame },
        { 9, "Volume", { "Drive", "Glide" }, typeid(TimeStopXYControlContainer), {}, nullptr,
          { { { 0.458f, 0.531f, 0.125f, 0.156f }, white }, { { 0.25f, 0.5f, 0.083f, 0.188f }, blue } } },
        { 10, "Volume", { "Drive" }, typeid(XYMidiContainer), {},
          [](UIContainer& c) { EXPECT_EQ(dynamic_cast<XYMidiContainer&>(c).getHoldButton(), nullptr); },
          { { { 0.708f, 0.75f, 0.083f, 0.125f }, blue } } },
        { 10, "Volume", { "Drive", "PolyMode" }, typeid(XYMidiContainer), {},
          [](UIContainer& c) { EXPECT_NE(dynamic_cast<XYMidiContainer&>(c).getHoldButton(), nullptr); },
          { { { 0.708f, 0.75f, 0.083f, 0.125f }, blue }, { { 0.854f, 0.875f, 0.083f, 0.062f }, blue } } },
        { 11, "FilterCutoff", { "FilterResonance" }, typeid(FilterContainer), {}, nullptr,
          { { { 0.083f, 0.575f, 0.417f, 0.037f }, blue }, { { 0.062f, 0.312f, 0.104f, 0.062f }, white } } },
        { 12, "FilterCutoff", { "FilterResonance", "Drive", "FilterState" }, typeid(DoubleFilterContainer), {}, nullptr,
          { { { 0.083f, 0.55f, 0.75f, 0.05f }, white }, { { 0.083f, 0.6f, 0.75f, 0.062f }, blue.withAlpha(0.45f) } } },
        // As the design gives it: a text per value. The first is lit, the others framed.
        { 13, "FilterType", {}, typeid(RadioContainer), { "lowpass", "hipass", "bandpass", "notch" }, nullptr,
          { { { 0.083f, 0.225f, 0.333f, 0.125f }, blue }, { { 0.0f, 0.781f, 0.025f, 0.188f }, blue } } },
        { 14, "Lfo1Meter", {}, typeid(PeakMeterContainer), {}, nullptr, { { { 0.417f, 0.5f, 0.167f, 0.188f }, blue } } },
        { 15, "Lfo1Meter", {}, typeid(LEDContainer), {}, nullptr,
          { { { 0.458f, 0.5f, 0.125f, 0.188f }, blue.withAlpha(0.4f) } } },
        { 16, "Algorithm", {}, typeid(DropdownListContainer), {}, nullptr,
          { { { 0.021f, 0.5f, 0.104f, 0.125f }, blue }, { { 0.896f, 0.5f, 0.104f, 0.125f }, blue } } },
        // The parameter goes on unconverted.
        { 16, "WaveshaperView", {}, typeid(DropdownListContainer), {}, nullptr,
          { { { 0.021f, 0.5f, 0.104f, 0.125f }, blue }, { { 0.896f, 0.5f, 0.104f, 0.125f }, blue } } },
        { 17, "Peak", {}, typeid(MultiOscilloscopeContainer), {}, nullptr,
          { { { 0.167f, 0.375f, 0.083f, 0.312f }, Krelix::orange }, { { 0.0f, 0.0f, 1.0f, 0.05f }, white } }, false },
        { 18, "Peak", {}, typeid(GranulizerViewContainer), {}, nullptr,
          { frame[0], { { 0.229f, 0.656f, 0.042f, 0.125f }, blue.withAlpha(0.33f) } } },
        { 19, "MotionSeqStep01", { "MotionSeqStep02", "Peak", "MotionSeqStep04" }, typeid(StepSequencerContainer), {},
          nullptr,
          { { { 0.967f, 0.25f, 0.033f, 0.312f }, blue }, { { 0.083f, 0.688f, 0.333f, 0.188f }, blue.withAlpha(0.4f) } } },
        { 20, "MotionSeqStep01", { "MotionSeqStep02", "MotionSeqStep03" }, typeid(CurveSequencerContainer), {}, nullptr,
          { { { 0.0f, 0.562f, 1.0f, 0.062f }, blue }, { { 0.967f, 0.25f, 0.033f, 0.25f }, white } } },
        { 21, "WaveshaperView", {}, typeid(WaveshaperViewContainer), {}, nullptr,
          { { { 0.521f, 0.438f, 0.083f, 0.062f }, blue }, { { 0.0f, 0.0f, 1.0f, 0.05f }, white } } },
        { 21, "WaveshaperView", { "WaveshaperOffset", "WaveshaperDepth" }, typeid(WaveshaperViewContainer), {}, nullptr,
          { { { 0.521f, 0.438f, 0.083f, 0.062f }, blue }, { { 0.0f, 0.0f, 1.0f, 0.05f }, white } } },
        { 22, "Volume", { "FilterCutoff" }, typeid(PhaserViewContainer), {}, nullptr,
          { { { 0.417f, 0.125f, 0.167f, 0.062f }, white }, { { 0.417f, 0.787f, 0.167f, 0.075f }, white } } },
        { 23, "Volume", { "Drive", "Peak", "PolyMode" }, typeid(MutableContainer), {},
          [](UIContainer& c) {
              // The check can downcast safely here, because the typeid comparison above has
              // already passed for this case.
              auto& panel = dynamic_cast<MutableContainer&>(c);
              // Gives the panel its mode table and then picks the "Volume" mode, so it draws a
              // slider once attached.
              panel.setConfiguration(&modes);
              panel.setMutation("Volume");
          },
          { { { 0.083f, 0.5f, 0.333f, 0.125f }, blue } } },
        { 24, "FilterAttack", { "FilterDecay", "FilterSustain", "FilterRelease" }, typeid(ADSRContainer), {}, nullptr,
          { { { 0.333f, 0.787f, 0.625f, 0.113f }, blue }, { { 0.312f, 0.062f, 0.029f, 0.562f }, white } }, false },
        // A list keeps an extra of the wrong class in its place, as null.
        { 24, "FilterAttack", { "FilterDecay", "Peak", "FilterRelease" }, typeid(ADSRContainer), {}, nullptr,
          { { { 0.312f, 0.062f, 0.029f, 0.562f }, white } }, false },
        { 25, "Peak", {}, typeid(FireflyViewContainer), {}, nullptr,
          { { { 0.25f, 0.25f, 0.167f, 0.188f }, blue }, { { 0.333f, 0.594f, 0.333f, 0.156f }, white } } },
        { 26, "Volume", { "Drive" }, typeid(WavetableViewContainer), {}, nullptr,
          { { { 0.875f, 0.113f, 0.092f, 0.263f }, blue } }, false },
        { 27, "Volume", { "Drive", "PolyMode" }, typeid(TableWaveshaperViewContainer), {}, nullptr,
          { { { 0.917f, 0.156f, 0.05f, 0.406f }, blue } }, false },
        // The curve's display values and mode, when given; a third extra is not read.
        { 28, "Volume", {}, typeid(SimpleCurveContainer), {},
          [](UIContainer& c) { EXPECT_EQ(dynamic_cast<SimpleCurveContainer&>(c).getModeSelector(), nullptr); }, curve },
        { 28, "Volume", { "Peak" }, typeid(SimpleCurveContainer), {},
          [](UIContainer& c) { EXPECT_EQ(dynamic_cast<SimpleCurveContainer&>(c).getModeSelector(), nullptr); }, curve },
        { 28, "Volume", { "Peak", "FilterType", "Drive" }, typeid(SimpleCurveContainer), {},
          [](UIContainer& c) { EXPECT_NE(dynamic_cast<SimpleCurveContainer&>(c).getModeSelector(), nullptr); }, curve },
        { 29, "Peak", { "Volume", "Drive" }, typeid(CompressorViewContainer), {}, nullptr,
          { { { 0.354f, 0.594f, 0.083f, 0.125f }, blue } } },
        { 30, "Peak", eight, typeid(MultibandCompressorContainer), {}, nullptr,
          { { { 0.125f, 0.312f, 0.083f, 0.562f }, Krelix::green } }, false },
        { 31, "Peak", { "Volume", "Drive" }, typeid(DoubleCompressorViewContainer), {}, nullptr,
          { { { 0.75f, 0.5f, 0.083f, 0.125f }, blue } } },
        { 32, "Peak", eight, typeid(SampleViewContainer), {}, nullptr,
          { { { 0.25f, 0.25f, 0.583f, 0.625f }, blue.withAlpha(0.25f) }, sampler[0] }, false },
        { 32, "Peak", { "Volume", "Lfo1Meter" }, typeid(SampleViewContainer), {}, nullptr, sampler }, // fewer than it uses
    };
    // Indexed by kind, from 0 to 32.
    std::vector<bool> kindBuilt(33, false);
    for (const auto& c : cases)
    {
        // Used both as the trace label and as the snapshot's name, so every case gets its own
        // image.
        const std::string name = "kind " + std::to_string(c.kind) + " " + (c.main != nullptr ? c.main : "without parameter")
                                 + ", " + std::to_string(c.extras.size()) + " extras";
        SCOPED_TRACE(name);
        const std::unique_ptr<UIContainer> built = build(c.main, c.kind, c.extras, c.values);
        ASSERT_NE(built, nullptr);
        kindBuilt[(size_t) c.kind] = true;
        // Checks the exact dynamic class, so a subclass of the expected container would fail.
        EXPECT_EQ(typeid(*built), c.expected);
        EXPECT_EQ(built->getTitle(), "LABEL");
        if (c.check)
            c.check(*built);
        // It takes the tree, follows it and draws, null entries and all.
        built->attach(tree());
        built->setSize(240, 160);
        tick(*built, 2);
        const juce::Image image = snapshotOnBackground(*built, juce::String(name));
        // For example, ring[0] = {0.217, 0.537, 0.058, 0.075} becomes x 52.08, y 85.92, w 13.92, h
        // 12. getSmallestIntegerContainer rounds that out to about x 52 to 66 and y 85 to 98.
        const auto inArea = [&](juce::Rectangle<float> share) {
            return share.transformedBy(juce::AffineTransform::scale((float) built->getWidth(), (float) built->getHeight()))
                .getSmallestIntegerContainer();
        };
        // An empty list would let the ink loop pass without checking anything.
        EXPECT_FALSE(c.inks.empty()) << "every control shows something";
        for (const Ink& ink : c.inks)
            EXPECT_FALSE(inkOf(image, inArea(ink.area), ink.colour, Krelix::background).isEmpty())
                << ink.colour.toDisplayString(true) << " in " << inArea(ink.area).toString();
        if (c.titled)
        {
            // The middle 30% of the width across the top 16%, which is about x 84 to 156 and y 0
            // to 26 at this size.
            EXPECT_FALSE(inkOf(image, inArea({ 0.35f, 0.0f, 0.3f, 0.16f }), white, Krelix::background).isEmpty())
                << "the title";
        }
    }
    // Every one of the 33 kinds must appear in the case table.
    EXPECT_EQ(std::count(kindBuilt.begin(), kindBuilt.end(), false), 0);

    // The view's drags edit the offset upwards and the depth across.
    const std::unique_ptr<UIContainer> view = build("WaveshaperView", 21, { "WaveshaperOffset", "WaveshaperDepth" });
    // The first extra drives the vertical drag and the second drives the horizontal one.
    const WaveshaperWindow& window = dynamic_cast<WaveshaperViewContainer&>(*view).getWindow();
    EXPECT_EQ(window.verticalParameter, byName("WaveshaperOffset"));
    EXPECT_EQ(window.horizontalParameter, byName("WaveshaperDepth"));
    // The temporary container lives until the end of this full expression, so the window reference
    // is only read inside it. Without extras, no vertical parameter is set.
    EXPECT_EQ(dynamic_cast<WaveshaperViewContainer&>(*build("WaveshaperView", 21)).getWindow().verticalParameter,
              nullptr);
}

TEST_F(ContainerBuilderTest, BuildsNothingForAnotherKindOrParametersThatCannotMakeTheControl)
{
    // Negative kinds, kinds past 32 and the extremes of int all yield null.
    for (int kind : { -1, -5, 33, 40, INT_MIN, INT_MAX })
        EXPECT_EQ(build("Volume", kind), nullptr) << kind;

    // Each entry pairs a description with build arguments that the builder must refuse.
    const struct
    {
        const char* name;
        int kind;
        const char* main;
        std::vector<const char*> extras;
        std::vector<std::string> values = {};
    } refused[] = {
        // Fewer extras than the kind reads.
        { "a double slider without its upper end", 1, "DelayHighPass", {} },
        { "an XY pad without its Y", 8, "Volume", {} },
        { "a time-stop pad without its trigger", 9, "Volume", { "Drive" } },
        { "an XY MIDI pad without its Y", 10, "Volume", {} },
        { "a filter pad without its resonance", 11, "FilterCutoff", {} },
        { "a waveshaper view with one drag parameter", 21, "WaveshaperView", { "WaveshaperOffset" } },
        { "a phaser view without its frequency", 22, "Volume", {} },
        { "a wavetable view without its second parameter", 26, "Volume", {} },
        { "a table waveshaper view without its switch", 27, "Volume", { "Drive" } },
        { "a compressor view with one threshold", 29, "Peak", { "Volume" } },
        { "a double compressor view with one threshold", 31, "Peak", { "Volume" } },
        // A main parameter of the other class, or none.
        { "a knob of a display value", 2, "Peak", {} },
        { "a picture knob of a display value", 3, "Peak", {}, { "sine" } },
        { "a switch group headed by a display value", 5, "Peak", { "PolyMode" } },
        { "a meter of an automatable parameter", 14, "Volume", {} },
        { "an LED of an automatable parameter", 15, "Volume", {} },
        { "an oscilloscope of an automatable parameter", 17, "Volume", {} },
        { "a sample view of an automatable parameter", 32, "Volume", { "Drive" } },
        { "a compressor view of an automatable parameter", 29, "Volume", { "Drive", "Glide" } },
        { "a slider without parameter", 0, nullptr, {} },
        { "a drop-down without parameter", 16, nullptr, {} },
        { "an envelope without parameter", 24, nullptr, { "FilterDecay" } },
        { "a step sequencer without parameter", 19, nullptr, { "MotionSeqStep02" } },
        { "a mutable panel without parameter", 23, nullptr, { "Volume" } },
        // Nothing else the kind needs.
        { "a picture knob without its picture", 3, "Volume", {} },
        { "a double filter without a frequency", 12, "FilterResonance", { "Drive", "FilterState", "Peak" } },
    };
    for (const auto& c : refused)
    {
        std::unique_ptr<UIContainer> container;
        // A refusal must come back as null, not as an exception.
        ASSERT_NO_THROW(container = build(c.main, c.kind, c.extras, c.values)) << c.name;
        // When something was built anyway, className names its class in the failure message.
        EXPECT_EQ(container, nullptr) << c.name << ": " << className(container.get());
    }
}

namespace
{
// Uses the widget fixture's own parameter list, whose ids name parameters by unit, such as cutoff,
// resonance, gain and on-switch.
class DoubleFilterBuildTest : public WidgetTest
{
protected:
    using Id = WidgetParameterList;
};
} // namespace

// The double filter's parameters come in any order: the first of each unit goes to the first
// filter, the next to the second (a third replaces the second); others are skipped.
TEST_F(DoubleFilterBuildTest, SortsItsParametersIntoTwoFiltersByUnit)
{
    const struct
    {
        const char* name;
        // The first entry is handed to the builder as the main parameter, and the rest become
        // extras.
        std::vector<ParameterBase*> parameters; // the main parameter first
        std::array<bool, 2> present;            // a frequency and a resonance
        // The parameter that each filter's on-switch is expected to carry, or null when that
        // filter has no switch.
        std::array<Parameter*, 2> state;
    } cases[] = {
        { "two filters in any order",
          { parameter(Id::LowResonance), parameter(Id::LowOn), parameter(Id::LowCutoff), parameter(Id::HighResonance),
            parameter(Id::LowGain), parameter(Id::HighCutoff), parameter(Id::HighOn), parameter(Id::HighGain) },
          { true, true }, { parameter(Id::LowOn), parameter(Id::HighOn) } },
        { "one of each unit fills the first filter only",
          { parameter(Id::LowCutoff), parameter(Id::LowResonance), parameter(Id::LowGain), parameter(Id::LowOn) },
          { true, false }, { parameter(Id::LowOn), nullptr } },
        { "a third switch replaces the second, nulls and other units are skipped",
          { parameter(Id::LowCutoff), nullptr, parameter(Id::LowResonance), parameter(Id::Shape1), parameter(Id::LowOn),
            parameter(Id::HighCutoff), parameter(Id::HighOn), parameter(Id::HighResonance), parameter(Id::Toggle1) },
          { true, true }, { parameter(Id::LowOn), parameter(Id::Toggle1) } },
    };
    SpraxContainerBuilder builder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every parameter after the first.
        const std::vector<ParameterBase*> extras(c.parameters.begin() + 1, c.parameters.end());
        std::unique_ptr<UIContainer> built(builder.build(c.parameters[0], "FILTERS", ContainerType::DoubleFilter,
                                                         extras, {}, {}));
        auto* filters = dynamic_cast<DoubleFilterContainer*>(built.get());
        ASSERT_NE(filters, nullptr);
        // In every case the container reports the first cutoff, even when another parameter was
        // passed as main.
        EXPECT_EQ(filters->getParameter(), parameter(Id::LowCutoff));
        filters->attach(tree());
        filters->setSize(300, 200);
        tick(*filters);
        for (int i = 0; i < 2; ++i)
        {
            // Filter 0 and filter 1, checked one after the other.
            DoubleFilterView& view = filters->getView();
            EXPECT_EQ(view.isPresent(i), c.present[(size_t) i]) << i;
            OnOffContainer* state = view.getStateButton(i);
            // A missing switch counts as a null parameter, so it can be compared with c.state.
            EXPECT_EQ(state != nullptr ? state->getParameter() : nullptr, c.state[(size_t) i]) << i;
        }
    }
}


TEST_F(ContainerBuilderTest, BuildsTheDesignedControlOfEveryParameterOfTheInstrumentsSoundDesign)
{
    SpraxDesign design;
    // The design must produce no faults before each record is built directly below.
    EXPECT_EQ(findDesignFaults(design, catalogue, &builder), std::vector<std::string>());

    // The control classes of the design's kinds.
    const std::map<int, const std::type_info*> classes {
        { 0, &typeid(SliderContainer) },          { 2, &typeid(KnobContainer) },
        { 4, &typeid(OnOffContainer) },           { 11, &typeid(FilterContainer) },
        { 13, &typeid(RadioContainer) },          { 14, &typeid(PeakMeterContainer) },
        { 16, &typeid(DropdownListContainer) },   { 20, &typeid(CurveSequencerContainer) },
        { 21, &typeid(WaveshaperViewContainer) }, { 24, &typeid(ADSRContainer) },
    };
    // Each record is built from its real label, kind, extras looked up by id, values and colours.
    for (const auto& [id, record] : design.getUiSettings())
    {
        std::vector<ParameterBase*> extras;
        for (int extra : record.extraParameters)
            extras.push_back(catalogue.getParameterById(extra));
        const std::unique_ptr<UIContainer> built(builder.build(catalogue.getParameterById(id), record.label, record.type,
                                                               extras, record.values, record.colours));
        ASSERT_NE(built, nullptr) << "id " << id;
        // Fails if the design uses a kind that is not in the classes map, before at() could throw.
        ASSERT_EQ(classes.count(record.type), 1u) << "id " << id;
        EXPECT_EQ(typeid(*built), *classes.at(record.type)) << "id " << id;
    }

    // An editor would take the rules.
    for (ParameterGroup* group : design.getParameterGroups())
        delete group;
    for (MutableGroup* group : design.getMutableGroups())
        delete group;
}

// A record whose parameters cannot make its control builds none in the editor; the validation
// names it, so a design's fault shows in its tests and never as a missing control in a host.
TEST_F(ContainerBuilderTest, ARecordThatCannotMakeItsControlIsADesignFault)
{
    using Settings = std::map<int, ParameterUISettings>;
    // Starts from the real settings and lets breakIt spoil one record before anyone reads them.
    // breakIt must be set before findDesignFaults runs, because it is called on every read.
    struct BrokenDesign : SpraxDesign
    {
        std::function<void(Settings&)> breakIt;
        Settings getUiSettings() override
        {
            Settings settings = SpraxDesign::getUiSettings();
            breakIt(settings);
            return settings;
        }
    };
    // The ids are looked up by name, so the expected messages carry the catalogue's real numbers.
    const int cutoff = byName("FilterCutoff")->id;
    const int view = byName("WaveshaperView")->id;
    const int peak = byName("Peak")->id;
    const struct
    {
        const char* name;
        std::function<void(Settings&)> breakIt;
        // The exact text findDesignFaults must include for the broken record.
        std::string fault;
    } cases[] = {
        { "a filter pad without its resonance", [&](Settings& s) { s[cutoff].extraParameters.clear(); },
          "UI settings: id " + std::to_string(cutoff) + " builds no control of kind 11" },
        { "a waveshaper view with one drag parameter", [&](Settings& s) { s[view].extraParameters.resize(1); },
          "UI settings: id " + std::to_string(view) + " builds no control of kind 21" },
        { "a knob of a display value", [&](Settings& s) { s[peak].type = ContainerType::Knob; },
          "UI settings: id " + std::to_string(peak) + " builds no control of kind 2" },
        { "a kind beyond the last", [&](Settings& s) { s[cutoff].type = 33; },
          "UI settings: id " + std::to_string(cutoff) + " builds no control of kind 33" },
    };
    for (const auto& c : cases)
    {
        // A fresh design per case, so each break stands alone.
        BrokenDesign design;
        design.breakIt = c.breakIt;
        std::vector<std::string> faults;
        ASSERT_NO_THROW(faults = findDesignFaults(design, catalogue, &builder)) << c.name;
        // Other faults may be present as well. Only this message has to be among them.
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << c.name;
        // Deleted here as in the test above, once per design.
        for (ParameterGroup* group : design.getParameterGroups())
            delete group;
        for (MutableGroup* group : design.getMutableGroups())
            delete group;
    }
}
