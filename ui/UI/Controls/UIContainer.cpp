/*
 * Implements the shared behaviour of every control. The constructor upper-cases the title into a
 * centred label and makes the container listen to its own mouse events, children included.
 * resized() lays the label out and drops the cached icon outline, and paint() draws the side ticks
 * and rebuilds and strokes the icon. setIsGrey only raises stateChanged, and checkState() applies
 * it to the label on the next tick. A right press goes through isNewPress, so its double delivery
 * counts once, and then goes to the delegate with the bound parameter, or with the list a subclass
 * offers.
 */
#include "ui/UI/Controls/UIContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/UI/Controls/Icons/IconPath.h"
#include "ui/UI/Controls/UIContainerDelegate.h"

#include <cctype>

namespace
{
// Works byte by byte; the cast to unsigned char keeps toupper's argument in range for bytes above
// 127.
std::string upperCase(std::string text)
{
    for (char& c : text)
        c = (char) std::toupper((unsigned char) c);
    return text;
}
} // namespace

// The parameter named title shadows the member here, which is why the body reads this->title.
UIContainer::UIContainer(std::string title) : titleLabel(std::make_unique<juce::Label>()), title(upperCase(std::move(title)))
{
    titleLabel->setText(this->title, juce::dontSendNotification);
    titleLabel->setJustificationType(juce::Justification::centred);
    titleLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(*titleLabel);
    // The matching removeMouseListener is in the destructor; with the flag true, presses on child
    // widgets also reach mouseDown.
    addMouseListener(this, true);
}

UIContainer::UIContainer(ParameterBase* parameter, std::string title) : UIContainer(std::move(title))
{
    // The call is qualified: a subclass override would not run during base construction anyway, so
    // this only stores the field.
    UIContainer::setParameter(parameter);
}

UIContainer::~UIContainer()
{
    removeMouseListener(this);
}

void UIContainer::setParameter(ParameterBase* newParameter)
{
    parameter = newParameter;
}

void UIContainer::setMainColor(juce::Colour colour)
{
    mainColour = colour;
}

void UIContainer::setIsGrey(bool grey)
{
    isGrey = grey;
    // Nothing is redrawn here; the flag waits for checkState() on the editor's tick.
    stateChanged = true;
}

void UIContainer::update()
{
    repaint();
}

void UIContainer::setTitle(std::string newTitle)
{
    title = upperCase(std::move(newTitle));
    titleLabel->setText(title, juce::dontSendNotification);
}

void UIContainer::setDisplayTitle(bool show)
{
    displayTitle = show;
    // The 24 set here is overwritten by resized() from the font while the title shows; when
    // hidden, resized() returns early and the 0 stays.
    labelHeight = show ? defaultLabelHeight : 0.0f;
    titleLabel->setVisible(show);
    resized();
}

void UIContainer::setIconPath(IconPath* icon)
{
    // Clearing the cached outline makes paint() rebuild it from the new icon. A null icon leaves
    // neither icon nor title showing.
    iconShape.clear();
    iconPath.reset(icon);
    titleLabel->setVisible(false);
    repaint();
}

void UIContainer::setUseMargins(bool horizontal, bool vertical)
{
    // The horizontal switch covers left and right, the vertical one top and bottom.
    setUseMargins(horizontal, horizontal, vertical, vertical);
}

void UIContainer::setUseMargins(bool left, bool right, bool top, bool bottom)
{
    useLeftMargin = left;
    useRightMargin = right;
    useTopMargin = top;
    useBottomMargin = bottom;
    // resized() is virtual, so a subclass lays its content out again with the new margins.
    resized();
}

float UIContainer::getLeftMargin() const
{
    return useLeftMargin ? CommonLookAndFeel::getHorizontalMargin() : 0.0f;
}

float UIContainer::getRightMargin() const
{
    return useRightMargin ? CommonLookAndFeel::getHorizontalMargin() : 0.0f;
}

float UIContainer::getTopMargin() const
{
    return useTopMargin ? CommonLookAndFeel::getVerticalMargin() : 0.0f;
}

float UIContainer::getBottomMargin() const
{
    return useBottomMargin ? CommonLookAndFeel::getVerticalMargin() : 0.0f;
}

void UIContainer::checkState()
{
    if (!stateChanged)
        return;
    // Grey dims the title to 40% alpha; white again when cleared.
    titleLabel->setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f));
    repaint();
    // Cleared after applying, so later ticks skip all of this until the next setIsGrey.
    stateChanged = false;
}

float UIContainer::getLabelHeight() const
{
    return displayTitle ? 1.2f * CommonLookAndFeel::getValueFont().getHeight() : 0.0f;
}

juce::Rectangle<int> UIContainer::getContentBounds() const
{
    const float left = getLeftMargin();
    const float top = getTopMargin();
    // Example with horizontal margins of 10, vertical of 5 and labelHeight 24 on a 200 by 100
    // container: x 10, y 29, width 180, height 100 - 24 - 10 = 66.
    return { (int) left, (int) (top + labelHeight), (int) ((float) getWidth() - (left + getRightMargin())),
             (int) ((float) getHeight() - labelHeight - (top + getBottomMargin())) };
}

std::string UIContainer::convertStringForDisplay(std::string id)
{
    std::string spaced;
    // A space goes before every upper-case letter but the first; digits add none, and a run of
    // capitals is split letter by letter, so "ABC" becomes "A B C".
    for (size_t i = 0; i < id.size(); ++i)
    {
        if (i > 0 && std::isupper((unsigned char) id[i]))
            spaced += ' ';
        spaced += id[i];
    }
    return upperCase(spaced);
}

void UIContainer::resized()
{
    // The icon outline was built at the old size, so it is dropped and paint() rebuilds it.
    iconShape.clear();
    if (!displayTitle)
        return;
    labelHeight = getLabelHeight();
    titleLabel->setBounds(0, 0, getWidth(), (int) labelHeight);
    titleLabel->setFont(Krelix::getFontLight().withHeight(0.8f * labelHeight));
}

void UIContainer::paint(juce::Graphics& g)
{
    // The size checks let sideTicks be shorter than two entries; index 0 is the left tick, index 1
    // the right.
    if (sideTicks.size() > 0 && (sideTicks[0] || (sideTicks.size() > 1 && sideTicks[1])))
    {
        const float width = (float) getWidth();
        // The middle of the area below the title: height 100 and labelHeight 24 give 38 + 24 = 62.
        const float y = ((float) getHeight() - labelHeight) * 0.5f + labelHeight;
        const float length = 0.8f * CommonLookAndFeel::getHorizontalMargin();
        juce::Path ticks;
        if (sideTicks[0])
        {
            ticks.startNewSubPath(0.0f, y);
            ticks.lineTo(length, y);
        }
        if (sideTicks.size() > 1 && sideTicks[1])
        {
            ticks.startNewSubPath(width, y);
            ticks.lineTo(width - length, y);
        }
        g.setColour(mainColour);
        g.strokePath(ticks, juce::PathStrokeType(1.5f * CommonLookAndFeel::getLineWidth(), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }
    if (iconPath != nullptr)
    {
        // The icon is fitted into the title strip, full width by labelHeight.
        if (iconShape.isEmpty())
            iconShape = iconPath->path(0.0f, 0.0f, (float) getWidth(), labelHeight);
        g.setColour(juce::Colours::white);
        g.strokePath(iconShape, juce::PathStrokeType(CommonLookAndFeel::getLineWidth(), juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }
}

bool UIContainer::isNewPress(const juce::MouseEvent& event)
{
    const int source = event.source.getIndex();
    // A press is identified by the component it started on, its time and its input source; all
    // three matching means the second delivery of the same press.
    if (event.originalComponent == lastPressComponent && event.eventTime == lastPressTime && source == lastPressSource)
        return false;
    lastPressComponent = event.originalComponent;
    lastPressTime = event.eventTime;
    lastPressSource = source;
    return true;
}

void UIContainer::mouseDown(const juce::MouseEvent& event)
{
    // isNewPress comes last, so it records a press only when it is a right press with a delegate
    // and a bound parameter.
    if (!event.mods.isRightButtonDown() || delegate == nullptr || parameter == nullptr || !isNewPress(event))
        return;
    // A set title wins over the spaced parameter name; the dynamic_cast gives null when the bound
    // ParameterBase is not a Parameter.
    const juce::String name = title.empty() ? convertStringForDisplay(parameter->name) : title;
    delegate->onRightClickOnControl({ ControlParameter(name, dynamic_cast<Parameter*>(parameter)) });
}

void UIContainer::offerOnRightPress(const juce::MouseEvent& event, std::initializer_list<Parameter*> offered)
{
    if (!event.mods.isRightButtonDown() || delegate == nullptr || !isNewPress(event))
        return;
    // When every offered pointer is null, the delegate is still called, with an empty list.
    std::vector<ControlParameter> records;
    for (Parameter* offer : offered)
        if (offer != nullptr)
            records.emplace_back(convertStringForDisplay(offer->name), offer);
    delegate->onRightClickOnControl(records);
}
