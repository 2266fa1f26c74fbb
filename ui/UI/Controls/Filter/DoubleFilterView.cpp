/*
 * Shows two biquad filters as one combined magnitude curve over a logarithmic frequency axis, with
 * a dot, a readout label and an optional on/off switch per filter. Values reach it on any thread
 * through parameterChanged, which only stores them; update, on the editor tick, takes them, polls
 * the engine's modulated values and clears the cached paths whenever something changed, and
 * paintCurve rebuilds those paths lazily from the tree. A left press picks the nearer switched-on
 * filter and writes its frequency and its resonance or gain back to the tree. Before attach, tree
 * reads give 0 and drags write nothing.
 */
#include "ui/UI/Controls/Filter/DoubleFilterView.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Filter/FilterResponse.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/PitchScale.h"
#include "ui/UI/Controls/TreeListening.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace
{
// Null when the group lacks that parameter; from here on the filter's settings pointers, not the
// group's, decide what is listened to, matched and detached.
std::unique_ptr<ParameterSettings> settingsOf(const Parameter* parameter)
{
    return parameter != nullptr ? std::make_unique<ParameterSettings>(*parameter) : nullptr;
}

// Compared without building a string: this may run on the audio thread.
bool names(const std::unique_ptr<ParameterSettings>& settings, const juce::String& parameterID)
{
    // A missing settings matches nothing, so a parameter dropped at attach is ignored even if its
    // id still arrives.
    return settings != nullptr && parameterID == settings->identifier.c_str();
}
} // namespace

DoubleFilterView::DoubleFilterView(FilterParameterGroup first, FilterParameterGroup second)
{
    // Only the second filter's type is set here; the first keeps its default until setType.
    filters[0].group = first;
    filters[1].group = second;
    filters[1].type = BiquadFilterType::HighPass;
    // Switch captions by filter index, the same text in both states: the first filter's reads LP,
    // the second's HP.
    const char* stateTexts[] = { "LP", "HP" };
    for (size_t i = 0; i < filters.size(); ++i)
    {
        Filter& filter = filters[i];
        const FilterParameterGroup& group = filter.group;
        // A filter needs both a frequency and a resonance; without either it gets no switch and no
        // settings, so nothing listens for it and setCurrentState cannot switch it on.
        filter.present = group.frequency != nullptr && group.resonance != nullptr;
        if (!filter.present)
            continue;
        if (group.state != nullptr)
            filter.stateButton = std::make_unique<OnOffContainer>(
                group.state, "", std::vector<std::string> { stateTexts[i], stateTexts[i] });
        filter.frequency = settingsOf(group.frequency);
        filter.resonance = settingsOf(group.resonance);
        filter.gain = settingsOf(group.gain);
        filter.state = settingsOf(group.state);
    }
    // The first filter's label is right-aligned because resized puts its controls at the right
    // edge, the second's at the left.
    filters[0].label.setJustificationType(juce::Justification::right);
    filters[1].label.setJustificationType(juce::Justification::left);
    for (Filter& filter : filters)
    {
        filter.label.setInterceptsMouseClicks(false, false);
        addAndMakeVisible(filter.label);
    }
    // Added second then first, so the first filter's switch is the frontmost child.
    for (Filter* filter : { &filters[1], &filters[0] })
    {
        OnOffContainer* button = filter->stateButton.get();
        if (button == nullptr)
            continue;
        addAndMakeVisible(*button);
        button->setUseMargins(false, false);
        button->setDisplayTitle(false);
        button->setForceSquare(false);
    }
}

DoubleFilterView::~DoubleFilterView() = default;

void DoubleFilterView::drop(Filter& filter)
{
    // Leaves the filter as if it had never been complete: with its settings gone,
    // parameterChanged, detach and the readouts skip it, and with isOn false the curve, the dots
    // and drags ignore it.
    filter.present = false;
    filter.isOn = false;
    filter.frequency.reset();
    filter.resonance.reset();
    filter.gain.reset();
    filter.state.reset();
    filter.frequencyHost = nullptr;
    filter.resonanceHost = nullptr;
    if (filter.stateButton != nullptr)
        filter.stateButton->setVisible(false);
}

void DoubleFilterView::attach(juce::AudioProcessorValueTreeState& tree,
                              juce::AudioProcessorValueTreeState::Listener& listener)
{
    // What the tree does not hold is left out of both filters before anything listens: a listener
    // reads every filter's settings, on any thread, from the moment it is registered.
    for (Filter& filter : filters)
    {
        if (!filter.present)
            continue;
        // Frequency and resonance are both required, so missing either drops the whole filter; a
        // missing gain or state only loses that one parameter.
        if (tree.getParameter(filter.frequency->identifier) == nullptr
            || tree.getParameter(filter.resonance->identifier) == nullptr)
        {
            drop(filter);
            continue;
        }
        if (filter.gain != nullptr && tree.getParameter(filter.gain->identifier) == nullptr)
            filter.gain.reset();
        if (filter.state != nullptr && tree.getParameter(filter.state->identifier) == nullptr)
            filter.state.reset();
    }
    for (Filter& filter : filters)
    {
        if (!filter.present)
            continue;
        // The returned parameter is what treeValue reads and updateValue writes for this filter.
        filter.frequencyHost = TreeListening::listen(tree, filter.frequency->identifier, listener);
        filter.resonanceHost = TreeListening::listen(tree, filter.resonance->identifier, listener);
        if (filter.gain != nullptr)
            filter.gainHost = TreeListening::listen(tree, filter.gain->identifier, listener);
        if (filter.state != nullptr)
            filter.stateHost = TreeListening::listen(tree, filter.state->identifier, listener);
    }
    for (Filter& filter : filters)
        if (filter.stateButton != nullptr)
            filter.stateButton->attach(tree);
    // Set only after every listener is in place; until then treeValue returns 0 and updateValue
    // writes nothing.
    valueTreeState = &tree;
    for (Filter& filter : filters)
    {
        // Starts from the state parameter's normalised value, on from 0.5 up; a filter without a
        // state parameter keeps whatever isOn it had.
        if (filter.stateHost != nullptr)
            filter.isOn = filter.stateHost->getValue() >= 0.5f;
        if (!filter.present)
            continue;
        // An empty slot where the engine keeps no display values for that parameter; update then
        // skips it.
        filter.frequencyFeedback = FeedbackSlot::find(tree, filter.group.frequency->id);
        filter.resonanceFeedback = FeedbackSlot::find(tree, filter.group.resonance->id);
        if (filter.gain != nullptr)
            filter.gainFeedback = FeedbackSlot::find(tree, filter.group.gain->id);
    }
    // Makes the next update rebuild the curve and the readouts from the freshly bound tree.
    needsRepaint = true;
}

void DoubleFilterView::detach(juce::AudioProcessorValueTreeState::Listener& listener)
{
    if (valueTreeState == nullptr)
        return;
    // Removal walks the settings that survived attach, which are exactly the ones it listened to.
    for (Filter& filter : filters)
        for (const auto* settings : { filter.frequency.get(), filter.resonance.get(), filter.gain.get(),
                                      filter.state.get() })
            if (settings != nullptr)
                valueTreeState->removeParameterListener(settings->identifier, &listener);
    valueTreeState = nullptr;
}

void DoubleFilterView::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Only stores; nothing here touches components. Both filters are checked, so an id shared by
    // the two reaches both.
    for (Filter& filter : filters)
    {
        if (names(filter.frequency, parameterID))
            filter.pendingFrequency.store(newValue);
        else if (names(filter.resonance, parameterID))
            filter.pendingResonance.store(newValue);
        else if (names(filter.gain, parameterID))
            filter.pendingGain.store(newValue);
        else if (names(filter.state, parameterID))
            filter.pendingState.store(newValue);
    }
}

void DoubleFilterView::update()
{
    float value = 0.0f;
    for (Filter& filter : filters)
    {
        if (filter.pendingFrequency.take(value))
        {
            // The position is kept linear in the parameter's range while the handle is placed on
            // the log axis.
            updateLocation(value, &filter.padX, filter.frequency.get());
            filter.handle.x = handleX(value);
            needsRepaint = true;
        }
        if (filter.pendingResonance.take(value))
        {
            updateLocation(value, &filter.padY, filter.resonance.get());
            filter.handle.y = handleY(value);
            needsRepaint = true;
        }
        // A gain change moves nothing here; the redraw reads the gain from the tree.
        if (filter.pendingGain.take(value))
            needsRepaint = true;
        if (filter.pendingState.take(value))
        {
            // Any non-zero value counts as on.
            filter.isOn = value != 0.0f;
            needsRepaint = true;
        }
    }

    // The engine's values: a NaN never equals itself, so it always counts as a change.
    size_t slot = 0;
    for (const Filter& filter : filters)
    {
        for (const FeedbackSlot* feedback : { &filter.frequencyFeedback, &filter.resonanceFeedback, &filter.gainFeedback })
        {
            // Slots are numbered three per filter whether or not they exist: filter i's frequency,
            // resonance and gain sit at 3i, 3i+1 and 3i+2, so the second filter's resonance is
            // slot 4.
            float& last = lastFeedback[slot++];
            if (!feedback->exists())
                continue;
            const float read = feedback->value();
            if (read == last)
                continue;
            last = read;
            needsRepaint = true;
            modulatedResponsePath.clear();
        }
    }

    if (!needsRepaint)
        return;
    // Any change, engine values included, clears the tree curve too, so the next paint also
    // rebuilds the handle dots with their current size and state.
    responsePath.clear();
    refreshReadOuts();
    repaint();
    // Reset only after the repaint is asked for; flags raised by setters or the mouse between
    // ticks are collected by the next call.
    needsRepaint = false;
}

void DoubleFilterView::setMainColor(juce::Colour colour)
{
    mainColour = colour;
    // The first filter is drawn lighter and the second darker than the main colour, and each
    // switch below takes its own filter's shade.
    filters[0].colour = colour.brighter(0.2f);
    filters[1].colour = colour.darker(0.2f);
    for (Filter* filter : { &filters[1], &filters[0] })
        if (filter->stateButton != nullptr)
            filter->stateButton->setMainColor(filter->colour);
    needsRepaint = true;
}

void DoubleFilterView::setIsGrey(bool grey)
{
    isGrey = grey;
    for (Filter& filter : filters)
        if (filter.stateButton != nullptr)
            filter.stateButton->setIsGrey(grey);
    needsRepaint = true;
}

void DoubleFilterView::setType(int index, BiquadFilterType type)
{
    // An index other than 0 or 1 changes nothing but still schedules a redraw. The type shapes the
    // curve and decides whether a drag's height writes gain.
    if (index == 0 || index == 1)
        filters[(size_t) index].type = type;
    needsRepaint = true;
}

void DoubleFilterView::setCurrentState(int index, bool on)
{
    // A filter dropped or never complete cannot be switched on; the state parameter, if any,
    // overrides this when its next change is taken in update.
    if (index == 0 || index == 1)
        filters[(size_t) index].isOn = filters[(size_t) index].present && on;
    needsRepaint = true;
}

float DoubleFilterView::treeValue(const juce::RangedAudioParameter* host) const
{
    // 0 for a missing parameter or before attach, so handles, labels and curves still have a
    // number to work with.
    return host != nullptr && valueTreeState != nullptr ? ParameterSetter::valueOf(*valueTreeState, *host) : 0.0f;
}

int DoubleFilterView::handleX(float frequency) const
{
    // Kept at the left edge's frequency or above: the log of 0 or less is no number.
    const float f = std::max(frequency, minFrequency);
    // Octaves above the left edge as a share of the axis: with width 300 and 10 octaves, a
    // frequency 4 octaves up lands at 300 × 4 / 10 = 120. A frequency beyond the last octave lands
    // past the right edge.
    return (int) ((float) getWidth() * std::log2(f / minFrequency) / (float) octaveCount);
}

int DoubleFilterView::handleY(float level) const
{
    const float height = (float) getHeight();
    // Linear in dB from +dBRange at the top to −dBRange at the bottom: with height 200 and a range
    // of 20, a level of 10 gives 200 − 30 × 200 / 40 = 50.
    return (int) (height - (level + dBRange) * height / (2.0f * dBRange));
}

void DoubleFilterView::placeHandles()
{
    // Recomputed from the tree on resize, because pixel positions depend on the size; absent
    // filters keep their old handle.
    for (Filter& filter : filters)
        if (filter.present)
            filter.handle = { handleX(treeValue(filter.frequencyHost)), handleY(treeValue(filter.resonanceHost)) };
}

void DoubleFilterView::updateLocation(float value, float* position, ParameterSettings* settings)
{
    if (settings == nullptr)
        return;
    // A linear share of the parameter's range, not clamped: minimum 20, maximum 20000 and value
    // 10010 give 0.5. An empty range gives 0 rather than a division by zero.
    const float range = settings->maximum - settings->minimum;
    *position = range != 0.0f ? (value - settings->minimum) / range : 0.0f;
}

void DoubleFilterView::updateValue(float position, juce::RangedAudioParameter* hostParameter,
                                   ParameterSettings* settings)
{
    if (hostParameter == nullptr || settings == nullptr || valueTreeState == nullptr)
        return;
    // Frequency parameters are recognised by pointer and mapped by PitchScale::frequencyAt; every
    // other one is linear, so with bounds −20 and 20 a position of 0.75 writes 10.
    const bool isFrequency = hostParameter == filters[0].frequencyHost || hostParameter == filters[1].frequencyHost;
    const float value = isFrequency ? PitchScale::frequencyAt(position, settings->minimum, settings->maximum)
                                    : settings->minimum + position * (settings->maximum - settings->minimum);
    ParameterSetter::setByUser(*valueTreeState, *hostParameter, value, false);
}

void DoubleFilterView::mouseEnter(const juce::MouseEvent&)
{
    // Hover changes only flag a redraw: the next update clears the cached curve, so the dots are
    // rebuilt at their hover size.
    isMouseOver = true;
    needsRepaint = true;
}

void DoubleFilterView::mouseExit(const juce::MouseEvent&)
{
    isMouseOver = false;
    needsRepaint = true;
}

void DoubleFilterView::mouseMove(const juce::MouseEvent& event)
{
    const juce::Point<int> at = event.getPosition();
    // Squared distances avoid a root; an exact tie counts as the second handle nearer. A redraw is
    // flagged only when the nearer handle changes.
    const bool firstNearer = at.getDistanceSquaredFrom(filters[0].handle) < at.getDistanceSquaredFrom(filters[1].handle);
    if (firstNearer == isFirstNearest)
        return;
    isFirstNearest = firstNearer;
    needsRepaint = true;
}

void DoubleFilterView::mouseDown(const juce::MouseEvent& event)
{
    // Presses on the switches are theirs.
    if (event.mods.isRightButtonDown() || event.originalComponent != this || valueTreeState == nullptr)
        return;
    isDragging = true;
    // A new undo step begins for each left press on the view itself.
    ParameterSetter::beginNewStep(*valueTreeState);
    const juce::Point<int> at = event.getPosition();
    const bool firstOn = filters[0].isOn;
    const bool secondOn = filters[1].isOn;
    // With both on, the nearer handle wins, ties going to the second; with one on, that one is
    // dragged whatever the distance; with neither, the press is ignored.
    if (firstOn && secondOn)
        isDraggingFirst = at.getDistanceSquaredFrom(filters[1].handle) > at.getDistanceSquaredFrom(filters[0].handle);
    else if (firstOn || secondOn)
        isDraggingFirst = firstOn;
    else
    {
        isDragging = false;
        return;
    }
    // The picked handle jumps to the press point and the press itself writes values, so a click
    // without a drag still moves the filter.
    filters[isDraggingFirst ? 0 : 1].handle = at;
    processEvent(event);
}

void DoubleFilterView::mouseDrag(const juce::MouseEvent& event)
{
    // A right drag writes nothing; processEvent also ignores drags whose press began off the view
    // or found no filter on.
    if (event.mods.isRightButtonDown())
        return;
    processEvent(event);
}

void DoubleFilterView::mouseUp(const juce::MouseEvent&)
{
    isDragging = false;
}

void DoubleFilterView::processEvent(const juce::MouseEvent& event)
{
    // An empty view would divide by zero below.
    if (!isDragging || getWidth() <= 0 || getHeight() <= 0)
        return;
    Filter& filter = filters[isDraggingFirst ? 0 : 1];
    const juce::Point<int> at = event.getPosition();
    // Pointer to normalised pad coordinates, clamped and with y flipped: in a 200 × 100 view the
    // point (50, 25) gives padX 0.25 and padY 0.75.
    filter.padX = juce::jlimit(0.0f, 1.0f, (float) at.x / (float) getWidth());
    filter.padY = juce::jlimit(0.0f, 1.0f, 1.0f - (float) at.y / (float) getHeight());
    updateValue(filter.padX, filter.frequencyHost, filter.frequency.get());
    // A peak filter's height is its gain, spread over the resonance's bounds.
    const bool drivesGain = filter.gainHost != nullptr && filter.type == BiquadFilterType::Peak;
    updateValue(filter.padY, drivesGain ? filter.gainHost : filter.resonanceHost, filter.resonance.get());
    // handle follows the raw pointer, even outside the view, and only feeds the nearest-handle
    // tests; the drawn dot and curve change once the written values come back through
    // parameterChanged and update.
    filter.handle = at;
    repaint();
}

void DoubleFilterView::resized()
{
    // The curve depends on the size, so it is rebuilt at the next paint.
    responsePath.clear();
    const float fontHeight = CommonLookAndFeel::getValueFont().getHeight();
    const float buttonWidth = 2.5f * fontHeight;
    const float horizontal = 2.0f * CommonLookAndFeel::getHorizontalMargin();
    const float vertical = CommonLookAndFeel::getVerticalMargin();
    const float width = (float) getWidth();
    // The second filter's controls at the left, the first's at the right.
    const float lefts[] = { width - buttonWidth - horizontal, horizontal };
    for (size_t i = 0; i < filters.size(); ++i)
    {
        Filter& filter = filters[i];
        if (filter.stateButton != nullptr)
        {
            // With a switch, the label sits under it, two button widths wide and two text lines
            // tall, and the first filter's label is shifted so its right edge meets the switch's:
            // for width 400, button width 25 and margin 10, the switch spans 365 to 390 and the
            // label 340 to 390.
            const float labelLeft = i == 0 ? width - 2.0f * buttonWidth - horizontal : horizontal;
            filter.stateButton->setBounds((int) lefts[i], (int) vertical, (int) buttonWidth, (int) fontHeight);
            filter.label.setBounds((int) labelLeft, (int) (vertical + fontHeight), (int) (2.0f * buttonWidth),
                                   (int) (2.0f * fontHeight));
        }
        else
        {
            // Without a switch, the label takes the switch's slot, one line tall.
            filter.label.setBounds((int) lefts[i], (int) vertical, (int) buttonWidth, (int) fontHeight);
        }
        filter.label.setFont(CommonLookAndFeel::getValueFont().withHeight(0.8f * fontHeight));
    }
    // Handles are placed for the new size from the tree's values.
    placeHandles();
    refreshReadOuts();
}

void DoubleFilterView::setDescriptionLabelText(bool first, float frequency, float resonance)
{
    Filter& filter = filters[first ? 0 : 1];
    // White only while the filter is on and the view is not grey.
    filter.label.setColour(juce::Label::textColourId,
                           filter.isOn && !isGrey ? juce::Colours::white : juce::Colours::grey);
    std::ostringstream text;
    // Frequency without decimals and resonance to one, on two lines: 1234.56 and 3.14 read as 1235
    // Hz and 3.1 dB.
    text << std::fixed << std::setprecision(0) << frequency << " Hz\n" << std::setprecision(1) << resonance << " dB";
    filter.label.setText(text.str(), juce::dontSendNotification);
}

void DoubleFilterView::refreshReadOuts()
{
    // Whether the readouts show engine values is decided by the first filter's frequency slot
    // alone and applies to both filters.
    const bool modulated = !isGrey && filters[0].frequencyFeedback.exists();
    for (size_t i = 0; i < filters.size(); ++i)
    {
        Filter& filter = filters[i];
        if (!filter.present)
        {
            filter.label.setText({}, juce::dontSendNotification);
            continue;
        }
        // Engine frequencies are on the pitch scale and are converted back to Hz; both values are
        // then clamped to the axis range, so a label never reads beyond what the curve can show.
        const float frequency = modulated ? KrelixDSP::frequencyFromPitchScale(lastFeedback[3 * i])
                                          : treeValue(filter.frequencyHost);
        const float resonance = modulated ? lastFeedback[3 * i + 1] : treeValue(filter.resonanceHost);
        setDescriptionLabelText(i == 0, juce::jlimit(minFrequency, highestFrequency, frequency),
                                juce::jlimit(-dBRange, dBRange, resonance));
    }
}

juce::Path DoubleFilterView::drawFilterPath(float firstFrequency, float firstResonance, float firstGain,
                                            float secondFrequency, float secondResonance, float secondGain,
                                            double normalise, double nyquist, double maxFrequency) const
{
    std::array<BiquadCoefficients, 2> coefficients;
    const float frequencies[] = { firstFrequency, secondFrequency };
    const float resonances[] = { firstResonance, secondResonance };
    const float gains[] = { firstGain, secondGain };
    for (size_t i = 0; i < filters.size(); ++i)
    {
        coefficients[i].sampleRate = (float) sampleRate;
        // Each frequency is kept within the drawn axis and each resonance within ±dBRange before
        // the coefficients are computed.
        coefficients[i].calculateParams(juce::jlimit(minFrequency, (float) maxFrequency, frequencies[i]),
                                        juce::jlimit(-dBRange, dBRange, resonances[i]), gains[i], filters[i].type);
    }

    const auto level = [&](double f) {
        // Above nyquist the level is 0 and lands on the floor; below, the magnitudes of the
        // filters that are on multiply, so with both off the curve is flat at 0 dB. A magnitude of
        // 0.1 gives −20 dB before clamping.
        double magnitude = f > nyquist ? 0.0 : 1.0;
        for (size_t k = 0; k < filters.size() && f <= nyquist; ++k)
            if (filters[k].isOn)
                magnitude *= coefficients[k].magnitudeForFrequency(f * normalise);
        // Written so that a NaN lands on the floor too.
        return magnitude > 0.0 ? std::clamp(20.0 * std::log10(magnitude), (double) -dBRange, (double) dBRange)
                               : (double) -dBRange;
    };
    juce::Path path =
        FilterResponse::trace(getWidth(), getHeight(), minFrequency, octaveCount, maxFrequency, dBRange, level);
    // Closed through the bottom-right corner so the curve can be filled as an area.
    path.lineTo((float) getWidth(), (float) getHeight());
    path.closeSubPath();
    return path;
}

void DoubleFilterView::paintCurve(juce::Graphics& g)
{
    const float height = (float) getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    const bool showsModulation = !isGrey && filters[0].frequencyFeedback.exists();
    // The curve's frequencies are normalised by a fixed 22050 Hz, and above that the curve sits on
    // the floor.
    const double normalise = 1.0 / 22050.0;
    const double nyquist = 22050.0;

    // The tree curve and the handle dots are rebuilt together, only after update or resized has
    // cleared the cache.
    if (responsePath.isEmpty())
    {
        const bool bothOn = filters[0].isOn && filters[1].isOn;
        for (size_t i = 0; i < filters.size(); ++i)
        {
            Filter& filter = filters[i];
            filter.handlePath.clear();
            if (!filter.isOn)
                continue;
            // With only one filter on, its dot enlarges whenever the mouse is over the view; with
            // both on, only the nearer one's does.
            const bool hovered = isMouseOver && (!bothOn || isFirstNearest == (i == 0));
            const float diameter = (hovered ? 6.9f : 6.0f) * lineWidth;
            const float frequency = juce::jlimit(minFrequency, highestFrequency, treeValue(filter.frequencyHost));
            // A peak filter's dot height follows its gain, any other's its resonance.
            const float level = filter.type == BiquadFilterType::Peak ? treeValue(filter.gainHost)
                                                                       : treeValue(filter.resonanceHost);
            const float x = (float) getWidth() * std::log2(frequency / minFrequency) / (float) octaveCount;
            const float y = height - (juce::jlimit(-dBRange, dBRange, level) + dBRange) * height / (2.0f * dBRange);
            filter.handlePath.addEllipse(x - diameter / 2.0f, y - diameter / 2.0f, diameter, diameter);
        }
        responsePath = drawFilterPath(treeValue(filters[0].frequencyHost), treeValue(filters[0].resonanceHost),
                                      treeValue(filters[0].gainHost), treeValue(filters[1].frequencyHost),
                                      treeValue(filters[1].resonanceHost), treeValue(filters[1].gainHost),
                                      normalise, nyquist, highestFrequency);
        // A rebuilt tree curve forces the modulated one to be rebuilt with it.
        modulatedResponsePath.clear();
    }
    // Built from the last engine values read in update, slots 0 to 5 in the three-per-filter
    // layout, with frequencies converted from the pitch scale.
    if (showsModulation && modulatedResponsePath.isEmpty())
        modulatedResponsePath = drawFilterPath(
            KrelixDSP::frequencyFromPitchScale(lastFeedback[0]), lastFeedback[1], lastFeedback[2],
            KrelixDSP::frequencyFromPitchScale(lastFeedback[3]), lastFeedback[4], lastFeedback[5], normalise,
            nyquist, highestFrequency);

    // Faded while grey, and while neither filter is on.
    const bool faded = isGrey || !(filters[0].isOn || filters[1].isOn);
    const juce::Colour outline = juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f);
    FilterResponse::paint(g, responsePath, showsModulation ? &modulatedResponsePath : nullptr, mainColour,
                          mainColour.withAlpha(faded ? 0.4f : 1.0f), mainColour.withAlpha(faded ? 0.1f : 0.4f), outline,
                          lineWidth, height);

    // Dots are filled in their filter's shade, then all outlined in one colour on top of the
    // response.
    for (const Filter& filter : filters)
    {
        g.setColour(filter.colour);
        g.fillPath(filter.handlePath);
    }
    g.setColour(outline);
    for (const Filter& filter : filters)
        g.strokePath(filter.handlePath, juce::PathStrokeType(lineWidth));
}

void DoubleFilterView::paint(juce::Graphics& g)
{
    paintCurve(g);
    // The frame is drawn last, over the curve, dimmed while grey.
    g.setColour(juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, (float) getWidth(), (float) getHeight()),
               CommonLookAndFeel::getRectLineWidth());
}
