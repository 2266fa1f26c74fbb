#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// A top-level window on the virtual display around one component, and a mouse that drives it as
// the windowing system would: each event enters through the window's peer, so the framework routes
// it to the component under the pointer and to that component's mouse listeners, and the real
// pointer is moved along, since buttons ask it whether it is still over them. Event times are made
// up, on one clock for every window of the program, so that no two presses ever share a time: far
// apart unless a double click asks otherwise. Nothing waits.
class TestWindow
{
public:
    explicit TestWindow(juce::Component& content, juce::Point<int> screenPosition = { 100, 100 }) : content(content)
    {
        window.setBounds(screenPosition.x, screenPosition.y, content.getWidth(), content.getHeight());
        content.setTopLeftPosition(0, 0);
        window.addAndMakeVisible(content);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    ~TestWindow()
    {
        window.removeFromDesktop();
        window.removeChildComponent(&content);
    }

    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    static juce::ModifierKeys left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }

    // Positions are in the content's coordinates.
    void move(juce::Point<float> at) { send(at, {}, 1000); }
    void press(juce::Point<float> at, juce::ModifierKeys buttons = left(), int64_t millisecondsLater = 1000)
    {
        send(at, {}, millisecondsLater);
        held = buttons;
        send(at, buttons, 0);
    }
    void drag(juce::Point<float> to) { send(to, held, 20); }
    void release() { send(position, {}, 20); }
    void click(juce::Point<float> at, juce::ModifierKeys buttons = left())
    {
        press(at, buttons);
        release();
    }
    void doubleClick(juce::Point<float> at, juce::ModifierKeys buttons = left())
    {
        click(at, buttons);
        press(at, buttons, 50);
        release();
    }
    // A press, a drag in steps of a few pixels, and the release.
    void dragFrom(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys buttons = left())
    {
        press(from, buttons);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i)
            drag(from + (to - from) * ((float) i / (float) steps));
        release();
    }

    juce::Component& getWindow() { return window; }

private:
    void send(juce::Point<float> at, juce::ModifierKeys buttons, int64_t millisecondsLater)
    {
        position = at;
        static int64_t time = juce::Time::currentTimeMillis();
        time += millisecondsLater;
        juce::Desktop::setMousePosition(window.localPointToGlobal(at).roundToInt());
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& content;
    juce::Component window;
    juce::ModifierKeys held;
    juce::Point<float> position;
};
