#include "ui/UI/Controls/ZoomAndPanView.h"

#include <algorithm>

namespace
{
// However long the sample, the content stays narrow enough for what is drawn on it to keep its
// place: the framework's rasteriser holds coordinates in 24.8 fixed point (2^23 pixels), and a
// float, a quarter of a pixel apart at 2^22.
constexpr float widestContent = 4194304.0f; // 2^22
} // namespace

void ZoomAndPanView::initContentView(juce::Component* newContent)
{
    content = newContent;
    addAndMakeVisible(content);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void ZoomAndPanView::resetBounds()
{
    offset = 0.0f;
    zoom = 1.0f;
    updateView();
}

juce::Point<float> ZoomAndPanView::shareOf(juce::Point<float> position) const
{
    return { position.x / (float) getWidth(), position.y / (float) getHeight() };
}

void ZoomAndPanView::updateView()
{
    // Without a size there is no share of it to measure, and nothing to show.
    if (content == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float motion = (mouseDownPoint.y - currentPoint.y) * zoom * sensitivity;
    const float largestZoom = std::min(maximumZoom, widestContent / (float) getWidth());
    const float change = std::min(zoom - 1.0f, std::max(zoom - largestZoom, motion));
    const float newZoom = zoom - change;
    const float anchor = (mouseDownPoint.x - offset) / zoom;
    // The content point under the pointer stays there while the zoom changes, and the content
    // never leaves part of the view empty.
    const float moved = offset + (currentPoint.x - mouseDownPoint.x) + anchor * change;
    offset = std::min(0.0f, std::max(1.0f - newZoom, moved));
    zoom = newZoom;
    mouseDownPoint = currentPoint;
    const float width = (float) getWidth();
    content->setBounds((int) (offset * width), 0, (int) (zoom * width), getHeight());
    onZoomAndPanChanged(-offset / zoom, (1.0f - offset) / zoom, anchor);
}

void ZoomAndPanView::resized()
{
    updateView();
}

void ZoomAndPanView::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown() || content == nullptr || getWidth() <= 0 || content->getWidth() <= 0)
        return;
    dragging = true;
    onInteractionStarted();
    setMouseCursor(juce::MouseCursor::NoCursor);
    mouseDownScreenPosition = event.getScreenPosition().toFloat();
    mouseDownPoint = currentPoint = shareOf(event.getEventRelativeTo(this).position);
    // From where the content is, whatever moved it since.
    offset = (float) content->getX() / (float) getWidth();
    zoom = (float) content->getWidth() / (float) getWidth();
    updateView();
}

void ZoomAndPanView::mouseDrag(const juce::MouseEvent& event)
{
    if (!dragging || !event.mods.isLeftButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;
    currentPoint = shareOf(event.getEventRelativeTo(this).position);
    updateView();
}

void ZoomAndPanView::mouseUp(const juce::MouseEvent& event)
{
    if (!dragging || !event.mods.isLeftButtonDown())
        return;
    dragging = false;
    onInteractionEnded();
    // The hidden pointer reappears where the zoom began, at the height it moved away from.
    juce::MouseInputSource source = event.source;
    source.setScreenPosition({ event.getScreenPosition().toFloat().x, mouseDownScreenPosition.y });
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}
