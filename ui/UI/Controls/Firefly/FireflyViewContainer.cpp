/*
 * Shows two live pitches as text labels and sizes four wings by two live levels. All of them are
 * read from one feedback slot, found by the parameter's id at attach. update runs on the editor
 * tick: it rewrites a label only when its pitch changed and repaints only when a level changed.
 * paint then hands each wing its level and bounds from the stored levels, and resized places the
 * labels in the bottom corners, sized from the parent's height.
 */
#include "ui/UI/Controls/Firefly/FireflyViewContainer.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/UI/MusicUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t levelCount = 2;
constexpr size_t valueCount = 4; // the levels, then the pitches
} // namespace

FireflyViewContainer::FireflyViewContainer(ParameterUI* parameter, std::string title)
    : UIContainer(parameter, std::move(title)), font(Krelix::getFontLight())
{
    updatesOnTimer = true;
    leftLabel.setColour(juce::Label::textColourId, Krelix::green);
    leftLabel.setJustificationType(juce::Justification::left);
    rightLabel.setColour(juce::Label::textColourId, Krelix::blue);
    rightLabel.setJustificationType(juce::Justification::right);
    addAndMakeVisible(leftLabel);
    addAndMakeVisible(rightLabel);
    // Each wing's index decides its pair and its side in paint.
    for (size_t i = 0; i < wings.size(); ++i)
    {
        wings[i] = std::make_unique<FireflyWing>();
        wings[i]->index = (int) i;
        addAndMakeVisible(*wings[i]);
    }
}

void FireflyViewContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // Without a parameter the slot stays empty, and update shows nothing.
    if (parameter != nullptr)
        values = FeedbackSlot::find(tree, parameter->id);
}

juce::String FireflyViewContainer::pitchText(float frequency)
{
    // No note can be named for it, and rounding it to a note number would be undefined.
    if (!std::isfinite(frequency))
        return {};
    // For 445 Hz the note is about 69.196, the nearest is 69 and the deviation is +0.20. A plus is
    // added by hand only for positive deviations, since a negative number already prints its
    // minus.
    const float note = KrelixDSP::pitchFromFrequency(frequency);
    const long nearest = std::lround(note);
    const float deviation = note - (float) nearest;
    return MusicUtils::noteNumberToNoteName((int) nearest) + "\n" + (deviation > 0.0f ? "+" : "")
         + juce::String(deviation, 2) + "\n" + juce::String(frequency, 1) + "Hz";
}

void FireflyViewContainer::update()
{
    // Pitches need all four values; with only two, only the levels below are refreshed.
    if (values.size() >= valueCount)
    {
        juce::Label* labels[] = { &leftLabel, &rightLabel };
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const float pitch = values.value(levelCount + channel);
            // A NaN never equals itself: it always counts as a change.
            if (pitch == pitches[channel])
                continue;
            pitches[channel] = pitch;
            // The text is set only on change, so the labels are not rewritten every tick.
            labels[channel]->setText(pitchText(pitch), juce::dontSendNotification);
        }
    }
    if (values.size() >= levelCount)
    {
        bool changed = false;
        for (size_t i = 0; i < levelCount; ++i)
        {
            const float level = values.value(i);
            // A NaN level is stored too, and paint draws it as 0.
            if (!(level == levels[i]))
            {
                levels[i] = level;
                changed = true;
            }
        }
        if (changed)
            repaint();
    }
}

void FireflyViewContainer::resized()
{
    UIContainer::resized();
    // The labels' height follows the section the read-out sits in; a read-out laid out before it
    // is placed anywhere takes its own height instead.
    const juce::Component* parent = getParentComponent();
    const float x = 0.18f * (float) (parent != nullptr ? parent->getHeight() : getHeight());
    const int w = getWidth();
    const int h = getHeight();
    // Each label takes a quarter of the width in a bottom corner and is x tall: with a 200-pixel
    // parent, x is 36 and the font height 10.8.
    leftLabel.setBounds(0, (int) ((float) h - x), w / 4, (int) x);
    rightLabel.setBounds(3 * w / 4, (int) ((float) h - x), w / 4, (int) x);
    font = font.withHeight(0.3f * x);
    leftLabel.setFont(font);
    rightLabel.setFont(font);
}

void FireflyViewContainer::paint(juce::Graphics&)
{
    const float width = (float) getWidth();
    const int height = getHeight();
    // Whole pixels inside the read-out: a level far outside 0..1 cannot overflow the conversion.
    const auto pixel = [width](float x) { return (int) std::clamp(x, 0.0f, width); };
    for (auto& wing : wings)
    {
        // Wings 0 and 1 follow the first level, 2 and 3 the second.
        const float raw = levels[wing->index < 2 ? 0 : 1];
        const float level = std::isnan(raw) ? 0.0f : raw;
        wing->level = level;
        wing->alternativeColour = false;
        const bool left = wing->index % 2 == 0;
        // A left wing runs from a quarter of the width, moved in by the level, to just left of the
        // centre; a right wing mirrors it from the centre. On a 400-pixel read-out at level 0.5,
        // the left wing spans 150 to 199 and the right 200 to 250, so a higher level narrows both.
        const int a = left ? pixel(0.25f * width * level + 0.25f * width) : pixel(0.25f * width * (1.0f - level) + 0.5f * width);
        const int b = left ? pixel(0.5f * width - 1.0f) : pixel(0.5f * width);
        // min and abs keep the width non-negative when a level above 1 makes the ends cross.
        wing->setBounds(std::min(a, b), 0, std::abs(b - a), height);
    }
}
