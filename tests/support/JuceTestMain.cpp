// The main of every test program that links the framework:
// - a failed JUCE assertion fails the running test, whichever thread it fires on (the build keeps
//   the framework's assertions in Release and sends them to FrameworkAssertions);
// - one GUI runtime for the whole program, started on the main thread, which is therefore the
//   message thread every test body runs on;
// - no test starts a browser: opening a web page without a recorder of the test's own fails it;
// - windows can go on the desktop of the virtual display, which runs no window manager.
#include "ui/Framework/FrameworkAssertions.h"
#include "ui/UI/WebLinkOpener.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <memory>

namespace
{
// Named as the framework's own log names it.
void failTheRunningTest(const char* file, int line)
{
    ADD_FAILURE() << "JUCE Assertion failure in "
                  << juce::File::createFileWithoutCheckingPath(juce::CharPointer_UTF8(file)).getFileName() << ':'
                  << line;
}

// The framework handles the display's errors only inside a standalone app; a host, and so a test
// program, must do it itself. Without a window manager the display answers the framework's
// questions about window states with errors, and Xlib's default answer to an error ends the
// process. The library is the one the framework opens at run time; threads are enabled before any
// other call, as Xlib asks.
void makeDisplayErrorsHarmless()
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (xlib == nullptr)
        return; // no display library: the framework runs headless and never asks
    using ErrorHandler = int (*)(void*, void*);
    auto initThreads = reinterpret_cast<int (*)()>(dlsym(xlib, "XInitThreads"));
    auto setErrorHandler = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    if (initThreads != nullptr)
        initThreads();
    if (setErrorHandler != nullptr)
        setErrorHandler([](void*, void*) { return 0; });
}

class GuiRuntime : public ::testing::Environment
{
public:
    void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    // Inside the run, so an assertion at shut-down still counts.
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};
} // namespace

int main(int argc, char** argv)
{
    makeDisplayErrorsHarmless();
    ::testing::InitGoogleTest(&argc, argv);
    FrameworkAssertions::setHandler(&failTheRunningTest);
    ::testing::AddGlobalTestEnvironment(new GuiRuntime);
    const WebLinkOpener::ScopedLauncher noBrowser([](const juce::URL& url) {
        ADD_FAILURE() << "opened " << url.toString(true) << " without a WebLinkOpener::ScopedLauncher of the test's own";
    });
    const int result = RUN_ALL_TESTS();
    FrameworkAssertions::setHandler(nullptr);
    return result;
}
