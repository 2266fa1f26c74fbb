/*
 * Tests the single-parameter control family: a plain slider, a knob and a picture knob. Each goes
 * through the same checks for drags, double-clicks, the right button, grey state, layout below the
 * title, polling and repainting on feedback values, and drawing. kinds gives one factory per kind.
 * make binds a control to a named parameter, sets the delegate, attaches it to the fixture's tree
 * and sizes it. Host gestures are counted with a HostRecorder. Feedback values written into the
 * kernel are read by the control at its next tick. Undo history is cleared between kinds so each
 * one starts empty.
 */
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Knob/KnobContainer.h"
#include "ui/UI/Controls/Knob/WaveformKnobContainer.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
class SliderContainerTest : public ControlTest
{
protected:
    // Each kind of this family, bound to one parameter, titled "t".
    struct Kind
    {
        const char* name;
        // Builds an unattached control for the given parameter.
        std::function<std::unique_ptr<SliderContainer>(Parameter*)> make;
    };
    // The order matters: the knob comes first, and later tests take kinds()[0] as the knob.
    static std::vector<Kind> kinds()
    {
        return {
            { "knob", [](Parameter* p) { return std::make_unique<KnobContainer>(p, "t", false, std::vector<std::string> {}); } },
            { "slider", [](Parameter* p) { return std::make_unique<SliderContainer>(p, "t", false, std::vector<std::string> {}); } },
            { "picture knob", [](Parameter* p) { return std::make_unique<WaveformKnobContainer>(p, "t", false, "waveform"); } },
        };
    }

    // Attached and on screen, 100 x 150, with the delegate set.
    std::unique_ptr<SliderContainer> make(const Kind& kind, const char* name)
    {
        // Attaching to the tree is what ties the control's value to the processor's parameter.
        // Without it, drags would not reach the processor.
        auto control = kind.make(parameter(name));
        control->delegate = &delegate;
        control->attach(tree());
        control->setSize(100, 150);
        return control;
    }

    juce::Point<float> sliderCentre(SliderContainer& control)
    {
        // The centre of the slider's bounds within the container, so presses land on the slider
        // itself and not on the title.
        return control.getSlider().getBounds().toFloat().getCentre();
    }
};
} // namespace

TEST_F(SliderContainerTest, ADragIsOneHostGestureAndOneUndoStep)
{
    for (const Kind& kind : kinds())
    {
        auto control = make(kind, "ArpeggiatorGate"); // 0 to 100 %, default 50
        // Counts the gesture starts and ends and the value changes that reach the host for this
        // one parameter.
        HostRecorder host(processor->host("ArpeggiatorGate"));
        TestWindow window(*control);
        const juce::Point<float> centre = sliderCentre(*control);
        // Dragging 40 pixels up raises the value past 55 from the default of 50.
        window.dragFrom(centre, centre - juce::Point<float>(0, 40));

        const float dragged = processor->value("ArpeggiatorGate");
        EXPECT_GT(dragged, 55.0f) << kind.name;
        // The kernel holds exactly the value the processor does.
        EXPECT_EQ(kernel().getParameter(parameter("ArpeggiatorGate")->id), dragged) << kind.name;
        EXPECT_EQ(host.gestureStarts, 1) << kind.name;
        EXPECT_EQ(host.gestureEnds, 1) << kind.name;
        // More than one change shows the value is sent during the drag, not only at its end. Every
        // change falls inside the single gesture.
        EXPECT_GT(host.changes, 1) << kind.name;
        EXPECT_FALSE(host.changedOutsideGesture) << kind.name;

        processor->undo();
        EXPECT_EQ(processor->value("ArpeggiatorGate"), 50.0f) << kind.name;
        EXPECT_FALSE(processor->getUndoManager().canUndo()) << kind.name;
        // Clearing the history keeps this kind's step from counting against the next kind.
        processor->getUndoManager().clearUndoHistory();
    }
}

TEST_F(SliderContainerTest, ADoubleClickReturnsToTheDefault)
{
    for (const Kind& kind : kinds())
    {
        auto control = make(kind, "ArpeggiatorGate");
        processor->set("ArpeggiatorGate", 80.0f); // the host's change: no undo step
        HostRecorder host(processor->host("ArpeggiatorGate"));
        TestWindow window(*control);
        // 30 pixels below the centre, so a bar's jump lands below the middle, on a value other
        // than the default.
        const juce::Point<float> at = sliderCentre(*control) + juce::Point<float>(0, 30);
        window.click(at); // a bar jumps to the click
        const float clicked = processor->value("ArpeggiatorGate");
        // With the first click, this press forms a double-click at the same point.
        window.press(at, TestWindow::left(), 50); // the second click of a double-click
        window.release();

        // The double-click sets the default of 50. It does so within matched gestures, not as a
        // bare change.
        EXPECT_EQ(processor->value("ArpeggiatorGate"), 50.0f) << kind.name;
        EXPECT_FALSE(host.changedOutsideGesture) << kind.name;
        EXPECT_EQ(host.gestureStarts, host.gestureEnds) << kind.name;
        processor->undo();
        // Undo returns to the clicked value, so the reset to the default is its own undo step.
        EXPECT_EQ(processor->value("ArpeggiatorGate"), clicked) << kind.name;
        processor->getUndoManager().clearUndoHistory();
    }
}

TEST_F(SliderContainerTest, TheRightButtonNeverMovesItAndOpensTheValueEditorOnce)
{
    for (const Kind& kind : kinds())
    {
        auto control = make(kind, "ArpeggiatorGate");
        TestWindow window(*control);
        const juce::Point<float> centre = sliderCentre(*control);
        // After a left drag, whose state the framework keeps until the next press.
        window.dragFrom(centre, centre - juce::Point<float>(0, 20));
        const float before = processor->value("ArpeggiatorGate");
        HostRecorder host(processor->host("ArpeggiatorGate"));
        // Whatever the left drag sent to the delegate is dropped, so only the right-button records
        // are counted.
        delegate.received.clear();

        window.dragFrom(centre, centre - juce::Point<float>(0, 60), TestWindow::right());
        window.doubleClick(centre, TestWindow::right());

        EXPECT_EQ(processor->value("ArpeggiatorGate"), before) << kind.name;
        EXPECT_EQ(host.changes, 0) << kind.name;
        EXPECT_EQ(host.gestureStarts, 0) << kind.name;
        // Each right press sends one record, and the value stays put.
        ASSERT_EQ(delegate.received.size(), 3u) << kind.name; // one press, then a double-click's two
        // The record carries the title upper-cased from "t".
        EXPECT_EQ(delegate.received[0][0].name, "T") << kind.name;
        EXPECT_EQ(delegate.received[0][0].parameter, parameter("ArpeggiatorGate")) << kind.name;
    }
}

TEST_F(SliderContainerTest, AGreyControlStaysOperable)
{
    for (const Kind& kind : kinds())
    {
        auto control = make(kind, "ArpeggiatorGate");
        control->setIsGrey(true);
        tick(*control);
        TestWindow window(*control);
        const juce::Point<float> centre = sliderCentre(*control);
        window.dragFrom(centre, centre - juce::Point<float>(0, 40));
        EXPECT_GT(processor->value("ArpeggiatorGate"), 55.0f) << kind.name;
        // Puts the value back so the next kind starts from the default.
        processor->set("ArpeggiatorGate", 50.0f);
    }
}

TEST_F(SliderContainerTest, LaysTheSliderOutBelowTheTitle)
{
    // The label is 27.31 high; the margins 2.504 at the sides and 5.008 at top and bottom, which
    // knobs leave to their ring.
    const struct
    {
        const char* name;
        bool knob, forceAdapt, title;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "knob", true, false, true, { 0, 27, 100, 122 } },
        { "knob, adapted: narrower by the label less 6", true, true, true, { 11, 27, 78, 122 } },
        { "knob without title", true, false, false, { 0, 0, 100, 150 } },
        { "slider", false, false, true, { 3, 32, 94, 111 } },
        { "slider without title", false, false, false, { 3, 5, 94, 139 } },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<SliderContainer> control =
            c.knob ? std::make_unique<KnobContainer>(parameter("Volume"), "t", false, std::vector<std::string> {})
                   : std::make_unique<SliderContainer>(parameter("Volume"), "t", false, std::vector<std::string> {});
        // The control is never attached: layout depends only on size and these flags.
        control->setSize(100, 150);
        control->setForceAdapt(c.forceAdapt);
        control->setDisplayTitle(c.title);
        EXPECT_EQ(control->getSlider().getBounds(), c.expected) << c.name;
    }
}

TEST_F(SliderContainerTest, AControlWithOnlyATitleIsOfItsKindAndBoundToNothing)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<SliderContainer>()> make;
        juce::Slider::SliderStyle style;
    } cases[] = {
        { "slider", [] { return std::make_unique<SliderContainer>("gate"); }, juce::Slider::LinearVertical },
        { "knob", [] { return std::make_unique<KnobContainer>("gate"); }, juce::Slider::RotaryHorizontalVerticalDrag },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A control made with only a title has no parameter, so there is no value editor to open
        // and no tree value to change.
        auto control = c.make();
        control->delegate = &delegate;
        control->attach(tree());
        control->setSize(100, 150);
        // The title is shown upper-cased.
        EXPECT_EQ(control->getTitle(), "GATE");
        EXPECT_EQ(control->getSlider().getSliderStyle(), c.style);
        EXPECT_FALSE(control->updatesOnTimer);
        // Runs from minimum to maximum, as the unreversed slider does.
        control->getSlider().setRange(0.0, 10.0);
        // A quarter of the length maps to a quarter of the range, which only holds if the slider
        // is not reversed.
        EXPECT_DOUBLE_EQ(control->getSlider().proportionOfLengthToValue(0.25), 2.5);

        // These values are recorded before the drag, to prove the drag changes no parameter.
        const std::map<std::string, float> before { { "ArpeggiatorGate", processor->value("ArpeggiatorGate") },
                                                     { "Volume", processor->value("Volume") } };
        TestWindow window(*control);
        const juce::Point<float> centre = sliderCentre(*control);
        window.dragFrom(centre, centre - juce::Point<float>(0, 40));
        // The slider's own value still moves, though it writes nothing to the processor.
        EXPECT_GT(control->getSlider().getValue(), 0.0) << "it moves";
        window.click(centre, TestWindow::right());
        EXPECT_TRUE(delegate.received.empty()) << "nothing to offer the value editor";
        for (const auto& [name, value] : before)
            EXPECT_EQ(processor->value(name.c_str()), value) << name;
        EXPECT_FALSE(processor->getUndoManager().canUndo());
    }
}

TEST_F(SliderContainerTest, PollsOnlyParametersWithDisplayValues)
{
    for (const Kind& kind : kinds())
    {
        // VibratoAmount has display values to poll and Volume does not. Both are built with each
        // kind.
        auto shown = make(kind, "VibratoAmount");
        auto plain = make(kind, "Volume");
        EXPECT_TRUE(shown->updatesOnTimer) << kind.name;
        EXPECT_FALSE(plain->updatesOnTimer) << kind.name;
    }
}

TEST_F(SliderContainerTest, RepaintsOnlyWhenTheModulatedValueChanges)
{
    // kinds()[0] is the knob.
    auto knob = make(kinds()[0], "VibratoAmount");
    const int32_t id = parameter("VibratoAmount")->id;
    RepaintCounter repaints(*knob);
    const struct
    {
        float value;
        bool repaint;
    } steps[] = {
        { 0.0f, false }, // the first value shown is 0
        { 0.3f, true },  { 0.3f, false }, { 0.6f, true }, { NAN, true }, { NAN, true }, { 0.6f, true },
    };
    for (const auto& step : steps)
    {
        kernel().setFeedbackValue(id, 0, step.value);
        const int before = repaints.count;
        tick(*knob);
        EXPECT_EQ(repaints.count > before, step.repaint) << step.value;
    }

    // With modulation hidden, a new feedback value no longer repaints.
    knob->showsModulation = false;
    kernel().setFeedbackValue(id, 0, 0.1f);
    const int before = repaints.count;
    tick(*knob);
    EXPECT_EQ(repaints.count, before);
}

TEST_F(SliderContainerTest, ShowsTheKernelsModulationAsAnArcFromTheValue)
{
    // The kernel marks a parameter modulated while a destination selector points at it: the
    // modulation wheel's first destination is the vibrato amount by default. It computes display
    // values while an editor is open.
    kernel().setDisplayFeedback(true);
    // An empty buffer list is enough for the kernel to report the default modulation target.
    ParameterBufferList buffers;
    kernel().fillModulationFeedbacks(buffers, {});
    const int32_t id = parameter("VibratoAmount")->id;
    ASSERT_TRUE(kernel().isModulated(id));

    auto knob = make(kinds()[0], "VibratoAmount"); // at 0: its pointer at the start of the ring
    knob->setMainColor(Krelix::orange);
    // The display value 0.8 is what the arc runs up to.
    kernel().setFeedbackValue(id, 0, 0.8f);
    tick(*knob);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        knob->setSize((int) (100 * scale), (int) (150 * scale));
        const juce::Image image = snapshotOnBackground(*knob, "scale " + juce::String(scale));
        // The arc runs clockwise from the pointer (7 o'clock) over twelve o'clock to 0.8 of the
        // ring's travel, just outside the ring.
        const juce::Rectangle<int> slider = knob->getSlider().getBounds();
        // The outer radius is half of the slider's smaller side. The arc lies 0.4 of a vertical
        // margin inside it.
        const float outer = (float) std::min(slider.getWidth() / 2, slider.getHeight() / 2);
        const float arc = outer - 0.4f * CommonLookAndFeel::getVerticalMargin();
        const juce::Point<float> centre = slider.toFloat().getCentre();
        // The point straight above the centre is on the arc, which passes twelve o'clock on its
        // way from the pointer. The wide tolerance allows for antialiasing.
        EXPECT_TRUE(pixelNear(image, centre - juce::Point<float>(0, arc), onBackground(Krelix::orange.darker(1.0f)), 40))
            << scale;
        // Not beyond the modulated value: at five o'clock there is none.
        const float five = juce::MathConstants<float>::pi * 5.0f / 6.0f;
        EXPECT_TRUE(pixelNear(image, centre + juce::Point<float>(std::sin(five), -std::cos(five)) * arc, Krelix::background, 8))
            << scale;
    }

    // A grey knob shows no modulation.
    setEditorScale();
    knob->setSize(100, 150);
    knob->setIsGrey(true);
    tick(*knob);
    const juce::Image grey = snapshotOnBackground(*knob, "grey");
    const juce::Point<float> centre = knob->getSlider().getBounds().toFloat().getCentre();
    // At the default scale the slider is 100 wide, so the outer radius is 50.
    const float arc = 50 - 0.4f * CommonLookAndFeel::getVerticalMargin();
    EXPECT_TRUE(pixelNear(grey, centre - juce::Point<float>(0, arc), Krelix::background, 8));
}

TEST_F(SliderContainerTest, AnActivityDotFlashesAndFades)
{
    // The meter parameter drives the dot; the knob's value comes from Volume.
    ParameterUI* meter = parameter<ParameterUI>("Lfo1Meter");
    KnobContainer knob(parameter("Volume"), meter, "volume", false, {});
    knob.attach(tree());
    knob.setMainColor(Krelix::yellow);
    knob.setSize(100, 150);
    ASSERT_TRUE(knob.updatesOnTimer); // for the dot alone: the volume shows no modulation

    kernel().setFeedbackValue(meter->id, 0, 0.5f);
    tick(knob);
    // A trigger sets the dot's level to its value at once.
    EXPECT_EQ(knob.getActivityLevel(), 0.5f);
    EXPECT_EQ(kernel().getFeedbackValue(meter->id, 0), 0.0f) << "the trigger is consumed";
    tick(knob);
    // One tick later the level of 0.5 has faded to 0.2725.
    EXPECT_NEAR(knob.getActivityLevel(), 0.2725f, 1e-6f);

    kernel().setFeedbackValue(meter->id, 0, 1.0f);
    // A full flash fades to dark over eight ticks.
    const float fade[] = { 1.0f, 0.96f, 0.8899f, 0.7753f, 0.6075f, 0.3948f, 0.1596f, 0.0f };
    for (float level : fade)
    {
        tick(knob);
        EXPECT_NEAR(knob.getActivityLevel(), level, 0.0001f);
    }

    // The same trigger again, while fading and once dark, flashes again.
    for (int ticksBefore : { 2, 0 })
    {
        kernel().setFeedbackValue(meter->id, 0, 1.0f);
        tick(knob);
        EXPECT_EQ(knob.getActivityLevel(), 1.0f);
        tick(knob, ticksBefore);
    }
    tick(knob, 8);
    EXPECT_EQ(knob.getActivityLevel(), 0.0f);
    // A value that is no trigger is left where the engine put it, and lights nothing.
    kernel().setFeedbackValue(meter->id, 0, -1.0f);
    tick(knob);
    EXPECT_EQ(knob.getActivityLevel(), 0.0f);
    EXPECT_EQ(kernel().getFeedbackValue(meter->id, 0), -1.0f);

    // The dot sits in the top right corner of the square around the ring; idle at alpha 0.4.
    const juce::Rectangle<int> slider = knob.getSlider().getBounds(); // 100 x 122: the ring's radius is 50
    const float r = 50 - CommonLookAndFeel::getVerticalMargin();
    const float d = 0.24f * r;
    // r is the ring's radius and d = 0.24 r is the dot's size. Its centre lies d / 2 inside the
    // top-right corner of the square around the ring. The slider is 122 high, so the ring's centre
    // is 61 below its top.
    const juce::Point<float> dot(50 + r - d / 2, (float) slider.getY() + 61 - r + d / 2);
    EXPECT_TRUE(pixelNear(snapshotOnBackground(knob, "idle"), dot, onBackground(Krelix::yellow.withAlpha(0.4f)), 3));
    kernel().setFeedbackValue(meter->id, 0, 1.0f);
    tick(knob);
    EXPECT_TRUE(pixelNear(snapshotOnBackground(knob, "lit"), dot, Krelix::yellow, 3));
}

TEST_F(SliderContainerTest, DrawsEachKindAtEachScale)
{
    for (const Kind& kind : kinds())
        for (float scale : editorScales)
        {
            setEditorScale(scale);
            // Sized at 90 x 140 scaled, so drawing is checked at a size other than the default.
            auto control = make(kind, "Operator1AmpSustain"); // 0 to 1, as a picture knob's morph reads it
            control->setMainColor(Krelix::green);
            control->setSize((int) (90 * scale), (int) (140 * scale));
            const juce::Image image = snapshotOnBackground(*control, juce::String(kind.name) + " scale " + juce::String(scale));
            // A knob's ring passes straight above the centre unless its gap points there; a bar's
            // outline runs down its left side.
            const juce::Rectangle<int> slider = control->getSlider().getBounds();
            // A bar's top edge covers only part of a pixel. The expected alpha is therefore the
            // rect line width, capped at 1.
            if (kind.name == std::string("slider"))
                EXPECT_TRUE(pixelNear(image, { (float) slider.getCentreX(), (float) slider.getY() + 0.25f },
                                      onBackground(juce::Colours::white.withAlpha(std::min(1.0f, CommonLookAndFeel::getRectLineWidth()))), 40))
                    << kind.name << scale;
            else
            {
                // The ring's radius is half of the smaller side, less a vertical margin. The probe
                // is its top point.
                const float ring = (float) std::min(slider.getWidth() / 2, slider.getHeight() / 2) - CommonLookAndFeel::getVerticalMargin();
                EXPECT_TRUE(pixelNear(image, slider.toFloat().getCentre() - juce::Point<float>(0, ring), onBackground(Krelix::green), 60))
                    << kind.name << scale;
            }
        }
}
