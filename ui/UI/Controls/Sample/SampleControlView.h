#pragma once

#include "ui/UI/Controls/Sample/SampleCursor.h"
#include "ui/UI/Controls/Sample/SampleCursorDelegate.h"
#include "ui/UI/Controls/UIView.h"

#include <array>
#include <memory>

class SampleControlViewDelegate;

// The sample view's cursor layer: the start (red), end (yellow) and loop-start (orange, shown
// only while looping) cursors, the loop's crossfade zone between loop start and end, and, during a
// zoom, a line where the zoom is anchored. The cursors are not kept in order: start may pass end.
// Message thread only; only the cursors take mouse clicks.
class SampleControlView : public UIView, public SampleCursorDelegate
{
public:
    enum CursorIndex
    {
        startCursor = 0,
        endCursor = 1,
        loopStartCursor = 2,
        cursorCount = 3,
    };
    // Cursor width in line widths.
    static constexpr float cursorWidth = 7.0f;

    explicit SampleControlView(SampleControlViewDelegate* delegate);

    // Values are shares (0 to 1) of the layer's width.
    void setTouchPosition(float anchor);
    void setIsInteracting(bool interacting);
    void setStart(float value);
    void setEnd(float value);
    void setLoopStart(float value);
    void setIsLooping(bool looping);
    void setCrossfade(float crossfade);

    void onValueChanged(int cursor, float value) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    SampleCursor& getCursor(int index) { return *cursors[(size_t) index]; }
    bool isLooping() const { return looping; }
    float getCrossfade() const { return crossfade; }
    bool isInteracting() const { return interacting; }
    float getTouchPosition() const { return zoomAnchor; }

private:
    SampleControlViewDelegate* delegate; // not owned
    float zoomAnchor = 0.0f;
    bool interacting = false;
    std::array<std::unique_ptr<SampleCursor>, cursorCount> cursors;
    bool looping = false;
    float crossfade = 0.0f; // 0 to 1
};
