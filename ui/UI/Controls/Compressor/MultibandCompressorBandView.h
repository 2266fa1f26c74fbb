#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Controls/Compressor/ThresholdDrag.h"
#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

// One band of the multiband compressor on a vertical scale from -60 dB at the bottom to 0 dB at
// the top: the zone above the upper threshold and the zone below the lower one, each with its line
// and, when ratio lines are on, eight lines spaced by the zone's height over the ratio; a level
// bar and a level marker in the middle. The thresholds are dragged vertically: the one within
// 3 dB of the pointer, or both when neither is; the one dragged pushes the other so that the upper
// never ends below the lower. Message thread.
class MultibandCompressorBandView : public UIView
{
public:
    // What the band derives from its state, mute and solo; the band owns them.
    struct DisplayFlags
    {
        bool peakGrey = false;
        bool thresholdsShown = true;
        bool upperVisible = true;
        bool lowerVisible = true;
        bool thresholdsGrey = false;
        bool ratioLines = false;
    };

    using DraggedParameter = ThresholdDrag::DraggedParameter;

    explicit MultibandCompressorBandView(const DisplayFlags& flags);

    // A level in dB as its height on the scale, 0 to 1, and back (CompressorDrawing).
    static float normalizeDbValue(float decibels);
    static float ratioToDbValue(float share);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    const std::vector<DraggedParameter>& getDragged() const { return drag.getDragged(); }
    bool isUpperHovered() const { return upperHovered; }
    bool isLowerHovered() const { return lowerHovered; }

    // Copies of the band's two display values in dB: the marker's and the bar's. A band without
    // display values draws neither: its levels would read as a full-scale 0 dB.
    bool showsLevels = false;
    float markerLevel = 0.0f;
    float barLevel = 0.0f;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* lowerThreshold = nullptr; // null while unbound
    juce::RangedAudioParameter* upperThreshold = nullptr;
    juce::RangedAudioParameter* lowerRatio = nullptr; // null for a band without ratios
    juce::RangedAudioParameter* upperRatio = nullptr;
    float fillAlpha = 0.4f;
    float greyFillAlpha = 0.1f;
    juce::Colour upperFill;
    juce::Colour lowerFill;

    static constexpr int ratioLineCount = 8;

private:
    // Which thresholds a pointer at this height takes: the one it is within 3 dB of (beyond
    // counts too), else both.
    void thresholdsAt(float y, bool& upper, bool& lower) const;
    void paintZone(juce::Graphics& g, bool upper) const;

    const juce::Colour barColour = Krelix::green;
    const juce::Colour greyBarColour = Krelix::white.darker(0.4f);
    const DisplayFlags& flags;
    ThresholdDrag drag;
    bool upperHovered = false;
    bool lowerHovered = false;
};
