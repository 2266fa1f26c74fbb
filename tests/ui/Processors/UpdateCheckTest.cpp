/*
 * Tests UpdateCheck against a small HTTP server on the loopback address that answers from a table
 * of paths, or holds connections open unanswered when silent. A check given an address asks the
 * paths "/version" and "/link" under it, and yields the version and the link only when both
 * replies are well formed. The later tests build a processor that runs the check by itself, using
 * the address stored in the settings, and check that destroying it never waits out a request that
 * hangs. Each fixture owns its server, so each test starts with an empty table and a request count
 * of zero.
 */
#include "ui/Processors/UpdateCheck.h"

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A tiny HTTP server on the loopback address: answers GET requests from a table of paths, or,
// when silent, accepts connections and never answers.
class LoopbackServer
{
public:
    // A canned answer. Any path that has no entry in the table gets 404 with a short body.
    struct Reply
    {
        int status = 200;
        juce::String body;
    };

    LoopbackServer()
    {
        // Port 0 lets the system pick a free port, which address() reads back with getBoundPort.
        if (!listener.createListener(0, "127.0.0.1"))
            ADD_FAILURE() << "no loopback listener";
        worker = std::thread([this] { serve(); });
    }

    // The flag is set before the listener is closed, so the worker's pending wait ends and the
    // loop sees the flag and returns, which lets join finish.
    ~LoopbackServer()
    {
        stopping.store(true);
        listener.close();
        worker.join();
    }

    juce::String address() const { return "http://127.0.0.1:" + juce::String(listener.getBoundPort()) + "/sprax"; }

    // The lock is needed because the worker thread reads the table while answering. A second call
    // for the same path replaces the first, which is how one server serves every case in a loop.
    void reply(const juce::String& path, Reply answer)
    {
        std::lock_guard<std::mutex> lock(tableLock);
        replies[path] = std::move(answer);
    }

    std::atomic<bool> silent { false };
    // This counts every accepted connection, answered or held. The tests use it to wait until a
    // request has arrived and to count requests.
    std::atomic<int> requests { 0 };

private:
    void serve()
    {
        // Connections held while silent stay open here, so the client waits on a live connection
        // that never answers. They close only when serve returns.
        std::vector<std::unique_ptr<juce::StreamingSocket>> held;
        while (!stopping.load())
        {
            std::unique_ptr<juce::StreamingSocket> connection { listener.waitForNextConnection() };
            // When there is no connection, the loop goes back to the top, where the stop flag is
            // checked again.
            if (connection == nullptr)
                continue;
            ++requests;
            if (silent.load())
            {
                held.push_back(std::move(connection));
                continue;
            }
            answer(*connection);
        }
    }

    void answer(juce::StreamingSocket& connection)
    {
        juce::String request;
        char chunk[512];
        // Reading stops at the blank line that ends the headers, after 2 s with no data, or when a
        // read fails. Any request body is ignored.
        while (!request.contains("\r\n\r\n") && connection.waitUntilReady(true, 2000) == 1)
        {
            const int n = connection.read(chunk, (int) sizeof(chunk), false);
            if (n <= 0)
                break;
            request += juce::String::fromUTF8(chunk, n);
        }
        // The path is the text between "GET " and the next space. For example, "GET /sprax/version
        // HTTP/1.1" gives "/sprax/version". A request that is not a GET gives an empty path and
        // therefore a 404.
        const juce::String path = request.fromFirstOccurrenceOf("GET ", false, false).upToFirstOccurrenceOf(" ", false, false);
        Reply found { 404, "not here" };
        {
            std::lock_guard<std::mutex> lock(tableLock);
            if (const auto entry = replies.find(path); entry != replies.end())
                found = entry->second;
        }
        // Content-Length counts the body's UTF-8 bytes. Closing after each reply means each fetch
        // opens its own connection.
        const juce::String text = "HTTP/1.1 " + juce::String(found.status) + " X\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + juce::String(found.body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + found.body;
        connection.write(text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    juce::StreamingSocket listener;
    std::thread worker;
    std::atomic<bool> stopping { false };
    std::mutex tableLock;
    std::map<juce::String, Reply> replies;
};

class UpdateCheckTest : public ::testing::Test
{
protected:
    LoopbackServer server;
};
} // namespace

TEST_F(UpdateCheckTest, AWellFormedAnswerGivesTheVersionAndTheLink)
{
    // The bodies end in "\n" and "\r\n", but the expected texts do not, so trailing line endings
    // must be trimmed.
    server.reply("/sprax/version", { 200, "1.5.0\n" });
    server.reply("/sprax/link", { 200, "https://www.krelix.example/sprax/update?from=1.4.0\r\n" });
    UpdateCheck check;
    const UpdateCheck::Answer answer = check.ask(server.address());
    EXPECT_EQ(answer.latestVersion, "1.5.0");
    EXPECT_EQ(answer.updateLink, "https://www.krelix.example/sprax/update?from=1.4.0");
    // One request per path, two in all.
    EXPECT_EQ(server.requests.load(), 2);
}

TEST_F(UpdateCheckTest, AnythingButAThreeNumberVersionAndAWebLinkLeavesBothTextsEmpty)
{
    struct Case
    {
        const char* name;
        LoopbackServer::Reply version;
        LoopbackServer::Reply link;
    };
    // In each case one reply is spoiled and the other is kept good, so a good half must not
    // survive on its own.
    const LoopbackServer::Reply goodVersion { 200, "2.0.13" };
    const LoopbackServer::Reply goodLink { 200, "http://krelix.example/get" };
    const std::vector<Case> cases {
        { "two numbers", { 200, "1.5" }, goodLink },
        { "four numbers", { 200, "1.5.0.1" }, goodLink },
        { "a prefix", { 200, "v1.5.0" }, goodLink },
        { "an empty part", { 200, "1..5" }, goodLink },
        { "a sign", { 200, "1.-5.0" }, goodLink },
        { "an endless number", { 200, "1.5.12345678901" }, goodLink },
        { "an empty reply", { 200, "" }, goodLink },
        { "an error status", { 500, "1.5.0" }, goodLink },
        { "a missing page", { 404, "1.5.0" }, goodLink },
        { "an oversized reply", { 200, "1.5.0" + juce::String::repeatedString(" ", 600) + "x" }, goodLink },
        { "a link of another scheme", goodVersion, { 200, "ftp://krelix.example/get" } },
        { "a script link", goodVersion, { 200, "javascript:alert(1)" } },
        { "a file link", goodVersion, { 200, "file:///etc/passwd" } },
        { "a link without a host", goodVersion, { 200, "https:///path" } },
        { "a link with a blank", goodVersion, { 200, "https://krelix.example/a b" } },
        { "a link with a control character", goodVersion, { 200, "https://krelix.example/\x01" } },
        { "a link with a non-ASCII character", goodVersion, { 200, juce::String::fromUTF8("https://kr\xc3\xa9lix.example/") } },
        { "no link", goodVersion, { 404, "" } },
    };
    for (const Case& c : cases)
    {
        server.reply("/sprax/version", c.version);
        server.reply("/sprax/link", c.link);
        // A fresh check for each case, so that no earlier answer carries over.
        UpdateCheck check;
        const UpdateCheck::Answer answer = check.ask(server.address());
        EXPECT_EQ(answer.latestVersion, "") << c.name;
        EXPECT_EQ(answer.updateLink, "") << c.name;
    }
}

TEST_F(UpdateCheckTest, OnlyAnHttpOrHttpsAddressIsAsked)
{
    UpdateCheck check;
    // Addresses without an http or https scheme are turned down before any connection, which the
    // request count of zero confirms.
    for (const char* address : { "", "ftp://127.0.0.1/sprax", "file:///tmp", "127.0.0.1:80" })
    {
        const UpdateCheck::Answer answer = check.ask(address);
        EXPECT_TRUE(answer.latestVersion.isEmpty()) << address;
    }
    EXPECT_EQ(server.requests.load(), 0);
}

TEST_F(UpdateCheckTest, CancellingEndsARequestThatIsNeverAnsweredAtOnce)
{
    server.silent.store(true);
    // A timeout far longer than the test may take: only cancelling can end the request.
    UpdateCheck check(60000);
    auto asking = std::async(std::launch::async, [&] { return check.ask(server.address()); });
    // Cancelling only after the server has accepted the connection makes it hit a request in
    // flight rather than one not yet sent.
    while (server.requests.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    check.cancel();
    // The 20 s limit is far below the 60 s timeout, so only cancelling can make the future ready
    // in time.
    ASSERT_EQ(asking.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the request hangs";
    EXPECT_TRUE(asking.get().latestVersion.isEmpty());
    // A cancelled check asks nothing more.
    EXPECT_TRUE(check.ask(server.address()).latestVersion.isEmpty());
    EXPECT_EQ(server.requests.load(), 1);
}

// ---------------------------------------------------------------------------------------------

namespace
{
class ProcessorUpdateCheckTest : public ProcessorTest
{
protected:
    LoopbackServer server;
};
} // namespace

TEST_F(ProcessorUpdateCheckTest, TheProcessorAsksTheServiceTheSettingsNameAndKeepsTheAnswer)
{
    // The stored address starts empty here, and it must be set before makeProcessor. The check
    // then runs with no further call, as the polling below shows.
    EXPECT_EQ(AppProperties().getUpdateCheckAddress(), "");
    AppProperties().setUpdateCheckAddress(server.address());
    server.reply("/sprax/version", { 200, "1.4.1" });
    server.reply("/sprax/link", { 200, "https://krelix.example/sprax" });

    auto processor = makeProcessor();
    // The answer arrives from another thread, so the test polls for up to 2000 × 5 ms, about 10 s.
    for (int i = 0; i < 2000 && processor->getLatestVersion().isEmpty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(processor->getLatestVersion(), "1.4.1");
    EXPECT_EQ(processor->getUpdateLink(), "https://krelix.example/sprax");
}

TEST_F(ProcessorUpdateCheckTest, DestroyingTheProcessorDoesNotWaitForAServiceThatNeverAnswers)
{
    AppProperties().setUpdateCheckAddress(server.address());
    server.silent.store(true);
    auto processor = makeProcessor();
    while (server.requests.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // A bound on waiting, not a speed figure: the request's own timeout is 3 s, so a
    // destructor that sat the request out would take at least that long.
    const auto start = std::chrono::steady_clock::now();
    processor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

TEST(UpdateCheckSettings, TheDefaultAddressIsOursAndAnEmptyOneSwitchesTheCheckOff)
{
    // A fresh home has no stored address, so the default applies. Setting an empty address and
    // reading it through a new AppProperties shows that the empty value is stored and is not
    // replaced by the default.
    TemporaryHome home;
    AppProperties settings;
    EXPECT_EQ(settings.getUpdateCheckAddress(), AppProperties::defaultUpdateCheckAddress);
    EXPECT_TRUE(UpdateCheck::isWebLink(AppProperties::defaultUpdateCheckAddress));
    settings.setUpdateCheckAddress({});
    EXPECT_EQ(AppProperties().getUpdateCheckAddress(), "");
}
