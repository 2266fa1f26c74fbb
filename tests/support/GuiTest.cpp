/*
 * Implements the GuiTest helpers, which drive components synchronously on the test's thread
 * instead of through a running message loop. Each helper that triggers work drains the framework's
 * pending messages before returning, so the effects of clicks and edits are visible at once.
 * snapshot renders a component and also saves the picture to a per-program gallery, named after
 * the running test. pixelNear and pointsOf check such pictures and paths.
 */
#include "support/GuiTest.h"

#include <cmath>
#include <cstdlib>

// The framework's own step of its message loop (Linux): runs one pending message and returns false
// when none is left. Test programs have no running message loop of their own.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

void GuiTest::SetUp()
{
    // ASSERT in SetUp stops the test before its body when the helpers' synchronous dispatch would
    // run on the wrong thread.
    ASSERT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
}

void GuiTest::dispatchPendingMessages()
{
    // Each call runs one message; passing true makes it return false instead of blocking once the
    // queue is empty.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

juce::File GuiTest::galleryFolder()
{
    const juce::String program =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileNameWithoutExtension();
    // Each test program writes into its own folder under the build-time gallery directory, named
    // after the executable without its extension.
    return juce::File(SPRAX_GALLERY_DIR).getChildFile(program);
}

juce::Image GuiTest::snapshot(juce::Component& component, const juce::String& name)
{
    if (component.getLocalBounds().isEmpty())
    {
        ADD_FAILURE() << "snapshot \"" << name << "\" of a component without size";
        return {};
    }
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    juce::String fileName = name + ".png";
    // Outside a running test, the file is named by `name` alone.
    if (test != nullptr)
        fileName = juce::String(test->test_suite_name()) + "." + test->name() + "." + fileName;
    // Slashes become underscores before illegal characters are stripped. For example, name "a/b"
    // in Suite.Test gives "Suite.Test.a_b.png".
    const juce::File file = galleryFolder().getChildFile(juce::File::createLegalFileName(fileName.replace("/", "_")));

    // Tests of one program run as processes of their own, side by side: another may make the
    // folder between this one's look and its attempt.
    const bool created =
        file.getParentDirectory().createDirectory().wasOk() || file.getParentDirectory().isDirectory();
    // A file output stream opened on an existing file writes from its end, so the old picture is
    // removed first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // The image is returned even when writing fails, so the test can still probe it.
    if (!created || !out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return image;
}

void GuiTest::tick(juce::Timer& timer, int times)
{
    // The timer need not be running; its callback is called directly, once per tick.
    for (int i = 0; i < times; ++i)
        timer.timerCallback();
}

void GuiTest::click(juce::Button& button)
{
    // The click arrives as a posted message, which the dispatch then runs. The state reset undoes
    // the button's flash.
    button.triggerClick();
    dispatchPendingMessages();
    button.setState(juce::Button::buttonNormal);
}

void GuiTest::type(juce::TextEditor& field, const juce::String& text)
{
    field.setText(text, true);
    dispatchPendingMessages();
}

::testing::AssertionResult pixelNear(const juce::Image& image, juce::Point<float> point, juce::Colour expected,
                                     int tolerance)
{
    // Flooring rather than truncating makes -0.5 map to -1, which fails the bounds check instead
    // of folding onto column 0.
    const int x = (int) std::floor(point.x);
    const int y = (int) std::floor(point.y);
    if (!image.getBounds().contains(x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the " << image.getWidth()
                                             << " x " << image.getHeight() << " image";
    const juce::Colour actual = image.getPixelAt(x, y);
    const int channels[][2] = {
        { actual.getAlpha(), expected.getAlpha() },
        { actual.getRed(), expected.getRed() },
        { actual.getGreen(), expected.getGreen() },
        { actual.getBlue(), expected.getBlue() },
    };
    // The first channel beyond tolerance fails. With tolerance 2, red 200 against 203 fails.
    for (const auto& channel : channels)
        if (std::abs(channel[0] - channel[1]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString(true) << ", expected "
                   << expected.toDisplayString(true) << " within " << tolerance;
    return ::testing::AssertionSuccess();
}

std::vector<juce::Point<float>> pointsOf(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    // Curve segments and sub-path closes add no points.
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
    return points;
}
