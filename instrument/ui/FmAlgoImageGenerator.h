#pragma once

#include "instrument/dsp/FmAlgorithm.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Pictures of FM routings for the algorithm drop-down: the four operators as coloured boxes on a
// grid, carriers side by side in the bottom row and each modulator above what it modulates, with
// the links, the feedback loop, the carriers' output stubs and the algorithm's number below.
class FmAlgoImageGenerator
{
public:
    // One operator of a picture, in grid units (x to the right, y upwards, 0 the carriers' row).
    struct FmOperatorUI
    {
        uint64_t index = 0;
        juce::Point<float> position { -1.0f, -1.0f }; // (-1, -1) until placed
        bool hasFeedback = false;
        juce::Colour colour = Krelix::blue;
        std::vector<uint64_t> modulates;  // the operators this one modulates
        std::vector<uint64_t> modulators; // the operators that modulate this one
    };

    struct FmAlgorithmUI
    {
        uint64_t index = 0;
        std::vector<FmOperatorUI> operators;
        juce::Point<float> centre; // the mean of the four positions
    };

    // One 200 x 200 picture per algorithm, in list order, on a transparent background; the
    // picture of entry i carries the number i + 1. Message thread (it draws text).
    static std::vector<juce::Image> createImages(const std::vector<FmAlgorithm>& algorithms);

    // Where each operator sits, as the picture of the algorithm at that index draws it.
    static FmAlgorithmUI layout(const FmAlgorithm& algorithm, uint64_t index);

private:
    static juce::Image draw(const FmAlgorithmUI& algorithm);
};
