/*
 * Keeps four proportions and, on each change, repaints a closed path built from them, filled with
 * translucent white and stroked at the look and feel's line width.
 */
#include "ui/UI/Controls/ADSR/ADSRShape.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"

ADSRShape::ADSRShape()
{
    setInterceptsMouseClicks(false, false);
}

void ADSRShape::setValues(float newAttack, float newDecay, float newSustain, float newRelease)
{
    attack = newAttack;
    decay = newDecay;
    sustain = newSustain;
    release = newRelease;
    repaint();
}

juce::Path ADSRShape::outline() const
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    // Example: width 400, attack 0.5, decay 0.5, sustain 0.25, release 0.5. The quarter is 100,
    // the peak is at x 50, the decay ends at x 100 at three quarters of the height, the sustain
    // ends at 200, and the release reaches the bottom at 300.
    const float quarter = width / 4.0f;
    const float sustainY = (1.0f - sustain) * height;
    const float sustainEnd = attack * quarter + decay * quarter + quarter;
    juce::Path path;
    path.startNewSubPath(0.0f, height);
    path.lineTo(attack * quarter, 0.0f);
    path.lineTo(attack * quarter + decay * quarter, sustainY);
    path.lineTo(sustainEnd, sustainY);
    path.lineTo(sustainEnd + (width - sustainEnd) * release, height);
    path.closeSubPath();
    return path;
}

void ADSRShape::paint(juce::Graphics& g)
{
    const juce::Path path = outline();
    g.setColour(Krelix::white.withAlpha(0.2f));
    g.fillPath(path);
    g.setColour(Krelix::white.darker(0.3f));
    g.strokePath(path, juce::PathStrokeType(CommonLookAndFeel::getLineWidth(), juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
}
