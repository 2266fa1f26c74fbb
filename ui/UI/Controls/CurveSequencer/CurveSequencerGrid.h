#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class CurveSequencerStep;
class Parameter;

// The front layer of the curve sequencer: guide lines with their labels, step dividers and the
// frame, drawn over the steps, and the mouse. A press and drag paints levels onto the steps it
// crosses (snapped to the nearest guide line while snap is on); in the footer band a tap cycles
// a step's curve type and a drag copies the pressed step's type. A whole press is one undo step.
class CurveSequencerGrid : public juce::Component
{
public:
    // A guide line at a level (0 to 1 in the steps' scale), with its label at the right end.
    struct Line
    {
        float value = 0.0f;
        juce::String label;
        bool labelBelow = false; // false: just above the line
        float alpha = 0.4f;      // drawn at 0.8 of it
    };

    CurveSequencerGrid();
    ~CurveSequencerGrid() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The active steps, 1 to 16.
    void setLength(int newLength);
    // The vertical zoom of the guide lines around the reference value.
    void setAmount(float newAmount);
    void setLines(std::vector<Line> newLines);
    // The level the guide lines are scaled around.
    void setReferenceValue(float newReference);
    void setIsGrey(bool grey);
    // Any thread: read by the next press or drag.
    void setSnap(bool shouldSnap) { snap.store(shouldSnap, std::memory_order_relaxed); }

    bool isTouchingFooter(juce::Point<int> point) const;
    // The active step under a point, clamped to the first and last.
    int getTouchIndex(juce::Point<int> point) const;
    // The parameter under the pointer: the step's curve type in the footer band, else its level.
    Parameter* getParameterForTouchEvent(const juce::MouseEvent& event);

    const std::vector<Line>& getLines() const { return lines; }
    const juce::Label* getLabel(size_t index) const { return index < labels.size() ? labels[index].get() : nullptr; }
    float getBodyHeight() const { return (float) getHeight() * stepHeightRatio; }

    juce::AudioProcessorValueTreeState* tree = nullptr; // for the user's undo steps
    float stepHeightRatio = 0.88f;
    std::vector<CurveSequencerStep*> steps; // owned by the sequencer

private:
    // The height of a guide line in the grid.
    float lineY(const Line& line) const;
    // Labels follow the lines, which move with the size, reference and amount.
    void layoutLabels();
    void addLabel();

    std::atomic<bool> snap { false };
    float referenceValue = 1.0f;
    bool isGrey = false;
    int length = 16;
    float amount = 1.0f;
    juce::Point<int> mouseDownPosition;
    bool touchingFooter = false;
    int downIndex = -1;
    std::vector<Line> lines;
    bool allLinesSameAlpha = false;
    std::vector<std::unique_ptr<juce::Label>> labels; // label i shows line i's; never fewer than lines
    juce::Font labelFont;
};
