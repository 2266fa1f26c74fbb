#pragma once

#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/Firefly/FireflyWing.h"
#include "ui/UI/Controls/UIContainer.h"

#include <array>
#include <memory>
#include <string>

class ParameterUI;

// The pitch read-out (control kind 25): two live pitches as note name, deviation and frequency,
// left and right along the bottom, between two pairs of wings whose width and shade follow two
// live levels. All four are display values of one display-only parameter: 0 and 1 the levels of
// the upper and the lower pair, 2 and 3 the left and the right pitch in Hz. A parameter with fewer
// values shows only what it has: levels from two values, pitches from four. Refreshed on every
// editor tick; it listens to nothing.
class FireflyViewContainer : public UIContainer
{
public:
    FireflyViewContainer(ParameterUI* parameter, std::string title);

    // Places the wings from the levels; draws nothing itself.
    void paint(juce::Graphics& g) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void update() override;

    // "A4\n+0.20\n445.0Hz" for 445 Hz; empty for a frequency that is not a number or infinite.
    static juce::String pitchText(float frequency);

    // 0 left, 1 right.
    const juce::Label& getLabel(int channel) const { return channel == 0 ? leftLabel : rightLabel; }
    const FireflyWing& getWing(int index) const { return *wings[(size_t) index]; }

private:
    FeedbackSlot values; // empty until attached and for a parameter without display values
    juce::Label leftLabel;
    juce::Label rightLabel;
    juce::Font font;
    float levels[2] = { 0.0f, 0.0f };
    float pitches[2] = { 0.0f, 0.0f };
    // 0 upper left, 1 upper right, 2 lower left, 3 lower right.
    std::array<std::unique_ptr<FireflyWing>, 4> wings;
};
