// The main of every test program that links the framework:
// - a failed JUCE assertion fails the running test, whichever thread it fires on (the build keeps
//   the framework's assertions in Release and sends them through juce::Logger);
// - one GUI runtime for the whole program, started on the main thread, which is therefore the
//   message thread every test body runs on;
// - no test starts a browser: opening a web page without a recorder of the test's own fails it;
// - windows can go on the desktop of the virtual display, which runs no window manager.
#include "support/HarmlessDisplayErrors.h"
#include "ui/UI/WebLinkOpener.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
} // namespace

int main(int argc, char** argv)
{
    makeDisplayErrorsHarmless();
    ::testing::InitGoogleTest(&argc, argv);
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
