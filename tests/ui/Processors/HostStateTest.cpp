#include "ui/Processors/PluginProcessor.h"

#include "support/AudioChecks.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class HostStateTest : public ProcessorTest
{
protected:
    juce::MemoryBlock save(TestProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation(state);
        return state;
    }

    std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    }

    void restore(TestProcessor& p, const juce::MemoryBlock& state) { p.setStateInformation(state.getData(), (int) state.getSize()); }

    void restore(TestProcessor& p, const juce::XmlElement& xml)
    {
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary(xml, state);
        restore(p, state);
    }

    juce::String loadedName(TestProcessor& p) { return p.getPresetManager()->getLoadedPresetName(); }
};
} // namespace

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
    ASSERT_EQ(xml->getNumChildElements(), (int) dsp.size());
    for (const Parameter* p : dsp)
    {
        const juce::XmlElement* child = xml->getChildByAttribute("id", p->name);
        ASSERT_NE(child, nullptr) << p->name;
        EXPECT_EQ(child->getTagName(), "PARAM");
        EXPECT_EQ((float) child->getDoubleAttribute("value"), processor->value(p->name.c_str())) << p->name;
    }
}

TEST_F(HostStateTest, AStateRoundTripsThroughAFreshInstanceWithItsPresetModifiedMarkAndSound)
{
    auto original = makeProcessor();
    original->set("Glide", 300.0f);
    original->set("PolyMode", 0.0f);
    original->set("FilterCutoff", 900.0f);
    original->set("ModWheelDestination2", 7.0f);
    const juce::MemoryBlock state = save(*original);
    EXPECT_EQ(xmlOf(state)->getStringAttribute("HasPresetBeenModified"), "1");

    auto restored = makeProcessor();
    restored->prepareToPlay(48000.0, 256);
    render(*restored, 64);
    const int clears = restored->kernel().clears;
    restore(*restored, state);

    for (const Parameter* p : original->getParameters()->getDSPParameters())
        EXPECT_EQ(restored->value(p->name.c_str()), original->value(p->name.c_str())) << p->name;
    EXPECT_EQ(loadedName(*restored), "REROVEZ EVUVO");
    EXPECT_TRUE(restored->getPresetManager()->isModified());
    EXPECT_EQ(restored->getPresetManager()->getRestoredPresetName(), "REROVEZ EVUVO");

    // The restored values reach the kernel at the next block, which starts from a cleared state.
    render(*restored, 64);
    EXPECT_EQ(restored->kernel().clears, clears + 1);
    EXPECT_EQ(restored->kernel().rampTargetOf("Glide"), restored->value("Glide"));
}

TEST_F(HostStateTest, RestoringFindsThePresetByItsUpperCaseNameWithoutReadingIt)
{
    auto processor = makeProcessor();
    auto xml = xmlOf(save(*processor));
    xml->setAttribute("PresetName", "glass keys");
    xml->setAttribute("HasPresetBeenModified", "0");
    restore(*processor, *xml);
    EXPECT_EQ(loadedName(*processor), "GLASS KEYS");
    EXPECT_FALSE(processor->getPresetManager()->isModified());
    // The values are the state's, not the preset file's.
    EXPECT_NEAR(processor->value("Volume"), -6.0f, 0.01f);
    EXPECT_EQ(processor->value("PolyMode"), 1.0f);
}

TEST_F(HostStateTest, AnUnknownPresetNameKeepsTheLoadedPresetAndAMissingFlagMeansUnmodified)
{
    auto processor = makeProcessor();
    auto xml = xmlOf(save(*processor));
    xml->setAttribute("PresetName", "No Such Preset");
    xml->removeAttribute("HasPresetBeenModified");
    xml->getChildByAttribute("id", "Glide")->setAttribute("value", 77.0);
    restore(*processor, *xml);
    EXPECT_EQ(loadedName(*processor), "REROVEZ EVUVO");
    EXPECT_FALSE(processor->getPresetManager()->isModified());
    EXPECT_NEAR(processor->value("Glide"), 77.0f, 1.0f);
}

TEST_F(HostStateTest, WithNoPresetLoadedTheStateSaysDefaultAndRestoringItLoadsTheDefaultPreset)
{
    auto processor = makeProcessor();
    PresetManager& library = *processor->getPresetManager();
    ASSERT_TRUE(library.savePresetAs("My Lead", { "lead" }));
    ASSERT_TRUE(library.setPreset("My Lead", true));
    ASSERT_TRUE(library.deletePreset(library.getLoadedPreset()));

    const juce::MemoryBlock state = save(*processor);
    EXPECT_EQ(xmlOf(state)->getStringAttribute("PresetName"), "Default");
    restore(*processor, state);
    EXPECT_EQ(loadedName(*processor), "DEFAULT");
}

TEST_F(HostStateTest, RestoringClearsTheUndoHistory)
{
    auto processor = makeProcessor();
    const juce::MemoryBlock state = save(*processor);
    processor->randomize();
    ASSERT_TRUE(processor->getUndoManager().canUndo());
    restore(*processor, state);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
    processor->undo();
    EXPECT_NEAR(processor->value("Volume"), -6.0f, 0.01f);
}

TEST_F(HostStateTest, BlocksThatAreNoStateOfOursChangeNothing)
{
    auto processor = makeProcessor();
    processor->set("Glide", 123.0f);
    const juce::MemoryBlock before = save(*processor);

    const char garbage[] = "\x21\x43\x4b\x56\xff\xff\xff\x7f not really xml";
    processor->setStateInformation(garbage, (int) sizeof(garbage));
    processor->setStateInformation(nullptr, 0);
    restore(*processor, juce::XmlElement("Foo"));
    juce::XmlElement wrongChildren("Parameters2");
    wrongChildren.createNewChildElement("PARAM")->setAttribute("id", "Glide");
    restore(*processor, wrongChildren);

    EXPECT_EQ(save(*processor), before);
    EXPECT_TRUE(processor->getPresetManager()->isModified());
}

TEST_F(HostStateTest, AParameterTheStateDoesNotNameOrGivesNoNumberForKeepsItsValue)
{
    auto processor = makeProcessor();
    processor->set("Glide", 123.0f);
    processor->set("ChorusTime", 9.0f);
    processor->set("DelayFeedback", 40.0f);
    const float glide = processor->value("Glide");

    auto xml = xmlOf(save(*processor));
    xml->removeChildElement(xml->getChildByAttribute("id", "Glide"), true);
    xml->getChildByAttribute("id", "ChorusTime")->setAttribute("value", "nan");
    xml->getChildByAttribute("id", "DelayFeedback")->setAttribute("value", "inf");
    xml->getChildByAttribute("id", "Drive")->setAttribute("value", 6.0);
    restore(*processor, *xml);

    EXPECT_EQ(processor->value("Glide"), glide);
    EXPECT_EQ(processor->value("ChorusTime"), 9.0f);
    EXPECT_EQ(processor->value("DelayFeedback"), 40.0f);
    EXPECT_EQ(processor->value("Drive"), 6.0f);
    for (const Parameter* p : processor->getParameters()->getDSPParameters())
        EXPECT_TRUE(std::isfinite(processor->value(p->name.c_str()))) << p->name;
}

TEST_F(HostStateTest, TwoInstancesKeepTheirOwnParametersPresetsAndUndoHistories)
{
    auto first = makeProcessor();
    auto second = makeProcessor();
    first->getUndoManager().beginNewTransaction();
    first->set("Glide", 200.0f);
    first->getCurrentTreeState();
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
