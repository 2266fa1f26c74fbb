#pragma once

#include "ui/UI/Controls/Compressor/MultibandCompressorBandContainer.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;
class ParameterUI;

// A three-band compressor display (control kind 30): the columns "LOW", "MID" and "HIGH", side by
// side over the whole control. Built from six parameters (each band's lower and upper threshold)
// or twelve (each band's lower and upper threshold, lower and upper ratio), band after band; a
// shorter list builds only the bands it completes. Band i shows display values 2i and 2i + 1 of
// the display-only parameter (marker and bar level in dB), when it has them. The owner drives
// each band's state, mute and solo, then calls computeBandDatas. Band indices outside the bands
// built are ignored. Refreshed on every editor tick.
class MultibandCompressorContainer : public UIContainer
{
public:
    MultibandCompressorContainer(ParameterUI* parameter, std::vector<Parameter*> parameters, std::string title);

    // A right press on a band is the band's to report; the bands cover the whole control.
    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    // Colours every band; the control's own colour stays.
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;

    void setDisplayTitleInBands(bool display);
    void setBandColour(int band, juce::Colour colour);
    void setBandGrey(int band, bool grey);
    // Style 1 only for bands of four parameters.
    void setUIStyleInBands(MultibandCompressorBandContainer::UIStyle style);
    void setBandCompressorState(int band, bool on);
    void setBandMute(int band, bool mute);
    // On: that band alone is heard; off: every band is.
    void setBandSolo(int band, bool on);
    void setupAllBandSolo(bool low, bool mid, bool high);
    void computeBandDatas();
    // which: 0 the upper, 1 the lower threshold.
    void setSpecificThresholdVisibility(int band, int which, bool visible);
    // Per band: muted, or silenced by another band's solo.
    std::vector<bool> getMuteValue() const;

    size_t getBandCount() const { return bands.size(); }
    MultibandCompressorBandContainer& getBand(size_t index) { return *bands[index]; }
    MultibandCompressorBandContainer::UIStyle getUIStyle() const { return style; }

private:
    MultibandCompressorBandContainer* band(int index) const;

    std::vector<std::unique_ptr<MultibandCompressorBandContainer>> bands;
    MultibandCompressorBandContainer::UIStyle style = 0;
};
