#pragma once

#include "support/GuiTest.h"
#include "support/StrokeProbes.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// Helpers for drawing the look-and-feels on real framework components, as the editor does: over
// its background, at its three reference scales, with probes that tolerate antialiasing.

// The editor opened at 590 (page selector and keyboard) and resized by the scale.
inline void setEditorScale(float scale)
{
    CommonLookAndFeel::initValues(590.0f, true, true);
    CommonLookAndFeel::setCurrentWindowHeight(590.0f * scale);
}

inline juce::String scaleName(float scale)
{
    return "scale-" + juce::String(scale);
}

// The editor's background with children placed on it; its snapshot goes to the gallery.
class Sheet : public juce::Component
{
public:
    Sheet(int width, int height) { setSize(width, height); }

    void place(juce::Component& child, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible(child);
        child.setBounds(bounds);
    }

    void paint(juce::Graphics& g) override { g.fillAll(Krelix::background); }
};

// Components on a sheet, each drawn by the look-and-feel it is given; the look-and-feels must
// outlive this.
class Widgets
{
public:
    Widgets(int width, int height) : sheet(width, height) {}

    template <typename ComponentType>
    ComponentType& add(std::unique_ptr<ComponentType> component, juce::LookAndFeel& look, juce::Rectangle<int> bounds)
    {
        component->setLookAndFeel(&look);
        sheet.place(*component, bounds);
        auto& added = *component;
        components.push_back(std::move(component));
        return added;
    }

    Sheet sheet;
    std::vector<std::unique_ptr<juce::Component>> components;
};

// A test run at each of the editor's reference scales, 0.5, 1 and 1.2.
class EditorScaleTest : public GuiTest, public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        setEditorScale(GetParam());
    }

    float scale() const { return GetParam(); }
    // A size in units at this scale, truncated as editor sizes are.
    int size(float units) const { return (int) (units * scale()); }
};
