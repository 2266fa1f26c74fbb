/*
 * Tests the performance strip: a pitch wheel, a modulation wheel and a keyboard with keys 0 to
 * 127, laid out across the editor width. Performer stands in for the editor, recording key and
 * wheel reports as strings in order, plus raw wheel values per wheel. The fixture builds one strip
 * at scale 1 with Performer as both delegates. Host input arrives through the MIDI calls, which
 * only store values; update applies them and the next message dispatch reports them.
 */
#include "ui/UI/Performance/PerformanceView.h"

#include "support/AllocationCounter.h"
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Performance/KeyboardKeyDelegate.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The editor's side of the strip: every key and wheel report, in order, as "on 60", "pitch 0.5".
class Performer : public KeyboardKeyDelegate, public WheelViewDelegate
{
public:
    void noteOnUI(int note) override { calls.push_back("on " + std::to_string(note)); }
    void noteOffUI(int note) override { calls.push_back("off " + std::to_string(note)); }
    void onWheelValueChanged(WheelType type, float value) override
    {
        // Values print with three decimals, so a centred pitch wheel reads "pitch 0.500".
        calls.push_back((type == pitchWheel ? "pitch " : "mod ") + juce::String(value, 3).toStdString());
        // Raw values are also kept per wheel, indexed by type, for checks that need a number
        // rather than text.
        values[type].push_back(value);
    }

    // Returns the calls since the last take and empties the list, so each check sees only its own
    // reports.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::vector<float> values[2];
};

// The strip as the editor lays it out at a scale: the window's width by the keyboard's height.
juce::Rectangle<int> stripBounds(float scale)
{
    setEditorScale(scale);
    // At scale 1 this is 1400 wide and, as the first layout test checks, 81 high.
    return { 0, 0, (int) (1400.0f * scale), (int) CommonLookAndFeel::getKeyboardHeight() };
}

// Where a key's colour shows: below the black keys for a white key.
juce::Point<float> keyPoint(PerformanceView& strip, int note)
{
    KeyboardKey& key = strip.getKeyboard().getKey(note);
    const juce::Rectangle<int> bounds = key.getBounds() + strip.getKeyboard().getPosition();
    // White keys are sampled at 85% of their height, below where black keys cover them; black keys
    // are sampled at half height.
    return { (float) bounds.getCentreX(), (float) bounds.getY() + (key.getIsBlack() ? 0.5f : 0.85f) * (float) bounds.getHeight() };
}

class PerformanceViewTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Lays the strip out at scale 1 before each test; tests that loop over scales lay it out
        // again themselves.
        strip.setBounds(stripBounds(1.0f));
    }

    Performer performer;
    // Declared after performer, so the delegate is constructed before the strip and destroyed
    // after it.
    PerformanceView strip { &performer, &performer };
};
} // namespace

TEST_F(PerformanceViewTest, LaysOutTwoWheelsAndTheKeyboardAt1400)
{
    // The pitch wheel sits at x 2 and the mod wheel at 30, 4 pixels after it. The keyboard starts
    // at 58 and runs to 1398, and all three are 75 high from y 4.
    ASSERT_EQ(strip.getBounds(), juce::Rectangle<int>(0, 0, 1400, 81));
    EXPECT_EQ(strip.getPitchWheel().getBounds(), juce::Rectangle<int>(2, 4, 24, 75));
    EXPECT_EQ(strip.getModWheel().getBounds(), juce::Rectangle<int>(30, 4, 24, 75));
    EXPECT_EQ(strip.getKeyboard().getBounds(), juce::Rectangle<int>(58, 4, 1340, 75));
    EXPECT_EQ(strip.getKeyboard().getWhiteKeyCount(), 75);
    // Middle C, the C# above it and the last key, G9.
    EXPECT_EQ(strip.getKeyboard().getKey(60).getBounds(), juce::Rectangle<int>(625, 0, 17, 75));
    EXPECT_EQ(strip.getKeyboard().getKey(61).getBounds(), juce::Rectangle<int>(634, 0, 17, 48));
    EXPECT_EQ(strip.getKeyboard().getKey(127).getBounds(), juce::Rectangle<int>(1322, 0, 17, 75));
}

TEST_F(PerformanceViewTest, KeysFollowTheStripAtEveryEditorSize)
{
    for (float scale : editorScales)
    {
        strip.setBounds(stripBounds(scale));
        const int w = strip.getKeyboard().getWidth();
        const int h = strip.getKeyboard().getHeight();
        // The keyboard's x is a 2-pixel margin plus two steps of 2% of the strip width: at 1400
        // that is 2 + 2·28 = 58.
        EXPECT_EQ(strip.getKeyboard().getX(), 2 + 2 * (int) (0.02f * (float) strip.getWidth())) << scale;
        int whites = 0;
        for (int note = 0; note < KeyboardView::keyCount; ++note)
        {
            const KeyboardKey& key = strip.getKeyboard().getKey(note);
            ASSERT_EQ(key.getNote(), note);
            // Black keys as wide as white keys, centred on the boundary between their neighbours.
            const juce::Rectangle<int> expected =
                key.getIsBlack() ? juce::Rectangle<int>((2 * whites - 1) * w / 150, 0, w / 75, (int) (0.65f * (float) h))
                                 : juce::Rectangle<int>(whites * w / 75, 0, w / 75, h);
            EXPECT_EQ(key.getBounds(), expected) << "scale " << scale << ", note " << note;
            // whites counts the white keys before the next note.
            whites += key.getIsBlack() ? 0 : 1;
        }
    }
}

TEST_F(PerformanceViewTest, BlackKeysLieOnTopOfTheWhiteKeys)
{
    KeyboardView& keyboard = strip.getKeyboard();
    // Notes 1, 61, 70 and 123 are black keys with white keys on both sides.
    for (int note : { 1, 61, 70, 123 })
    {
        const juce::Rectangle<int> black = keyboard.getKey(note).getBounds();
        // Both halves of a black key overlap a white neighbour; the black key takes the point.
        EXPECT_EQ(keyboard.getComponentAt(black.getX() + 2, 10), &keyboard.getKey(note)) << note;
        EXPECT_EQ(keyboard.getComponentAt(black.getRight() - 2, 10), &keyboard.getKey(note)) << note;
        // Below it, its neighbours.
        EXPECT_EQ(keyboard.getComponentAt(black.getX() + 2, black.getBottom() + 5), &keyboard.getKey(note - 1)) << note;
        EXPECT_EQ(keyboard.getComponentAt(black.getRight() - 2, black.getBottom() + 5), &keyboard.getKey(note + 1)) << note;
    }
}

TEST_F(PerformanceViewTest, APressedKeyPlaysItsNoteUntilReleased)
{
    TestWindow window(strip);
    const juce::Point<float> middleC = keyPoint(strip, 60);

    // press keeps the button down, so the held state can be checked before release.
    window.press(middleC);
    EXPECT_EQ(performer.take(), std::vector<std::string> { "on 60" });
    EXPECT_TRUE(strip.getKeyboard().getKey(60).getIsPlaying());
    EXPECT_TRUE(pixelNear(snapshot(strip, "middle-c-held"), middleC, Krelix::blue));
    window.release();
    EXPECT_EQ(performer.take(), std::vector<std::string> { "off 60" });
    EXPECT_FALSE(strip.getKeyboard().getKey(60).getIsPlaying());

    // Dragging across the keys plays nothing new: the pressed key gets the release.
    window.dragFrom(middleC, keyPoint(strip, 67));
    EXPECT_EQ(performer.take(), (std::vector<std::string> { "on 60", "off 60" }));

    // Where a black key overlaps a white one, the black key plays.
    const juce::Rectangle<int> black = strip.getKeyboard().getKey(61).getBounds() + strip.getKeyboard().getPosition();
    // Two pixels inside C#'s left edge and 10 below its top, where it overlaps C.
    window.click({ (float) black.getX() + 2.0f, (float) black.getY() + 10.0f });
    EXPECT_EQ(performer.take(), (std::vector<std::string> { "on 61", "off 61" }));
}

TEST_F(PerformanceViewTest, AKeyHeldWhenTheStripGoesIsReleased)
{
    TestWindow window(strip);
    window.press(keyPoint(strip, 48));
    // releasePointer ends the held key as if the pointer had been let go, reporting its note off.
    strip.getKeyboard().releasePointer();
    EXPECT_EQ(performer.take(), (std::vector<std::string> { "on 48", "off 48" }));
    // Nothing else is held.
    strip.getKeyboard().releasePointer();
    EXPECT_TRUE(performer.take().empty());
}

TEST_F(PerformanceViewTest, KeysShowHoverMarksAndNotes)
{
    struct Case
    {
        const char* name;
        int note;
        bool hovered, special, playing, alternative;
        juce::Colour expected;
    };
    // The mark colour is given per case through setSpecialKeys, as a single group.
    const juce::Colour mark = Krelix::green;
    // Hover darkens white keys and brightens black keys by 0.4, and brightens a marked key by 0.2.
    // A playing key is blue, or the mark darkened by 0.35 when marked. A note in the second colour
    // shows orange over both.
    const Case cases[] = {
        { "white", 62, false, false, false, false, Krelix::white },
        { "black", 63, false, false, false, false, juce::Colours::black },
        { "white hovered", 64, true, false, false, false, Krelix::white.darker(0.4f) },
        { "black hovered", 66, true, false, false, false, juce::Colours::black.brighter(0.4f) },
        { "marked", 67, false, true, false, false, mark },
        { "marked hovered", 69, true, true, false, false, mark.brighter(0.2f) },
        { "playing", 71, false, false, true, false, Krelix::blue },
        { "black playing", 70, false, false, true, false, Krelix::blue },
        { "marked playing", 72, false, true, true, false, mark.darker(0.35f) },
        { "second colour wins", 74, false, true, true, true, Krelix::orange },
    };
    TestWindow window(strip);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeyboardKey& key = strip.getKeyboard().getKey(c.note);
        // Moving to (1,1) takes the pointer off the key in the unhovered cases.
        window.move(c.hovered ? keyPoint(strip, c.note) : juce::Point<float>(1.0f, 1.0f));
        // An empty group clears the mark left by the previous case.
        strip.setSpecialKeys({ { c.special ? std::vector<int> { c.note } : std::vector<int> {}, mark } });
        if (c.playing)
            key.noteOn(false);
        if (c.alternative)
            key.noteOn(true);
        // In place, so that the pointer stays over it: the strip draws no background of its own.
        EXPECT_TRUE(pixelNear(snapshot(strip, c.name), keyPoint(strip, c.note), c.expected));
        // Both notes go off so that the next case starts from a silent key.
        key.noteOff(false);
        key.noteOff(true);
    }
}

TEST_F(PerformanceViewTest, MarkedKeysAreRedUnlessGivenAColour)
{
    // A plain list of notes marks those keys in red.
    strip.setSpecialKeys(std::vector<int> { 60, 61 });
    const juce::Image red = snapshotOnBackground(strip, "marked-red");
    EXPECT_TRUE(pixelNear(red, keyPoint(strip, 60), Krelix::red));
    EXPECT_TRUE(pixelNear(red, keyPoint(strip, 61), Krelix::red));

    // Each new set replaces the last.
    strip.setSpecialKeys({ { { 64 }, Krelix::mauve }, { { 65 }, Krelix::yellow } });
    const juce::Image groups = snapshotOnBackground(strip, "marked-groups");
    // Keys 60 and 61 are back to white and black, since the new groups replaced them.
    EXPECT_TRUE(pixelNear(groups, keyPoint(strip, 60), Krelix::white));
    EXPECT_TRUE(pixelNear(groups, keyPoint(strip, 61), juce::Colours::black));
    EXPECT_TRUE(pixelNear(groups, keyPoint(strip, 64), Krelix::mauve));
    EXPECT_TRUE(pixelNear(groups, keyPoint(strip, 65), Krelix::yellow));
}

TEST_F(PerformanceViewTest, ThePitchWheelSpringsBackAndTheModulationWheelStays)
{
    WheelView& pitch = strip.getPitchWheel();
    WheelView& mod = strip.getModWheel();
    EXPECT_EQ(pitch.getSlider().getValue(), 0.5);
    EXPECT_EQ(mod.getSlider().getValue(), 0.0);

    TestWindow window(strip);
    const juce::Rectangle<float> p = pitch.getBounds().toFloat();
    // Dragging from the centre up to 20% of the height bends the pitch wheel above 0.7 while it is
    // held.
    window.dragFrom(p.getCentre(), { p.getCentreX(), p.getY() + 0.2f * p.getHeight() });
    ASSERT_FALSE(performer.values[WheelViewDelegate::pitchWheel].empty());
    EXPECT_GT(performer.values[WheelViewDelegate::pitchWheel].back(), 0.7f) << "bent up while dragged";
    performer.take();
    // Letting go resets the pitch wheel; that report arrives only once pending messages are
    // dispatched.
    dispatchPendingMessages();
    EXPECT_EQ(performer.take(), std::vector<std::string> { "pitch 0.500" }) << "let go: back in the middle";
    EXPECT_EQ(pitch.getSlider().getValue(), 0.5);

    const juce::Rectangle<float> m = mod.getBounds().toFloat();
    // Dragging 20 pixels above the mod wheel clamps it at 1, and it stays there after release.
    window.dragFrom(m.getCentre(), { m.getCentreX(), m.getY() - 20.0f });
    dispatchPendingMessages();
    EXPECT_EQ(performer.calls.back(), "mod 1.000") << "pushed past the top";
    EXPECT_EQ(mod.getSlider().getValue(), 1.0);
}

TEST_F(PerformanceViewTest, HostWheelsMoveAtTheNextTickAndAreReportedOnce)
{
    strip.pitchWheelMIDI(0.25f);
    strip.modWheelMIDI(0.0f);
    strip.modWheelMIDI(0.75f); // the latest value between two ticks is the one shown
    // Stored host values do not move the sliders until update.
    EXPECT_EQ(strip.getPitchWheel().getSlider().getValue(), 0.5);
    dispatchPendingMessages();
    // Dispatching before update reports nothing.
    EXPECT_TRUE(performer.take().empty());

    // update applies the stored pitch and the latest mod value to the sliders.
    strip.update();
    EXPECT_EQ(strip.getPitchWheel().getSlider().getValue(), 0.25);
    EXPECT_EQ(strip.getModWheel().getSlider().getValue(), 0.75);
    // Reported as a move by hand would be, after the tick.
    EXPECT_TRUE(performer.take().empty());
    dispatchPendingMessages();
    EXPECT_EQ(performer.take(), (std::vector<std::string> { "pitch 0.250", "mod 0.750" }));

    // A second update with no new host values moves nothing and reports nothing.
    strip.update();
    dispatchPendingMessages();
    EXPECT_TRUE(performer.take().empty()) << "nothing new: nothing moves";
}

TEST_F(PerformanceViewTest, TheAudioThreadsCallsOnlyStore)
{
    RepaintCounter repaints(strip);
    {
        // The allocation counter covers only the MIDI calls, which the audio thread makes, and
        // none of them may allocate.
        AllocationCounter allocations;
        strip.noteOnMIDI(60, false);
        strip.noteOnMIDI(61, true);
        strip.noteOffMIDI(60, false);
        strip.pitchWheelMIDI(0.1f);
        strip.modWheelMIDI(0.9f);
        EXPECT_EQ(allocations.count(), 0u);
    }
    // No repaint is requested and nothing is reported, since no update ran.
    EXPECT_EQ(repaints.count, 0);
    dispatchPendingMessages();
    EXPECT_TRUE(performer.take().empty());
}

TEST_F(PerformanceViewTest, NotesOutsideTheKeyboardAreIgnored)
{
    RepaintCounter repaints(strip);
    // Notes below 0 or at 128 and above, down to the smallest int, are dropped for both note on
    // and note off.
    for (int note : { -1, 128, 1000, std::numeric_limits<int>::min() })
    {
        strip.noteOnMIDI(note, false);
        strip.noteOffMIDI(note, true);
    }
    // Even after update, nothing repaints and no key plays.
    strip.update();
    EXPECT_EQ(repaints.count, 0);
    for (int note = 0; note < KeyboardView::keyCount; ++note)
        EXPECT_FALSE(strip.getKeyboard().getKey(note).getIsPlaying()) << note;
}

TEST_F(PerformanceViewTest, Gallery)
{
    for (float scale : editorScales)
    {
        strip.setBounds(stripBounds(scale));
        // At each scale the snapshot shows a marked key, two notes in the first colour, one in the
        // second, and the mod wheel at full.
        strip.setSpecialKeys(std::vector<int> { 36 });
        strip.noteOnMIDI(60, false);
        strip.noteOnMIDI(63, false);
        strip.noteOnMIDI(67, true);
        strip.modWheelMIDI(1.0f);
        strip.update();
        const juce::Image image = snapshotOnBackground(strip, "scale-" + juce::String(scale));
        EXPECT_TRUE(pixelNear(image, keyPoint(strip, 60), Krelix::blue));
        EXPECT_TRUE(pixelNear(image, keyPoint(strip, 63), Krelix::blue));
        EXPECT_TRUE(pixelNear(image, keyPoint(strip, 67), Krelix::orange));
        EXPECT_TRUE(pixelNear(image, keyPoint(strip, 36), Krelix::red));
        // The pitch wheel's thumb in the middle, the modulation wheel's at the top.
        const juce::Rectangle<int> pitch = strip.getPitchWheel().getBounds();
        const juce::Rectangle<int> mod = strip.getModWheel().getBounds();
        const juce::Colour thumb = Krelix::blue.darker(0.1f);
        EXPECT_TRUE(pixelNear(image, pitch.toFloat().getCentre(), thumb));
        // The modulation wheel's thumb is checked a tenth of the way down from its top, while its
        // centre shows only the faint track.
        EXPECT_TRUE(pixelNear(image, { mod.toFloat().getCentreX(), (float) mod.getY() + 0.1f * (float) mod.getHeight() }, thumb));
        EXPECT_TRUE(pixelNear(image, mod.toFloat().getCentre(), onBackground(Krelix::blue.withAlpha(0.2f))));
    }
}
