/*
 * Checks the instrument's design object without an editor, against the hand-typed tables in
 * SpraxTables: window size and scale limits, categories and logo, the page stack, where a section
 * places stub controls for each typed slot, the per-parameter UI settings, and the enable and swap
 * rules. Most checks walk the tables and the design's output side by side in the same order, so a
 * change to the design must be mirrored in the tables. The fixture owns the rule objects the
 * design hands out and deletes them at teardown, because a bare design does not.
 */
#include "SpraxDesignTables.h"

#include "instrument/dsp/FmParameterList.h"
#include "instrument/ui/SpraxDesign.h"
#include "support/ControlFixture.h"
#include "ui/UI/MutableGroup.h"
#include "ui/UI/Page.h"
#include "ui/UI/ParameterGroup.h"
#include "ui/UI/Section.h"

#include <map>
#include <memory>
#include <set>

namespace
{
// The editor deletes the rules a design hands out; a design on its own leaves that to its user.
struct DesignTest : public GuiTest
{
    // Calls both getters again at teardown; the rule test shows they return the same pointers on
    // every call, so these are the objects the test body received, each deleted once.
    ~DesignTest() override
    {
        for (ParameterGroup* group : design.getParameterGroups())
            delete group;
        for (MutableGroup* group : design.getMutableGroups())
            delete group;
    }

    // Gtest builds a fresh fixture for each test, so no design state carries from one test to the
    // next.
    SpraxDesign design;
    // The parameter catalogue the tables are checked against: names by id and, through Parameter,
    // value ranges.
    FmParameterList catalogue;
};

// A control that binds to nothing, since attach is empty; it gives a section a component whose
// bounds the layout can set.
class Stub : public UIContainer
{
public:
    Stub() : UIContainer("") {}
    void attach(juce::AudioProcessorValueTreeState&) override {}
};

// Flattens a typed section into the id order a Section reports from getParams: column by column,
// top to bottom, each slot's parameter followed by its alternatives.
std::vector<int> typedIds(const SpraxTables::Section& section)
{
    std::vector<int> ids;
    for (const auto& column : section.columns)
        for (const auto& slot : column.slots)
        {
            ids.push_back(slot.parameter.id);
            // The comparison with getParams is of vectors, not sets, so this order must match the
            // design's exactly.
            for (const auto& alternative : slot.alternatives)
                ids.push_back(alternative.id);
        }
    return ids;
}
} // namespace

TEST_F(DesignTest, OpensAt1400By590ScalesFromHalfTo1Point2AndOffersTenCategoriesAndItsLogo)
{
    EXPECT_EQ(design.width, 1400);
    EXPECT_EQ(design.height, 590);
    EXPECT_EQ(design.minScale, 0.5f);
    EXPECT_EQ(design.maxScale, 1.2f);
    EXPECT_EQ(design.getRefreshRate(), 60);
    EXPECT_TRUE(design.showPresetPackInfo());
    EXPECT_EQ(design.getCategories(), (std::vector<juce::String> { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs",
                                                                   "Keys", "Lead", "Mpe", "Pads", "Sequence" }));

    juce::XmlElement* logo = design.getAppLogo();
    ASSERT_NE(logo, nullptr);
    // A second call must give the same pointer, so the parsed logo is kept by the design rather
    // than rebuilt per call.
    EXPECT_EQ(design.getAppLogo(), logo);
    EXPECT_TRUE(logo->hasTagName("svg"));
    const std::unique_ptr<juce::Drawable> drawn = juce::Drawable::createFromSVG(*logo);
    ASSERT_NE(drawn, nullptr);
    EXPECT_FALSE(drawn->getDrawableBounds().isEmpty());

    // The design sets neither of the other two logos, so both images are invalid.
    EXPECT_FALSE(design.getSmallLogo().isValid());
    EXPECT_FALSE(design.getTransparentLogo().isValid());
}

// Every section must sit in row 0 at full height with reference 0, so each page is one row divided
// by the typed widths; no section carries a state group.
TEST_F(DesignTest, SixPagesOfOneRowOfTitledColouredWeightedSections)
{
    const std::vector<Page*> stack = design.getUiStack();
    EXPECT_EQ(design.getUiStack(), stack);
    ASSERT_EQ(stack.size(), SpraxTables::pages().size());
    for (size_t p = 0; p < stack.size(); ++p)
    {
        const SpraxTables::Page& typed = SpraxTables::pages()[p];
        EXPECT_EQ(stack[p]->getTitle(), typed.title);
        const std::vector<UISection>& sections = stack[p]->getSections();
        ASSERT_EQ(sections.size(), typed.sections.size()) << typed.title;
        for (size_t s = 0; s < sections.size(); ++s)
        {
            const SpraxTables::Section& section = typed.sections[s];
            ASSERT_NE(sections[s].section, nullptr);
            EXPECT_EQ(sections[s].section->getTitle(), section.title) << typed.title << " " << s;
            EXPECT_EQ(sections[s].section->getColour(), section.colour) << section.title;
            EXPECT_EQ(sections[s].width, section.width) << section.title;
            EXPECT_EQ(sections[s].row, 0);
            EXPECT_EQ(sections[s].height, 1.0f);
            EXPECT_EQ(sections[s].reference, 0);
            EXPECT_EQ(sections[s].section->getStateGroup(), nullptr) << section.title;
            EXPECT_EQ(sections[s].section->getColumnCount(), (int) section.columns.size()) << section.title;
            EXPECT_EQ(sections[s].section->getParams(), typedIds(section)) << section.title;
        }
    }
}

// Places a stub for every id a section reports, lays the section out at 500 by 420, and compares
// each stub's bounds with slotBounds for the same size.
TEST_F(DesignTest, PutsEverySlotInItsColumnsRowsAndSpanWithItsAlternativesOnTop)
{
    // The fixture's editor scale is set before any layout so that the laid-out rectangles are
    // comparable with slotBounds.
    setEditorScale();
    const std::vector<Page*> stack = design.getUiStack();
    // A std::map keeps each node at a fixed address as entries are added, so the pointers handed
    // to addControl stay valid while later ids are inserted.
    std::map<int, Stub> stubs;
    for (size_t p = 0; p < stack.size(); ++p)
        for (size_t s = 0; s < stack[p]->getSections().size(); ++s)
        {
            Section& section = *stack[p]->getSections()[s].section;
            const SpraxTables::Section& typed = SpraxTables::pages()[p].sections[s];
            for (int id : section.getParams())
                section.addControl(id, &stubs[id]);
            // Resizing makes JUCE call the section's resized, which places the registered stubs;
            // slotBounds is asked about the same 500 by 420.
            section.setSize(500, 420);
            for (size_t c = 0; c < typed.columns.size(); ++c)
                for (size_t r = 0; r < typed.columns[c].slots.size(); ++r)
                {
                    const SpraxTables::Slot& slot = typed.columns[c].slots[r];
                    const juce::Rectangle<int> expected = SpraxTables::slotBounds(typed, c, r, 500, 420);
                    EXPECT_EQ(stubs[slot.parameter.id].getBounds(), expected) << slot.parameter.name;
                    // An alternative gets the very rectangle of its slot's main parameter, since
                    // the slot is shared between them.
                    for (const auto& alternative : slot.alternatives)
                        EXPECT_EQ(stubs[alternative.id].getBounds(), expected) << alternative.name;
                }
            // The stubs are destroyed when the test body ends, before the fixture's design and its
            // sections, so each is removed as a child first.
            for (int id : section.getParams())
                section.removeChildComponent(&stubs[id]);
        }
}

TEST_F(DesignTest, ShowsEachParameterInOneSlotAndNamesItsIdsAsTheCatalogueDoes)
{
    std::set<int> typed;
    for (const auto& page : SpraxTables::pages())
        for (const auto& section : page.sections)
            for (const auto& column : section.columns)
                for (const auto& slot : column.slots)
                {
                    EXPECT_EQ(catalogue.getParameterById(slot.parameter.id)->name, slot.parameter.name);
                    typed.insert(slot.parameter.id);
                    for (const auto& alternative : slot.alternatives)
                    {
                        EXPECT_EQ(catalogue.getParameterById(alternative.id)->name, alternative.name);
                        typed.insert(alternative.id);
                    }
                }
    // 147 distinct ids across all slots and alternatives; a repeat would not grow the set but is
    // caught by the per-section count below.
    ASSERT_EQ(typed.size(), 147u);

    // For each catalogue id, the number of sections holding it must equal its count in the typed
    // set: an id placed in two sections counts 2 against 1 and fails.
    for (int id = 0; id < (int) FmParameterList::idCount; ++id)
    {
        int sections = 0;
        for (Page* page : design.getUiStack())
            for (const UISection& s : page->getSections())
                sections += s.section->containsParam(id) ? 1 : 0;
        EXPECT_EQ(sections, typed.count(id)) << "id " << id;
    }
    // Shown nowhere, though they have controls.
    EXPECT_EQ(typed.count(79), 0u);
    EXPECT_EQ(typed.count(153), 0u);
}

// One settings record per control, 149 in all: the 147 laid-out ids plus the two that the previous
// test finds in no slot.
TEST_F(DesignTest, GivesEachOfThe149ParametersWithAControlItsKindLabelExtrasValuesAndTick)
{
    const std::map<int, ParameterUISettings> settings = design.getUiSettings();
    EXPECT_EQ(settings.size(), 149u);
    ASSERT_EQ(SpraxTables::controls().size(), 149u);
    for (const SpraxTables::Control& c : SpraxTables::controls())
    {
        ASSERT_EQ(settings.count(c.id), 1u) << c.name;
        EXPECT_EQ(catalogue.getParameterById(c.id)->name, c.name);
        const ParameterUISettings& record = settings.at(c.id);
        EXPECT_EQ(record.label, c.label) << c.name;
        EXPECT_EQ(record.type, (int) c.kind) << c.name;
        EXPECT_EQ(record.extraParameters, c.extras) << c.name;
        EXPECT_EQ(record.values, c.values) << c.name;
        // flags holds two booleans, left tick then right tick; a control with neither tick gets
        // false, false.
        EXPECT_EQ(record.flags, (std::vector<bool> { c.tick == SpraxTables::left, c.tick == SpraxTables::right }))
            << c.name;
        EXPECT_TRUE(record.colours.empty()) << c.name;
        EXPECT_EQ(record.sectionColour, juce::Colours::black) << c.name;
        EXPECT_EQ(record.container, nullptr) << c.name;
    }
    // Ids edited inside other controls get no record at all.
    for (int id : SpraxTables::idsWithoutControl)
        EXPECT_EQ(settings.count(id), 0u) << id;

    // Every call makes the map anew: the editor's colouring of its copy stays there.
    std::map<int, ParameterUISettings> edited = design.getUiSettings();
    // Colouring a copy must not reach the design: the next call still reports black.
    edited[0].sectionColour = Krelix::green;
    EXPECT_EQ(design.getUiSettings().at(0).sectionColour, juce::Colours::black);
}

// Radios, and drop-downs with a value list, must have one text per parameter value; controls
// without a Parameter behind them must be exactly the peak meters and waveshaper views.
TEST_F(DesignTest, ChoiceTextsCoverEveryValueOfTheirParameterAndDisplayOnlyIdsGetViews)
{
    for (const SpraxTables::Control& c : SpraxTables::controls())
    {
        // dynamic_cast gives null when the catalogue entry is not a Parameter, and that null is
        // what marks an id as display-only here.
        auto* parameter = dynamic_cast<Parameter*>(catalogue.getParameterById(c.id));
        if (c.kind == SpraxTables::radio || (c.kind == SpraxTables::dropDown && !c.values.empty()))
        {
            ASSERT_NE(parameter, nullptr) << c.name;
            EXPECT_EQ(parameter->minimum, 0.0f) << c.name;
            // Values run from 0 to the last index, so four texts require minimum 0 and maximum 3.
            EXPECT_EQ(parameter->maximum + 1.0f, (float) c.values.size()) << c.name;
        }
        const bool displayOnly = parameter == nullptr;
        const bool isView = c.kind == SpraxTables::peakMeter || c.kind == SpraxTables::waveshaperView;
        EXPECT_EQ(displayOnly, isView) << c.name;
    }
}

// Both getters must return the same pointers on a second call; each enable rule starts all-of
// (anyOf false), clean, with every condition's current value at 0, and each swap rule clean on its
// first list.
TEST_F(DesignTest, HandsOutThirteenEnableAndNineSwapRulesTheSameOnEveryCall)
{
    const std::vector<ParameterGroup*> groups = design.getParameterGroups();
    EXPECT_EQ(design.getParameterGroups(), groups);
    ASSERT_EQ(groups.size(), SpraxTables::enableRules.size());
    for (size_t r = 0; r < groups.size(); ++r)
    {
        const SpraxTables::EnableRule& typed = SpraxTables::enableRules[r];
        EXPECT_FALSE(groups[r]->anyOf) << "rule " << r + 1;
        EXPECT_FALSE(groups[r]->dirty.load()) << "rule " << r + 1;
        EXPECT_EQ(groups[r]->parameters, typed.governed) << "rule " << r + 1;
        ASSERT_EQ(groups[r]->states.size(), typed.conditions.size()) << "rule " << r + 1;
        for (size_t c = 0; c < typed.conditions.size(); ++c)
        {
            EXPECT_EQ(groups[r]->states[c].parameter, typed.conditions[c].id) << "rule " << r + 1;
            EXPECT_EQ(groups[r]->states[c].values, typed.conditions[c].values) << "rule " << r + 1;
            EXPECT_EQ(groups[r]->states[c].current.load(), 0) << "rule " << r + 1;
        }
    }

    const std::vector<MutableGroup*> swaps = design.getMutableGroups();
    EXPECT_EQ(design.getMutableGroups(), swaps);
    ASSERT_EQ(swaps.size(), SpraxTables::swapRules.size());
    for (size_t r = 0; r < swaps.size(); ++r)
    {
        EXPECT_EQ(swaps[r]->switchParameter, SpraxTables::swapRules[r].switchId) << "rule " << r + 1;
        EXPECT_EQ(swaps[r]->lists, SpraxTables::swapRules[r].lists) << "rule " << r + 1;
        EXPECT_FALSE(swaps[r]->dirty.load());
        EXPECT_EQ(swaps[r]->current.load(), 0);
    }

    // No control is greyed by two rules, so their order never matters.
    std::set<int> governed;
    // Inserting every governed id into one set fails on the second insert of any id two rules
    // share.
    for (ParameterGroup* group : groups)
        for (int id : group->parameters)
            EXPECT_TRUE(governed.insert(id).second) << id;
}
