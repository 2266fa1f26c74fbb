#pragma once

#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/ParameterSettings.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A pad that edits two parameters at once: the pointer's horizontal position sets X, its
// vertical position Y, both jumping to the pointer. The plain pad tints itself by the pad point
// and shows a handle while dragged, and returns both parameters to its rest point on release
// unless it holds.
//
// The tree's changes arrive on any thread (host automation on the audio thread): they are only
// stored there and move the pad point at the next editor tick. Mouse handling, the tick and
// painting run on the message thread.
class XYControlView : public UIView
{
public:
    // One axis.
    using ParameterSettings = ::ParameterSettings;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    // The editor's tick: applies the tree's stored values and repaints when something changed.
    virtual void update();
    // Writes a pad position (0 to 1) into the axis's parameter as part of the user's current
    // undo step.
    virtual void updateValue(float position, juce::RangedAudioParameter* hostParameter, ParameterSettings* settings);
    // The pad position of an axis value, linear over the axis's range.
    virtual void updateLocation(float value, float* position, ParameterSettings* settings);

    // Any thread: a tree value of either axis, shown at the next tick; any other parameter of the
    // pad's only asks for a repaint at the next tick.
    void parameterChanged(const juce::String& parameterID, float newValue);
    // The pad point from the tree's current values.
    void initCurrentValues();
    void processEvent(const juce::MouseEvent& event);
    // Off: the pad point goes back to the rest point, which both parameters are set to.
    void setHold(bool shouldHold);
    // Any thread: both parameters to the rest point, X first. Not an edit of its own: inside the
    // user's edit (the click that switched holding off) it joins that undo step, anywhere else it
    // is the host's change.
    void writeRestValues();

    float getXPosition() const { return xPosition; }
    float getYPosition() const { return yPosition; }
    bool getIsDragging() const { return isDragging; }

    // Set by the owning container: the axes (settings owned by it), the tree it attached to and
    // the kernel's display values of both parameters.
    ParameterSettings* xSettings = nullptr;
    ParameterSettings* ySettings = nullptr;
    juce::RangedAudioParameter* xHostParameter = nullptr;
    juce::RangedAudioParameter* yHostParameter = nullptr;
    Parameter* xParameter = nullptr;
    Parameter* yParameter = nullptr;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    FeedbackSlot xFeedback;
    FeedbackSlot yFeedback;

    bool needsRepaint = false; // message thread
    float restX = 0.0f;
    float restY = 0.0f;
    bool showHandle = true;
    bool showOnlyWhileDragging = true;
    bool fillBackground = true;
    bool hold = false;

protected:
    // Moves the pad point to the tree values stored since the last tick; sets needsRepaint when
    // one arrived.
    void takePendingValues();

    float xPosition = 0.0f; // 0 at the left edge
    float yPosition = 0.0f; // 0 at the bottom edge
    bool isDragging = false;
    float lastXFeedback = 0.0f;
    float lastYFeedback = 0.0f;
    bool isMouseOver = false;

private:
    PendingValue<float> pendingX;
    PendingValue<float> pendingY;
    std::atomic<bool> pendingRepaint { false };
};
