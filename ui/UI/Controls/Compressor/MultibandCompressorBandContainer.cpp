/*
 * Wraps one band's view and feeds it. The constructor builds the band from two or four parameters,
 * and attach binds them to the value tree and records which names it listens to. Each tick, update
 * copies the band's two display values into the view. Parameter callbacks may come from any
 * thread, so they only raise an atomic flag; the next update on the message thread consumes it and
 * repaints. The owner sets the state fields, then computeBandData turns them into the view's
 * flags.
 */
#include "ui/UI/Controls/Compressor/MultibandCompressorBandContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/TreeListening.h"

namespace
{
enum Role : size_t
{
    LowerThreshold,
    UpperThreshold,
    LowerRatio,
    UpperRatio,
    roleCount
};

// Lets an empty list still name the container, passing null as its parameter.
Parameter* at(const std::vector<Parameter*>& parameters, size_t index)
{
    return index < parameters.size() ? parameters[index] : nullptr;
}
} // namespace

MultibandCompressorBandContainer::MultibandCompressorBandContainer(std::vector<Parameter*> bandParameters,
                                                                   std::string name)
    : UIContainer(at(bandParameters, LowerThreshold), std::move(name)),
      style(bandParameters.size() >= roleCount ? 1 : 0),
      view(flags),
      parameters(std::move(bandParameters))
{
    // Keeps exactly four entries for a band with ratios and exactly two otherwise, padding with
    // null: a list of three keeps only the thresholds, one of five drops the fifth. The two
    // threshold slots therefore always exist for mouseDown.
    parameters.resize(parameters.size() >= roleCount ? roleCount : UpperThreshold + 1, nullptr);
    addAndMakeVisible(view);
}

MultibandCompressorBandContainer::~MultibandCompressorBandContainer()
{
    // Removes only the names attach recorded, so a parameter the tree did not find is never
    // unregistered.
    if (tree != nullptr)
        for (const juce::String& name : listenedTo)
            tree->removeParameterListener(name, this);
}

void MultibandCompressorBandContainer::mouseDown(const juce::MouseEvent& event)
{
    offerOnRightPress(event, { parameters[LowerThreshold], parameters[UpperThreshold] });
}

void MultibandCompressorBandContainer::resized()
{
    UIContainer::resized();
    view.setBounds(getContentBounds());
}

void MultibandCompressorBandContainer::attach(juce::AudioProcessorValueTreeState& valueTree)
{
    tree = &valueTree;
    view.tree = &valueTree;
    // Ordered like Role, so each index lands in the view's pointer of the same role; parameters
    // never holds more than four entries.
    juce::RangedAudioParameter** hosts[] = { &view.lowerThreshold, &view.upperThreshold, &view.lowerRatio,
                                             &view.upperRatio };
    for (size_t role = 0; role < parameters.size(); ++role)
    {
        if (parameters[role] == nullptr)
            continue;
        *hosts[role] = TreeListening::listen(valueTree, parameters[role]->name, *this);
        if (*hosts[role] != nullptr)
            listenedTo.push_back(parameters[role]->name);
    }
}

void MultibandCompressorBandContainer::setDisplayValues(FeedbackSlot slot, size_t index)
{
    displayValues = slot;
    firstDisplayValue = index;
    view.showsLevels = slot.exists();
}

void MultibandCompressorBandContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    view.mainColour = colour;
}

void MultibandCompressorBandContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    view.isGrey = grey;
}

void MultibandCompressorBandContainer::update()
{
    if (displayValues.exists())
    {
        const float marker = displayValues.value(firstDisplayValue);
        const float bar = displayValues.value(firstDisplayValue + 1);
        // A NaN never equals itself: it always counts as a change.
        if (!(marker == view.markerLevel) || !(bar == view.barLevel))
        {
            view.markerLevel = marker;
            view.barLevel = bar;
            view.repaint();
        }
    }
    // exchange clears the flag as it reads it, so any number of parameter changes between two
    // ticks cost one repaint; acquire pairs with the release stores.
    if (repaintRequested.exchange(false, std::memory_order_acquire))
        view.repaint();
}

void MultibandCompressorBandContainer::parameterChanged(const juce::String&, float)
{
    repaintRequested.store(true, std::memory_order_release);
}

void MultibandCompressorBandContainer::setUIStyle(UIStyle newStyle)
{
    style = newStyle;
    // Style 0 has translucent fills with the lower zone brighter than the upper; style 1 has
    // opaque fills in one darker shade with ratio lines. Any other value is stored and only
    // repaints.
    if (style == 0)
    {
        flags.ratioLines = false;
        view.fillAlpha = 0.4f;
        view.greyFillAlpha = 0.1f;
        view.upperFill = mainColour.darker(0.4f);
        view.lowerFill = mainColour.brighter(0.4f);
    }
    else if (style == 1)
    {
        flags.ratioLines = true;
        view.fillAlpha = 1.0f;
        view.greyFillAlpha = 0.4f;
        view.upperFill = mainColour.darker(0.4f);
        view.lowerFill = mainColour.darker(0.4f);
    }
    view.repaint();
}

void MultibandCompressorBandContainer::computeBandData()
{
    computeBandPeakIsGrey();
    computeThresholdsDisplay();
    computeThresholdsAreGrey();
    // The view's flags change at once, but the repaint waits for the next update.
    repaintRequested.store(true, std::memory_order_release);
}

void MultibandCompressorBandContainer::computeBandPeakIsGrey()
{
    flags.peakGrey = soloMuted || muted;
}

void MultibandCompressorBandContainer::computeThresholdsDisplay()
{
    flags.thresholdsShown = compressorOn;
}

void MultibandCompressorBandContainer::computeThresholdsAreGrey()
{
    flags.thresholdsGrey = muted || soloMuted;
}
