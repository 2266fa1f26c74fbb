#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Controls/FeedbackSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

class Parameter;

// A table of waves drawn flat or stacked, with the wave at the first parameter's live position
// drawn over it in white; the base of the wavetable and the table waveshaper windows. A press or
// a drag sets the first parameter from the height (0 at the bottom, 100 at the top) and the second
// from the width (-100 at the left, +100 at the right), the whole drag one undo step.
//
// The table belongs to its owner on the audio side: M consecutive waves of samplesPerWave floats,
// wave k's sample j at k x samplesPerWave + j, with its wave count and a flag the owner raises
// whenever either changes. Without them only the frame (and what a subclass draws flat) shows.
// Message thread only.
class StackedWavesWindow : public juce::Component
{
public:
    static constexpr int samplesPerWave = 400;

    // Every pointer stays the owner's and must outlive the window; the wave count is read again
    // whenever the flag is raised, and once at the next tick.
    void setTableData(const float* table, const int* waveCount, bool* tableChanged);
    // The tree to write to and the two parameters to follow; either may be null.
    void attach(juce::AudioProcessorValueTreeState& tree, Parameter* first, Parameter* second);
    // Both the table and the current wave are drawn again at the next tick.
    void setVisualisationMode(bool stacked);
    bool isStacked() const { return stacked; }
    // The editor's tick: notices a new table, a moved position and a changed second value.
    void update();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The rows a stacked table shows, and where they lie: k / (rows - 1) of the way through.
    int getShownWaves() const { return shownWaves; }
    // The live position as drawn: a proportion 0 to 1 of the way through the table.
    float getShownPosition() const;
    // The screen point of sample x (0 to 1 along the wave) of value y at depth z (0 front, 1 back).
    juce::Point<float> spaceToScreenCoordinates(float x, float y, float z) const;

    juce::Colour mainColour = Krelix::blue;

protected:
    StackedWavesWindow(int maximumShownWaves, bool stacked);

    // Drawn under the current wave in flat mode.
    virtual void paintFlat(juce::Graphics&) {}
    // A further change of the owner's that asks both paths to be drawn again; lowers it.
    virtual bool takeExtraChange() { return false; }
    void clearPaths();

private:
    bool hasTable() const { return table != nullptr; }
    void addWaveToPath(float position, juce::Path& path) const;
    void setFromMouse(juce::Point<float> position);

    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* firstHost = nullptr;
    juce::RangedAudioParameter* secondHost = nullptr;
    FeedbackSlot positionSource;
    FeedbackSlot secondSource;
    const float* table = nullptr;
    const int* waveCount = nullptr;
    bool* tableChanged = nullptr;
    // Raised by a mode change and by new table data, when no owner's flag may be there to raise.
    bool rebuildAsked = false;
    const int maximumShownWaves;
    int waves = 2;
    int shownWaves = 2;
    juce::Path tablePath;
    juce::Path currentWavePath;
    float cachedPosition = 0.0f;
    float cachedSecond = 0.0f;
    bool stacked;
};
