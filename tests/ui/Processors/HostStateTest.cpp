/*
 * Checks how the processor saves its state for a host and restores it. `save` asks the processor
 * for the block a host would store. `xmlOf` reads that block back as XML. The two `restore`
 * overloads feed either a raw block or edited XML through `setStateInformation`. Most tests save,
 * edit the XML (preset name, modified flag, PARAM entries) and restore, then check parameter
 * values, the loaded preset, the modified mark, the undo history and the kernel. Foreign, damaged,
 * oversized or deeply nested blocks must leave the next save byte for byte equal to the one
 * before.
 */
#include "ui/Processors/PluginProcessor.h"

#include "support/AudioChecks.h"
#include "support/ProcessorFixture.h"
#include "support/StateBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Fixture helpers on top of ProcessorTest, which supplies makeProcessor and render.
class HostStateTest : public ProcessorTest
{
protected:
    // Several tests compare two saves for equality, so any change a refused restore made would
    // show here.
    juce::MemoryBlock save(TestProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation(state);
        return state;
    }

    // Uses the framework's binary XML wrapper, so the result is null when the block holds no such
    // wrapped XML.
    std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    }

    // The raw path a host takes; the other overload and the garbage test both end here.
    void restore(TestProcessor& p, const juce::MemoryBlock& state) { p.setStateInformation(state.getData(), (int) state.getSize()); }

    // Wraps edited XML exactly as a save would, so an edited state is decoded the same way a
    // host's block is.
    void restore(TestProcessor& p, const juce::XmlElement& xml)
    {
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary(xml, state);
        restore(p, state);
    }

    // The name as the preset manager reports it; restored and loaded names come back upper case in
    // these tests.
    juce::String loadedName(TestProcessor& p) { return p.getPresetManager()->getLoadedPresetName(); }
};
} // namespace

// A fresh instance saves the start-up preset's name, flag "0", and one PARAM per DSP parameter
// carrying the processor's current value.
TEST_F(HostStateTest, ANewInstanceSavesItsStartUpPresetUnmodifiedWithEveryParameterInHostOrder)
{
    auto processor = makeProcessor();
    EXPECT_EQ(loadedName(*processor), "REROVEZ EVUVO");
    EXPECT_NEAR(processor->value("Volume"), -6.0f, 0.01f);

    const auto xml = xmlOf(save(*processor));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Parameters");
    EXPECT_EQ(xml->getStringAttribute("PresetName"), "REROVEZ EVUVO");
    EXPECT_EQ(xml->getStringAttribute("HasPresetBeenModified"), "0");

    // One entry per host parameter, in the order the framework's tree keeps them.
    const std::vector<Parameter*>& dsp = processor->getParameters()->getDSPParameters();
    // Equal counts plus a found entry for every parameter means the entries and parameters match
    // one to one.
    ASSERT_EQ(xml->getNumChildElements(), (int) dsp.size());
    for (const Parameter* p : dsp)
    {
        const juce::XmlElement* child = xml->getChildByAttribute("id", p->name);
        ASSERT_NE(child, nullptr) << p->name;
        EXPECT_EQ(child->getTagName(), "PARAM");
        // The attribute is read as a double and cast to float, so a value stored at full float
        // precision compares exactly.
        EXPECT_EQ((float) child->getDoubleAttribute("value"), processor->value(p->name.c_str())) << p->name;
    }
}

// Edits several parameters, saves, and restores into a second instance that has already run audio.
TEST_F(HostStateTest, AStateRoundTripsThroughAFreshInstanceWithItsPresetModifiedMarkAndSound)
{
    auto original = makeProcessor();
    original->set("Glide", 300.0f);
    original->set("PolyMode", 0.0f);
    original->set("FilterCutoff", 900.0f);
    original->set("ModWheelDestination2", 7.0f);
    const juce::MemoryBlock state = save(*original);
    // The edits above mark the preset modified, so the saved flag is "1".
    EXPECT_EQ(xmlOf(state)->getStringAttribute("HasPresetBeenModified"), "1");

    auto restored = makeProcessor();
    // Preparing and rendering before the restore gives the clear counter a baseline taken after
    // audio has run.
    restored->prepareToPlay(48000.0, 256);
    render(*restored, 64);
    // Baseline for the clear that the restore should request.
    const int clears = restored->kernel().clears;
    restore(*restored, state);

    for (const Parameter* p : original->getParameters()->getDSPParameters())
        EXPECT_EQ(restored->value(p->name.c_str()), original->value(p->name.c_str())) << p->name;
    EXPECT_EQ(loadedName(*restored), "REROVEZ EVUVO");
    // The modified mark travels with the state, and the restored name is kept as the one the state
    // gave.
    EXPECT_TRUE(restored->getPresetManager()->isModified());
    EXPECT_EQ(restored->getPresetManager()->getRestoredPresetName(), "REROVEZ EVUVO");

    // The restored values reach the kernel at the next block, which starts from a cleared state.
    render(*restored, 64);
    // Exactly one clear happens at the first block after the restore, and Glide's ramp target
    // equals its restored value, so the values reached the kernel.
    EXPECT_EQ(restored->kernel().clears, clears + 1);
    EXPECT_EQ(restored->kernel().rampTargetOf("Glide"), restored->value("Glide"));
}

// A state naming a preset in other case loads that preset by name but keeps the state's own
// values.
TEST_F(HostStateTest, RestoringFindsThePresetByItsUpperCaseNameWithoutReadingIt)
{
    auto processor = makeProcessor();
    auto xml = xmlOf(save(*processor));
    // Lower case in the state; the manager finds the preset and reports it as "GLASS KEYS".
    xml->setAttribute("PresetName", "glass keys");
    // An explicit "0" restores the preset as unmodified.
    xml->setAttribute("HasPresetBeenModified", "0");
    restore(*processor, *xml);
    EXPECT_EQ(loadedName(*processor), "GLASS KEYS");
    EXPECT_FALSE(processor->getPresetManager()->isModified());
    // The values are the state's, not the preset file's.
    EXPECT_NEAR(processor->value("Volume"), -6.0f, 0.01f);
    // PolyMode keeps its start-up 1 from the saved state.
    EXPECT_EQ(processor->value("PolyMode"), 1.0f);
}

// A name that matches no preset leaves the start-up preset loaded, a missing flag reads as
// unmodified, and the PARAM values still apply.
TEST_F(HostStateTest, AnUnknownPresetNameKeepsTheLoadedPresetAndAMissingFlagMeansUnmodified)
{
    auto processor = makeProcessor();
    auto xml = xmlOf(save(*processor));
    xml->setAttribute("PresetName", "No Such Preset");
    xml->removeAttribute("HasPresetBeenModified");
    // Changing Glide to 77 shows the values are applied even though the name matched nothing; it
    // is checked to within 1.
    xml->getChildByAttribute("id", "Glide")->setAttribute("value", 77.0);
    restore(*processor, *xml);
    EXPECT_EQ(loadedName(*processor), "REROVEZ EVUVO");
    EXPECT_FALSE(processor->getPresetManager()->isModified());
    EXPECT_NEAR(processor->value("Glide"), 77.0f, 1.0f);
}

// Saves a user preset, loads it and deletes it, so no preset is loaded when the state is saved.
TEST_F(HostStateTest, WithNoPresetLoadedTheStateSaysDefaultAndRestoringItLoadsTheDefaultPreset)
{
    auto processor = makeProcessor();
    PresetManager& library = *processor->getPresetManager();
    ASSERT_TRUE(library.savePresetAs("My Lead", { "lead" }));
    ASSERT_TRUE(library.setPreset("My Lead", true));
    ASSERT_TRUE(library.deletePreset(library.getLoadedPreset()));

    const juce::MemoryBlock state = save(*processor);
    // With nothing loaded the state names "Default", and restoring that name loads the default
    // preset.
    EXPECT_EQ(xmlOf(state)->getStringAttribute("PresetName"), "Default");
    restore(*processor, state);
    EXPECT_EQ(loadedName(*processor), "DEFAULT");
}

// A restore empties the undo history, so the randomisation made before it cannot be undone
// afterwards.
TEST_F(HostStateTest, RestoringClearsTheUndoHistory)
{
    auto processor = makeProcessor();
    const juce::MemoryBlock state = save(*processor);
    processor->randomize();
    ASSERT_TRUE(processor->getUndoManager().canUndo());
    restore(*processor, state);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
    // Undo on the emptied history changes nothing, so Volume keeps the restored -6.
    processor->undo();
    EXPECT_NEAR(processor->value("Volume"), -6.0f, 0.01f);
}

// Every block below is refused, and the state saved before them, with Glide at 123, survives
// intact.
TEST_F(HostStateTest, BlocksThatAreNoStateOfOursChangeNothing)
{
    auto processor = makeProcessor();
    processor->set("Glide", 123.0f);
    const juce::MemoryBlock before = save(*processor);

    // Arbitrary bytes followed by text, not a wrapped XML block.
    const char garbage[] = "\x21\x43\x4b\x56\xff\xff\xff\x7f not really xml";
    processor->setStateInformation(garbage, (int) sizeof(garbage));
    // A null pointer with size 0 is refused too.
    processor->setStateInformation(nullptr, 0);
    // Well-formed XML whose root tag is not "Parameters".
    restore(*processor, juce::XmlElement("Foo"));
    // A root tag that is close but not equal, holding a PARAM for a real parameter, must still not
    // touch Glide.
    juce::XmlElement wrongChildren("Parameters2");
    wrongChildren.createNewChildElement("PARAM")->setAttribute("id", "Glide");
    restore(*processor, wrongChildren);

    // Byte equality covers the values, the preset name and the flag at once; the modified mark
    // from the Glide edit stays.
    EXPECT_EQ(save(*processor), before);
    EXPECT_TRUE(processor->getPresetManager()->isModified());
}

// Entries that are missing or give no finite number leave their parameter as it was, while other
// entries in the same state still apply.
TEST_F(HostStateTest, AParameterTheStateDoesNotNameOrGivesNoNumberForKeepsItsValue)
{
    auto processor = makeProcessor();
    processor->set("Glide", 123.0f);
    processor->set("ChorusTime", 9.0f);
    processor->set("DelayFeedback", 40.0f);
    const float glide = processor->value("Glide");

    auto xml = xmlOf(save(*processor));
    // Removes Glide's entry entirely, so the state does not name it.
    xml->removeChildElement(xml->getChildByAttribute("id", "Glide"), true);
    // "nan" and "inf" are not finite numbers, so ChorusTime keeps 9 and DelayFeedback keeps 40.
    xml->getChildByAttribute("id", "ChorusTime")->setAttribute("value", "nan");
    xml->getChildByAttribute("id", "DelayFeedback")->setAttribute("value", "inf");
    // Drive's value 6 shows that the usable entries in the same state are applied.
    xml->getChildByAttribute("id", "Drive")->setAttribute("value", 6.0);
    restore(*processor, *xml);

    EXPECT_EQ(processor->value("Glide"), glide);
    EXPECT_EQ(processor->value("ChorusTime"), 9.0f);
    EXPECT_EQ(processor->value("DelayFeedback"), 40.0f);
    EXPECT_EQ(processor->value("Drive"), 6.0f);
    // No parameter may end up NaN or infinite after such a restore.
    for (const Parameter* p : processor->getParameters()->getDSPParameters())
        EXPECT_TRUE(std::isfinite(processor->value(p->name.c_str()))) << p->name;
}

TEST_F(HostStateTest, TwoInstancesKeepTheirOwnParametersPresetsAndUndoHistories)
{
    auto first = makeProcessor();
    auto second = makeProcessor();
    {
        const PluginProcessor::UserEdit edit(*first);
        first->set("Glide", 200.0f);
    }
    ASSERT_TRUE(second->getPresetManager()->setPreset("Deep Bass", true));

    EXPECT_NEAR(first->value("Glide"), 200.0f, 1.0f);
    EXPECT_NEAR(second->value("Glide"), 120.0f, 1.0f);
    EXPECT_EQ(loadedName(*first), "REROVEZ EVUVO");
    EXPECT_EQ(loadedName(*second), "DEEP BASS");
    EXPECT_TRUE(first->getUndoManager().canUndo());
    EXPECT_FALSE(second->getUndoManager().canUndo());
    EXPECT_TRUE(first->getPresetManager()->isModified());
    EXPECT_FALSE(second->getPresetManager()->isModified());
}

// A damaged project file: the framework's tree takes the last entry of a name, so junk appended
// after the real entry must not get through. The last number given for a parameter counts,
// kept inside its range; one given no number keeps its value.
TEST_F(HostStateTest, WhateverEntriesTheStateRepeatsOrGarblesEveryParameterEndsFiniteAndInRange)
{
    // DelayFeedback is set to 40 before saving, so the table's 40 is the value it must keep.
    auto processor = makeProcessor();
    processor->set("DelayFeedback", 40.0f);
    auto xml = xmlOf(save(*processor));
    // Entries appended after the real ones; an expected value of -1 or -2 is a marker resolved to
    // the range's end or start when checking.
    const struct
    {
        const char* id;
        const char* value; // null: the attribute is missing
        float expected;
    } cases[] = {
        { "VibratoAmount", "nan", 30.0f },  // after a real entry of 30, below
        { "Glide", "1e30", -1.0f },         // -1: the top of the range
        { "Volume", "-1e30", -2.0f },       // -2: the bottom of the range
        { "ChorusTime", "12", 12.0f },      // the later number counts
        { "ChorusTime", "abc", 12.0f },
        { "ChorusTime", "-inf", 12.0f },
        { "ChorusTime", nullptr, 12.0f },
        { "DelayFeedback", "inf", 40.0f },  // never a number: keeps its value
        { "PolyMode", "0.3", 0.0f },        // an on/off parameter keeps what the number means
        { "Algorithm", "-7", -2.0f },
    };
    // Gives VibratoAmount a real entry of 30, so its later "nan" duplicate has a value to fall
    // back to.
    xml->getChildByAttribute("id", "VibratoAmount")->setAttribute("value", 30.0);
    // The real DelayFeedback entry also gives no number, so neither of its entries can move it
    // from 40.
    xml->getChildByAttribute("id", "DelayFeedback")->setAttribute("value", "inf");
    // Appended after the saved children, so each becomes a later entry for its id than the real
    // one.
    for (const auto& c : cases)
    {
        juce::XmlElement* entry = xml->createNewChildElement("PARAM");
        entry->setAttribute("id", c.id);
        // With no value, the entry has only an id, the "missing attribute" case.
        if (c.value != nullptr)
            entry->setAttribute("value", c.value);
    }
    // Entries of no parameter, an entry nested inside another, and elements of another kind.
    xml->createNewChildElement("PARAM")->setAttribute("value", 5.0);
    // An id that names no parameter.
    xml->createNewChildElement("PARAM")->setAttribute("id", "NoSuchParameter");
    // A PARAM nested inside Drive's real entry; the saved state must not carry it back out
    // (checked below).
    xml->getChildByAttribute("id", "Drive")->createNewChildElement("PARAM")->setAttribute("id", "Drive");
    // An element of another tag, which must be ignored.
    xml->createNewChildElement("JUNK")->setAttribute("value", "nan");
    restore(*processor, *xml);

    // Reads each parameter's range from its host parameter.
    const auto limits = [&](const char* id) { return processor->host(id).getNormalisableRange(); };
    for (const auto& c : cases)
    {
        // Turns the markers into real limits: for Glide, "1e30" must end at its range's end, and
        // for Volume, "-1e30" must end at its range's start.
        const float expected = c.expected == -1.0f   ? limits(c.id).end
                               : c.expected == -2.0f ? limits(c.id).start
                                                     : c.expected;
        // The tolerance is relative with a floor of 1e-4: for ChorusTime's 12 it is 0.0012.
        EXPECT_NEAR(processor->value(c.id), expected, 1e-4f * std::max(1.0f, std::abs(expected))) << c.id;
    }
    // Saving again shows what the restore left: no extra entries and no nested children.
    const auto saved = xmlOf(save(*processor));
    ASSERT_EQ(saved->getNumChildElements(), (int) processor->getParameters()->getDSPParameters().size());
    for (const Parameter* p : processor->getParameters()->getDSPParameters())
    {
        const float value = processor->value(p->name.c_str());
        const auto range = limits(p->name.c_str());
        // Every parameter must be finite and inside its range, whatever entries were repeated or
        // garbled.
        EXPECT_TRUE(std::isfinite(value) && value >= range.start && value <= range.end) << p->name << " " << value;
        // The new save writes back exactly the value the processor now holds.
        EXPECT_EQ((float) saved->getChildByAttribute("id", p->name)->getDoubleAttribute("value"), value) << p->name;
        EXPECT_EQ(saved->getChildByAttribute("id", p->name)->getNumChildElements(), 0) << p->name;
    }
}

// The framework's XML reader recurses once per nesting level: a state nested far deeper than
// ours, or far larger, is refused before it is read, as a preset file would be.
TEST_F(HostStateTest, AStateFarDeeperOrLargerThanOursIsRefusedUnread)
{
    auto processor = makeProcessor();
    // Glide is set to 123 so that an accidental partial restore would show in the byte comparison.
    processor->set("Glide", 123.0f);
    const juce::MemoryBlock before = save(*processor);

    // A "Parameters" root holding 100000 nested elements, far deeper than any real state.
    juce::String deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters PresetName=\"GLASS KEYS\">";
    deep << juce::String::repeatedString("<a>", 100000) << juce::String::repeatedString("</a>", 100000)
         << "</Parameters>";
    auto xml = xmlOf(before);
    // About 2.2 million characters of preset name, 200000 copies of an 11-character string, making
    // the state far larger than a real one.
    xml->setAttribute("PresetName", juce::String::repeatedString("GLASS KEYS ", 200000));
    // stateBlockFromText wraps each text as a state block; both must be refused without changing
    // anything.
    for (const juce::MemoryBlock& refused : { stateBlockFromText(deep), stateBlockFromText(xml->toString()) })
    {
        restore(*processor, refused);
        EXPECT_EQ(save(*processor), before);
        EXPECT_EQ(loadedName(*processor), "REROVEZ EVUVO");
    }

    // A long name within bounds restores the values; it names no preset, so the loaded one stays.
    xml->setAttribute("PresetName", juce::String::repeatedString("GLASS KEYS ", 5000));
    // Glide's new value shows that the state's values were applied.
    xml->getChildByAttribute("id", "Glide")->setAttribute("value", 77.0);
    restore(*processor, *xml);
    EXPECT_EQ(loadedName(*processor), "REROVEZ EVUVO");
    EXPECT_NEAR(processor->value("Glide"), 77.0f, 1.0f);
}
