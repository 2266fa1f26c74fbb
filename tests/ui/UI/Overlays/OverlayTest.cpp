/*
 * Checks two things about an overlay: a press outside its panel hides it, and only the panel is
 * painted, as the background colour at the overlay's alpha over whatever lies beneath.
 * SmallPanelOverlay shrinks the panel after the base layout so that the area outside it can be
 * tested. Page paints a solid colour under the overlays so that translucency shows in snapshots.
 */
#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Overlays/Overlay.h"

namespace
{
// A dialog-like overlay whose panel is smaller than the area it covers.
class SmallPanelOverlay : public Overlay
{
public:
    void resized() override
    {
        Overlay::resized();
        // Set after Overlay::resized, whose layout (as the second test shows) makes the panel the
        // full local bounds, so this rectangle is not overwritten. The panel spans x 20 to 79 and
        // y 10 to 49.
        panel = { 20, 10, 60, 40 };
    }
};

// The page the overlays lie over, filled so that the panel's translucency shows.
class Page : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(Krelix::blue); }
};

// Builds a single left-button press at a position in the component's own coordinates. That
// component is both the event and originating component, with one click and default pressure,
// orientation, rotation and tilt.
juce::MouseEvent pressAt(juce::Component& component, juce::Point<float> position)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}
} // namespace

using OverlayTest = GuiTest;

TEST_F(OverlayTest, AClickOutsideThePanelHidesTheOverlay)
{
    // The panel's edges are half-open. Its top-left pixel (20,10) and last pixel (79,49) keep the
    // overlay, while x 80 or y 50, one past the right and bottom edges, hide it.
    const struct
    {
        const char* name;
        juce::Point<float> position;
        bool staysVisible;
    } cases[] = {
        { "top-left corner of the panel", { 20, 10 }, true },
        { "inside", { 50, 30 }, true },
        { "last pixel inside", { 79, 49 }, true },
        { "left of it", { 19, 30 }, false },
        { "above it", { 50, 9 }, false },
        { "at its right edge", { 80, 30 }, false },
        { "at its bottom edge", { 50, 50 }, false },
        { "far corner of the overlay", { 99, 59 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh editor and overlay for each case, since a hiding case leaves its overlay
        // invisible.
        juce::Component editor;
        editor.setSize(100, 60);
        editor.setVisible(true);
        Page page;
        SmallPanelOverlay overlay;
        editor.addAndMakeVisible(page);
        editor.addAndMakeVisible(overlay);
        page.setBounds(editor.getLocalBounds());
        overlay.setBounds(editor.getLocalBounds());

        // The overlay covers the page: the page receives no click at all.
        EXPECT_EQ(editor.getComponentAt(c.position.toInt()), &overlay);
        // mouseDown is called directly with the press, so only the overlay's own handling decides
        // its visibility.
        overlay.mouseDown(pressAt(overlay, c.position));
        EXPECT_EQ(overlay.isVisible(), c.staysVisible);
    }
}

TEST_F(OverlayTest, ThePanelIsTheBackgroundAtMostOfItsOpacity)
{
    juce::Component editor;
    editor.setSize(200, 120);
    Page page;
    Overlay overlay;
    SmallPanelOverlay dialog;
    editor.addAndMakeVisible(page);
    editor.addAndMakeVisible(overlay);
    editor.addAndMakeVisible(dialog);
    page.setBounds(editor.getLocalBounds());
    // The plain overlay and the dialog sit side by side, each 100 by 60, over the left and right
    // halves of the page.
    overlay.setBounds(0, 0, 100, 60);
    dialog.setBounds(100, 0, 100, 60);
    EXPECT_EQ(overlay.panel, juce::Rectangle<int>(0, 0, 100, 60));
    EXPECT_FLOAT_EQ(overlay.alpha, 0.85f);

    const juce::Image image = snapshot(editor, "overlays");
    // The panel's colour is the background at 0.85 alpha over the page's blue. The dialog's panel
    // point at local (50,30) appears at (150,30) in the editor.
    const juce::Colour panel = Krelix::blue.overlaidWith(Krelix::background.withAlpha(0.85f));
    EXPECT_TRUE(pixelNear(image, { 50, 30 }, panel));
    EXPECT_TRUE(pixelNear(image, { 150, 30 }, panel));
    // Only the panel is drawn; the rest of the overlay lets the page through.
    EXPECT_TRUE(pixelNear(image, { 110, 30 }, Krelix::blue));
    // (110,30) is local x 10 in the dialog, left of its panel at 20; (150,55) is local y 55, below
    // the panel's bottom at 50; (50,90) lies below both overlays.
    EXPECT_TRUE(pixelNear(image, { 150, 55 }, Krelix::blue));
    EXPECT_TRUE(pixelNear(image, { 50, 90 }, Krelix::blue));
}
