/*
 * Splits the parameter list into consecutive per-band slices, builds one band container per slice
 * and lays them out as equal columns. attach hands each band the value tree and its share of the
 * display-only parameter's feedback. On every editor tick, update refreshes each band's state and
 * then its levels. The band setters only store state, so nothing visible changes until
 * computeBandDatas derives each band's flags; setSpecificThresholdVisibility calls it itself.
 */
#include "ui/UI/Controls/Compressor/MultibandCompressorContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

namespace
{
const char* const bandNames[] = { "LOW", "MID", "HIGH" };
constexpr size_t displayValuesPerBand = 2;
} // namespace

MultibandCompressorContainer::MultibandCompressorContainer(ParameterUI* parameter, std::vector<Parameter*> parameters,
                                                           std::string title)
    : UIContainer(parameter, std::move(title))
{
    updatesOnTimer = true;
    // The bands, which paint no background, cover the whole control: the control's own title
    // would show through them, over the middle band's title.
    setDisplayTitle(false);
    // Twelve parameters means four per band; any other count is read as two per band.
    const size_t perBand = parameters.size() == 12 ? 4 : 2;
    if (perBand == 4)
        style = 1;
    // Builds at most three bands, and only while a whole slice remains. Six parameters give three
    // bands, five give two, and eight give three with the last two unused.
    for (size_t b = 0; b < std::size(bandNames) && (b + 1) * perBand <= parameters.size(); ++b)
    {
        std::vector<Parameter*> bandParameters(parameters.begin() + (long) (b * perBand),
                                               parameters.begin() + (long) ((b + 1) * perBand));
        bands.push_back(std::make_unique<MultibandCompressorBandContainer>(std::move(bandParameters), bandNames[b]));
        addAndMakeVisible(*bands.back());
    }
}

MultibandCompressorBandContainer* MultibandCompressorContainer::band(int index) const
{
    // Out-of-range indices, negative ones included, give null, which every band setter below
    // treats as nothing to do.
    return index >= 0 && (size_t) index < bands.size() ? bands[(size_t) index].get() : nullptr;
}

void MultibandCompressorContainer::mouseDown(const juce::MouseEvent& event)
{
    // A press on a band or on anything inside it is left to that band; only presses on the
    // container itself reach the base class.
    for (auto& b : bands)
        if (event.originalComponent == b.get() || b->isParentOf(event.originalComponent))
            return;
    UIContainer::mouseDown(event);
}

void MultibandCompressorContainer::resized()
{
    UIContainer::resized();
    if (bands.empty())
        return;
    // Columns get truncated integer positions and widths. 300 px over three bands gives columns at
    // 0, 100 and 200, each 100 wide; 302 px gives x at 0, 100 and 201, each still 100 wide.
    const float width = (float) getWidth() / (float) bands.size();
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i]->setBounds((int) ((float) i * width), 0, (int) width, getHeight());
}

void MultibandCompressorContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    // Without a parameter there is no slot, so no band shows levels. A slot of four values gives
    // levels to the low and mid bands only.
    const FeedbackSlot values = parameter != nullptr ? FeedbackSlot::find(tree, parameter->id) : FeedbackSlot();
    for (size_t i = 0; i < bands.size(); ++i)
    {
        // A band beyond the parameter's display values shows no level.
        if (values.size() >= (i + 1) * displayValuesPerBand)
            bands[i]->setDisplayValues(values, i * displayValuesPerBand);
        bands[i]->attach(tree);
        // Each band takes the container's delegate, copied after the band is attached.
        bands[i]->delegate = delegate;
    }
}

void MultibandCompressorContainer::setMainColor(juce::Colour colour)
{
    // Only the bands are coloured; the base class's setter is not called.
    for (auto& b : bands)
        b->setMainColor(colour);
}

void MultibandCompressorContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    for (auto& b : bands)
        b->setIsGrey(grey);
}

void MultibandCompressorContainer::update()
{
    // The bands are the editor's controls too: their titles follow their grey state.
    for (auto& b : bands)
    {
        b->checkState();
        b->update();
    }
}

void MultibandCompressorContainer::setDisplayTitleInBands(bool display)
{
    for (auto& b : bands)
        b->setDisplayTitle(display);
}

void MultibandCompressorContainer::setBandColour(int index, juce::Colour colour)
{
    if (auto* b = band(index))
        b->setMainColor(colour);
}

void MultibandCompressorContainer::setBandGrey(int index, bool grey)
{
    if (auto* b = band(index))
        b->setIsGrey(grey);
}

void MultibandCompressorContainer::setUIStyleInBands(MultibandCompressorBandContainer::UIStyle newStyle)
{
    style = newStyle;
    for (auto& b : bands)
        b->setUIStyle(newStyle);
}

void MultibandCompressorContainer::setBandCompressorState(int index, bool on)
{
    if (auto* b = band(index))
        b->compressorOn = on;
}

void MultibandCompressorContainer::setBandMute(int index, bool mute)
{
    if (auto* b = band(index))
        b->muted = mute;
}

void MultibandCompressorContainer::setBandSolo(int index, bool on)
{
    MultibandCompressorBandContainer* chosen = band(index);
    if (chosen == nullptr)
        return;
    // Soloing marks every band as silenced by a solo and clears every soloed flag, then restores
    // the chosen band. Solo on band 1 leaves it soloed and audible, with bands 0 and 2 soloMuted.
    // Turning solo off clears soloMuted on all bands but soloed on the chosen one only.
    for (auto& b : bands)
    {
        b->soloMuted = on;
        if (on)
            b->soloed = false;
    }
    chosen->soloed = on;
    chosen->soloMuted = false;
}

void MultibandCompressorContainer::setupAllBandSolo(bool low, bool mid, bool high)
{
    // The first band asked for wins. With none asked, band 2's solo is turned off, which clears
    // soloMuted on every band; with fewer than three bands that call finds no band and changes
    // nothing.
    if (low)
        setBandSolo(0, true);
    else if (mid)
        setBandSolo(1, true);
    else
        setBandSolo(2, high);
}

void MultibandCompressorContainer::computeBandDatas()
{
    for (auto& b : bands)
        b->computeBandData();
}

void MultibandCompressorContainer::setSpecificThresholdVisibility(int index, int which, bool visible)
{
    if (auto* b = band(index))
    {
        if (which == 0)
            b->getFlags().upperVisible = visible;
        else if (which == 1)
            b->getFlags().lowerVisible = visible;
    }
    // Runs even for an out-of-range band, recomputing every band.
    computeBandDatas();
}

std::vector<bool> MultibandCompressorContainer::getMuteValue() const
{
    std::vector<bool> muted;
    // One entry per band built, from low to high.
    for (const auto& b : bands)
        muted.push_back(b->getMutedValue());
    return muted;
}
