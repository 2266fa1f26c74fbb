/*
 * Drives a real SpraxEditor over a real processor and engine, comparing the built interface with
 * the same SpraxTables the design test uses. The fixture opens each editor with its timer stopped;
 * tests change values through the host parameter tree, through the engine's feedback values or by
 * calling parameterChanged directly, then call timerCallback by hand, so every visible change
 * happens at a tick the test chooses. Checks cover placement, control kinds and labels,
 * per-control setup the tables cannot express, enable and swap rules, the waveshaper, filter and
 * sequencer views, listener calls from other threads, the keyboard strip, and drawn pixels at each
 * scale.
 */
#include "SpraxDesignTables.h"

#include "instrument/SpraxProcessor.h"
#include "instrument/dsp/FmDSPKernel.h"
#include "instrument/ui/SpraxEditor.h"
#include "support/AllocationCounter.h"
#include "support/ControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/LookAndFeel/ButtonLookAndFeel.h"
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
#include "ui/UI/Page.h"
#include "ui/UI/Performance/KeyboardView.h"
#include "ui/UI/Performance/PerformanceView.h"
#include "ui/UI/PageSelector.h"
#include "ui/UI/PluginDesign.h"
#include "ui/UI/Section.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <typeinfo>

namespace
{
// The control classes of the design's kinds.
const std::type_info& classOf(SpraxTables::Kind kind)
{
    // A kind outside the switch yields typeid(void), which matches no control class, so the type
    // comparison fails instead of passing.
    switch (kind)
    {
        case SpraxTables::slider: return typeid(SliderContainer);
        case SpraxTables::knob: return typeid(KnobContainer);
        case SpraxTables::onOff: return typeid(OnOffContainer);
        case SpraxTables::filterPad: return typeid(FilterContainer);
        case SpraxTables::radio: return typeid(RadioContainer);
        case SpraxTables::peakMeter: return typeid(PeakMeterContainer);
        case SpraxTables::dropDown: return typeid(DropdownListContainer);
        case SpraxTables::curveSequencer: return typeid(CurveSequencerContainer);
        case SpraxTables::waveshaperView: return typeid(WaveshaperViewContainer);
        case SpraxTables::envelope: return typeid(ADSRContainer);
    }
    return typeid(void);
}

// Linear search of the typed controls; throws rather than returning a dangling reference, so a
// test asking about an untyped id fails with the id in its message.
const SpraxTables::Control& controlOf(int id)
{
    for (const SpraxTables::Control& c : SpraxTables::controls())
        if (c.id == id)
            return c;
    throw std::out_of_range("no control typed for id " + std::to_string(id));
}

// The instrument's processor over its real engine, in a home folder of its own; the editors it
// opens are ticked by the tests, never by their timer.
class SpraxEditorTest : public ProcessorTest
{
protected:
    // Builds the processor with its engine and a preset manager before any editor, since every
    // editor here is constructed from a processor reference.
    SpraxEditorTest()
    {
        auto* library = new PresetManager("sprxs", PresetManager::PresetsBinData { archive.getData(), archive.getSize() },
                                          "Rerovez Evuvo", new PresetParser());
        processor = std::make_unique<SpraxProcessor>(new FmDSPKernel(), "krlxsprax", library,
                                                     SpraxProcessor::busesProperties());
        // Every swap rule on its first list, whatever the start-up preset holds.
        for (const SpraxTables::SwapRule& rule : SpraxTables::swapRules)
            set(rule.switchId, 0.0f);
    }

    // Stops the editor's timer at once, so only explicit timerCallback calls refresh it; work done
    // in the editor's constructor is still seen by the tests.
    std::unique_ptr<SpraxEditor> open()
    {
        auto editor = std::make_unique<SpraxEditor>(*processor);
        editor->stopTimer();
        return editor;
    }

    // Finds the host parameter under the engine's name for the id, so host and engine must use the
    // same names.
    juce::RangedAudioParameter& host(int id)
    {
        return *processor->getParameterTree().getParameter(
            processor->getKernel()->getParameters()->getParameterById(id)->name);
    }
    // As the host sets it.
    void set(int id, float value) { host(id).setValueNotifyingHost(host(id).convertTo0to1(value)); }
    // Reads back in the parameter's own range, the inverse of set.
    float value(int id) { return host(id).convertFrom0to1(host(id).getValue()); }
    // As the engine publishes it after a block.
    void display(int id, float value) { processor->getKernel()->setFeedbackValue(id, 0, value); }

    // Throws logic_error when the id has no control or one of another class, so a wrong kind fails
    // the test rather than dereferencing null.
    template <typename T = UIContainer>
    T& control(SpraxEditor& editor, int id)
    {
        auto* found = dynamic_cast<T*>(editor.getContainer(id));
        if (found == nullptr)
            throw std::logic_error("no control of that class for id " + std::to_string(id));
        return *found;
    }

    std::unique_ptr<SpraxProcessor> processor;
};
} // namespace

TEST_F(SpraxEditorTest, ANewInstanceOpensOnTheFmPageWithEveryControlInItsDesignedSlotKindLabelAndColour)
{
    const auto editor = open();
    ASSERT_EQ(editor->getDesign().pages.size(), SpraxTables::pages().size());
    for (size_t p = 0; p < SpraxTables::pages().size(); ++p)
    {
        // Page index 1 is the only one visible at open, and its selector tab the only one toggled.
        EXPECT_EQ(editor->getDesign().pages[p]->isVisible(), p == 1) << p;
        EXPECT_EQ(editor->getPageSelector().getTab((int) p).getToggleState(), p == 1) << p;
    }

    std::set<int> placed;
    for (size_t p = 0; p < SpraxTables::pages().size(); ++p)
    {
        const SpraxTables::Page& typedPage = SpraxTables::pages()[p];
        Page& page = *editor->getDesign().pages[p];
        EXPECT_EQ(page.getTitle(), typedPage.title);
        // Every page shares the bounds of page 1; only visibility tells them apart.
        EXPECT_EQ(page.getBounds(), editor->getDesign().pages[1]->getBounds()) << typedPage.title;
        for (size_t s = 0; s < typedPage.sections.size(); ++s)
        {
            const SpraxTables::Section& typed = typedPage.sections[s];
            Section& section = *page.getSections()[s].section;
            EXPECT_EQ(section.getTitle(), typed.title);
            EXPECT_EQ(section.getColour(), typed.colour) << typed.title;
            for (size_t c = 0; c < typed.columns.size(); ++c)
                for (size_t r = 0; r < typed.columns[c].slots.size(); ++r)
                {
                    const SpraxTables::Slot& slot = typed.columns[c].slots[r];
                    const juce::Rectangle<int> bounds =
                        SpraxTables::slotBounds(typed, c, r, section.getWidth(), section.getHeight());
                    std::vector<SpraxTables::Id> ids { slot.parameter };
                    ids.insert(ids.end(), slot.alternatives.begin(), slot.alternatives.end());
                    for (const SpraxTables::Id& id : ids)
                    {
                        SCOPED_TRACE(std::string(typed.title) + " " + id.name);
                        // insert returns false on a repeat, so an id built into two slots fails
                        // here.
                        EXPECT_TRUE(placed.insert(id.id).second);
                        UIContainer* container = editor->getContainer(id.id);
                        ASSERT_NE(container, nullptr);
                        const SpraxTables::Control& designed = controlOf(id.id);
                        EXPECT_EQ(typeid(*container), classOf(designed.kind));
                        // The shown title is the typed label in upper case.
                        EXPECT_EQ(container->getTitle(), juce::String(designed.label).toUpperCase().toStdString());
                        EXPECT_EQ(container->getParentComponent(), &section);
                        EXPECT_EQ(container->getBounds(), bounds);
                        // An envelope editor colours its sliders and keeps its own colour.
                        auto* envelope = dynamic_cast<ADSRContainer*>(container);
                        const juce::Colour colour = envelope != nullptr ? envelope->getSlider(0).getMainColor()
                                                                        : container->getMainColor();
                        EXPECT_EQ(colour, typed.colour);
                        EXPECT_EQ(container->sideTicks, (std::vector<bool> { designed.tick == SpraxTables::left,
                                                                             designed.tick == SpraxTables::right }));
                        // Alternatives wait for their swap rule, whose switches are all at 0.
                        EXPECT_EQ(container->isVisible(), id.id == slot.parameter.id);
                        // findSection and findPage map an id back to its place, hidden
                        // alternatives included.
                        EXPECT_EQ(editor->findSection(id.id), &section);
                        EXPECT_EQ(editor->findPage(id.id), &page);
                    }
                }
        }
    }
    // Matches the design test's 147 distinct laid-out ids.
    EXPECT_EQ(placed.size(), 147u);

    // The keyboard strip spans the bottom edge, right under the pages.
    const juce::Rectangle<int> strip = editor->getPerformanceView().getBounds();
    const juce::Rectangle<int> pages = editor->getDesign().pages[1]->getBounds();
    EXPECT_EQ(strip.getX(), 0);
    EXPECT_EQ(strip.getWidth(), editor->getWidth());
    // The strip may start at the pages' bottom or one pixel lower, allowing for rounding at scaled
    // sizes.
    EXPECT_GE(strip.getY(), pages.getBottom());
    EXPECT_LE(strip.getY(), pages.getBottom() + 1);
    // It must also reach the editor's bottom edge to within one pixel.
    EXPECT_GE(strip.getBottom(), editor->getHeight() - 1);
    EXPECT_TRUE(editor->getPerformanceView().isVisible());

    // Built and attached, shown nowhere.
    for (int id : { 79, 153 })
    {
        ASSERT_NE(editor->getContainer(id), nullptr) << id;
        EXPECT_EQ(typeid(*editor->getContainer(id)), classOf(controlOf(id).kind)) << id;
        EXPECT_EQ(editor->getContainer(id)->getParentComponent(), nullptr) << id;
        EXPECT_EQ(editor->findSection(id), nullptr) << id;
    }
    // Edited inside other controls.
    for (int id : SpraxTables::idsWithoutControl)
        EXPECT_EQ(editor->getContainer(id), nullptr) << id;
}

TEST_F(SpraxEditorTest, SetsUpTheControlsTheDesignTableCannot)
{
    const auto editor = open();
    // The output meter at id 1 is stereo, upward and in decibels; the meters at 105 and 115 are
    // mono, linear and symmetric.
    const PeakMeterView& output = control<PeakMeterContainer>(*editor, 1).getView();
    EXPECT_TRUE(output.isStereo);
    EXPECT_TRUE(output.isUp);
    EXPECT_TRUE(output.isDecibel);
    for (int id : { 105, 115 })
    {
        const PeakMeterView& lfo = control<PeakMeterContainer>(*editor, id).getView();
        EXPECT_FALSE(lfo.isStereo) << id;
        EXPECT_FALSE(lfo.isDecibel) << id;
        EXPECT_TRUE(lfo.isSymmetric) << id;
        EXPECT_TRUE(lfo.isUp) << id;
    }

    // Titles hidden.
    for (int id : { 1, 84, 91, 90, 95, 105, 104, 100, 115, 114, 110, 137 })
        EXPECT_EQ(control(*editor, id).getLabelHeight(), 0.0f) << id;
    // Id 0 keeps its title, showing the zero heights above are set per control and not the
    // default.
    EXPECT_GT(control(*editor, 0).getLabelHeight(), 0.0f);

    // Square switches: every on/off button but "x2".
    for (int id : { 2, 5, 22, 30, 41, 52, 63, 80, 89, 128, 131, 133, 158, 164, 167, 168, 177, 95 })
    {
        // The cast is by reference, so a button with another look-and-feel class throws bad_cast;
        // id 95 is listed to show forceSquare is false for it alone.
        auto& look = dynamic_cast<ButtonLookAndFeel&>(control<OnOffContainer>(*editor, id).getButton().getLookAndFeel());
        EXPECT_EQ(look.forceSquare, id != 95) << id;
    }

    // Destinations without arrows; the algorithms with theirs.
    for (int id : { 10, 12, 14, 16, 18, 20, 106, 108, 116, 118, 124, 126, 154, 156 })
        EXPECT_FALSE(control<DropdownListContainer>(*editor, id).getPreviousArrow().isVisible()) << id;
    // The two lists at 75 and 83 keep their next arrow visible, unlike the destination lists
    // above.
    for (int id : { 75, 83 })
        EXPECT_TRUE(control<DropdownListContainer>(*editor, id).getNextArrow().isVisible()) << id;

    // The algorithm list offers the eleven pictures; the filter pad reaches the section's bottom.
    DropdownListContainer& algorithms = control<DropdownListContainer>(*editor, 75);
    EXPECT_EQ(algorithms.getComboBox().getNumItems(), 11);
    // The algorithm list shows a picture in place of its text label.
    EXPECT_FALSE(algorithms.getLabel().isVisible());
    EXPECT_TRUE(algorithms.getImageView().isVisible());
    UIContainer& pad = control(*editor, 91);
    // The pad has no bottom margin but keeps positive top and left margins.
    EXPECT_EQ(pad.getBottomMargin(), 0.0f);
    EXPECT_GT(pad.getTopMargin(), 0.0f);
    EXPECT_GT(pad.getLeftMargin(), 0.0f);

    // 25 guide lines, one every 1/24.
    const std::vector<CurveSequencerGrid::Line>& lines = control<CurveSequencerContainer>(*editor, 137).getGrid().getLines();
    // Twenty-four intervals need 25 lines, i/24 for i from 0 to 24: the first at 0, the last at 1,
    // index 12 at 0.5; all unlabelled at alpha 0.4.
    ASSERT_EQ(lines.size(), 25u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_FLOAT_EQ(lines[i].value, (float) i / 24.0f) << i;
        EXPECT_TRUE(lines[i].label.isEmpty()) << i;
        EXPECT_EQ(lines[i].alpha, 0.4f) << i;
    }
}

TEST_F(SpraxEditorTest, EnableRulesGreyTheirControlsAtTheNextTickWhileAConditionFails)
{
    set(83, 2.0f); // a waveshaper shape that uses STRENGTH, which the editor greys for the others
    const auto editor = open();
    // A condition holds at its first listed value, or at 1 when it lists none.
    const auto holdValue = [](const SpraxTables::Condition& c) { return c.values.empty() ? 1.0f : (float) c.values[0]; };
    // It fails at 0, or at 1 when its first listed value is 0; e.g. a list starting with 2 holds
    // at 2 and fails at 0.
    const auto failValue = [](const SpraxTables::Condition& c) {
        return c.values.empty() ? 0.0f : (c.values[0] == 0 ? 1.0f : 0.0f);
    };
    // Each rule first sets all its own conditions, because earlier rules may have left shared ids
    // in states that would break it.
    for (size_t r = 0; r < SpraxTables::enableRules.size(); ++r)
    {
        const SpraxTables::EnableRule& rule = SpraxTables::enableRules[r];
        for (const SpraxTables::Condition& condition : rule.conditions)
            set(condition.id, holdValue(condition));
        // Grey state changes only at a tick, so every set is followed by timerCallback before
        // checking.
        editor->timerCallback();
        for (int id : rule.governed)
            EXPECT_FALSE(control(*editor, id).getIsGrey()) << "rule " << r + 1 << " id " << id;

        // Breaks one condition at a time and restores it: a single failure must grey every
        // governed control, as all conditions must hold.
        for (const SpraxTables::Condition& broken : rule.conditions)
        {
            set(broken.id, failValue(broken));
            editor->timerCallback();
            for (int id : rule.governed)
                EXPECT_TRUE(control(*editor, id).getIsGrey()) << "rule " << r + 1 << " id " << id;
            set(broken.id, holdValue(broken));
            editor->timerCallback();
        }
    }

    // The filter envelope follows no rule: it stays active with the filter off.
    set(89, 0.0f);
    editor->timerCallback();
    // With id 89 at 0 the pad at 91 greys, while 96 stays active.
    EXPECT_TRUE(control(*editor, 91).getIsGrey());
    EXPECT_FALSE(control(*editor, 96).getIsGrey());
}

TEST_F(SpraxEditorTest, SwapRulesShowTheListOfTheSwitchesValueInTheSharedSlot)
{
    const auto editor = open();
    for (size_t r = 0; r < SpraxTables::swapRules.size(); ++r)
    {
        const SpraxTables::SwapRule& rule = SpraxTables::swapRules[r];
        // For each switch value v from 0 to the number of lists minus one, ids in list v must be
        // visible and every other list's ids hidden.
        for (size_t value = 0; value < rule.lists.size(); ++value)
        {
            set(rule.switchId, (float) value);
            editor->timerCallback();
            for (const std::vector<int>& list : rule.lists)
                for (int id : list)
                {
                    const bool shown = std::find(rule.lists[value].begin(), rule.lists[value].end(), id)
                                       != rule.lists[value].end();
                    EXPECT_EQ(control(*editor, id).isVisible(), shown)
                        << "rule " << r + 1 << " value " << value << " id " << id;
                }
        }
        set(rule.switchId, 0.0f);
        // Returns the switch to 0 and ticks, so the next rule starts from the state the fixture
        // set.
        editor->timerCallback();
    }

    // An operator's fixed frequency and multiplier take the places of its coarse and fine ratio.
    set(30, 1.0f);
    // With id 30 at 1, ids 33 and 34 show in the exact rectangles of 31 and 32, which are hidden.
    editor->timerCallback();
    EXPECT_EQ(control(*editor, 33).getBounds(), control(*editor, 31).getBounds());
    EXPECT_EQ(control(*editor, 34).getBounds(), control(*editor, 32).getBounds());
    EXPECT_TRUE(control(*editor, 33).isVisible());
    EXPECT_FALSE(control(*editor, 31).isVisible());
}

TEST_F(SpraxEditorTest, StrengthIsActiveOnlyWhileTheWaveshaperIsOnWithAShapeThatUsesIt)
{
    const auto editor = open();
    // Rows run in order on one editor, each starting from the previous row's state; only shapes 2
    // and 3 with the switch at 1 leave strength active.
    const struct
    {
        float state;
        float algorithm;
        bool grey;
    } cases[] = {
        { 0, 2, true },  { 0, 3, true },  { 1, 2, false }, { 1, 3, false }, { 1, 0, true },
        { 1, 1, true },  { 1, 4, true },  { 1, 8, true },  { 0, 0, true },  { 1, 3, false },
        // Another shape chosen while the waveshaper is off keeps it grey.
        { 0, 3, true },  { 0, 2, true },
    };
    const WaveshaperWindow& view = control<WaveshaperViewContainer>(*editor, 84).getWindow();
    for (const auto& c : cases)
    {
        set(80, c.state);
        set(83, c.algorithm);
        editor->timerCallback();
        EXPECT_EQ(control(*editor, 85).getIsGrey(), c.grey) << c.state << " " << c.algorithm;
        // The view follows the chosen shape even while the switch is off.
        EXPECT_EQ((int) view.algorithm, (int) c.algorithm);
    }
}

TEST_F(SpraxEditorTest, StrengthsStateDoesNotDependOnTheOrderInWhichTheTreeCallsTheTwoListeners)
{
    // Host automation switches the waveshaper on, on its own thread. The tree calls the editor's
    // two listeners one after the other (this editor's, then the framework's enable rules, which
    // grey STRENGTH by the switch alone), and a tick may come between the two calls.
    const struct
    {
        const char* order;
        bool instrumentsFirst;
        float algorithm;
        bool grey;
    } cases[] = {
        { "the instrument's listener first, a shape without strength", true, 0.0f, true },
        { "the framework's first, a shape without strength", false, 0.0f, true },
        { "the instrument's listener first, a shape with strength", true, 2.0f, false },
        { "the framework's first, a shape with strength", false, 3.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.order);
        set(80, 0.0f);
        set(83, c.algorithm);
        const auto editor = open();
        ASSERT_TRUE(control(*editor, 85).getIsGrey());
        // Runs the editor's own override of parameterChanged.
        const std::function<void()> instruments = [&] { editor->parameterChanged("WaveshaperState", 1.0f); };
        // The qualified call skips the override and runs the base Editor's handler, standing in
        // for the framework's listener.
        const std::function<void()> frameworks = [&] { editor->Editor::parameterChanged("WaveshaperState", 1.0f); };
        // Each call runs on its own thread and is joined before the tick, so it happens off the
        // test thread but never overlaps a tick.
        std::thread(c.instrumentsFirst ? instruments : frameworks).join();
        // A tick between the two calls is the case the title names; after the second call and
        // tick, strength must be grey only for the shape without it.
        editor->timerCallback();
        std::thread(c.instrumentsFirst ? frameworks : instruments).join();
        editor->timerCallback();
        EXPECT_EQ(control(*editor, 85).getIsGrey(), c.grey);
        // The rest of the waveshaper's controls follow the switch.
        EXPECT_FALSE(control(*editor, 86).getIsGrey());
        // A further tick with no change must leave the state as it was.
        editor->timerCallback();
        EXPECT_EQ(control(*editor, 85).getIsGrey(), c.grey) << "and stays so";
    }
}

TEST_F(SpraxEditorTest, TheWaveshaperViewDrawsTheEnginesLiveValues)
{
    const auto editor = open();
    const WaveshaperWindow& view = control<WaveshaperViewContainer>(*editor, 84).getWindow();
    // The view reads the engine's parameter objects for 88 and 86 directly.
    EXPECT_EQ(view.verticalParameter, processor->getKernel()->getParameters()->getParameterById(88));
    EXPECT_EQ(view.horizontalParameter, processor->getKernel()->getParameters()->getParameterById(86));

    const struct
    {
        // The engine's offset 0 to 1 is shown as -1 to 1, i.e. 2x minus 1: 0 gives -1, 0.5 gives
        // 0, 1 gives 1; depth, period and strength pass through unchanged.
        float offset, depth, period, strength; // as the engine reports them
        float shownOffset;
    } cases[] = {
        { 0.0f, 0.25f, 0.5f, 0.75f, -1.0f },
        { 1.0f, 0.0f, 1.0f, 0.1f, 1.0f },
        { 0.5f, 1.0f, 0.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        display(88, c.offset);
        display(86, c.depth);
        display(87, c.period);
        display(85, c.strength);
        editor->timerCallback();
        EXPECT_FLOAT_EQ(view.offset, c.shownOffset);
        EXPECT_FLOAT_EQ(view.depth, c.depth);
        EXPECT_FLOAT_EQ(view.period, c.period);
        EXPECT_FLOAT_EQ(view.strength, c.strength);
    }
}

TEST_F(SpraxEditorTest, TheFilterPadDrawsTheFiltersTypeAndOrder)
{
    const auto editor = open();
    const FilterView& pad = control<FilterContainer>(*editor, 91).getView();
    const struct
    {
        // Types 0 to 3 show low-pass, high-pass, band-pass and notch; 2.6 shows notch, so the
        // value is rounded, and 4 or -1 fall back to low-pass.
        float type;
        BiquadFilterType shown;
    } types[] = {
        { 1, BiquadFilterType::HighPass }, { 2, BiquadFilterType::BandPass }, { 3, BiquadFilterType::Notch },
        { 0, BiquadFilterType::LowPass },  { 2.6f, BiquadFilterType::Notch }, { 4, BiquadFilterType::LowPass },
        { -1, BiquadFilterType::LowPass },
    };
    for (const auto& c : types)
    {
        // Values the host cannot write reach the listener as they are.
        editor->parameterChanged("FilterType", c.type);
        editor->timerCallback();
        EXPECT_EQ(pad.getType(), c.shown) << c.type;
    }
    set(95, 1.0f);
    // Id 95 at 1 gives order 2, at 0 order 1.
    editor->timerCallback();
    EXPECT_EQ(pad.getOrder(), 2);
    set(95, 0.0f);
    editor->timerCallback();
    EXPECT_EQ(pad.getOrder(), 1);
}

TEST_F(SpraxEditorTest, TheSequencerFollowsItsLengthRandomnessAndSnapAndFlashesEachNewStepOnce)
{
    set(128, 1.0f);
    set(130, 5.0f);
    set(136, 50.0f);
    const auto editor = open();
    CurveSequencerContainer& sequencer = control<CurveSequencerContainer>(*editor, 137);
    // A step of -1 means no current step.
    display(153, -1.0f);
    editor->timerCallback();
    EXPECT_EQ(sequencer.getSequencerLength(), 5);
    // Randomness 50 shows as a range of 0.5, the percentage over 100.
    EXPECT_FLOAT_EQ(sequencer.getStep(0).getRange(), 0.5f);

    // 7.6 reaches the listener unrounded and shows as length 8, so the length is rounded to the
    // nearest step count.
    editor->parameterChanged("MotionSeqLength", 7.6f);
    set(136, 25.0f);
    editor->timerCallback();
    EXPECT_EQ(sequencer.getSequencerLength(), 8);
    EXPECT_FLOAT_EQ(sequencer.getStep(0).getRange(), 0.25f);

    const auto blinking = [&] {
        std::vector<int> steps;
        for (int i = 0; i < CurveSequencerContainer::stepCount; ++i)
            if (sequencer.getStep(i).isBlinking())
                steps.push_back(i);
        return steps;
    };
    // Publishes a step through engine feedback id 153, then runs that many ticks.
    const auto stayOn = [&](int step, int ticks) {
        display(153, (float) step);
        for (int i = 0; i < ticks; ++i)
            editor->timerCallback();
    };
    stayOn(5, 1);
    EXPECT_EQ(blinking(), std::vector<int> { 5 });
    // Staying on a step flashes it once: the flash fades out.
    stayOn(5, 40);
    EXPECT_EQ(blinking(), std::vector<int>());
    // Stopped, then restarted on the same step: it flashes again.
    stayOn(-1, 1);
    // Step -1 clears any flash, so returning to step 5 counts as a new step.
    EXPECT_EQ(blinking(), std::vector<int>());
    stayOn(5, 1);
    EXPECT_EQ(blinking(), std::vector<int> { 5 });
    stayOn(6, 1);
    // Step 5 still flashes when 6 starts, so a flash lasts across ticks and two steps can flash
    // together.
    EXPECT_EQ(blinking(), (std::vector<int> { 5, 6 }));

    // A press on the steps takes the nearest guide line while snap is on.
    editor->getPageSelector().getTab(4).setToggleState(true, juce::sendNotificationSync);
    // Page 4, selected just before, puts the sequencer on screen; the window delivers the clicks
    // as mouse events.
    TestWindow window(*editor);
    CurveSequencerGrid& grid = sequencer.getGrid();
    // Maps a step and a level from 0 to 1 to editor coordinates: the step's horizontal centre,
    // level measured up from the body's bottom; e.g. step 2 of 8 on a 400-wide grid sits at x =
    // 125.
    const auto stepAt = [&](int step, float level) {
        const float width = (float) grid.getWidth() / (float) sequencer.getSequencerLength();
        return editor->getLocalPoint(&grid, juce::Point<float>(((float) step + 0.5f) * width,
                                                               grid.getBodyHeight() * (1.0f - level)));
    };
    for (const bool snap : { true, false })
    {
        set(133, snap ? 1.0f : 0.0f);
        window.click(stepAt(2, 0.51f));
        // With snap on, 0.51 goes to the nearest guide line, 0.5 (12/24); off, it stays 0.51,
        // within 2e-3 either way.
        EXPECT_NEAR(value(139), snap ? 0.5f : 0.51f, 2e-3f) << snap;
    }
}

// Host automation reaches the listener on the audio thread: it only stores, and the next tick shows.
TEST_F(SpraxEditorTest, HearsChangesOnAnyThreadWithoutAllocatingAndShowsThemAtTheNextTick)
{
    set(128, 1.0f);
    const auto editor = open();
    editor->timerCallback();
    // As the tree names them, made before the audio thread sees them.
    const std::vector<std::pair<juce::String, float>> changes {
        { "MotionSeqLength", 4.0f }, { "MotionSeqRandomness", 80.0f }, { "MotionSeqGridSnap", 1.0f },
        { "WaveshaperAlgorithm", 3.0f }, { "WaveshaperState", 1.0f }, { "FilterType", 3.0f },
        { "DoubleFilter", 1.0f },
    };
    // Starts at 1, so a thread that never stores its count fails the check.
    size_t allocations = 1;
    // All calls run on a separate thread inside an allocation counter; the names were built
    // beforehand so their allocations fall outside it.
    std::thread audio([&] {
        const AllocationCounter counter;
        for (const auto& [name, value] : changes)
            editor->parameterChanged(name, value);
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);

    // Only after this tick do the changes appear.
    editor->timerCallback();
    CurveSequencerContainer& sequencer = control<CurveSequencerContainer>(*editor, 137);
    EXPECT_EQ(sequencer.getSequencerLength(), 4);
    // Randomness 80 shows as a range of 0.8.
    EXPECT_FLOAT_EQ(sequencer.getStep(0).getRange(), 0.8f);
    // WaveshaperState 1 with WaveshaperAlgorithm 3 leaves strength active.
    EXPECT_FALSE(control(*editor, 85).getIsGrey());
    EXPECT_EQ((int) control<WaveshaperViewContainer>(*editor, 84).getWindow().algorithm, 3);
    EXPECT_EQ(control<FilterContainer>(*editor, 91).getView().getType(), BiquadFilterType::Notch);
    EXPECT_EQ(control<FilterContainer>(*editor, 91).getView().getOrder(), 2);
}

TEST_F(SpraxEditorTest, OpeningShowsTheStoredSequencerWaveshaperAndFilterSettings)
{
    set(128, 1.0f);
    set(130, 7.0f);
    set(136, 50.0f);
    set(80, 1.0f);
    set(83, 3.0f);
    set(90, 2.0f);
    set(95, 1.0f);
    const auto editor = open();
    // Checked before any tick: the constructor itself reads the stored waveshaper switch and
    // shape.
    EXPECT_FALSE(control(*editor, 85).getIsGrey());
    EXPECT_EQ((int) control<WaveshaperViewContainer>(*editor, 84).getWindow().algorithm, 3);
    // The sequencer and filter are checked only after one tick.
    editor->timerCallback();
    CurveSequencerContainer& sequencer = control<CurveSequencerContainer>(*editor, 137);
    EXPECT_EQ(sequencer.getSequencerLength(), 7);
    // Randomness 50 shows as 0.5 on step 3 just as on step 0 elsewhere.
    EXPECT_FLOAT_EQ(sequencer.getStep(3).getRange(), 0.5f);
    // Filter type 2 shows as band-pass, order 2 from id 95 at 1.
    EXPECT_EQ(control<FilterContainer>(*editor, 91).getView().getType(), BiquadFilterType::BandPass);
    EXPECT_EQ(control<FilterContainer>(*editor, 91).getView().getOrder(), 2);
}

// The editor's tick refreshes the keyboard strip too: what the host plays shows at the next one.
TEST_F(SpraxEditorTest, TheHostsNotesAndWheelsShowOnTheKeyboardAtTheNextTick)
{
    // No inputs and two outputs at 48 kHz with 256-sample blocks, prepared before a block can run.
    processor->setPlayConfigDetails(0, 2, 48000.0, 256);
    processor->prepareToPlay(48000.0, 256);
    const auto editor = open();
    juce::AudioBuffer<float> audio(2, 256);
    juce::MidiBuffer midi;
    // Middle C on at sample 10, then the pitch wheel at its top value 16383 at sample 20.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 90), 10);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 16383), 20);
    processor->processBlock(audio, midi);

    PerformanceView& strip = editor->getPerformanceView();
    // Before the tick the wheel still shows its centre, 0.5; after it, 1.0.
    EXPECT_EQ(strip.getPitchWheel().getSlider().getValue(), 0.5);
    editor->timerCallback();
    EXPECT_EQ(strip.getPitchWheel().getSlider().getValue(), 1.0);
    // The key's bounds move from keyboard to strip to editor coordinates by adding each parent's
    // position.
    const juce::Rectangle<int> key = strip.getKeyboard().getKey(60).getBounds() + strip.getKeyboard().getPosition()
                                     + strip.getPosition();
    // A pixel low on the held key must show the highlight colour.
    EXPECT_TRUE(pixelNear(GuiTest::snapshot(*editor, "host-note"),
                          { key.getCentreX() + 0.5f, key.getY() + 0.85f * (float) key.getHeight() }, Krelix::blue));
    // Releases what prepareToPlay set up.
    processor->releaseResources();
}

TEST_F(SpraxEditorTest, DrawsEveryPageAtEachScaleWithItsSectionsInTheirColours)
{
    auto editor = open();
    // The meters at full scale, so they draw up to their tops: the output's two channels at 0 dB
    // (the engine writes the level in decibels plus 100), both LFOs at their highest.
    for (size_t channel : { 0, 1 })
        processor->getKernel()->setFeedbackValue(1, channel, 100.0f);
    for (int lfoMeter : { 105, 115 })
        display(lfoMeter, 1.0f);
    // The design size, 1400 by 590, scaled by each of the fixture's editorScales.
    const float designWidth = 1400.0f;
    const float designHeight = 590.0f;
    for (const float scale : editorScales)
    {
        editor->setSize((int) (designWidth * scale), (int) (designHeight * scale));
        for (size_t p = 0; p < SpraxTables::pages().size(); ++p)
        {
            const SpraxTables::Page& typed = SpraxTables::pages()[p];
            // A synchronous notification switches the page before the tick and the snapshot.
            editor->getPageSelector().getTab((int) p).setToggleState(true, juce::sendNotificationSync);
            editor->timerCallback();
            // Snapshot names keep only the title's capitals and s, plus the scale.
            const juce::Image image =
                GuiTest::snapshot(*editor, juce::String(typed.title).retainCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZs") + "-"
                                      + juce::String(scale));
            const juce::Rectangle<int> page = editor->getDesign().pages[p]->getBounds();
            // Section widths are weights: a section's left edge is the sum of earlier weights over
            // the total, times the page width; e.g. weights 1 and 3 on a 1400-wide page put the
            // second at 350.
            float total = 0;
            for (const SpraxTables::Section& s : typed.sections)
                total += s.width;
            float x = 0;
            for (const SpraxTables::Section& s : typed.sections)
            {
                // Just inside the top left corner, left of the title: the section's gradient at its top.
                const int left = (int) (x * (float) page.getWidth() / total);
                // The background with the section colour at alpha 0.21 over it, compared with a
                // tolerance of 4.
                const juce::Colour expected = Krelix::background.overlaidWith(s.colour.withAlpha(0.21f));
                EXPECT_TRUE(pixelNear(image, juce::Point<float>((float) left + 2.5f, (float) page.getY() + 2.5f),
                                      expected, 4))
                    << typed.title << " " << s.title << " at " << scale;
                x += s.width;

                // Every control of the section draws in its place, greyed or not: ink that stands
                // out of the section's ground (its gradient, as the section's left edge shows it
                // in the same row) over the control's title row and over the rest of it (a ring, a
                // fill, a frame, a value).
                const auto inked = [&](juce::Rectangle<int> area) {
                    // Clips the area to the image; a pixel counts as ink when any channel differs
                    // by 48 or more from the ground pixel two to the right of the section's left
                    // edge.
                    area = area.getIntersection(image.getBounds());
                    for (int py = area.getY(); py < area.getBottom(); ++py)
                    {
                        // The ground is sampled per row, because the section's gradient changes
                        // from top to bottom.
                        const juce::Colour ground = image.getPixelAt(left + 2, py);
                        for (int px = area.getX(); px < area.getRight(); ++px)
                        {
                            const juce::Colour ink = image.getPixelAt(px, py);
                            if (std::max({ std::abs(ink.getRed() - ground.getRed()),
                                           std::abs(ink.getGreen() - ground.getGreen()),
                                           std::abs(ink.getBlue() - ground.getBlue()) })
                                >= 48)
                                return true;
                        }
                    }
                    return false;
                };
                for (const SpraxTables::Column& column : s.columns)
                    for (const SpraxTables::Slot& slot : column.slots)
                    {
                        // Of a shared slot, the control its swap rule shows.
                        const UIContainer* shown = nullptr;
                        std::vector<SpraxTables::Id> ids { slot.parameter };
                        ids.insert(ids.end(), slot.alternatives.begin(), slot.alternatives.end());
                        for (const SpraxTables::Id& id : ids)
                        {
                            // A control counts as shown only if it and every ancestor up to the
                            // editor are visible; reaching a null parent first means it is not on
                            // screen.
                            const juce::Component* c = editor->getContainer(id.id);
                            bool visible = c != nullptr;
                            for (; visible && c != editor.get(); c = c->getParentComponent())
                                visible = c != nullptr && c->isVisible();
                            if (visible)
                                shown = editor->getContainer(id.id);
                        }
                        // At least one control of each slot must be on screen; if several were,
                        // the last one checked is used.
                        ASSERT_NE(shown, nullptr) << slot.parameter.name;
                        const juce::Rectangle<int> bounds = editor->getLocalArea(shown, shown->getLocalBounds());
                        // The top quarter is taken as the title row; both it and the remaining
                        // three quarters must carry ink.
                        const int titleRow = bounds.getHeight() / 4;
                        EXPECT_TRUE(inked(bounds.withHeight(titleRow)))
                            << typed.title << " " << slot.parameter.name << "'s top at " << scale;
                        EXPECT_TRUE(inked(bounds.withTrimmedTop(titleRow)))
                            << typed.title << " " << slot.parameter.name << "'s body at " << scale;
                    }
            }
            // The keyboard along the bottom: the lower half of middle C's white key.
            PerformanceView& strip = editor->getPerformanceView();
            // Low on middle C's key, at 85% of its height, must be white on every page and scale.
            const juce::Rectangle<int> key = strip.getKeyboard().getKey(60).getBounds()
                                             + strip.getKeyboard().getPosition() + strip.getPosition();
            EXPECT_TRUE(pixelNear(image, { key.getCentreX() + 0.5f, key.getY() + 0.85f * (float) key.getHeight() },
                                  Krelix::white))
                << typed.title << " at " << scale;
        }
    }
}
