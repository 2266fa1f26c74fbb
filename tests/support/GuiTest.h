#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Component tests. The program's main (JuceTestMain.cpp) runs one GUI runtime with the main thread
// as the message thread, and fails the running test on any JUCE assertion.
// - snapshot() draws a component with the software renderer, one pixel per unit, and also writes
//   the picture as a PNG into the gallery, build/gallery/<program>/<Suite>.<Test>.<name>.png, for
//   people to look at.
// - pixelNear() probes a snapshot at points computed from the layout, with a small tolerance per
//   channel. Never compare whole images: text rasterises differently from one build to the next.
// - tick() runs a timer's callback directly: ticks are counted, never waited for.
// - Windows may be put on the desktop (addToDesktop): the display has no window manager, and the
//   main makes the errors that the display then answers harmless.
// - Tests that need a screen of another size than the suite's (1920 x 1080) go into a folder
//   listed in SPRAX_TEST_SCREENS (tests/CMakeLists.txt), which runs them on a virtual display of
//   that size and passes it as SPRAX_TEST_SCREEN ("1500x900").
class GuiTest : public ::testing::Test
{
public:
    // The component at its current bounds; a failure and an empty image when it has no size.
    static juce::Image snapshot(juce::Component& component, const juce::String& name);
    static void tick(juce::Timer& timer, int times = 1);
    // A click as the pointer makes it, without a window: the button's click runs, and so does
    // everything it posts; the button is then back from its flash.
    static void click(juce::Button& button);
    // Text that replaces a field's text, as if typed, with the field's change handler run.
    static void type(juce::TextEditor& field, const juce::String& text);
    // Runs every message already posted (asynchronous updates, deferred deletions, window events)
    // and returns when none is left: never waits for time to pass.
    static void dispatchPendingMessages();
    // build/gallery/<program>, created on demand.
    static juce::File galleryFolder();

protected:
    void SetUp() override;
};

// Success when the pixel under the point (component units) has every channel, alpha included,
// within tolerance of the expected colour.
::testing::AssertionResult pixelNear(const juce::Image& image, juce::Point<float> point, juce::Colour expected,
                                     int tolerance = 2);

// The points a path's outline passes through: each sub-path's start and every line's end.
std::vector<juce::Point<float>> pointsOf(const juce::Path& path);

// Readable values in failure messages.
namespace juce
{
template <typename T>
void PrintTo(const Rectangle<T>& rectangle, std::ostream* out)
{
    *out << rectangle.toString();
}

template <typename T>
void PrintTo(const Point<T>& point, std::ostream* out)
{
    *out << point.toString();
}

inline void PrintTo(const Colour& colour, std::ostream* out)
{
    *out << colour.toDisplayString(true);
}
} // namespace juce
