/*
 * Draws a phaser's notches inside a lens-shaped frame over a pitch-scaled frequency grid, and lets
 * a horizontal drag retune the frequency parameter. The setters store the notch count, bar width,
 * opacity and the pointers to both channels' centres and spreads, then repaint. paint reads
 * through those pointers each time. A drag writes nothing until attach has found the frequency
 * parameter. mouseDown opens an undo step and records the start pitch, and each drag write
 * continues that step.
 */
#include "ui/UI/Controls/Phaser/PhaserViewContainer.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <algorithm>
#include <cmath>

PhaserViewContainer::PhaserViewContainer(Parameter* parameter, Parameter* frequency, std::string title)
    : UIContainer(parameter, std::move(title)), frequency(frequency)
{
}

void PhaserViewContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    tree = &newTree;
    // Without a frequency parameter, frequencyHost stays null and presses and drags are ignored.
    if (frequency != nullptr)
        frequencyHost = newTree.getParameter(frequency->name);
}

float PhaserViewContainer::axisPosition(float pitch)
{
    // Maps the note range to 0 to 1. Pitches outside the range land outside it; the grid clamps
    // them and the notches drop them.
    return (pitch - (float) lowestNote) / (float) (highestNote - lowestNote);
}

void PhaserViewContainer::setNotchesCount(int count)
{
    // An unchanged count skips the repaint.
    if (count == notchesCount)
        return;
    notchesCount = count;
    repaint();
}

void PhaserViewContainer::setFeedback(float feedback)
{
    // Feedback 50 or -50 gives a factor of 4, and 0 gives 3.
    barWidthFactor = std::abs(feedback) * 2.0f / 100.0f + 3.0f;
    repaint();
}

void PhaserViewContainer::setDepth(float depth)
{
    // An opacity has no meaning beyond 0 and 1.
    notchOpacity = std::clamp(depth / 100.0f, 0.0f, 1.0f);
    repaint();
}

void PhaserViewContainer::setValues(const float* newCentres, const float* newSpreads)
{
    // Only the pointers are kept, not copied; paint reads index 0 and 1 of each, one per channel.
    centres = newCentres;
    spreads = newSpreads;
    repaint();
}

void PhaserViewContainer::resized()
{
    UIContainer::resized();
    // Emptying the path makes the next paint rebuild the frame at the new size.
    framePath.clear();
}

void PhaserViewContainer::paint(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const float w = (float) width;
    const float h = (float) height;
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    if (framePath.isEmpty())
    {
        // Concave top and bottom edges: a lens.
        framePath.startNewSubPath(1.0f, 1.0f);
        framePath.lineTo(1.0f, h - 1.0f);
        // Control points at two thirds and one third of the height bow the bottom edge up and the
        // top edge down.
        framePath.quadraticTo((float) (width / 2), (float) (2 * height / 3), w - 1.0f, h - 1.0f);
        framePath.lineTo(w - 1.0f, 1.0f);
        framePath.quadraticTo((float) (width / 2), (float) (height / 3), 1.0f, 1.0f);
    }
    juce::Graphics::ScopedSaveState clipped(g);
    // Everything drawn after this, the frame stroke included, shows only inside the lens; the
    // saved state restores the clip when paint returns.
    g.reduceClipRegion(framePath);

    const auto drawGrid = [&](const std::vector<int>& frequencies, float alpha) {
        g.setColour(juce::Colours::white.withAlpha(alpha));
        for (int hz : frequencies)
        {
            const float x = w * std::clamp(axisPosition(KrelixDSP::pitchFromFrequency((float) hz)), 0.0f, 1.0f);
            g.drawLine(x, 0.0f, x, h, lineWidth);
        }
    };
    // The minor lines are drawn first and fainter, and the major lines over them.
    drawGrid(minorFrequencies, 0.1f);
    drawGrid(majorFrequencies, 0.4f);
    const float centreY = (float) (height / 2);
    juce::Path centreLine;
    centreLine.startNewSubPath(0.0f, centreY);
    centreLine.lineTo(w, centreY);
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    g.strokePath(centreLine,
                 juce::PathStrokeType(lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (centres != nullptr && spreads != nullptr)
    {
        juce::ColourGradient gradient(Krelix::mauve.withAlpha(notchOpacity), 0.0f, 0.0f,
                                      Krelix::red.withAlpha(notchOpacity), w, 0.0f, false);
        gradient.addColour(0.2, Krelix::blue.withAlpha(notchOpacity));
        gradient.addColour(0.4, Krelix::green.withAlpha(notchOpacity));
        gradient.addColour(0.6, Krelix::yellow.withAlpha(notchOpacity));
        gradient.addColour(0.8, Krelix::orange.withAlpha(notchOpacity));
        const float n = (float) notchesCount;
        // Half a bar's width in pixels: factor 3 on a 500-pixel view gives 1.65.
        const float half = barWidthFactor * 0.5f * w * 0.0022f;
        juce::RectangleList<float> bars;
        for (int c = 0; c < 2; ++c)
        {
            // A spread of 24 gives q = 1; each further 25 multiplies q by 10 and draws the notches
            // closer together.
            const float q = std::pow(10.0f, (spreads[c] - 24.0f) * 0.05f * 0.8f);
            for (int i = 0; i < notchesCount; ++i)
            {
                // Spread symmetrically about the centre; a single notch sits on it.
                const float a = std::atanh(((float) i - 0.5f * (n - 1.0f)) * 2.0f / n);
                const float t = axisPosition(centres[c] - 1.3f * a / q);
                // Notches off the axis are dropped, not clamped.
                if (t >= 0.0f && t <= 1.0f)
                    bars.addWithoutMerging({ t * w - half, c == 0 ? 0.0f : centreY, 2.0f * half, centreY });
            }
        }
        g.setGradientFill(gradient);
        g.fillRectList(bars);
    }

    g.setColour(juce::Colours::white);
    g.strokePath(framePath, juce::PathStrokeType(3.0f * lineWidth)); // clipped: its inner half shows
}

void PhaserViewContainer::mouseDown(const juce::MouseEvent& event)
{
    // Also the presses of its title, which lies over it; a right press offers nothing.
    if (event.mods.isRightButtonDown() || !isNewPress(event) || tree == nullptr || frequencyHost == nullptr)
        return;
    // The undo step opens at the press, so a press without a drag still starts a new step.
    ParameterSetter::beginNewStep(*tree);
    mouseDownPosition = event.getEventRelativeTo(this).getPosition();
    // The start pitch comes from the tree's plain value, which is finer than the host's normalised
    // one.
    pitchAtMouseDown = KrelixDSP::pitchFromFrequency(ParameterSetter::valueOf(*tree, *frequencyHost));
}

void PhaserViewContainer::mouseDrag(const juce::MouseEvent& event)
{
    // A zero width would divide by zero in the pitch step below.
    if (event.mods.isRightButtonDown() || tree == nullptr || frequencyHost == nullptr || getWidth() <= 0)
        return;
    const int dx = event.getEventRelativeTo(this).getPosition().x - mouseDownPosition.x;
    // A drag across the full width moves 127 pitch units; 100 pixels right on a 400-pixel view
    // adds 31.75.
    const float pitch = pitchAtMouseDown + (float) dx / (float) getWidth() * 127.0f;
    // With newTransaction false, every write joins the step mouseDown opened, so a whole drag
    // undoes at once.
    ParameterSetter::setByUser(*tree, *frequencyHost, KrelixDSP::frequencyFromPitchScale(pitch), false);
}
