#include "support/AllocationCounter.h"
#include "ui/Framework/FrameworkAssertions.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The shipped plug-in's path of a failed framework assertion: no handler is set there. These tests
// take the test programs' handler away while they fire one.

namespace
{
// Checks compiled into the framework's library (a FIFO of no size) and in its headers.
void failACompiledCheck()
{
    const juce::AbstractFifo none(0);
}

void failAHeaderCheck()
{
    (void) juce::jlimit(5, 1, 3);
}

void failTwoFrameworkChecks()
{
    failACompiledCheck();
    failAHeaderCheck();
}

// What the calling thread writes to stderr (the framework's log without a logger) meanwhile.
class StandardErrorCapture
{
public:
    StandardErrorCapture() : file(std::tmpfile()), saved(dup(2))
    {
        std::fflush(stderr);
        dup2(fileno(file), 2);
    }
    ~StandardErrorCapture()
    {
        restore();
        std::fclose(file);
    }

    std::string text()
    {
        restore();
        std::rewind(file);
        std::string written;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
            written += (char) c;
        return written;
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
    }

    FILE* file;
    int saved;
};

class WithoutHandler : public ::testing::Test
{
protected:
    void SetUp() override { testsHandler = FrameworkAssertions::setHandler(nullptr); }
    void TearDown() override { FrameworkAssertions::setHandler(testsHandler); }

    FrameworkAssertions::Handler testsHandler = nullptr;
};

// A logger that keeps what it is given.
class KeepingLogger : public juce::Logger
{
public:
    void logMessage(const juce::String& message) override { messages.push_back(message); }
    std::vector<juce::String> messages;
};
} // namespace

TEST_F(WithoutHandler, OffTheMessageThreadAFailedCheckAllocatesAndWritesNothing)
{
    ASSERT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "a program with a message thread";
    KeepingLogger logger;
    juce::Logger::setCurrentLogger(&logger);
    const unsigned long long before = FrameworkAssertions::getUnloggedCount();
    size_t allocations = 1;
    StandardErrorCapture standardError;
    std::thread audio([&] {
        const AllocationCounter counter;
        failTwoFrameworkChecks();
        allocations = counter.count();
    });
    audio.join();
    const std::string written = standardError.text();
    juce::Logger::setCurrentLogger(nullptr);

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(written, "");
    EXPECT_TRUE(logger.messages.empty());
    // They went to the count, the last one's place with them.
    EXPECT_EQ(FrameworkAssertions::getUnloggedCount(), before + 2);
    ASSERT_NE(FrameworkAssertions::getLastUnloggedFile(), nullptr);
    EXPECT_EQ(juce::File::createFileWithoutCheckingPath(FrameworkAssertions::getLastUnloggedFile()).getFileName(),
              "juce_MathsFunctions.h");
    EXPECT_GT(FrameworkAssertions::getLastUnloggedLine(), 0);
}

TEST_F(WithoutHandler, OnTheMessageThreadAFailedCheckIsLoggedAsTheFrameworkLogsIt)
{
    KeepingLogger logger;
    juce::Logger::setCurrentLogger(&logger);
    const unsigned long long before = FrameworkAssertions::getUnloggedCount();
    failTwoFrameworkChecks();
    juce::Logger::setCurrentLogger(nullptr);

    ASSERT_EQ(logger.messages.size(), 2u);
    EXPECT_TRUE(logger.messages[0].startsWith("JUCE Assertion failure in juce_AbstractFifo.cpp:")) << logger.messages[0];
    EXPECT_TRUE(logger.messages[1].startsWith("JUCE Assertion failure in juce_MathsFunctions.h:")) << logger.messages[1];
    EXPECT_EQ(FrameworkAssertions::getUnloggedCount(), before);
}

TEST(FrameworkAssertions, AHandlerHearsEveryFailedCheckOnEveryThread)
{
    // The test programs' own handler: each check fails the running test.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread(failACompiledCheck).join(),
                                           "JUCE Assertion failure in juce_AbstractFifo.cpp");
    EXPECT_NONFATAL_FAILURE(failAHeaderCheck(), "JUCE Assertion failure in juce_MathsFunctions.h");
}
