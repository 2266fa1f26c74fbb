/*
 * Checks the plumbing between controls and the processor. Feedback slots read the kernel's display
 * values by parameter id. A pending value hands over the latest stored value once. A setter writes
 * host parameters by their type and records user edits as undo steps.
 */
#include "support/ControlFixture.h"
#include "support/FakeProcessor.h"
#include "instrument/dsp/FmParameterList.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/PendingValue.h"

#include <thread>

using ControlPlumbing = ControlTest;

TEST_F(ControlPlumbing, FeedbackSlotsReadTheKernelsDisplayValuesByParameterId)
{
    const int32_t attack = parameter("Operator1AmpAttack")->id;
    // Both lookups use the parameter's numeric id in the tree. An amplitude attack has one display
    // value, and the Peak display parameter has two.
    const FeedbackSlot slot = FeedbackSlot::find(tree(), attack);
    ASSERT_TRUE(slot.exists());
    EXPECT_EQ(slot.size(), 1u);
    EXPECT_EQ(FeedbackSlot::findKernel(tree(), attack), &kernel());

    // A value written into the kernel reads straight back through the slot, and an index past its
    // single value reads 0.
    kernel().setFeedbackValue(attack, 0, 0.25f);
    EXPECT_EQ(slot.value(), 0.25f);
    EXPECT_EQ(slot.value(1), 0.0f);
    EXPECT_FALSE(slot.isModulated());

    const FeedbackSlot peak = FeedbackSlot::find(tree(), parameter<ParameterUI>("Peak")->id);
    EXPECT_EQ(peak.size(), 2u);
}

TEST_F(ControlPlumbing, FeedbackSlotsAreEmptyWhereTheKernelKeepsNone)
{
    // This processor is built on FmParameterList, so even an id the plug-in knows finds nothing in
    // its tree.
    FakeProcessor notOurs(std::make_unique<FmParameterList>());
    const struct
    {
        const char* name;
        juce::AudioProcessorValueTreeState& tree;
        int32_t id;
    } cases[] = {
        { "a parameter without display values", tree(), parameter("Volume")->id },
        { "an id outside the list", tree(), 183 },
        { "a negative id", tree(), -1 },
        { "a processor that is not the plug-in's", notOurs.tree, parameter("Operator1AmpAttack")->id },
    };
    for (const auto& c : cases)
    {
        const FeedbackSlot slot = FeedbackSlot::find(c.tree, c.id);
        EXPECT_EQ(FeedbackSlot::findKernel(c.tree, c.id), nullptr) << c.name;
        EXPECT_FALSE(slot.exists()) << c.name;
        EXPECT_EQ(slot.size(), 0u) << c.name;
        EXPECT_EQ(slot.value(), 0.0f) << c.name;
        EXPECT_FALSE(slot.isModulated()) << c.name;
    }
}

TEST(PendingValue, HandsTheLatestValueOverOnce)
{
    PendingValue<float> pending;
    float value = -1.0f;
    EXPECT_FALSE(pending.take(value));

    // Stores overwrite each other, so only 2 is taken. A take empties the value until the next
    // store, which here comes from another thread.
    pending.store(1.0f);
    pending.store(2.0f);
    ASSERT_TRUE(pending.take(value));
    EXPECT_EQ(value, 2.0f);
    EXPECT_FALSE(pending.take(value));

    std::thread([&] { pending.store(3.0f); }).join();
    ASSERT_TRUE(pending.take(value));
    EXPECT_EQ(value, 3.0f);
}

TEST_F(ControlPlumbing, SetterWritesEachKindOfHostParameterThroughItsOwnType)
{
    const struct
    {
        const char* name;
        float written;
        float stored;
    } cases[] = {
        { "ArpeggiatorGate", 37.5f, 37.5f },    // float
        { "PitchBend", 6.5f, 7.0f },            // integer: halves away from zero
        { "ArpeggiatorOctaveRange", 2.49f, 2.0f },
        { "PolyMode", 0.0f, 0.0f },             // on/off
        { "PolyMode", 1.0f, 1.0f },
        { "PolyMode", 0.5f, 1.0f },
        { "PolyMode", -0.49f, 0.0f },
    };
    // Each kind rounds by its type. Integers round halves away from zero, so 6.5 becomes 7 and
    // 2.49 becomes 2. On/off parameters turn on from 0.5, so -0.49 stays off. The kernel holds the
    // same value, and no host gesture is opened.
    for (const auto& c : cases)
    {
        HostRecorder host(processor->host(c.name));
        ParameterSetter::assign(processor->host(c.name), c.written);
        EXPECT_EQ(processor->value(c.name), c.stored) << c.name << " " << c.written;
        EXPECT_EQ(kernel().getParameter(parameter(c.name)->id), c.stored) << c.name << " " << c.written;
        EXPECT_EQ(host.gestureStarts, 0) << c.name;
    }
}

TEST_F(ControlPlumbing, EveryUserEditIsAnUndoStepOfItsOwnUnlessItContinuesOne)
{
    juce::RangedAudioParameter& gate = processor->host("ArpeggiatorGate");
    // Each of these calls is an undo step of its own. The PolyMode edit, passed false, joins the
    // second step.
    ParameterSetter::setByUser(tree(), gate, 10.0f);
    ParameterSetter::setByUser(tree(), gate, 20.0f);
    ParameterSetter::setByUser(tree(), processor->host("PolyMode"), 0.0f, false);
    // The host's own change is no undo step.
    processor->set("VelocityFiltersLevel", 30.0f);
    const float hostValue = processor->value("VelocityFiltersLevel");

    // The first undo takes back the gate's 20 and the PolyMode edit together but leaves the host's
    // change. The second returns the gate to its initial 50.
    processor->undo();
    EXPECT_EQ(processor->value("ArpeggiatorGate"), 10.0f);
    EXPECT_EQ(processor->value("PolyMode"), 1.0f);
    EXPECT_EQ(processor->value("VelocityFiltersLevel"), hostValue);
    processor->undo();
    EXPECT_EQ(processor->value("ArpeggiatorGate"), 50.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}
