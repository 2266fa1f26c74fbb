/*
 * Holds the state of one threshold drag between press and release. begin records each threshold's
 * starting height as a share of the scale. moveTo offsets all of them by the pointer's travel,
 * writes them back in dB and keeps the upper and lower pair in order. Without a tree nothing is
 * recorded or written.
 */
#include "ui/UI/Controls/Compressor/ThresholdDrag.h"

#include "ui/UI/Controls/Compressor/CompressorDrawing.h"
#include "ui/UI/Controls/ParameterSetter.h"

float ThresholdDrag::valueOf(const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1(parameter.getValue());
}

float ThresholdDrag::normalise(float decibels)
{
    return CompressorDrawing::normalizeDbValue(decibels);
}

void ThresholdDrag::begin(juce::AudioProcessorValueTreeState* valueTree, float level,
                          const std::vector<juce::RangedAudioParameter*>& thresholds,
                          juce::RangedAudioParameter* upperThreshold, juce::RangedAudioParameter* lowerThreshold)
{
    tree = valueTree;
    upper = upperThreshold;
    lower = lowerThreshold;
    levelAtMouseDown = level;
    dragged.clear();
    if (tree == nullptr)
        return;
    // Opened before any value is written, so every write in moveTo belongs to this step.
    ParameterSetter::beginNewStep(*tree);
    for (juce::RangedAudioParameter* threshold : thresholds)
        if (threshold != nullptr)
            dragged.push_back({ threshold, normalise(valueOf(*threshold)) });
}

void ThresholdDrag::moveTo(float level)
{
    if (tree == nullptr)
        return;
    const float moved = level - levelAtMouseDown;
    for (const DraggedParameter& entry : dragged)
    {
        ParameterSetter::setByUser(*tree, *entry.parameter,
                                   CompressorDrawing::ratioToDbValue(moved + entry.valueAtMouseDown), false);
        if (upper == nullptr || lower == nullptr)
            continue;
        // The other threshold is set to the value the moved one now reports, so the pair meets
        // rather than crosses.
        if (entry.parameter == upper && valueOf(*upper) < valueOf(*lower))
            ParameterSetter::setByUser(*tree, *lower, valueOf(*upper), false);
        else if (entry.parameter == lower && valueOf(*lower) > valueOf(*upper))
            ParameterSetter::setByUser(*tree, *upper, valueOf(*lower), false);
    }
}
