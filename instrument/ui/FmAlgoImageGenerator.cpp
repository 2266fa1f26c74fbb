#include "instrument/ui/FmAlgoImageGenerator.h"

#include "ui/LookAndFeel/KrelixFonts.h"

#include <algorithm>

namespace
{
constexpr int pictureSize = 200;
constexpr float grid = 32.0f;
constexpr float boxSize = 20.0f;
constexpr float loopSize = 16.0f; // the feedback loop's side and the output stub's length
const juce::Point<float> pictureCentre { 100.0f, 83.333336f }; // above the number's band

// The colours of the four operator sections.
juce::Colour operatorColour(uint64_t op)
{
    static const juce::Colour colours[] = { Krelix::orange, Krelix::green, Krelix::blue, Krelix::red };
    return colours[op % 4];
}

bool contains(const std::vector<uint64_t>& list, uint64_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

FmAlgoImageGenerator::FmAlgorithmUI FmAlgoImageGenerator::layout(const FmAlgorithm& algorithm, uint64_t index)
{
    FmAlgorithmUI result;
    result.index = index;
    for (uint64_t op = 0; op < FmAlgorithm::operatorCount; ++op)
    {
        result.operators.emplace_back();
        result.operators.back().index = op;
    }
    std::vector<FmOperatorUI>& ops = result.operators;

    for (uint64_t op = 0; op < FmAlgorithm::modulatedOperatorCount; ++op)
    {
        ops[op].modulators = algorithm.modulatorsOf(op);
        for (uint64_t modulator : ops[op].modulators)
            ops[modulator].modulates.push_back(op);
    }
    for (size_t k = 0; k < algorithm.carriers.size(); ++k)
        ops[algorithm.carriers[k]].position = { (float) k, 0.0f };

    // Operators are only modulated by higher ones, so every target is placed before its modulator.
    for (uint64_t i = 0; i < FmAlgorithm::operatorCount; ++i)
    {
        FmOperatorUI& op = ops[i];
        op.colour = operatorColour(i);
        op.hasFeedback = i == algorithm.feedbackOperator;
        if (op.position.y != -1.0f)
            continue;
        float sum = 0.0f;
        int depth = 0;
        for (uint64_t target : op.modulates)
            sum += ops[target].position.x;
        if (!op.modulates.empty())
            depth = (int) (ops[op.modulates.back()].position.y + 1.0f);
        // Operators that share a target are spread apart: the earlier one and its own modulators
        // move left, this one lands further right.
        for (uint64_t k = 0; k < i; ++k)
            for (uint64_t target : ops[k].modulates)
                if (contains(op.modulates, target))
                {
                    ops[k].position.x -= 0.5f;
                    for (uint64_t modulator : ops[k].modulators)
                        ops[modulator].position.x -= 0.5f;
                    sum += 0.5f;
                }
        // An operator that is neither heard nor modulates anything has no place of its own: the
        // routings have none, and such a one would sit at the left edge of the bottom row.
        const float x = op.modulates.empty() ? 0.0f : sum / (float) op.modulates.size();
        op.position = { x, (float) depth };
    }

    for (const FmOperatorUI& op : ops)
        result.centre += op.position;
    result.centre /= (float) ops.size();
    return result;
}

juce::Image FmAlgoImageGenerator::draw(const FmAlgorithmUI& algorithm)
{
    juce::Image image(juce::Image::ARGB, pictureSize, pictureSize, true);
    juce::Graphics g(image);
    const auto pixel = [&](const FmOperatorUI& op) {
        return juce::Point<float>((op.position.x - algorithm.centre.x) * grid + pictureCentre.x,
                                  (op.position.y - algorithm.centre.y) * -grid + pictureCentre.y);
    };

    juce::Path lines;
    for (const FmOperatorUI& op : algorithm.operators)
    {
        const juce::Point<float> p = pixel(op);
        for (uint64_t target : op.modulates)
        {
            lines.startNewSubPath(p);
            lines.lineTo(pixel(algorithm.operators[target]));
        }
        if (op.hasFeedback)
        {
            lines.startNewSubPath(p);
            lines.lineTo(p.x + loopSize, p.y);
            lines.lineTo(p.x + loopSize, p.y - loopSize);
            lines.lineTo(p.x, p.y - loopSize);
            lines.lineTo(p);
        }
        if (op.position.y == 0.0f)
        {
            lines.startNewSubPath(p);
            lines.lineTo(p.x, p.y + loopSize);
        }
    }
    g.setColour(juce::Colours::white);
    g.strokePath(lines, juce::PathStrokeType(10.0f / 3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The boxes cover the lines' ends.
    for (const FmOperatorUI& op : algorithm.operators)
    {
        const juce::Point<float> p = pixel(op);
        g.setColour(op.colour);
        g.fillRect(p.x - boxSize / 2, p.y - boxSize / 2, boxSize, boxSize);
    }

    g.setColour(juce::Colours::white);
    g.setFont(Krelix::getFontLight().withHeight(50.0f));
    g.drawFittedText(juce::String((int) algorithm.index + 1), juce::Rectangle<int>(0, 150, pictureSize, 50),
                     juce::Justification::centred, 1);
    return image;
}

std::vector<juce::Image> FmAlgoImageGenerator::createImages(const std::vector<FmAlgorithm>& algorithms)
{
    std::vector<juce::Image> images;
    for (size_t i = 0; i < algorithms.size(); ++i)
        images.push_back(draw(layout(algorithms[i], i)));
    return images;
}
