/*
 * Builds the two rows once, hidden. setControls fills and shows as many rows as there are
 * parameters, then sizes a centred panel that the rows split evenly. A row's confirmation hides
 * the whole overlay.
 */
#include "ui/UI/Overlays/ControlEditorOverlay.h"

#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Overlays/ControlEditorParameter.h"

#include <algorithm>
#include <cstddef>

namespace
{
constexpr size_t rowCount = 2;
} // namespace

ControlEditorOverlay::ControlEditorOverlay(juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < rowCount; ++i)
    {
        rows.push_back(std::make_unique<ControlEditorParameter>(tree));
        // Hidden until setControls gives the row a parameter.
        addChildComponent(*rows.back());
        rows.back()->delegate = this;
    }
}

ControlEditorOverlay::~ControlEditorOverlay() = default;

void ControlEditorOverlay::setControls(std::vector<EditableParameter> list)
{
    // Extra entries are dropped, so every kept entry has a row.
    if (list.size() > rowCount)
        list.erase(list.begin() + (std::ptrdiff_t) rowCount, list.end());
    parameters = std::move(list);
    // Last to first: each row takes the focus, so the first keeps it.
    for (size_t i = parameters.size(); i-- > 0;)
    {
        rows[i]->setControl(parameters[i]);
        rows[i]->setVisible(true);
    }
    for (size_t i = parameters.size(); i < rowCount; ++i)
        rows[i]->setVisible(false);
    resized();
}

void ControlEditorOverlay::onConfirm()
{
    setVisible(false);
}

void ControlEditorOverlay::resized()
{
    const int n = (int) parameters.size();
    // With no parameters, the last panel and row bounds are kept.
    if (n == 0)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The side margin shrinks as rows are added. A width of 1000 gives a 200-wide panel for one
    // row, and 600 for two, at 300 per row.
    const int mx = (int) (0.4f / (float) n * (float) w);
    const int my = (int) (0.35f * (float) h);
    panel = juce::Rectangle<int>(mx, my, std::max(w - 2 * mx, 0), std::max(h - 2 * my, 0));
    const int rowWidth = panel.getWidth() / n;
    for (int i = 0; i < n; ++i)
        rows[(size_t) i]->setBounds(panel.getX() + (i * panel.getWidth()) / n, panel.getY(), rowWidth,
                                    panel.getHeight());
}

void ControlEditorOverlay::paint(juce::Graphics& g)
{
    g.setColour(Krelix::blue.darker(2.0f));
    g.fillRoundedRectangle(panel.toFloat(), 0.015f * (float) panel.getHeight());
}
