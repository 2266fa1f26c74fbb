/*
 * Tests the behaviour shared by containers through a minimal subclass: upper-case titles and name
 * conversion, right-click reports to a delegate, greying at state checks, margins and label height
 * from the editor scale, side ticks, and a title icon. PlainContainer puts a bare component 20
 * pixels inside its own bounds, so a click can land on the inner widget, on the container's margin
 * or on the title. Right-click tests count the reports the fixture's delegate receives, and
 * drawing tests read pixels from snapshots.
 */
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Icons/StarPath.h"
#include "ui/UI/Controls/UIContainer.h"

namespace
{
// The base alone, with one widget inside, inset so that the container's own area surrounds it
// below the title.
class PlainContainer : public UIContainer
{
public:
    using UIContainer::UIContainer;

    // The widget is added after the base constructor, so child 0 is whatever the base added first,
    // and title() reads that child as the label.
    PlainContainer(ParameterBase* parameter, std::string title) : UIContainer(parameter, std::move(title))
    {
        addAndMakeVisible(widget);
    }

    // Does nothing, because the plain container binds no parameter to the tree.
    void attach(juce::AudioProcessorValueTreeState&) override {}
    void resized() override
    {
        UIContainer::resized();
        // At 120 by 80 the widget spans x 20 to 100 and y 20 to 60, so (60, 40) is on it, (5, 70)
        // is in the container's margin and (60, 3) is on the title.
        widget.setBounds(getLocalBounds().reduced(20));
    }

    juce::Label& title() { return *dynamic_cast<juce::Label*>(getChildComponent(0)); }
    juce::Component widget;
};

using UIContainerTest = ControlTest;
} // namespace

TEST(UIContainer, ShowsParameterNamesAsUpperCaseWords)
{
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {
        { "Operator1AmpAttack", "OPERATOR1 AMP ATTACK" },
        { "FilterCutoff", "FILTER CUTOFF" },
        { "lfo1Rate", "LFO1 RATE" },
        { "X", "X" },
        { "", "" },
    };
    // A name is split into words before each capital and upper-cased, and digits stay with the
    // word before them: lfo1Rate gives LFO1 RATE, and the empty name stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(UIContainer::convertStringForDisplay(c.name), c.shown) << c.name;
}

TEST_F(UIContainerTest, KeepsItsTitleInUpperCase)
{
    // Titles given in any case are upper-cased both in getTitle and in the label, with punctuation
    // and digits kept, on construction and on setTitle alike.
    PlainContainer container(nullptr, "amp attack");
    EXPECT_EQ(container.getTitle(), "AMP ATTACK");
    EXPECT_EQ(container.title().getText(), "AMP ATTACK");

    container.setTitle("Cut-off 2");
    EXPECT_EQ(container.getTitle(), "CUT-OFF 2");
    EXPECT_EQ(container.title().getText(), "CUT-OFF 2");
}

TEST_F(UIContainerTest, ReportsARightClickOnceWhereverItLands)
{
    PlainContainer untitled(parameter("Operator1AmpAttack"), "");
    PlainContainer titled(parameter("FilterCutoff"), "cutoff");
    PlainContainer display(parameter<ParameterUI>("Lfo1Meter"), "");
    // An untitled container reports its parameter's name converted for display, a titled one
    // reports its title, and the display-only one reports a name with a null parameter; left
    // clicks report nothing, wherever they land.
    const struct
    {
        const char* name;
        PlainContainer& container;
        juce::Point<float> at;
        juce::ModifierKeys buttons;
        size_t reports;
        const char* reported;
        Parameter* parameter;
    } cases[] = {
        { "on the widget inside", untitled, { 60, 40 }, TestWindow::right(), 1, "OPERATOR1 AMP ATTACK", parameter("Operator1AmpAttack") },
        { "on the container's own margin", untitled, { 5, 70 }, TestWindow::right(), 1, "OPERATOR1 AMP ATTACK", parameter("Operator1AmpAttack") },
        { "on the title", untitled, { 60, 3 }, TestWindow::right(), 1, "OPERATOR1 AMP ATTACK", parameter("Operator1AmpAttack") },
        { "with the left button", untitled, { 60, 40 }, TestWindow::left(), 0, "", nullptr },
        { "with the left button on the margin", untitled, { 5, 70 }, TestWindow::left(), 0, "", nullptr },
        { "on a titled control", titled, { 5, 60 }, TestWindow::right(), 1, "CUTOFF", parameter("FilterCutoff") },
        { "on a display-only control", display, { 60, 40 }, TestWindow::right(), 1, "LFO1 METER", nullptr },
    };
    for (const auto& c : cases)
    {
        c.container.setSize(120, 80);
        c.container.delegate = &delegate;
        // Clearing the delegate's list for each case makes the report count belong to this click
        // alone.
        delegate.received.clear();
        TestWindow window(c.container);
        window.click(c.at, c.buttons);
        ASSERT_EQ(delegate.received.size(), c.reports) << c.name;
        if (c.reports == 0)
            continue;
        ASSERT_EQ(delegate.received[0].size(), 1u) << c.name;
        EXPECT_EQ(delegate.received[0][0].name, c.reported) << c.name;
        EXPECT_EQ(delegate.received[0][0].parameter, c.parameter) << c.name;
        // None of these reports claims a custom range.
        EXPECT_FALSE(delegate.received[0][0].hasCustomRange) << c.name;
    }
}

TEST_F(UIContainerTest, ReportsNothingWithoutDelegateOrParameter)
{
    PlainContainer unbound(nullptr, "");
    PlainContainer noDelegate(parameter("Volume"), "");
    unbound.delegate = &delegate;
    // One container has a delegate but no parameter, and the other a parameter but no delegate;
    // right clicks on the widget and on the margin reach neither.
    for (PlainContainer* container : { &unbound, &noDelegate })
    {
        container->setSize(120, 80);
        TestWindow window(*container);
        window.click({ 60, 40 }, TestWindow::right());
        window.click({ 5, 70 }, TestWindow::right());
    }
    EXPECT_TRUE(delegate.received.empty());
}

TEST_F(UIContainerTest, GreysItsTitleAtTheNextStateCheck)
{
    PlainContainer container(parameter("Volume"), "volume");
    const juce::Colour white = juce::Colours::white;
    EXPECT_EQ(container.title().findColour(juce::Label::textColourId), white);

    // Greying waits for the next state check: the title keeps its white until checkState, which
    // turns it to white at 0.4 alpha and later back to white.
    container.setIsGrey(true);
    EXPECT_EQ(container.title().findColour(juce::Label::textColourId), white);
    container.checkState();
    EXPECT_EQ(container.title().findColour(juce::Label::textColourId), white.withAlpha(0.4f));

    container.setIsGrey(false);
    container.checkState();
    EXPECT_EQ(container.title().findColour(juce::Label::textColourId), white);
}

TEST_F(UIContainerTest, TakesItsMarginsAndLabelHeightFromTheEditorScale)
{
    PlainContainer container(nullptr, "t");
    const float horizontal = CommonLookAndFeel::getHorizontalMargin();
    const float vertical = CommonLookAndFeel::getVerticalMargin();
    EXPECT_NEAR(horizontal, 2.504f, 0.001f);
    EXPECT_NEAR(container.getLabelHeight(), 27.31f, 0.01f); // 1.2 value-font heights

    const struct
    {
        bool left, right, top, bottom;
    } cases[] = { { true, true, true, true }, { false, true, false, true }, { true, false, true, false },
                  { false, false, false, false } };
    for (const auto& c : cases)
    {
        container.setUseMargins(c.left, c.right, c.top, c.bottom);
        // Each side gives either its full margin or zero, independently of the others.
        EXPECT_EQ(container.getLeftMargin(), c.left ? horizontal : 0.0f);
        EXPECT_EQ(container.getRightMargin(), c.right ? horizontal : 0.0f);
        EXPECT_EQ(container.getTopMargin(), c.top ? vertical : 0.0f);
        EXPECT_EQ(container.getBottomMargin(), c.bottom ? vertical : 0.0f);
    }
    // With two arguments the top is back to its margin, although the last case turned it off, so
    // the omitted flags use their margins.
    container.setUseMargins(false, true);
    EXPECT_EQ(container.getLeftMargin(), 0.0f);
    EXPECT_EQ(container.getTopMargin(), vertical);

    container.setDisplayTitle(false);
    // Without a title the label takes no height and is hidden.
    EXPECT_EQ(container.getLabelHeight(), 0.0f);
    EXPECT_FALSE(container.title().isVisible());
}

TEST_F(UIContainerTest, DrawsSideTicksInTheMiddleOfTheAreaBelowTheTitle)
{
    PlainContainer container(nullptr, "ticks");
    container.setSize(100, 80);
    container.setMainColor(Krelix::orange);
    const float length = 0.8f * CommonLookAndFeel::getHorizontalMargin(); // 2.0
    const float label = container.getLabelHeight();
    const struct
    {
        const char* name;
        std::vector<bool> ticks;
        bool title;
        float y;
        bool left, right;
    } cases[] = {
        { "both, under a title", { true, true }, true, (80 - label) / 2 + label, true, true },
        { "left only, no title", { true, false }, false, 40, true, false },
        { "right only", { false, true }, true, (80 - label) / 2 + label, false, true },
        { "one flag, read as the left", { true }, false, 40, true, false },
    };
    for (const auto& c : cases)
    {
        container.sideTicks = c.ticks;
        container.setDisplayTitle(c.title);
        const juce::Image image = snapshot(container, c.name);
        const auto expect = [&](bool drawn) { return drawn ? Krelix::orange : juce::Colours::transparentBlack; };
        // Each tick is sampled halfway along its length, inward from the edge it belongs to, where
        // it must show the main colour or nothing.
        EXPECT_TRUE(pixelNear(image, { 0.5f * length, c.y }, expect(c.left), 40)) << c.name;
        EXPECT_TRUE(pixelNear(image, { 100 - 0.5f * length, c.y }, expect(c.right), 40)) << c.name;
        // The points four pixels above a tick and just beyond its end stay clear, so a tick is
        // short and thin.
        EXPECT_TRUE(pixelNear(image, { 0.5f * length, c.y - 4 }, juce::Colours::transparentBlack)) << c.name;
        EXPECT_TRUE(pixelNear(image, { length + 3, c.y }, juce::Colours::transparentBlack)) << c.name;
    }
}

TEST_F(UIContainerTest, DrawsAnIconInTheTitlesPlace)
{
    PlainContainer container(nullptr, "favourite");
    container.setSize(100, 80);
    container.setIconPath(new StarPath());
    container.setIconPath(new StarPath()); // the first goes
    // The icon takes the title's place, so the label is hidden.
    EXPECT_FALSE(container.title().isVisible());
    const float label = container.getLabelHeight();
    const juce::Image image = snapshotOnBackground(container, "star");
    // The star's centre and its top point, in a box one label high from the top left.
    EXPECT_TRUE(pixelNear(image, { label / 2, label / 2 }, Krelix::background));
    EXPECT_TRUE(pixelNear(image, { label / 2, label * 0.15f + 0.5f }, juce::Colours::white, 90));
}
