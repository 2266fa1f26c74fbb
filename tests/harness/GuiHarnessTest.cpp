#include "support/GuiTest.h"
#include "ui/UI/WebLinkOpener.h"

#include <gtest/gtest-spi.h>

#include <thread>

TEST(JuceAssertions, FailTheRunningTest)
{
    // One fired inside the framework's own compiled code, one in a header, one on another thread.
    EXPECT_NONFATAL_FAILURE(juce::File("relative/path"), "JUCE Assertion failure in juce_File.cpp");
    EXPECT_NONFATAL_FAILURE(jassertfalse, "JUCE Assertion failure in GuiHarnessTest.cpp");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { jassert(1 + 1 == 3); }).join(),
                                           "JUCE Assertion failure");
}

TEST(WebLinks, OpeningOneWithoutARecorderFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(WebLinkOpener::open("https://krelix.example"), "without a WebLinkOpener::ScopedLauncher");
}

namespace
{
// Two coloured halves over a transparent border of 2.
class Halves : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        const juce::Rectangle<int> inside = getLocalBounds().reduced(2);
        g.setColour(juce::Colour(10, 200, 30));
        g.fillRect(inside.withWidth(inside.getWidth() / 2));
        g.setColour(juce::Colour(240, 20, 120));
        g.fillRect(inside.withTrimmedLeft(inside.getWidth() / 2));
    }
};
} // namespace

using Snapshots = GuiTest;

TEST_F(Snapshots, ProbePixelsAtComponentPointsWithinATolerance)
{
    Halves halves;
    halves.setSize(40, 20);
    const juce::Image image = snapshot(halves, "halves");
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 40, 20));

    EXPECT_TRUE(pixelNear(image, { 10.5f, 10.5f }, juce::Colour(10, 200, 30)));
    EXPECT_TRUE(pixelNear(image, { 29.9f, 2.0f }, juce::Colour(240, 20, 120)));
    EXPECT_TRUE(pixelNear(image, { 1.9f, 10.0f }, juce::Colours::transparentBlack));
    // Within 2 per channel, and only within it.
    EXPECT_TRUE(pixelNear(image, { 10.0f, 10.0f }, juce::Colour(12, 198, 30)));
    EXPECT_FALSE(pixelNear(image, { 10.0f, 10.0f }, juce::Colour(13, 200, 30)));
    EXPECT_FALSE(pixelNear(image, { 10.0f, 10.0f }, juce::Colour(10, 200, 30).withAlpha((juce::uint8) 252)));
    EXPECT_FALSE(pixelNear(image, { 40.0f, 10.0f }, juce::Colour(240, 20, 120)));
}

TEST_F(Snapshots, LandInTheGalleryAsPng)
{
    Halves halves;
    halves.setSize(40, 20);
    snapshot(halves, "gallery/check");

    const juce::File png = galleryFolder().getChildFile("Snapshots.LandInTheGalleryAsPng.gallery_check.png");
    ASSERT_TRUE(png.existsAsFile());
    const juce::Image read = juce::ImageFileFormat::loadFrom(png);
    ASSERT_EQ(read.getBounds(), halves.getLocalBounds());
    EXPECT_TRUE(pixelNear(read, { 30.0f, 10.0f }, juce::Colour(240, 20, 120)));
}

TEST_F(Snapshots, OfAComponentWithoutSizeFail)
{
    Halves halves;
    juce::Image image;
    EXPECT_NONFATAL_FAILURE(image = snapshot(halves, "empty"), "without size");
    EXPECT_FALSE(image.isValid());
}

TEST(DesktopWindows, OpenAndCloseWithoutAWindowManager)
{
    // The virtual display runs no window manager, so the window-state properties the framework
    // asks about do not exist: the display answers with errors that must not end the program.
    juce::Component window;
    window.setBounds(100, 100, 200, 120);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    ASSERT_NE(window.getPeer(), nullptr);
    GuiTest::dispatchPendingMessages();
    window.removeFromDesktop();
}
