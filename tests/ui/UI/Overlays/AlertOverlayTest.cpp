/*
 * Checks that an alert overlay shows a message over its whole area, then hides on any click,
 * including one on the text.
 */
#include "support/GuiTest.h"
#include "support/TestWindow.h"
#include "ui/UI/Overlays/AlertOverlay.h"

using AlertOverlayTest = GuiTest;

TEST_F(AlertOverlayTest, AMessageShowsUntilAnyClickOnItTheTextToo)
{
    juce::Component editor;
    editor.setSize(700, 300);
    AlertOverlay alert;
    // `addChildComponent` adds the overlay hidden, so it becomes visible only through
    // `setMessage`.
    editor.addChildComponent(alert);
    alert.setBounds(0, 40, 700, 225);
    TestWindow window(editor);
    EXPECT_EQ(alert.getMessageLabel().getBounds(), alert.getLocalBounds());
    EXPECT_FLOAT_EQ(alert.getMessageLabel().getFont().getHeight(), 18.0f);

    // The first point is on the message's text, and the second is 5 px inside the overlay's
    // top-left corner, since the overlay starts at y 40.
    for (const juce::Point<float> at : { juce::Point<float>(350, 150), juce::Point<float>(5, 45) })
    {
        alert.setMessage("Preset could not be saved");
        EXPECT_TRUE(alert.isVisible());
        EXPECT_EQ(alert.getMessageLabel().getText(), "Preset could not be saved");
        window.click(at);
        // The label covers the whole overlay, so a click on the text dismisses it as well.
        EXPECT_FALSE(alert.isVisible()) << at.toString();
    }
}
