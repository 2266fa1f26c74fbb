/*
 * Draws a table of waves read directly from its owner's memory, and lets a press or drag set two
 * parameters. Drawing is lazy: update, run on each editor tick, compares the owner's change flag,
 * the live position and the second value with what it last saw, and clears whichever cached path
 * is stale. paint then rebuilds any empty path from the table before stroking it. setTableData and
 * setVisualisationMode only raise rebuildAsked, so the wave count is read again and clamped at the
 * next update; until then paint keeps the previous count.
 */
#include "ui/UI/Controls/Wavetable/StackedWavesWindow.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <algorithm>
#include <cmath>

StackedWavesWindow::StackedWavesWindow(int maximumShownWaves, bool stacked)
    : maximumShownWaves(maximumShownWaves), stacked(stacked)
{
}

void StackedWavesWindow::setTableData(const float* newTable, const int* newWaveCount, bool* newTableChanged)
{
    table = newTable;
    waveCount = newWaveCount;
    tableChanged = newTableChanged;
    // The count drawn so far is a guess of two waves: a table of one would be read past its end.
    rebuildAsked = true;
}

void StackedWavesWindow::attach(juce::AudioProcessorValueTreeState& newTree, Parameter* first, Parameter* second)
{
    tree = &newTree;
    if (first != nullptr)
    {
        // A parameter that is not in the tree leaves its host null, and setFromMouse then skips
        // that axis.
        firstHost = newTree.getParameter(first->name);
        positionSource = FeedbackSlot::find(newTree, first->id);
    }
    if (second != nullptr)
    {
        secondHost = newTree.getParameter(second->name);
        secondSource = FeedbackSlot::find(newTree, second->id);
    }
}

void StackedWavesWindow::setVisualisationMode(bool newStacked)
{
    stacked = newStacked;
    rebuildAsked = true;
}

void StackedWavesWindow::clearPaths()
{
    tablePath.clear();
    currentWavePath.clear();
}

void StackedWavesWindow::resized()
{
    clearPaths();
}

void StackedWavesWindow::update()
{
    bool changed = false;
    if (rebuildAsked || (tableChanged != nullptr && *tableChanged))
    {
        clearPaths();
        if (waveCount != nullptr)
            waves = std::max(*waveCount, 1);
        shownWaves = std::min(waves, maximumShownWaves);
        rebuildAsked = false;
        // Lowering the owner's flag marks this table as seen, so a later change is noticed only
        // when the owner raises the flag again.
        if (tableChanged != nullptr)
            *tableChanged = false;
        changed = true;
    }
    // A NaN never equals itself: it always counts as a change.
    if (positionSource.exists())
    {
        const float position = positionSource.value();
        if (!(position == cachedPosition))
        {
            // Only the current wave follows the position; the table path is kept.
            currentWavePath.clear();
            cachedPosition = position;
            changed = true;
        }
    }
    // The second value is never drawn: the owner's table follows it.
    if (secondSource.exists())
    {
        const float second = secondSource.value();
        if (!(second == cachedSecond))
        {
            clearPaths();
            cachedSecond = second;
            changed = true;
        }
    }
    if (takeExtraChange())
    {
        clearPaths();
        changed = true;
    }
    if (changed)
        repaint();
}

float StackedWavesWindow::getShownPosition() const
{
    // The engine's value may stray: the table is read only inside it.
    return std::isnan(cachedPosition) ? 0.0f : std::clamp(cachedPosition, 0.0f, 1.0f);
}

juce::Point<float> StackedWavesWindow::spaceToScreenCoordinates(float x, float y, float z) const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Flat mode: value 0 lies at mid-height and ±1 lies 5% from the bottom or top; on a 200 px
    // window y = 1 maps to 10 px.
    if (!stacked)
        return { x * w, (0.5f - 0.45f * y) * h };
    // Stacked mode: depth z picks a row between 1/(rows+2) and (rows+1)/(rows+2) of the height,
    // and one unit of value spans 0.38/rows of it. With 6 rows, z = 1 lies at 7/8 of the height, z
    // = 0 at 1/8, and ±1 moves about 6% of the height.
    const float rows = (float) shownWaves;
    return { x * w, ((z * rows + 1.0f) / (rows + 2.0f) - 0.38f * y / rows) * h };
}

void StackedWavesWindow::addWaveToPath(float position, juce::Path& path) const
{
    // The position is scaled to a fractional wave index and the two neighbouring waves are blended
    // linearly. For example, 5 waves at position 0.6 give p = 2.4, mixing waves 2 and 3 at 60/40,
    // drawn at depth 0.4. Clamping against last keeps position 1 on the last wave. The function
    // reads waves × samplesPerWave floats from the table.
    const float last = (float) (waves - 1);
    const float p = position * last;
    const int a = (int) std::min(std::floor(p), last);
    const int b = (int) std::min(std::ceil(p), last);
    const float f = p - (float) a;
    // A single wave has no depth range, so it sits on the middle row.
    const float z = waves == 1 ? 0.5f : 1.0f - p / last;
    const float* lower = table + (size_t) a * samplesPerWave;
    const float* upper = table + (size_t) b * samplesPerWave;
    for (int j = 0; j < samplesPerWave; ++j)
    {
        const float v = lower[j] * (1.0f - f) + upper[j] * f;
        const juce::Point<float> point = spaceToScreenCoordinates((float) j / (float) samplesPerWave, v, z);
        if (j == 0)
            path.startNewSubPath(point);
        else
            path.lineTo(point);
    }
}

void StackedWavesWindow::paint(juce::Graphics& g)
{
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    if (stacked)
    {
        // This is rebuilt only after clearPaths has emptied it. With 20 waves and 6 rows, the rows
        // fall at positions 0, 0.2 … 1, which are fractional indices 0, 3.8, 7.6 … 19, each
        // blended from its neighbours.
        if (tablePath.isEmpty() && hasTable())
        {
            // Rows at k / (rows - 1): the first wave at the front, the last at the back.
            if (shownWaves == 1)
                addWaveToPath(0.0f, tablePath);
            else
                for (int k = 0; k < shownWaves; ++k)
                    addWaveToPath((float) k / (float) (shownWaves - 1), tablePath);
        }
        g.setColour(mainColour);
        g.strokePath(tablePath, juce::PathStrokeType(lineWidth));
    }
    else
    {
        // In flat mode any background comes from the subclass; the base draws nothing here.
        paintFlat(g);
    }

    if (currentWavePath.isEmpty() && hasTable())
        addWaveToPath(getShownPosition(), currentWavePath);
    g.setColour(juce::Colours::white);
    g.strokePath(currentWavePath,
                 juce::PathStrokeType(1.5f * lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The frame is drawn in the white that is still set from the current wave.
    g.drawRect(getLocalBounds().toFloat(), CommonLookAndFeel::getRectLineWidth());
}

void StackedWavesWindow::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || tree == nullptr)
        return;
    // Opening a new step on the press groups every value the drag then sets into one undo step.
    ParameterSetter::beginNewStep(*tree);
    setFromMouse(event.position);
}

void StackedWavesWindow::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || tree == nullptr)
        return;
    setFromMouse(event.position);
}

void StackedWavesWindow::setFromMouse(juce::Point<float> position)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // A window with no size would divide by zero below.
    if (w <= 0.0f || h <= 0.0f)
        return;
    if (firstHost != nullptr)
        ParameterSetter::setByUser(*tree, *firstHost, (1.0f - position.y / h) * 100.0f, false);
    if (secondHost != nullptr)
        ParameterSetter::setByUser(*tree, *secondHost, position.x * 200.0f / w - 100.0f, false);
}
