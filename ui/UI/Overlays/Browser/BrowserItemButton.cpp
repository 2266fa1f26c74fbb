/*
 * Paints a browser row's icon from the object the row points at. A folder gets an icon chosen by
 * its pack kind. A preset gets a star, which is filled when the preset is a favourite and darkened
 * under the mouse. The button only draws here; the row sets its object and its toggle state.
 */
#include "ui/UI/Overlays/Browser/BrowserItemButton.h"

#include "ui/Binaries/FontData.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/UI/Controls/Icons/PresetPackPath.h"
#include "ui/UI/Controls/Icons/StarPath.h"

BrowserItemButton::BrowserItemButton() : juce::ToggleButton(juce::String()) {}

void BrowserItemButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // An empty row, one past the end of the list, paints nothing.
    if (object == nullptr)
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Colour colour = juce::Colours::white;
    juce::Path outline;

    if (auto* folder = dynamic_cast<PresetDirectory*>(object))
    {
        // The user folder shows a bitmap and the favourites folder a filled star. A pack folder's
        // outline is left for the stroke below. The "all" folder leaves the path empty, so the
        // final stroke draws nothing for it.
        switch (folder->packInfo.kind)
        {
            case PackInfo::User:
                g.drawImage(juce::ImageCache::getFromMemory(FontData::USER_png, FontData::USER_pngSize),
                            juce::Rectangle<float>(0.0f, 0.0f, w, h));
                break;
            case PackInfo::Favourites:
                outline = StarPath().path(0.0f, 0.0f, w, h);
                g.setColour(colour);
                g.fillPath(outline);
                break;
            case PackInfo::Pack: outline = PresetPackPath().path(0.0f, 0.0f, w, h); break;
            case PackInfo::All: break;
        }
    }
    else if (auto* preset = dynamic_cast<Preset*>(object))
    {
        // The hover darkening is applied only to presets; folder icons take no clicks.
        if (shouldDrawButtonAsHighlighted)
            colour = colour.darker(0.2f);
        outline = StarPath().path(0.0f, 0.0f, w, h);
        if (preset->favourite)
        {
            g.setColour(colour);
            g.fillPath(outline);
        }
    }

    // Every branch ends here. The outline is stroked in the same colour as any fill, so a filled
    // star gets a matching edge.
    g.setColour(colour);
    g.strokePath(outline, juce::PathStrokeType(CommonLookAndFeel::getLineWidth(), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::butt));
}
