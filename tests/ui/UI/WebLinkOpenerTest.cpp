/*
 * Tests that WebLinkOpener::open passes only well-formed http or https addresses with a host to
 * the launcher and reports whether it did. The second test shows that a ScopedLauncher replaces
 * the launcher only within its own scope.
 */
#include "ui/UI/WebLinkOpener.h"

#include <gtest/gtest.h>

TEST(WebLinkOpener, OpensOnlyHttpAndHttpsAddressesWithAHost)
{
    const struct
    {
        const char* address;
        bool opens;
    } cases[] = {
        { "https://krelix.example/update/krlxsprax", true },
        { "http://krelix.example", true },
        { "HTTPS://krelix.example/packs?name=core#top", true },
        { "", false },
        { "krelix.example", false },
        { "ftp://krelix.example/file", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "https://", false },
        { "https:///path", false },
        { "https://krelix.example/a b", false },
        { "https://krelix.example/\n", false },
    };
    for (const auto& c : cases)
    {
        std::vector<juce::String> opened;
        // Recording through the launcher lets the test see each address exactly as it would be
        // opened, without starting a browser.
        const WebLinkOpener::ScopedLauncher recorder([&opened](const juce::URL& url) { opened.push_back(url.toString(true)); });
        EXPECT_EQ(WebLinkOpener::open(c.address), c.opens) << c.address;
        // A rejected address must not reach the launcher at all; returning false is not enough.
        EXPECT_EQ(opened, c.opens ? std::vector<juce::String> { c.address } : std::vector<juce::String> {}) << c.address;
    }
}

TEST(WebLinkOpener, ARecorderLastsAsLongAsItsScope)
{
    std::vector<juce::String> outer, inner;
    const WebLinkOpener::ScopedLauncher first([&outer](const juce::URL& url) { outer.push_back(url.toString(true)); });
    {
        // The inner recorder takes over while it lives, and at its end the outer one is back in
        // effect, so each address lands in one list only.
        const WebLinkOpener::ScopedLauncher second([&inner](const juce::URL& url) { inner.push_back(url.toString(true)); });
        WebLinkOpener::open("https://krelix.example/inner");
    }
    WebLinkOpener::open("https://krelix.example/outer");
    EXPECT_EQ(inner, std::vector<juce::String> { "https://krelix.example/inner" });
    EXPECT_EQ(outer, std::vector<juce::String> { "https://krelix.example/outer" });
}
