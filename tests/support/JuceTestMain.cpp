// The main of every test program that links the framework:
// - a failed JUCE assertion fails the running test, whichever thread it fires on (the build keeps
//   the framework's assertions in Release and sends them through juce::Logger);
// - one GUI runtime for the whole program, started on the main thread, which is therefore the
//   message thread every test body runs on;
// - no test starts a browser: opening a web page without a recorder of the test's own fails it;
// - windows open on a bare virtual display, which no window manager has prepared (see below).
#include "ui/UI/WebLinkOpener.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <iostream>
#include <memory>

namespace
{
class FailingAssertionLogger : public juce::Logger
{
    void logMessage(const juce::String& message) override
    {
        if (message.startsWith("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};

class GuiRuntime : public ::testing::Environment
{
public:
    void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    // Inside the run, so an assertion at shut-down still counts.
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};
// The framework names a window's window-manager protocols with an atom that it only looks up,
// never creates: on a display where no window manager ever created it the atom is None, and
// opening a window then ends the program with the X server's BadAtom error. A connection of our
// own creates the atoms before the framework reads them and stays open, so that the server keeps
// them (it forgets them when its last client leaves). Without a display there is nothing to do.
void prepareBareDisplay()
{
    struct Display;
    using Open = Display* (*) (const char*);
    using Intern = unsigned long (*)(Display*, const char*, int);
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr)
        return;
    const auto open = reinterpret_cast<Open>(dlsym(xlib, "XOpenDisplay"));
    const auto intern = reinterpret_cast<Intern>(dlsym(xlib, "XInternAtom"));
    Display* display = open != nullptr && intern != nullptr ? open(nullptr) : nullptr;
    if (display == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE" })
        intern(display, name, 0);
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    prepareBareDisplay();
    FailingAssertionLogger logger;
    juce::Logger::setCurrentLogger(&logger);
    ::testing::AddGlobalTestEnvironment(new GuiRuntime);
    const WebLinkOpener::ScopedLauncher noBrowser([](const juce::URL& url) {
        ADD_FAILURE() << "opened " << url.toString(true) << " without a WebLinkOpener::ScopedLauncher of the test's own";
    });
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger(nullptr);
    return result;
}
