#pragma once

#include "ui/UI/Controls/Compressor/CompressorWindow.h"
#include "ui/UI/Controls/UIContainer.h"

#include <string>

class Parameter;
class ParameterUI;

// A compressor's curve (control kind 29) from the five display values of a display-only parameter,
// with a diagonal drag over two parameters. Refreshed on every editor tick; it listens to nothing.
// A right-click offers the display-only parameter, for which the value editor opens nothing.
class CompressorViewContainer : public UIContainer
{
public:
    // Either drag parameter may be null: that one is then left alone.
    CompressorViewContainer(ParameterUI* parameter, Parameter* first, Parameter* second, std::string title);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    // Repaints only when a display value changed.
    void update() override;

    const CompressorWindow& getWindow() const { return window; }

private:
    CompressorWindow window;
    Parameter* first = nullptr; // not owned
    Parameter* second = nullptr;
};
