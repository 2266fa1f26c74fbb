#pragma once

#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <string>
#include <vector>

// Draws the editor's knobs and bar sliders; one instance belongs to each slider control, which
// fills the public settings after construction.
//
// A knob is a ring open at the pointer with a dot inside the opening, an arc out to the modulated
// value, and the value text (or a small image) in the middle. A bar slider is a gradient fill with
// a white outline, a thin modulation bar and the value text beside the fill's end.
//
// Paint runs at the editor's refresh rate for every visible control, so the ring, dot, modulation
// and image paths are built once and kept until the value, the bounds or the modulation change.
// Hovering or dragging changes nothing in the drawing. Message thread only.
class SliderLookAndFeel : public CommonLookAndFeel
{
public:
    // The shapes a "waveform" image morphs across, named in image names as "cos", "sin", "tri",
    // "saw" and "sqr".
    enum Oscillators
    {
        cosine = 0,
        sine,
        triangle,
        sawtooth,
        square
    };

    // Where a knob of the given bounds draws, for a vertical margin and value-font height.
    struct KnobGeometry
    {
        juce::Point<float> centre;
        int outerRadius;
        float ringRadius;
        float dotDiameter;
        // Straight below the centre before the ring is turned to the value.
        juce::Point<float> dotCentreAtRest;
        float modulationRadius;
        float modulationThickness;
        float fontHeight;
        juce::Rectangle<int> textBox;
    };
    static KnobGeometry getKnobGeometry(int x, int y, int width, int height, float verticalMargin,
                                        float valueFontHeight);

    SliderLookAndFeel() = default;
    ~SliderLookAndFeel() override = default;

    // Stores the kernel's modulated value (normalised 0..1) and whether the parameter is
    // modulated, and drops the cached paths so the next paint shows them.
    void setModulatedValue(float value, bool isModulated);

    // valueText when set; else the entry of stringValues at the value truncated towards zero ("" past
    // the list's end); else the bound parameter's display text, "" without one.
    juce::String textValue(juce::Slider& slider) const;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    // The whole slider is the slider area; the framework's text box is never used.
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    // Builds the image named by imageName (unless cached) and strokes it in the current colour.
    void drawImage(juce::Graphics&, int x, int y, int width, int height, juce::Slider&);
    // These build imagePath when it is empty and draw nothing themselves.
    void drawShape(juce::Graphics&, int x, int y, int width, int height, juce::Slider&);
    void drawWarmth(juce::Graphics&, int x, int y, int width, int height, juce::Slider&);
    void drawDoubleFilter(juce::Graphics&, int x, int y, int width, int height, juce::Slider&);
    void drawWaveForm(juce::Graphics&, int x, int y, int width, int height, juce::Slider&,
                      const std::vector<Oscillators>& oscillators, bool duty);

    // Settings, written by the owning control.
    juce::String valueText;
    // One text per whole value of the slider.
    std::vector<std::string> stringValues;
    // Knobs only: the image named imageName replaces the value text.
    bool hasImage = false;
    // A horizontal bar fills from its centre and shows a thumb; no bar with it shows a value text.
    bool isBipolar = false;
    // "shape", "warmth", "doublefilter", or "waveform" optionally followed by "|"-separated
    // oscillator names and "duty".
    std::string imageName;

    // Written through setModulatedValue.
    bool isModulated = false;
    float modulatedValue = 0.0f;

protected:
    // The drawing cache: the value and bounds the paths were built for.
    float lastValue = 0.0f;
    int lastX = 0;
    int lastY = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    // The knob's ring and dot, or a bar's fill.
    juce::Path knobPath;
    juce::Path imagePath;
    juce::Path modulationPath;

private:
    void dropCacheOnChange(juce::Slider&, int x, int y, int width, int height);
    juce::Colour dimmedWhenGrey(juce::Colour colour) const;
};
