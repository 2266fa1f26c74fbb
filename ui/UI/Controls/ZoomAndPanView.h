#pragma once

#include "ui/UI/Controls/UIView.h"

// A view that shows one content component up to maximumZoom times its own width (and at most 2^22
// pixels wide): a vertical drag
// zooms about the point where it began (down zooms in, up zooms out, by sensitivity x zoom x the
// share of the height moved), a horizontal drag pans, and the content always covers the view.
// The pointer hides during a drag and comes back at the height where the drag began.
//
// Subclasses hear the drags through the three hooks. Message thread only.
class ZoomAndPanView : public UIView
{
public:
    // The content is added as a visible child; it stays the caller's.
    void initContentView(juce::Component* content);
    // Back to the whole content in view.
    void resetBounds();
    // Applies the pointer's motion since the last call to zoom and offset, lays the content out
    // and calls onZoomAndPanChanged.
    void updateView();

    void setMaximumZoom(float zoom) { maximumZoom = zoom; }
    float getMaximumZoom() const { return maximumZoom; }
    float getZoom() const { return zoom; }
    // The content's left edge as a share of the view's width: 0 down to 1 - zoom.
    float getOffset() const { return offset; }

    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

protected:
    virtual void onInteractionStarted() {}
    virtual void onInteractionEnded() {}
    // The visible part of the content as shares of its width, and the share under the point
    // where the drag began.
    virtual void onZoomAndPanChanged(float start, float end, float anchor) { (void) start, (void) end, (void) anchor; }

private:
    // The point as shares of the view's width and height.
    juce::Point<float> shareOf(juce::Point<float> position) const;

    float maximumZoom = 10.0f;
    float sensitivity = 3.0f;
    juce::Component* content = nullptr;
    juce::Point<float> mouseDownPoint;
    juce::Point<float> currentPoint;
    float offset = 0.0f;
    float zoom = 1.0f;
    juce::Point<float> mouseDownScreenPosition;
    bool dragging = false; // a left press began on this view and has not ended
};
