/*
 * Builds a titled panel and lays out its parameter controls. The constructor keeps the columns
 * and, given a state parameter, a ParameterGroup over the ids it governs. addControl files each
 * control from the editor as the title-row switch, the LED, or a slot control keyed by id.
 * initControls colours them and hides alternatives, resized turns column weights and row units
 * into pixel bounds for the controls filed so far, and paint draws the background. Controls filed
 * after a layout get no bounds until the next resized.
 */
#include "ui/UI/Section.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Meters/LEDContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"

#include <algorithm>
#include <cctype>
#include <utility>

Section::Section(std::vector<UIColumn> columns, std::string title, juce::Colour colour, int stateParameter,
                 int ledParameter, bool hideTitle, bool paintBackground, bool stateGovernsSection)
    : colour(colour),
      title(std::move(title)),
      columns(std::move(columns)),
      hideTitle(hideTitle),
      paintBackground(paintBackground),
      stateGovernsSection(stateGovernsSection),
      stateParameter(stateParameter),
      ledParameter(ledParameter)
{
    if (stateParameter >= 0)
    {
        // True only when no slot's index equals the state id; alternatives are not searched.
        stateHasNoSlot = checkIfStateParamIsInStack(this->columns, stateParameter);
        // Empty unless stateGovernsSection; otherwise it lists every slot id, each followed by its
        // alternatives.
        std::vector<int> governed;
        if (stateGovernsSection)
            for (const UIColumn& column : this->columns)
                for (const UIParameter& slot : column.parameters)
                {
                    governed.push_back(slot.index);
                    governed.insert(governed.end(), slot.alternatives.begin(), slot.alternatives.end());
                }
        stateGroup = std::make_unique<ParameterGroup>(
            std::vector<ParameterGroup::StateParameter> { ParameterGroup::StateParameter(stateParameter, {}) },
            std::move(governed), false);
    }
    initTitle();
}

Section::~Section() = default;

bool Section::checkIfStateParamIsInStack(const std::vector<UIColumn>& columns, int stateParameter)
{
    for (const UIColumn& column : columns)
        for (const UIParameter& slot : column.parameters)
            if (slot.index == stateParameter)
                return false;
    return true;
}

void Section::initTitle()
{
    if (hideTitle)
        return;
    // Uppercases the stored title, so getTitle returns it uppercased unless the title is hidden;
    // the unsigned char cast keeps std::toupper defined for every byte.
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return (char) std::toupper(c); });
    titleLabel.setText(title, juce::dontSendNotification);
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setColour(juce::Label::textColourId, colour);
    addAndMakeVisible(titleLabel);
}

std::vector<int> Section::getParams() const
{
    std::vector<int> ids;
    // Example: state 5 with no slot, LED 7, and slot 3 with alternative 4 give {5, 7, 3, 4}; a
    // state id that has a slot is added only by the loop below.
    if (stateParameter >= 0 && stateHasNoSlot)
        ids.push_back(stateParameter);
    if (ledParameter >= 0)
        ids.push_back(ledParameter);
    for (const UIColumn& column : columns)
        for (const UIParameter& slot : column.parameters)
        {
            ids.push_back(slot.index);
            ids.insert(ids.end(), slot.alternatives.begin(), slot.alternatives.end());
        }
    return ids;
}

bool Section::containsParam(int id) const
{
    // Rebuilds the whole list on each call, so a lookup costs a pass over every slot.
    const std::vector<int> ids = getParams();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Section::addControl(int id, UIContainer* container)
{
    if (container == nullptr)
        return;
    addAndMakeVisible(container);
    // A state or LED id whose container has the wrong type falls through to the map; a repeated id
    // replaces the earlier entry.
    if (id == stateParameter && stateHasNoSlot)
    {
        if (auto* button = dynamic_cast<OnOffContainer*>(container))
        {
            stateButton = button;
            stateButton->setIsStateButton();
            return;
        }
    }
    else if (id == ledParameter)
    {
        if (auto* light = dynamic_cast<LEDContainer*>(container))
        {
            led = light;
            led->setDisplayTitle(false);
            led->setTrigMode(true);
            return;
        }
    }
    controls[id] = container;
}

void Section::initControls()
{
    if (stateButton != nullptr)
        stateButton->setMainColor(colour);
    if (led != nullptr)
        led->setMainColor(colour);
    for (const UIColumn& column : columns)
        for (const UIParameter& slot : column.parameters)
        {
            // A slot whose control never arrived is skipped here and in resized.
            if (const auto control = controls.find(slot.index); control != controls.end())
                control->second->setMainColor(colour);
            for (int alternative : slot.alternatives)
                if (const auto control = controls.find(alternative); control != controls.end())
                {
                    // Alternatives start hidden while the slot's main control stays visible, so
                    // one control shows in the shared bounds.
                    control->second->setVisible(false);
                    control->second->setMainColor(colour);
                }
        }
}

void Section::setColor(juce::Colour newColour, std::vector<int> except)
{
    colour = newColour;
    titleLabel.setColour(juce::Label::textColourId, colour);
    const auto colourOf = [&](int id) {
        if (const auto control = controls.find(id); control != controls.end())
            control->second->setMainColor(colour);
    };
    for (const UIColumn& column : columns)
        for (const UIParameter& slot : column.parameters)
        {
            // An excepted slot keeps the old colour for its own control and for all its
            // alternatives.
            if (std::find(except.begin(), except.end(), slot.index) != except.end())
                continue;
            if (stateButton != nullptr)
                stateButton->setMainColor(colour);
            if (led != nullptr)
                led->setMainColor(colour);
            colourOf(slot.index);
            for (int alternative : slot.alternatives)
                colourOf(alternative);
        }
    repaint();
}

void Section::resized()
{
    const int side = (int) CommonLookAndFeel::getVerticalMargin();
    const int top = (int) CommonLookAndFeel::getHorizontalMargin();
    // Clamped so a section smaller than twice its margins gets an empty inner area, not negative
    // sizes.
    innerArea = juce::Rectangle<int>(side, top, std::max(getWidth() - 2 * side, 0), std::max(getHeight() - 2 * top, 0));

    titleHeight = 0.0f;
    if (!hideTitle)
    {
        const juce::Font font = CommonLookAndFeel::getTitleFont();
        titleLabel.setFont(font);
        // With a hidden title, titleHeight stays 0, so the state button and LED get zero size.
        titleHeight = 1.1f * font.getHeight();
        titleLabel.setBounds(innerArea.getX(), innerArea.getY(), innerArea.getWidth(), (int) titleHeight);
    }
    if (stateButton != nullptr)
        stateButton->setBounds(0, innerArea.getY(), (int) titleHeight, (int) titleHeight);
    if (led != nullptr)
        led->setBounds((int) ((float) getWidth() - titleHeight), innerArea.getY(), (int) titleHeight, (int) titleHeight);

    if (columns.empty())
        return;
    // Example: widths 1 and 2 over 300 inner pixels give columnUnit 100; a column of slots 1 and
    // 1.5 high gives rows 2.5, and 250 pixels less a 25-pixel title give rowUnit 90.
    float totalWidth = 0.0f;
    float rows = 0.0f;
    for (const UIColumn& column : columns)
    {
        totalWidth += column.width;
        float columnRows = 0.0f;
        for (const UIParameter& slot : column.parameters)
            columnRows += slot.height + slot.top;
        rows = std::max(rows, columnRows);
    }
    // Under a title taller than the section at the smallest sizes the slots shrink to nothing.
    const float rowUnit = rows > 0.0f ? std::max((float) innerArea.getHeight() - titleHeight, 0.0f) / rows : 0.0f;
    const float columnUnit = totalWidth > 0.0f ? (float) innerArea.getWidth() / totalWidth : 0.0f;

    float columnStart = 0.0f;
    for (const UIColumn& column : columns)
    {
        float row = 0.0f;
        for (const UIParameter& slot : column.parameters)
        {
            row += slot.top;
            // The extra pixel keeps truncation from opening gaps between neighbours; span 2 in a
            // weight-1 column at columnUnit 100 is 201 pixels wide.
            const juce::Rectangle<int> bounds((int) (columnStart * columnUnit + (float) innerArea.getX()),
                                              (int) (titleHeight + row * rowUnit + (float) innerArea.getY()),
                                              (int) (column.width * slot.span * columnUnit + 1.0f),
                                              (int) (slot.height * rowUnit + 1.0f));
            const auto place = [&](int id) {
                const auto control = controls.find(id);
                if (control != controls.end())
                    control->second->setBounds(bounds);
            };
            // Alternatives get the same bounds, so whichever one is visible fills the slot.
            place(slot.index);
            for (int alternative : slot.alternatives)
                place(alternative);
            row += slot.height;
        }
        columnStart += column.width;
    }
}

void Section::paint(juce::Graphics& g)
{
    if (!paintBackground)
        return;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Alpha fades from 0.21 at the top to 0.01 at the bottom, inset one pixel on every side.
    const float height = std::max(h - 2.0f, 0.0f);
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.21f), 0.0f, 1.0f, colour.withAlpha(0.01f), 0.0f, height,
                                           false));
    g.fillRect(1.0f, 1.0f, std::max(w - 2.0f, 0.0f), height);
}
