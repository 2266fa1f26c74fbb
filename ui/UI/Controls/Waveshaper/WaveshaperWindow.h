#pragma once

#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

class Parameter;

// The transfer curve of a waveshaper, output level against input level from -1.6 to +1.6, for one
// of twelve shapes, with an optional sine ripple and, when it edits an offset, the offset as a
// line. The curves are drawn from their own formulas here: the engine's are audio code. With two
// drag parameters, dragging up raises the first (an offset in percent: 100 per output unit) and
// dragging right the second.
//
// It reads no parameters: its owner pushes the shape and the live values. Message thread.
class WaveshaperWindow : public UIView
{
public:
    enum Algorithm : int
    {
        HardClip = 0,
        SoftClip = 1,
        HyperbolicTangent = 2,
        Exponential = 3,
        SinoidFold = 4,
        PolynomialOrder2 = 5,
        PolynomialOrder3 = 6,
        PolynomialOrder4 = 7,
        PolynomialOrder5 = 8,
        Sigmoid = 9,
        Power = 10,
        Asym1 = 11,
    };

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Input and output levels from -range to +range fill the window.
    static constexpr float range = 1.6f;

    juce::AudioProcessorValueTreeState* tree = nullptr; // for the user's undo steps
    Parameter* verticalParameter = nullptr;             // null with no drag parameters
    Parameter* horizontalParameter = nullptr;
    juce::RangedAudioParameter* verticalHostParameter = nullptr; // found at attach
    juce::RangedAudioParameter* horizontalHostParameter = nullptr;
    Algorithm algorithm = HardClip;
    float offset = 0.0f;
    float strength = 1.0f;
    float depth = 0.0f;
    float period = 0.0f;

private:
    // A shaping function of the input, given the strength.
    using Shape = float (*)(float x, float strength);

    void updateGeometry();
    // The pixel position of a curve point.
    juce::Point<float> pointAt(float x, float y) const;
    // A curve over 201 inputs from -range to +range, rippled when asked.
    void drawShaped(Shape shape, bool ripple);
    void drawHardClip();
    void drawSoftClip();
    void drawHyperbolicTangent();
    void drawExponential();
    void drawSinoidFold();
    void drawPolynomialOrder2();
    void drawPolynomialOrder3();
    void drawPolynomialOrder4();
    void drawPolynomialOrder5();
    void drawSigmoid();
    void drawPower();
    void drawAsym1();
    void addCurvePoint(juce::Point<float> point);

    float centreX = 0.0f;
    float centreY = 0.0f;
    float minusOneX = 0.0f;
    float plusOneX = 0.0f;
    float minusOneY = 0.0f;
    float plusOneY = 0.0f;
    juce::Path gridPath;
    juce::Path offsetPath;
    juce::Path curvePath;
    int mouseDownX = 0;
    int mouseDownY = 0;
    float verticalAtMouseDown = 0.0f;
    float horizontalAtMouseDown = 0.0f;
};
