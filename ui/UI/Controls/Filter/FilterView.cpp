/*
 * Draws a filter pad's magnitude response under a one-line read-out of its values. Type and order
 * arrive on any thread into pending slots. update, on the editor tick, takes them along with the
 * engine's feedback, and on any change clears both cached paths and refreshes the read-out. paint
 * then rebuilds each empty path through drawFilterPath, which traces the biquad's level at each
 * pixel column with FilterResponse::trace. A press on the X axis goes through updateValue's pitch
 * mapping, and everything else falls back to XYControlView.
 */
#include "ui/UI/Controls/Filter/FilterView.h"

#include "dsp/Common/Math/DSPMath.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Filter/FilterResponse.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/PitchScale.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

FilterView::FilterView()
{
    hold = true;
    descriptionLabel.setJustificationType(juce::Justification::left);
    // The read-out lies over the pad: presses on it are the pad's.
    descriptionLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(descriptionLabel);
}

FilterView::~FilterView() = default;

void FilterView::setType(BiquadFilterType newType)
{
    pendingType.store((int32_t) newType);
}

void FilterView::setOrder(int newOrder)
{
    pendingOrder.store(newOrder);
}

// Clearing both paths makes the next paint trace them at the new size. The label sits a third of a
// font height below the top and is one font height tall.
void FilterView::resized()
{
    responsePath.clear();
    modulatedResponsePath.clear();
    const float fontHeight = CommonLookAndFeel::getValueFont().getHeight();
    descriptionLabel.setFont(CommonLookAndFeel::getValueFont().withHeight(0.8f * fontHeight));
    descriptionLabel.setBounds(0, (int) (fontHeight / 3.0f), getWidth(), (int) fontHeight);
    refreshDescription();
}

void FilterView::update()
{
    takePendingValues();
    int32_t value = 0;
    // take fills value and returns true only when a value is pending, so an unchanged type or
    // order leaves the cached paths alone.
    if (pendingType.take(value))
    {
        type = (BiquadFilterType) value;
        needsRepaint = true;
    }
    if (pendingOrder.take(value))
    {
        order = value;
        needsRepaint = true;
    }
    // A NaN never equals itself: it always counts as a change.
    if (xFeedback.exists())
    {
        const float feedback = xFeedback.value();
        if (!(feedback == lastXFeedback))
        {
            lastXFeedback = feedback;
            needsRepaint = true;
        }
    }
    if (yFeedback.exists())
    {
        const float feedback = yFeedback.value();
        if (!(feedback == lastYFeedback))
        {
            lastYFeedback = feedback;
            needsRepaint = true;
        }
    }
    // The flag is not reset here; XYControlView::update, called last, still sees it.
    if (needsRepaint)
    {
        responsePath.clear();
        modulatedResponsePath.clear();
        refreshDescription();
    }
    XYControlView::update();
}

// Only the X axis with settings gets the pitch mapping; the resonance, or a call without settings,
// goes to the base mapping. Spread evenly in pitch, a position of 0.5 between 20 and 20000 Hz
// lands near 632 Hz rather than 10010 Hz.
void FilterView::updateValue(float position, juce::RangedAudioParameter* hostParameter, ParameterSettings* settings)
{
    if (hostParameter != xHostParameter || settings == nullptr)
    {
        XYControlView::updateValue(position, hostParameter, settings);
        return;
    }
    const float frequency = PitchScale::frequencyAt(position, settings->minimum, settings->maximum);
    // Without a host parameter or a tree, the computed frequency is dropped.
    if (hostParameter != nullptr && valueTreeState != nullptr)
        ParameterSetter::setByUser(*valueTreeState, *hostParameter, frequency, false);
}

// Index 3 gives 12 * 2^3 = 96 Hz.
float FilterView::valueAtGridIndex(float index) const
{
    return minFrequency * std::pow(2.0f, index);
}

// The width holds octaveCount octaves: on a 440-pixel pad each octave is 40 pixels, so x = 80
// gives 12 * 2^2 = 48 Hz.
float FilterView::frequencyValueForLocation(float x) const
{
    return minFrequency * std::pow(2.0f, x / ((float) getWidth() / (float) octaveCount));
}

// +dBRange maps to row 0 and -dBRange to the bottom: on a 200-pixel pad, 0 dB is row 100 and +12
// dB is row 200 - 36 * 200 / 48 = 50.
float FilterView::locationForDBValue(float dB) const
{
    const float height = (float) getHeight();
    return height - (dB + dBRange) * height / (2.0f * dBRange);
}

bool FilterView::isBound() const
{
    return valueTreeState != nullptr && xHostParameter != nullptr && yHostParameter != nullptr && xSettings != nullptr
           && ySettings != nullptr;
}

void FilterView::refreshDescription()
{
    if (!isBound())
        return;
    // The tree's values are clamped to the drawn ranges, so the read-out never shows more than the
    // pad covers.
    const float frequency = ParameterSetter::valueOf(*valueTreeState, *xHostParameter);
    const float resonance = ParameterSetter::valueOf(*valueTreeState, *yHostParameter);
    setDescriptionLabelText(juce::jlimit(minFrequency, highestFrequency, frequency),
                            juce::jlimit(-dBRange, dBRange, resonance));
}

void FilterView::setDescriptionLabelText(float frequency, float resonance)
{
    std::ostringstream text;
    // The frequency has no decimals and the resonance two: 1000 Hz and 3 dB read "F: 1000Hz / Q:
    // 3.00dB".
    text << std::fixed << std::setprecision(0) << "F: " << frequency << "Hz / Q: " << std::setprecision(2)
         << resonance << "dB";
    descriptionLabel.setText(text.str(), juce::dontSendNotification);
}

juce::Path FilterView::drawFilterPath(float frequency, float resonance, double normalise, double nyquist,
                                      double maxFrequency) const
{
    BiquadCoefficients coefficients;
    coefficients.sampleRate = (float) sampleRate;
    // The frequency is kept within the drawn range and the resonance within a fixed 24 dB either
    // way before the coefficients are made at the fixed 44.1 kHz rate.
    coefficients.calculateParams(juce::jlimit(minFrequency, (float) maxFrequency, frequency),
                                 juce::jlimit(-24.0f, 24.0f, resonance), 0.0f, type);

    const auto level = [&](double f) {
        // Frequencies above nyquist count as silence. Otherwise the single section's magnitude at
        // f * normalise (with paint's values, f as a fraction of 22050 Hz) is raised to order, one
        // factor per cascaded section.
        const double magnitude = f > nyquist ? 0.0 : std::pow(coefficients.magnitudeForFrequency(f * normalise), order);
        // Written so that a NaN lands on the floor too.
        const double floored = magnitude > 0.0 ? std::max(20.0 * std::log10(magnitude), floorDecibels) : floorDecibels;
        // Capped at +dBRange so no point rises above the top edge. Floored points still lie far
        // below the bottom: at 200 pixels tall, -200 dB is row 200 + 176 * 200 / 48, about 933.
        return std::min(floored, (double) dBRange);
    };
    juce::Path path =
        FilterResponse::trace(getWidth(), getHeight(), minFrequency, octaveCount, maxFrequency, dBRange, level);
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    // Every type but the low-pass steps to mid-height (0 dB) at the right edge before dropping to
    // the bottom corner.
    if (type != BiquadFilterType::LowPass)
        path.lineTo(width, height / 2.0f);
    path.lineTo(width, height);
    // Closing back to the bottom-left start makes the shape fillable.
    path.closeSubPath();
    return path;
}

void FilterView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    // The heard response is shown only when the view is not grey and the engine reports an X
    // feedback.
    const bool showsModulation = !isGrey && xFeedback.exists();
    // Both values are half of the fixed 44.1 kHz rate.
    const double normalise = 1.0 / 22050.0;
    const double nyquist = 22050.0;

    if (isBound())
    {
        // A freshly traced tree response also drops the heard one, so both come from the same
        // tick's state.
        if (responsePath.isEmpty())
        {
            responsePath = drawFilterPath(ParameterSetter::valueOf(*valueTreeState, *xHostParameter),
                                          ParameterSetter::valueOf(*valueTreeState, *yHostParameter), normalise,
                                          nyquist, highestFrequency);
            modulatedResponsePath.clear();
        }
        if (showsModulation && modulatedResponsePath.isEmpty())
            modulatedResponsePath = drawFilterPath(KrelixDSP::frequencyFromPitchScale(lastXFeedback), lastYFeedback,
                                                   normalise, nyquist, highestFrequency);

        // Grey lowers the alpha of both gradient stops.
        FilterResponse::paint(g, responsePath, showsModulation ? &modulatedResponsePath : nullptr, mainColour,
                              mainColour.withAlpha(isGrey ? 0.4f : 1.0f), mainColour.withAlpha(isGrey ? 0.1f : 0.4f),
                              juce::Colours::white, lineWidth, h);
    }
    // The frame is drawn even when the view is not bound.
    g.setColour(juce::Colours::white);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), CommonLookAndFeel::getRectLineWidth());
}
