/*
 * Checks the design validator against a fixture design. A sound design gives no faults at one page
 * and at six. Each of eight deliberate breakages gives exactly its one fault message. The same
 * broken designs are then handed to a real Editor with a fixture builder, and opening and ticking
 * it must survive every fault. The fixture's processor supplies the ParameterList that both the
 * design and the validator read.
 */
#include "support/DesignValidation.h"
#include "support/EditorFixture.h"
#include "support/GuiTest.h"
#include "support/ProcessorFixture.h"
#include "ui/Editors/Editor.h"

#include <functional>
#include <memory>

// Each test gets a fresh processor, and list() reads the parameter list from its kernel on each
// call, so the designs and the validation see the same list.
class DesignValidationTest : public ProcessorTest
{
protected:
    const ParameterList& list() { return *processor->getKernel()->getParameters(); }

    std::unique_ptr<TestProcessor> processor = makeProcessor();
};

TEST_F(DesignValidationTest, ASoundDesignHasNoFaults)
{
    // A single-page design and a multi-page design must both validate cleanly, and streaming the
    // page count names the one that failed.
    for (const int pages : { 1, 6 })
    {
        FixtureDesign design(list(), pages);
        EXPECT_EQ(findDesignFaults(design, list()), std::vector<std::string>()) << pages;
    }
}

// Each fault is found by the validation, and an editor opened on such a design inside a host
// neither throws nor stops: it leaves out what it cannot build and ignores what names nothing.
TEST_F(DesignValidationTest, EachFaultIsFoundAndAnEditorOfSuchADesignStillOpens)
{
    // Each case pairs a breakage with the exact single fault message it must cause. leftOut names
    // a control the editor must then leave out.
    const struct
    {
        const char* name;
        // breakIt changes the design in place and runs twice per case: once on a design for the
        // validator and once on a design for the editor.
        std::function<void(FixtureDesign&)> breakIt;
        std::string fault;
        const char* leftOut; // a parameter whose control the editor leaves out, or ""
    } cases[] = {
        { "an extra id outside the list",
          [](FixtureDesign& d) { d.settings[d.id("Volume")].extraParameters = { d.id("Glide"), 4000 }; },
          "extra parameter of 0: id 4000 names no parameter", "Volume" },
        { "settings for an id outside the list", [](FixtureDesign& d) { d.settings[-3] = FixtureDesign::knob("x"); },
          "UI settings: id -3 names no parameter", "" },
        { "a slot outside the list",
          [](FixtureDesign& d) {
              // Builds a section LOST with one column holding one slot for id 999, then a page
              // around it, so the validator reaches the bad slot through a page.
              d.sections.push_back(std::make_unique<Section>(std::vector<UIColumn> { { { UIParameter { 999, 1.0f, 0.0f, 1.0f, {} } } } }, "Lost",
                                                             Krelix::red, -1, -1, false, true, true));
              d.ownedPages.push_back(std::make_unique<Page>(std::vector<UISection> { { d.sections.back().get() } }, "LOST"));
          },
          "section LOST: id 999 names no parameter", "" },
        { "a slot without a control", [](FixtureDesign& d) { d.settings.erase(d.id("DelayMix")); },
          "section DELAY: id 176 has no control", "DelayMix" },
        { "an enable rule on a display value",
          [](FixtureDesign& d) { d.groups.push_back(new ParameterGroup({ { d.id("Lfo1Meter"), {} } }, { d.id("Volume") }, false)); },
          "enable rule: id 105 has no value", "" },
        { "an enable rule greying an id outside the list",
          [](FixtureDesign& d) { d.groups.push_back(new ParameterGroup({ { d.id("PolyMode"), {} } }, { 500 }, false)); },
          "enable rule: id 500 names no parameter", "" },
        { "a swap rule switched by an id outside the list",
          [](FixtureDesign& d) { d.swaps.push_back(new MutableGroup(300, { { d.id("Volume") } })); },
          "swap rule: id 300 has no value", "" },
        { "a swap rule swapping a parameter without a control",
          [](FixtureDesign& d) { d.swaps.push_back(new MutableGroup(d.id("FilterType"), { { d.id("Operator1Volume") } })); },
          "swap rule: id 36 has no control", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // This design lives on the stack and only the validator sees it, so its faults are
            // checked before any editor touches a design.
            FixtureDesign design(list());
            c.breakIt(design);
            const std::vector<std::string> faults = findDesignFaults(design, list());
            // Comparing with a one-element vector also fails if the breakage causes any knock-on
            // fault besides the expected one.
            EXPECT_EQ(faults, std::vector<std::string> { c.fault });
        }

        // A second design with the same breakage is built on the heap and passed to the editor as
        // a raw pointer; the test never deletes it.
        auto* design = new FixtureDesign(list());
        c.breakIt(*design);
        std::unique_ptr<Editor> editor;
        ASSERT_NO_THROW(editor = std::make_unique<Editor>(*processor, design, new FixtureBuilder()));
        // With the timer stopped, only the explicit ticks below run the editor's updates.
        editor->stopTimer();
        // Setting PolyMode and FilterType to 0 and then to 1, with a tick after each, drives the
        // enable and swap rules, broken ones included, through both values.
        for (const float value : { 0.0f, 1.0f })
        {
            processor->set("PolyMode", value);
            processor->set("FilterType", value);
            GuiTest::tick(*editor);
        }
        // Cases with an empty leftOut skip this check; the others expect no container for the
        // named parameter.
        if (juce::String(c.leftOut).isNotEmpty())
        {
            EXPECT_EQ(editor->getContainer(list().getParameter(c.leftOut)->id), nullptr);
        }
        // An unrelated control must still be built, which shows the editor kept building the rest
        // of the design.
        EXPECT_NE(editor->getContainer(list().getParameter("ReverbMix")->id), nullptr);
    }
}
