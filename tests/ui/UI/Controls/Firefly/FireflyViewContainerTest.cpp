/*
 * Checks a tuner read-out that turns four display values into two pitch labels and four wings. The
 * fixture builds a 400 x 120 view bound to a display parameter, show writes the values, and each
 * tick pulls them into the view. The wings' bounds, outlines and shades follow the two levels. The
 * labels' text follows the two pitches, and their layout follows the height of whatever parent
 * holds the view. Tests compare text and bounds directly and read pixels from snapshots drawn over
 * the background.
 */
#include "support/DisplayFixture.h"
#include "support/StrokeProbes.h"
#include "ui/UI/Controls/Firefly/FireflyViewContainer.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using Id = DisplayParameterList;

class FireflyViewContainerTest : public DisplayControlTest
{
protected:
    // An attached view reads the parameter's display values at each tick. With attached false the
    // view is sized but never bound, which the label test uses to expect empty text.
    std::unique_ptr<FireflyViewContainer> make(Id::Id display = Id::PitchDisplay, bool attached = true)
    {
        auto view = std::make_unique<FireflyViewContainer>(parameter<ParameterUI>(display), "");
        if (attached)
            view->attach(tree());
        view->setSize(400, 120);
        return view;
    }

    // Upper level, lower level, left pitch, right pitch.
    void show(float upper, float lower, float left, float right)
    {
        setDisplayValues(Id::PitchDisplay, { upper, lower, left, right });
    }

    // A point well inside wing index's outline, in the read-out's coordinates: the outline's point
    // (600, 300) of the design box for upper wings, (500, 650) for lower ones.
    static juce::Point<float> insideWing(const FireflyViewContainer& view, int index)
    {
        const FireflyWing& wing = view.getWing(index);
        // Design points sit in a 1000 x 1000 box scaled to the wing. For a 100 x 120 wing, the
        // upper point gives x = 60 + 1.5 = 61.5 and y = 36, and the lower one gives x = 51.5 and y
        // = 78.
        const juce::Point<float> design = index < 2 ? juce::Point<float>(600, 300) : juce::Point<float>(500, 650);
        const float w = (float) wing.getWidth();
        float x = 0.001f * w * design.x + 0.015f * w;
        // Even indices are the left wings, whose outlines are mirrored, so x is measured from the
        // right edge: in a 100-wide wing, 61.5 becomes 38.5.
        if (index % 2 == 0)
            x = w - x;
        const juce::Point<float> local(x, 0.001f * (float) wing.getHeight() * design.y);
        // This check guards the probe itself, since a point outside the outline would make the
        // colour tests meaningless.
        EXPECT_TRUE(wing.outline().contains(local)) << index;
        return local + wing.getPosition().toFloat();
    }
};
} // namespace

TEST_F(FireflyViewContainerTest, ReadsAPitchAsNoteDeviationAndFrequency)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The deviation is in semitones from the nearest note. 12 * log2(445 / 440) = 0.1956 gives
    // +0.20, and 452 Hz gives 0.4658, so +0.47. 454 Hz gives 0.5426, past half way, so it is named
    // A#4 with 0.5426 - 1 = -0.46.
    const struct
    {
        float hz;
        const char* text; // null: nothing shown
    } cases[] = {
        { 445.0f, "A4\n+0.20\n445.0Hz" },
        { 435.0f, "A4\n-0.20\n435.0Hz" },
        { 452.0f, "A4\n+0.47\n452.0Hz" },
        { 454.0f, "A#4\n-0.46\n454.0Hz" },
        // Not a pitch: note -1500, named from its pitch class and octave.
        { 0.0f, "C-126\n0.00\n0.0Hz" },
        { -20.0f, "C-126\n0.00\n-20.0Hz" },
        // No note can be named.
        { std::numeric_limits<float>::quiet_NaN(), nullptr },
        { inf, nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FireflyViewContainer::pitchText(c.hz), juce::String(c.text != nullptr ? c.text : "")) << c.hz;

    // On a note the deviation may come out a hair either side of 0: only its size is certain.
    for (const auto& [hz, name] : { std::pair { 440.0f, "A4" }, { 261.6256f, "C4" }, { 27.5f, "A0" } })
    {
        // Only the text after the last sign is compared, so -0.00 and +0.00 both pass, while the
        // note name must match exactly.
        const juce::StringArray lines = juce::StringArray::fromLines(FireflyViewContainer::pitchText(hz));
        ASSERT_EQ(lines.size(), 3) << hz;
        EXPECT_EQ(lines[0], name) << hz;
        EXPECT_TRUE(lines[1].fromLastOccurrenceOf("-", false, false).fromLastOccurrenceOf("+", false, false) == "0.00")
            << hz << ": " << lines[1];
    }
}

TEST_F(FireflyViewContainerTest, ShowsThePitchesOfDisplayValuesTwoAndThreeLeftAndRight)
{
    auto view = make();
    // Both levels are zero so only the pitches matter. The left label is expected green and
    // left-aligned, the right one blue and right-aligned.
    show(0.0f, 0.0f, 445.0f, 435.0f);
    tick(*view);
    EXPECT_EQ(view->getLabel(0).getText(), "A4\n+0.20\n445.0Hz");
    EXPECT_EQ(view->getLabel(1).getText(), "A4\n-0.20\n435.0Hz");
    EXPECT_EQ(view->getLabel(0).findColour(juce::Label::textColourId), Krelix::green);
    EXPECT_EQ(view->getLabel(1).findColour(juce::Label::textColourId), Krelix::blue);
    EXPECT_EQ(view->getLabel(0).getJustificationType(), juce::Justification(juce::Justification::left));
    EXPECT_EQ(view->getLabel(1).getJustificationType(), juce::Justification(juce::Justification::right));

    // A parameter with only the two levels, or none, or no attach: the labels stay empty.
    for (const auto& [display, attached] : { std::pair { Id::ShortDisplay, true }, { Id::NoDisplay, true },
                                             { Id::PitchDisplay, false } })
    {
        // The short display's two values are set before each view is made, so a view that wrongly
        // read them as pitches would show text. A zero wing width shows that no layout has run
        // either.
        setDisplayValues(Id::ShortDisplay, { 0.5f, 0.5f });
        auto other = make(display, attached);
        tick(*other);
        EXPECT_EQ(other->getLabel(0).getText(), "") << display;
        EXPECT_EQ(other->getLabel(1).getText(), "") << display;
        EXPECT_EQ(other->getWing(0).getWidth(), 0) << display; // not painted yet
    }
}

TEST_F(FireflyViewContainerTest, RepaintsWhenALevelChanges)
{
    auto view = make();
    show(0.0f, 0.0f, 0.0f, 0.0f);
    tick(*view);
    // Each step compares the repaint count across one tick, so only a change made since the
    // previous tick should request a repaint.
    RepaintCounter repaints(*view);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never compares equal to itself, so a NaN level looks changed on every tick and repaints
    // each time, as the last two steps expect.
    const struct
    {
        const char* name;
        float upper, lower;
        bool repaint;
    } steps[] = {
        { "unchanged", 0.0f, 0.0f, false },
        { "the upper level", 0.3f, 0.0f, true },
        { "the lower level", 0.3f, 0.6f, true },
        { "unchanged again", 0.3f, 0.6f, false },
        { "not a number", nan, 0.6f, true },
        { "still not a number: never equal", nan, 0.6f, true },
    };
    for (const auto& s : steps)
    {
        show(s.upper, s.lower, 0.0f, 0.0f);
        const int before = repaints.count;
        tick(*view);
        EXPECT_EQ(repaints.count > before, s.repaint) << s.name;
    }
}

TEST_F(FireflyViewContainerTest, TheWingsNarrowTowardTheCentreAsTheirLevelRises)
{
    // 400 wide: at level 0 each wing is a quarter of the width, the pair the middle half.
    const struct
    {
        float level;
        juce::Rectangle<int> left, right;
    } cases[] = {
        { 0.0f, { 100, 0, 99, 120 }, { 200, 0, 100, 120 } },
        { 0.5f, { 150, 0, 49, 120 }, { 200, 0, 50, 120 } },
        { 1.0f, { 199, 0, 1, 120 }, { 200, 0, 0, 120 } },
        { -1.0f, { 0, 0, 199, 120 }, { 200, 0, 200, 120 } },
        { std::numeric_limits<float>::quiet_NaN(), { 100, 0, 99, 120 }, { 200, 0, 100, 120 } },
        { 1e30f, { 199, 0, 201, 120 }, { 0, 0, 200, 120 } }, // kept inside the read-out
    };
    // The cases fit a right wing width of 100 * (1 - level) and a left one a pixel narrower, the
    // pair meeting at x = 200. Level 0.5 gives 50 and 49, level 1 gives 0 and 1, level -1 widens
    // each to reach the edges, and NaN keeps level 0's bounds.
    auto view = make();
    for (const auto& c : cases)
    {
        // Equal levels put each upper wing exactly over the lower one.
        show(c.level, c.level, 440.0f, 440.0f);
        tick(*view);
        // Painting lays out the wings, as the zero width of an unpainted view in the test above
        // shows. So the snapshot comes before the bounds are read.
        snapshotOnBackground(*view, "level " + juce::String(c.level));
        // Pairs 0 and 2 start the upper and lower pairs. With equal levels both pairs must share
        // the same left and right bounds.
        for (int pair : { 0, 2 })
        {
            EXPECT_EQ(view->getWing(pair).getBounds(), c.left) << c.level << ", wing " << pair;
            EXPECT_EQ(view->getWing(pair + 1).getBounds(), c.right) << c.level << ", wing " << pair + 1;
        }
    }
}

TEST_F(FireflyViewContainerTest, WingsPointOutwardInTheirColoursDarkerAsTheLevelRises)
{
    const struct
    {
        float upper, lower;
    } cases[] = { { 0.0f, 0.0f }, { 0.25f, 0.64f }, { -0.5f, 0.04f } };
    auto view = make();
    for (const auto& c : cases)
    {
        show(c.upper, c.lower, 445.0f, 880.0f);
        tick(*view);
        const juce::Image image =
            snapshotOnBackground(*view, "levels " + juce::String(c.upper) + " and " + juce::String(c.lower));
        // Below 0 a level keeps the colour.
        const auto shade = [](float level) { return level > 0.0f ? 1.0f - std::cos(std::sqrt(level)) : 0.0f; };
        const juce::Colour upper = Krelix::blue.darker(shade(c.upper));
        const juce::Colour lower = juce::Colours::white.darker(shade(c.lower));
        for (int index = 0; index < 4; ++index)
            EXPECT_TRUE(pixelNear(image, insideWing(*view, index), index < 2 ? upper : lower))
                << c.upper << ", " << c.lower << ", wing " << index;
        // The left wings' tips point left, the right ones' right.
        const juce::Rectangle<float> left = view->getWing(0).outline().getBounds();
        EXPECT_LT(left.getX(), (float) view->getWing(0).getWidth() * 0.1f);
        EXPECT_GT(view->getWing(1).outline().getBounds().getRight(), (float) view->getWing(1).getWidth() * 0.9f);
    }
}

TEST_F(FireflyViewContainerTest, TheLabelsTakeTheBottomQuartersSizedByTheParentsHeight)
{
    // Before the view has a parent, its own height of 120 sizes the labels: 0.18 * 120 = 21.6,
    // laid out 21 high at y 98, with the font at 0.3 of the unrounded 21.6.
    const juce::Rectangle<int> leftAlone(0, 98, 100, 21);
    auto view = make();
    EXPECT_EQ(view->getLabel(0).getBounds(), leftAlone); // laid out before it is placed: its own height
    EXPECT_EQ(view->getLabel(1).getBounds(), juce::Rectangle<int>(300, 98, 100, 21));
    EXPECT_NEAR(view->getLabel(0).getFont().getHeight(), 0.3f * 21.6f, 1e-3f);

    juce::Component section;
    section.setSize(400, 200);
    section.addAndMakeVisible(*view);
    view->setBounds(0, 0, 400, 120);
    view->resized();
    // Inside a 200-high section the parent's height rules instead: 0.18 * 200 = 36, so the labels
    // run from 84 down to the bottom at 120.
    EXPECT_EQ(view->getLabel(0).getBounds(), juce::Rectangle<int>(0, 84, 100, 36));
    EXPECT_EQ(view->getLabel(1).getBounds(), juce::Rectangle<int>(300, 84, 100, 36));
    // The section is a local declared after the view, so it is destroyed first. The view is taken
    // out of it here before that happens.
    section.removeChildComponent(view.get());
}

TEST_F(FireflyViewContainerTest, DrawsAtEachScale)
{
    // Display values are set once before the loop. Each scale then builds a fresh view inside a
    // section twice its height, whose height sizes the labels.
    show(0.2f, 0.5f, 445.0f, 330.0f);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        auto view = std::make_unique<FireflyViewContainer>(parameter<ParameterUI>(Id::PitchDisplay), "Tuner");
        view->attach(tree());
        // In a section twice its height, whose height sets the labels'.
        juce::Component section;
        section.setSize((int) (400 * scale), (int) (320 * scale));
        section.addAndMakeVisible(*view);
        view->setSize((int) (400 * scale), (int) (160 * scale));
        tick(*view);
        const juce::Image image = snapshotOnBackground(*view, "scale " + juce::String(scale));
        // Wing 1 is the right upper wing, shaded by the upper level 0.2. Wing 2 is the left lower
        // wing, shaded by 0.5.
        EXPECT_TRUE(pixelNear(image, insideWing(*view, 1), Krelix::blue.darker(1.0f - std::cos(std::sqrt(0.2f))))) << scale;
        EXPECT_TRUE(pixelNear(image, insideWing(*view, 2), juce::Colours::white.darker(1.0f - std::cos(std::sqrt(0.5f)))))
            << scale;
        EXPECT_FALSE(inkOf(image, view->getLabel(0).getBounds(), Krelix::green, Krelix::background).isEmpty()) << scale;
        EXPECT_FALSE(inkOf(image, view->getLabel(1).getBounds(), Krelix::blue, Krelix::background).isEmpty()) << scale;
        section.removeChildComponent(view.get());
    }
}
