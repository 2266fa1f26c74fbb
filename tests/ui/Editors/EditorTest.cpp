/*
 * Tests the Editor's own behaviour over a fixture design and builder. It checks the size limits,
 * the saved size and page, and the layout of header, page selector, pages, overlays and keyboard
 * strip. It also checks which controls are built and where, and the colours of modulation
 * destination lists. Enable and swap rules must follow parameter changes only at a timer tick.
 * Further tests check that the tree's change calls allocate nothing, that right clicks open the
 * value entry, that display feedback lives with the editor, that each tick refreshes the header,
 * and that editors open and close safely while audio and automation threads run. Most tests get
 * their editor from the fixture's open(), advance it with GuiTest::tick, and reach controls
 * through control() and ids through id().
 */
#include "EditorTestFixture.h"
#include "support/AllocationCounter.h"
#include "support/GuiTest.h"
#include "support/TestWindow.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"
#include "ui/Editors/Editor.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Overlays/ControlEditorOverlay.h"
#include "ui/UI/Overlays/ControlEditorParameter.h"
#include "ui/UI/PageSelector.h"
#include "ui/UI/Performance/PerformanceView.h"
#include "ui/UI/PluginHeader.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

TEST_F(EditorTest, OpensAtItsDesignSizeAndResizesOnlyWithinItsLimitsAtItsAspectRatio)
{
    // The editor is built directly rather than through open(), so its timer interval can be read
    // before the timer is stopped.
    auto editor = std::make_unique<Editor>(*processor, new FixtureDesign(*processor->getKernel()->getParameters()),
                                           new FixtureBuilder());
    // In integer arithmetic 1000 / 60 is 16 ms, about sixty ticks a second.
    EXPECT_EQ(editor->getTimerInterval(), 1000 / 60);
    // Stopped so that no tick runs between the checks below.
    editor->stopTimer();

    // The design size of 1400 by 590 is also written to the processor, and later editors reopen at
    // the size stored there.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1400, 590));
    EXPECT_TRUE(processor->isEditorSizeKnown());
    EXPECT_FLOAT_EQ(processor->getEditorWidth(), 1400.0f);
    EXPECT_FLOAT_EQ(processor->getEditorHeight(), 590.0f);
    // The corner resizes the window; the host may not.
    EXPECT_FALSE(editor->isResizable());
    juce::ComponentBoundsConstrainer* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    // The fixed ratio 1400/590 is about 2.373, so any width decides the height.
    EXPECT_NEAR(constrainer->getFixedAspectRatio(), 1400.0 / 590.0, 1e-6);

    // Asked bounds against given bounds. 3000x1200 is capped at 1.2 times the design size,
    // 1680x708. 100x40 is raised to half of it, 700x295. 1050x300 keeps its width and takes its
    // height from the ratio: 1050 * 590 / 1400 = 442.5, checked to within one pixel.
    const struct
    {
        juce::Rectangle<int> asked;
        juce::Rectangle<int> given;
    } cases[] = {
        { { 0, 0, 3000, 1200 }, { 0, 0, 1680, 708 } },
        { { 0, 0, 100, 40 }, { 0, 0, 700, 295 } },
        { { 0, 0, 1050, 300 }, { 0, 0, 1050, 442 } },
    };
    for (const auto& c : cases)
    {
        editor->setBoundsConstrained(c.asked);
        EXPECT_NEAR(editor->getWidth(), c.given.getWidth(), 1) << c.asked.toString();
        EXPECT_NEAR(editor->getHeight(), c.given.getHeight(), 1) << c.asked.toString();
        // Each accepted size is written back to the processor, which is how the next editor
        // reopens at it.
        EXPECT_FLOAT_EQ(processor->getEditorWidth(), (float) editor->getWidth());
        EXPECT_FLOAT_EQ(processor->getEditorHeight(), (float) editor->getHeight());
    }
}

TEST_F(EditorTest, ReopensAtTheSizeAndOnThePageItClosedWith)
{
    {
        // This first editor is destroyed at the end of the block, leaving only what the processor
        // stored: the size 1050x442 and page 3.
        auto editor = open();
        editor->setSize(1050, 442);
        // Clicking tab 3 shows page 3 alone and records that page in the processor.
        GuiTest::click(editor->getPageSelector().getTab(3));
        const std::vector<Page*>& pages = editor->getDesign().pages;
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i]->isVisible(), i == 3) << i;
        EXPECT_EQ(processor->getSelectedPage(), 3);
    }

    auto editor = open();
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1050, 442));
    EXPECT_TRUE(editor->getPageSelector().getTab(3).getToggleState());
    const std::vector<Page*>& pages = editor->getDesign().pages;
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i]->isVisible(), i == 3) << i;
    // The scale still counts from the first editor's height.
    EXPECT_FLOAT_EQ(CommonLookAndFeel::getCurrentRatio(), 442.0f / 590.0f);
    // At the ratio 442/590, about 0.749, the header's 57.36 pixels and the selector's 40.97 scale
    // to about 73.7 together. So page 3 begins at y 73, and its 409 pixels become 306.
    EXPECT_EQ(editor->getDesign().pages[3]->getBounds(), juce::Rectangle<int>(0, 73, 1050, 306));

    // A page outside the design shows none, and is remembered all the same.
    editor->onPageSelected(9);
    for (Page* page : pages)
        EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(processor->getSelectedPage(), 9);
}

TEST_F(EditorTest, LaysOutHeaderPageSelectorPagesOverlaysAndTheRoomForAKeyboard)
{
    const struct
    {
        const char* name;
        int pages;
        bool keyboard;
        juce::Rectangle<int> page;
        juce::Rectangle<int> overlays;
        juce::Rectangle<int> strip;
    } cases[] = {
        // Header 35, selector 25 and keyboard 50 of 360 units: 57.36, 40.97 and 81.94 pixels.
        { "six pages and a keyboard", 6, true, { 0, 98, 1400, 409 }, { 0, 57, 1400, 451 }, { 0, 508, 1400, 81 } },
        { "one page", 1, true, { 0, 57, 1400, 450 }, { 0, 57, 1400, 451 }, { 0, 508, 1400, 81 } },
        { "no keyboard", 6, false, { 0, 98, 1400, 491 }, { 0, 57, 1400, 533 }, { 0, 590, 1400, 0 } },
    };
    // Page y is the header's 57.36 plus the selector's 40.97, giving 98. The overlays cover from
    // under the header to the top of the strip, 57 to 508. With no keyboard the strip shrinks to
    // zero height at y 590.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A processor's first editor sets the editor-wide scale.
        std::unique_ptr<TestProcessor> owner =
            c.keyboard ? makeProcessor()
                       : std::make_unique<EffectProcessor>(new TestInstrumentKernel(), "krlxsprax",
                                                           new PresetManager("sprxs", PresetManager::PresetsBinData {},
                                                                             "Rerovez Evuvo", new PresetParser()),
                                                           TestProcessor::stereoOutput());
        // The no-keyboard case opens on an EffectProcessor instead of makeProcessor(). Either way
        // the editor must come out at the design size.
        auto editor = open(c.pages, {}, owner.get());
        ASSERT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1400, 590));
        EXPECT_EQ(editor->getHeader().getBounds(), juce::Rectangle<int>(0, 0, 1400, 57));
        PageSelector& selector = editor->getPageSelector();
        // The selector is a child of the editor only when the design has more than one page; with
        // one page, the pages start right under the header.
        EXPECT_EQ(selector.getParentComponent() == editor.get(), c.pages > 1);
        if (c.pages > 1)
        {
            EXPECT_EQ(selector.getBounds(), juce::Rectangle<int>(0, 57, 1400, 40));
            EXPECT_EQ(selector.getNumTabs(), c.pages);
        }
        for (Page* page : editor->getDesign().pages)
            EXPECT_EQ(page->getBounds(), c.page);
        OverlaysManager& overlays = editor->getHeader().getOverlaysManager();
        // The value entry and the header's three overlays all span the area between header and
        // strip, start hidden, and are children of the editor itself.
        for (juce::Component* overlay :
             { static_cast<juce::Component*>(&editor->getValueEntryOverlay()),
               static_cast<juce::Component*>(&overlays.getBrowser()), static_cast<juce::Component*>(&overlays.getAlert()),
               static_cast<juce::Component*>(&overlays.getAbout()) })
        {
            EXPECT_EQ(overlay->getBounds(), c.overlays);
            EXPECT_FALSE(overlay->isVisible());
            EXPECT_EQ(overlay->getParentComponent(), editor.get());
        }
        EXPECT_EQ(editor->getPerformanceView().getBounds(), c.strip);
        // Bottom to top: the value entry, the browser, the alert, the about box.
        EXPECT_LT(editor->getIndexOfChildComponent(&editor->getValueEntryOverlay()),
                  editor->getIndexOfChildComponent(&overlays.getBrowser()));
        EXPECT_LT(editor->getIndexOfChildComponent(&overlays.getBrowser()),
                  editor->getIndexOfChildComponent(&overlays.getAlert()));
        EXPECT_LT(editor->getIndexOfChildComponent(&overlays.getAlert()),
                  editor->getIndexOfChildComponent(&overlays.getAbout()));
    }
}

TEST_F(EditorTest, BuildsAControlForEachParameterTheDesignGivesAKindAndPlacesItInItsSection)
{
    int built = 0;
    auto* design = new FixtureDesign(*processor->getKernel()->getParameters());
    // A side-tick flag on Volume, which the built control must receive as sideTicks.
    design->settings[id("Volume")].flags = { true };
    // A kind this builder does not know.
    design->settings[id("DelayFeedback")].type = ContainerType::SampleView;
    // The builder adds one to built for each control it builds.
    auto editor = std::make_unique<Editor>(*processor, design, new FixtureBuilder(&built));
    editor->stopTimer();

    // Only 21 controls are built, and neither DelayFeedback, whose kind the builder skips, nor
    // Operator1Volume gets a container.
    EXPECT_EQ(built, 21);
    EXPECT_EQ(editor->getContainer(id("DelayFeedback")), nullptr);
    EXPECT_EQ(editor->getContainer(id("Operator1Volume")), nullptr);
    EXPECT_EQ(control(*editor, "Volume").sideTicks, std::vector<bool> { true });
    // The editor sets itself as the control's delegate.
    EXPECT_EQ(control(*editor, "Volume").delegate, editor.get());

    const struct
    {
        const char* parameter;
        const char* section; // "" for none
        juce::Colour colour;
    } cases[] = {
        { "Volume", "LEVEL", Krelix::blue },
        { "ArpeggiatorGate", "ARP", Krelix::orange },
        { "FilterEnvelope", "FILTER", Krelix::green },
        { "ChorusMix", "CHORUS", Krelix::yellow },
        { "ReverbLength", "", juce::Colours::black },
        { "ChorusState", "", juce::Colours::black },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        UIContainer& container = control(*editor, c.parameter);
        auto* section = dynamic_cast<Section*>(container.getParentComponent());
        // A control outside any section has no Section parent, and its settings carry black as the
        // section colour.
        EXPECT_EQ(section != nullptr ? juce::String(section->getTitle()) : juce::String(), c.section);
        EXPECT_EQ(editor->getDesign().uiSettings[id(c.parameter)].sectionColour, c.colour);
        if (section != nullptr)
        {
            // Only controls inside a section take that section's colour as their main colour.
            EXPECT_EQ(container.getMainColor(), c.colour);
        }
    }
    // The section's title-row switch, and every id of the list completed.
    auto* arp = dynamic_cast<Section*>(control(*editor, "ArpeggiatorGate").getParentComponent());
    ASSERT_NE(arp, nullptr);
    // Pointer equality shows that the section's state button is the ArpeggiatorState control
    // itself.
    EXPECT_EQ(arp->getStateButton(), editor->getContainer(id("ArpeggiatorState")));
    // After building, uiSettings holds one entry for each id in the parameter list, including ids
    // the design gave no setting.
    EXPECT_EQ(editor->getDesign().uiSettings.size(), processor->getKernel()->getParameters()->getIdCount());
}

TEST_F(EditorTest, ADestinationListShowsEachDestinationInTheColourOfTheSectionThatShowsIt)
{
    auto editor = open();
    auto* list = dynamic_cast<DropdownListContainer*>(editor->getContainer(id("Lfo2Destination1")));
    ASSERT_NE(list, nullptr);
    // The kernel's Parameter for the selector carries its destination group, which the list's
    // items follow in order.
    const Parameter* selector = processor->getKernel()->getParameters()->getDSPParameter(id("Lfo2Destination1"));
    const ModulationDestinationGroup& group = *selector->destinationGroup;
    // The list was built from the selector's value names, one item per destination.
    EXPECT_EQ((size_t) list->getItemTexts().size(), group.size());

    std::map<std::string, juce::Colour> colours;
    // Walks the combo box's root menu. JUCE combo box item ids must be non-zero, so they start at
    // 1 and id - 1 indexes the group.
    for (juce::PopupMenu::MenuItemIterator item(*list->getComboBox().getRootMenu()); item.next();)
        colours[group[(size_t) item.getItem().itemID - 1].name] = item.getItem().colour;
    // Each destination appears once, so no two menu items map to the same name.
    EXPECT_EQ(colours.size(), group.size());
    const std::pair<std::string, juce::Colour> cases[] = {
        { "None", Krelix::background },
        { "Pitch", Krelix::white },           // no parameter of that name
        { "Volume", Krelix::blue },           // LEVEL
        { "FilterCutoff", Krelix::green },    // FILTER
        { "FilterResonance", Krelix::green }, // FILTER, in the slot it shares
        { "VibratoAmount", juce::Colours::black }, // a parameter no section shows
    };
    for (const auto& [name, colour] : cases)
        EXPECT_EQ(colours[name], colour) << name;
}

TEST_F(EditorTest, EnableRulesGreyTheirControlsAtTheTickAfterTheHostChangesACondition)
{
    auto editor = open();
    const struct
    {
        const char* condition;
        float value;
        std::vector<const char*> governed;
        bool grey;
    } steps[] = {
        // Glide only in mono: the accepted list [0].
        { "PolyMode", 1.0f, { "Glide" }, true },
        { "PolyMode", 0.0f, { "Glide" }, false },
        // An empty list: on.
        { "TremoloState", 0.0f, { "TremoloRate", "TremoloAmount" }, true },
        { "TremoloState", 1.0f, { "TremoloRate", "TremoloAmount" }, false },
        // All of two conditions: grey while either is off.
        { "ChorusState", 1.0f, { "ChorusMix" }, false },
        { "ChorusState", 0.0f, { "ChorusMix" }, true },
        { "ChorusState", 1.0f, { "ChorusMix" }, false },
        { "TremoloState", 0.0f, { "ChorusMix" }, true },
        { "TremoloState", 1.0f, { "ChorusMix" }, false },
        // A section's title-row switch governs the whole section.
        { "ArpeggiatorState", 0.0f, { "ArpeggiatorGate", "ArpeggiatorOctaveRange", "Lfo1Meter" }, true },
        { "ArpeggiatorState", 1.0f, { "ArpeggiatorGate", "ArpeggiatorOctaveRange", "Lfo1Meter" }, false },
    };
    // Each step ticks first to settle earlier changes and records the governed controls' grey
    // state. It then automates the condition, checks that nothing changed yet, ticks, and checks
    // the expected state.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(juce::String(step.condition) + " " + juce::String(step.value));
        GuiTest::tick(*editor);
        std::vector<bool> before;
        for (const char* name : step.governed)
            before.push_back(control(*editor, name).getIsGrey());
        automate(step.condition, step.value);
        for (size_t i = 0; i < step.governed.size(); ++i)
            EXPECT_EQ(control(*editor, step.governed[i]).getIsGrey(), before[i]) << "before the tick";
        GuiTest::tick(*editor);
        for (const char* name : step.governed)
            EXPECT_EQ(control(*editor, name).getIsGrey(), step.grey) << name;
    }
    // A control of no rule stays active.
    EXPECT_FALSE(control(*editor, "Volume").getIsGrey());
}

TEST_F(EditorTest, ARuleIsAppliedAsTheEditorOpens)
{
    // The conditions are set before the editor exists, so the greying has to come from the rules
    // being applied while the editor is built.
    processor->set("PolyMode", 1.0f);
    processor->set("TremoloState", 0.0f);
    auto editor = open();
    EXPECT_TRUE(control(*editor, "Glide").getIsGrey());
    EXPECT_TRUE(control(*editor, "TremoloRate").getIsGrey());
    EXPECT_FALSE(control(*editor, "Volume").getIsGrey());
    // The grey look follows at the next tick.
    juce::Label* title = nullptr;
    for (juce::Component* child : control(*editor, "Glide").getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            title = label;
    ASSERT_NE(title, nullptr);
    GuiTest::tick(*editor);
    // The grey look is white text at 40% alpha.
    EXPECT_EQ(title->findColour(juce::Label::textColourId), juce::Colours::white.withAlpha(0.4f));
}

TEST_F(EditorTest, ASwapRuleShowsTheListOfItsSwitchValueAtTheNextTick)
{
    auto editor = open();
    const struct
    {
        float type;
        bool cutoff, resonance, envelope;
    } steps[] = {
        { 1.0f, false, true, false },
        { 2.0f, false, false, true },
        { 3.0f, false, false, false }, // no fourth list
        { 0.0f, true, false, false },
    };
    // FilterType picks which of the three lists is visible: 0 shows cutoff, 1 resonance, 2
    // envelope and 3 none. Each change shows only after the tick.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.type);
        const bool wasCutoff = control(*editor, "FilterCutoff").isVisible();
        automate("FilterType", step.type);
        EXPECT_EQ(control(*editor, "FilterCutoff").isVisible(), wasCutoff);
        GuiTest::tick(*editor);
        EXPECT_EQ(control(*editor, "FilterCutoff").isVisible(), step.cutoff);
        EXPECT_EQ(control(*editor, "FilterResonance").isVisible(), step.resonance);
        EXPECT_EQ(control(*editor, "FilterEnvelope").isVisible(), step.envelope);
    }
}

// What the tree calls on the audio thread for host automation: a rule's condition, a swap rule's
// switch and a parameter of no rule alike store at most, and nothing shows before the tick.
TEST_F(EditorTest, TheTreesCallsForAnyParameterAllocateNothingAndChangeNothingOnScreen)
{
    // Starts from states where no rule greys anything and the cutoff list shows, so each call
    // below has a visible effect to wait for.
    processor->set("PolyMode", 0.0f);
    processor->set("TremoloState", 1.0f);
    processor->set("ArpeggiatorState", 1.0f);
    processor->set("FilterType", 0.0f);
    auto editor = open();
    const struct
    {
        juce::String id; // made before counting, as the tree holds its ids
        float value;
    } calls[] = { { "PolyMode", 1.0f }, { "TremoloState", 0.0f }, { "ArpeggiatorState", 0.0f },
                  { "FilterType", 2.0f }, { "Volume", 0.25f }, { "NoSuchParameter", 1.0f } };
    const char* const greyed[] = { "Glide", "TremoloRate", "ArpeggiatorGate" };
    for (const char* name : greyed)
        ASSERT_FALSE(control(*editor, name).getIsGrey()) << name;
    ASSERT_TRUE(control(*editor, "FilterCutoff").isVisible());
    {
        // Only allocations made while the counter lives count toward count(), so its scope holds
        // nothing but the six calls.
        AllocationCounter allocations;
        // Volume belongs to no rule and NoSuchParameter to no parameter at all; both must pass
        // without allocating.
        for (const auto& call : calls)
            editor->parameterChanged(call.id, call.value);
        EXPECT_EQ(allocations.count(), 0u);
    }
    for (const char* name : greyed)
        EXPECT_FALSE(control(*editor, name).getIsGrey()) << name << " before the tick";
    EXPECT_TRUE(control(*editor, "FilterCutoff").isVisible()) << "before the tick";
    // After one tick the three rules grey their controls, and FilterType 2 swaps the cutoff list
    // for the envelope list.
    GuiTest::tick(*editor);
    for (const char* name : greyed)
        EXPECT_TRUE(control(*editor, name).getIsGrey()) << name;
    EXPECT_FALSE(control(*editor, "FilterCutoff").isVisible());
    EXPECT_TRUE(control(*editor, "FilterEnvelope").isVisible());
}

TEST_F(EditorTest, ARightClickOnAControlOpensTheValueEntryForItsParameter)
{
    auto editor = open();
    // A real window, so clicks go through hit-testing to the control under the point.
    TestWindow window(*editor);
    ControlEditorOverlay& overlay = editor->getValueEntryOverlay();
    // Maps a control's centre into editor coordinates, the space in which the window's clicks are
    // given.
    const auto centreOf = [&](const char* name) {
        UIContainer& container = control(*editor, name);
        return editor->getLocalPoint(&container, container.getLocalBounds().getCentre()).toFloat();
    };

    // A display-only parameter has no value to enter.
    window.click(centreOf("Lfo1Meter"), TestWindow::right());
    EXPECT_FALSE(overlay.isVisible());

    window.click(centreOf("Volume"), TestWindow::right());
    ASSERT_TRUE(overlay.isVisible());
    ASSERT_EQ(overlay.getParameters().size(), 1u);
    EXPECT_EQ(overlay.getParameters()[0].parameter, processor->getParameterTree().getParameter("Volume"));
    EXPECT_EQ(overlay.getRow(0).getNameLabel().getText(), "VOLUME");
    // The single row's value field takes keyboard focus, so a value can be typed at once.
    EXPECT_TRUE(overlay.getRow(0).getValueField().hasKeyboardFocus(false));
    // The value entry sits above the about box, the topmost of the header's overlays.
    EXPECT_GT(editor->getIndexOfChildComponent(&overlay),
              editor->getIndexOfChildComponent(&editor->getHeader().getOverlaysManager().getAbout()));

    // A click beside the panel closes it.
    window.click({ 20.0f, 300.0f });
    EXPECT_FALSE(overlay.isVisible());

    // Records without a parameter of the tree are dropped; none left opens nothing.
    ParameterList& list = *processor->getKernel()->getParameters();
    editor->onRightClickOnControl({ ControlParameter("nothing", nullptr) });
    EXPECT_FALSE(overlay.isVisible());
    // The record with a null parameter is dropped, the two kept records keep their order, and
    // focus goes to the first row.
    editor->onRightClickOnControl({ ControlParameter("nothing", nullptr),
                                    ControlParameter("ATTACK", list.getDSPParameter(id("FilterAttack"))),
                                    ControlParameter("DECAY", list.getDSPParameter(id("FilterDecay"))) });
    ASSERT_TRUE(overlay.isVisible());
    ASSERT_EQ(overlay.getParameters().size(), 2u);
    EXPECT_EQ(overlay.getRow(0).getNameLabel().getText(), "ATTACK");
    EXPECT_EQ(overlay.getRow(1).getNameLabel().getText(), "DECAY");
    EXPECT_TRUE(overlay.getRow(0).getValueField().hasKeyboardFocus(false));
}

TEST_F(EditorTest, TheKernelComputesDisplayValuesOnlyWhileAnEditorExists)
{
    EXPECT_FALSE(processor->getKernel()->getDisplayFeedback());
    {
        auto editor = open();
        EXPECT_TRUE(processor->getKernel()->getDisplayFeedback());
    }
    EXPECT_FALSE(processor->getKernel()->getDisplayFeedback());
}

TEST_F(EditorTest, EachTickBringsTheHeaderUpToDate)
{
    auto editor = open();
    PluginHeader& header = editor->getHeader();
    GuiTest::tick(*editor);
    // Nothing has been edited yet, so nothing can be undone.
    EXPECT_FALSE(header.getUndoButton().isEnabled());

    // A user's edit: undo becomes possible at the next tick, then redo once undone.
    ParameterSetter::setByUser(processor->getParameterTree(), processor->host("Volume"), -20.0f);
    EXPECT_FALSE(header.getUndoButton().isEnabled());
    GuiTest::tick(*editor);
    EXPECT_TRUE(header.getUndoButton().isEnabled());
    EXPECT_FALSE(header.getRedoButton().isEnabled());
    GuiTest::click(header.getUndoButton());
    // Undo returns Volume to -6 dB, its value before the edit.
    EXPECT_NEAR(processor->value("Volume"), -6.0f, 0.01f);
    GuiTest::tick(*editor);
    EXPECT_TRUE(header.getRedoButton().isEnabled());

    // The preset's name with its star, and the list when the library says it changed.
    header.setPresets({});
    // After the browser is emptied, the library's list is flagged as refreshed. The tick must fill
    // the browser again and clear the flag.
    processor->getPresetManager()->setListRefreshed(true);
    GuiTest::tick(*editor);
    EXPECT_FALSE(processor->getPresetManager()->isListRefreshed());
    EXPECT_FALSE(header.getPresetBrowser().getPresetModel().getElements().empty());
    EXPECT_EQ(header.getPresetNameButton().getButtonText(), "*REROVEZ EVUVO");
}

// Host automation and audio on their own threads while editors come and go: the rule listener runs
// on the automation thread, the controls' listeners too, the kernel's display values and the
// keyboard's mirror of the host's notes and wheels on the audio thread, while the on-screen keys
// and wheels post into the kernel from this thread. Every key reaches the kernel and is let go,
// every strip is let go before its editor goes, and the kernel ends with the host's last values.
TEST_F(EditorTest, OpensAndClosesWhileAudioAndAutomationRun)
{
    // Prepared so that processBlock can run on the audio thread below.
    processor->prepareToPlay(44100.0, 256);
    std::atomic<bool> running { true };
    juce::AudioBuffer<float> block(2, 256);
    juce::MidiBuffer events;
    // Each audio block carries host MIDI: a note on in 48 to 71, a note off twelve steps on, a
    // pitch-wheel value in 0 to 16383, and a mod-wheel value in 0 to 127.
    std::thread audio([&] {
        for (int n = 0; running.load(); ++n)
        {
            events.clear();
            events.addEvent(juce::MidiMessage::noteOn(1, 48 + n % 24, (juce::uint8) 100), 0);
            events.addEvent(juce::MidiMessage::noteOff(1, 48 + (n + 12) % 24), 128);
            events.addEvent(juce::MidiMessage::pitchWheel(1, (n * 997) % 16384), 64);
            events.addEvent(juce::MidiMessage::controllerEvent(1, 1, n % 128), 192);
            block.clear();
            processor->processBlock(block, events);
        }
    });
    const char* names[] = { "PolyMode", "TremoloState", "ChorusState", "ArpeggiatorState", "FilterType", "Volume" };
    // Cycles through the six names and seven evenly spaced values, (n % 7) / 6 from 0 to 1.
    // Because 6 and 7 share no factor, each parameter meets every value.
    std::thread automation([&] {
        for (int n = 0; running.load(); ++n)
        {
            const char* name = names[n % 6];
            juce::RangedAudioParameter& parameter = processor->host(name);
            parameter.setValueNotifyingHost((float) (n % 7) / 6.0f);
        }
    });
    // Keys above the host's notes, so the kernel's count of them is the editors' alone.
    const int firstKey = 90;
    // Fifty editors each press and release one on-screen key from 90 to 101 and move both wheels,
    // while both threads keep running.
    for (int i = 0; i < 50; ++i)
    {
        auto editor = open();
        // While an editor is open, its performance view is the processor's delegate, and the
        // delegate must be cleared once the editor goes.
        EXPECT_EQ(processor->getDelegate(), &editor->getPerformanceView()) << i;
        editor->noteOnUI(firstKey + i % 12);
        GuiTest::tick(*editor);
        editor->onWheelValueChanged(WheelViewDelegate::pitchWheel, (float) (i % 5) / 4.0f);
        editor->onWheelValueChanged(WheelViewDelegate::modWheel, (float) (i % 3) / 2.0f);
        editor->noteOffUI(firstKey + i % 12);
        GuiTest::tick(*editor);
        // The wheels report the host's positions asynchronously; half the editors go with some
        // reports still queued.
        if (i % 2 == 0)
            GuiTest::dispatchPendingMessages();
        // Destroying the editor must release its strip even when wheel reports are still pending.
        editor.reset();
        EXPECT_EQ(processor->getDelegate(), nullptr) << i;
    }
    // Dispatches whatever the last editors left queued before the threads are stopped.
    GuiTest::dispatchPendingMessages();
    running = false;
    audio.join();
    automation.join();
    // One more block takes what the last editor posted.
    events.clear();
    block.clear();
    processor->processBlock(block, events);
    processor->releaseResources();

    // With every editor gone, display feedback is off again.
    EXPECT_FALSE(processor->getKernel()->getDisplayFeedback());
    const TestInstrumentKernel& kernel = processor->kernel();
    for (int key = firstKey; key < firstKey + 12; ++key)
    {
        // Fifty presses over twelve keys: 50 / 12 gives each key 4, and 50 % 12 = 2 keys, 90 and
        // 91, get a fifth.
        const int presses = 50 / 12 + (key - firstKey < 50 % 12 ? 1 : 0);
        EXPECT_EQ(kernel.noteOns[(size_t) key], presses) << key;
        EXPECT_EQ(kernel.noteOffs[(size_t) key], presses) << key;
        EXPECT_FALSE(kernel.getNotesState().isHeld((uint32_t) key)) << key;
    }
    // The kernel's values must match the host's, so the last automation writes have reached the
    // kernel.
    for (const char* name : names)
        EXPECT_EQ(processor->getKernel()->getParameter(id(name)), processor->value(name)) << name;
}

TEST_F(EditorTest, TheWholeEditorAtEachScale)
{
    auto editor = open();
    // 0.5 and 1.2 are the smallest and largest scales the constrainer allows, giving 700x295 and
    // 1680x708.
    for (const float scale : { 0.5f, 1.0f, 1.2f })
    {
        SCOPED_TRACE(scale);
        editor->setSize((int) (1400 * scale), (int) (590 * scale));
        GuiTest::tick(*editor);
        const juce::Image image = GuiTest::snapshot(*editor, "scale-" + juce::String(scale));
        // The first page's tab is the selected one: a light box.
        PageSelector& selector = editor->getPageSelector();
        const juce::Rectangle<int> tab = selector.getTab(0).getBounds() + selector.getPosition();
        // The sample point is 4 pixels inside the first tab's left edge, at its vertical centre,
        // moved into editor coordinates by the selector's position.
        EXPECT_TRUE(pixelNear(image, { tab.getX() + 4.0f, (float) tab.getCentreY() }, Krelix::white));
        // The keyboard along the bottom: the lower half of middle C, and the pitch wheel's thumb in
        // the middle of its track.
        PerformanceView& strip = editor->getPerformanceView();
        // Key 60's bounds are offset by the keyboard's and the strip's positions into editor
        // coordinates, then sampled 85% of the way down the key.
        const juce::Rectangle<int> key = strip.getKeyboard().getKey(60).getBounds() + strip.getKeyboard().getPosition()
                                         + strip.getPosition();
        EXPECT_TRUE(pixelNear(image, { key.getCentreX() + 0.5f, key.getY() + 0.85f * (float) key.getHeight() }, Krelix::white));
        const juce::Rectangle<int> wheel = strip.getPitchWheel().getBounds() + strip.getPosition();
        EXPECT_TRUE(pixelNear(image, wheel.getCentre().toFloat(), Krelix::blue.darker(0.1f)));
    }
}
