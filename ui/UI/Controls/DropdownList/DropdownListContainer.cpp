/*
 * A drop-down control bound to a choice parameter or, without one, to a selection delegate.
 * Changes from the tree are parked in pending and shown by update() on the tick, as the label's
 * text or an item's picture, with the combo box's selection set silently. The arrows and the list
 * write the host parameter through ParameterSetter, or tell the delegate when there is none. Combo
 * box IDs are item index plus one, because an ID of 0 means no selection, and every rebuild of the
 * list goes through clearing it first.
 */
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainerDelegate.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/TreeListening.h"

#include <algorithm>
#include <cmath>

namespace
{
// "SawDown" as "Saw Down": a space before every capital but the first character, unless one is
// there already ("Hard Clip" stays as it is, not "Hard  Clip").
juce::String spacedBeforeCapitals(const std::string& text)
{
    juce::String spaced;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (i > 0 && text[i] >= 'A' && text[i] <= 'Z' && text[i - 1] != ' ')
            spaced << ' ';
        spaced << juce::String::charToString((juce::juce_wchar) (unsigned char) text[i]);
    }
    return spaced;
}
} // namespace

DropdownListContainer::DropdownListContainer(ParameterBase* parameter, std::string title,
                                             std::vector<std::string> titles, std::vector<juce::Colour> colours)
    : UIContainer(parameter, std::move(title)), choiceParameter(dynamic_cast<Parameter*>(parameter))
{
    lookAndFeel.menuColor = mainColour;
    previousArrow.setColor(mainColour);
    nextArrow.setColor(mainColour);
    updatesOnTimer = true;

    if (choiceParameter != nullptr && choiceParameter->indexFormatter != nullptr)
    {
        // Formatted texts take the place of the given titles: a range of 0 to 3 gives four items,
        // 0 through 3.
        for (int v = (int) choiceParameter->minimum; (float) v <= choiceParameter->maximum; ++v)
            itemTexts.add(juce::String(choiceParameter->indexFormatter(v)));
    }
    else
    {
        for (const std::string& text : titles)
            itemTexts.add(spacedBeforeCapitals(text));
    }
    // Item colours are used only when some are given; items beyond the colours given get the main
    // colour.
    useItemColours = !colours.empty();
    rebuildWithColours(colours);

    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, mainColour);
    label.setInterceptsMouseClicks(false, false);
    imageView.setInterceptsMouseClicks(false, false);
    comboBox.setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(label);
    addAndMakeVisible(comboBox);
    addAndMakeVisible(previousArrow);
    addAndMakeVisible(nextArrow);

    previousArrow.onClick = [this] { onPreviousClick(); };
    nextArrow.onClick = [this] { onNextClick(); };
    comboBox.onChange = [this] { onDropdownItemSelected(); };
}

DropdownListContainer::~DropdownListContainer()
{
    if (tree != nullptr)
        tree->removeParameterListener(parameter->name, this);
    // The look and feel is detached so the combo box keeps no pointer to it while the members are
    // destroyed.
    comboBox.clear(juce::dontSendNotification);
    comboBox.setLookAndFeel(nullptr);
}

void DropdownListContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    if (choiceParameter == nullptr)
    {
        // Without a parameter, the current selection is still queued so the next tick shows it.
        pending.store(selectedIndex);
        return;
    }
    hostParameter = TreeListening::listen(newTree, choiceParameter->name, *this);
    if (hostParameter != nullptr)
        tree = &newTree;
}

void DropdownListContainer::parameterChanged(const juce::String&, float newValue)
{
    pending.store((int) std::lround(newValue));
}

void DropdownListContainer::update()
{
    int index = 0;
    if (!pending.take(index))
        return;
    selectedIndex = index;
    // An index that names no item shows nothing.
    if (images.empty())
        label.setText(juce::isPositiveAndBelow(index, itemTexts.size()) ? itemTexts[index] : juce::String(),
                      juce::dontSendNotification);
    else
        imageView.setImage(juce::isPositiveAndBelow(index, (int) images.size()) ? images[(size_t) index]
                                                                                 : juce::Image());
    // Sent without notification, so showing the tree's value never re-enters
    // onDropdownItemSelected as a user choice.
    comboBox.setSelectedId(index + 1, juce::dontSendNotification);
}

void DropdownListContainer::setIndex(int index)
{
    selectedIndex = index;
    // Kept at once and queued, so the next tick shows it even with no parameter report.
    pending.store(index);
}

void DropdownListContainer::onPreviousClick()
{
    const int count = itemTexts.size();
    if (count == 0)
        return;
    const int previous = selectedIndex - 1;
    // Wraps from the first item to the last; a selection outside the list also goes to the last.
    stepTo(juce::isPositiveAndBelow(previous, count) ? previous : count - 1);
}

void DropdownListContainer::onNextClick()
{
    const int count = itemTexts.size();
    if (count == 0)
        return;
    const int next = selectedIndex + 1;
    // Wraps from the last item to the first; a selection outside the list also goes to the first.
    stepTo(juce::isPositiveAndBelow(next, count) ? next : 0);
}

void DropdownListContainer::stepTo(int index)
{
    if (hostParameter == nullptr)
    {
        notifySelection(index);
        return;
    }
    // Shown from the parameter's report at the next tick; kept now, so a second step before
    // that tick goes on from here.
    selectedIndex = index;
    ParameterSetter::setByUser(*tree, *hostParameter, (float) index, false);
}

void DropdownListContainer::onDropdownItemSelected()
{
    // Emptying the list for a rebuild reports a selection of none: not the user's choice.
    const int id = comboBox.getSelectedId();
    if (id == 0)
        return;
    const int index = id - 1;
    if (hostParameter == nullptr)
    {
        notifySelection(index);
        return;
    }
    // A pick of the value the parameter already holds writes nothing.
    if (hostParameter->convertFrom0to1(hostParameter->getValue()) == (float) index)
        return;
    selectedIndex = index;
    ParameterSetter::setByUser(*tree, *hostParameter, (float) index);
}

void DropdownListContainer::notifySelection(int index)
{
    selectedIndex = index;
    if (selectionDelegate == nullptr)
        return;
    // The index is queued after the delegate is told, so the next tick shows it.
    selectionDelegate->onDropdownIndexChanged(this, index, itemTexts[index].toStdString());
    pending.store(index);
}

void DropdownListContainer::setMainColor(juce::Colour colour)
{
    // Items in their own colours, or pictures, keep them.
    const bool recolourItems = !useItemColours && images.empty() && colour != mainColour;
    UIContainer::setMainColor(colour);
    if (recolourItems)
        rebuildWithColours({});
    applyShownColour();
}

void DropdownListContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    applyShownColour();
}

void DropdownListContainer::applyShownColour()
{
    // The list's items keep their own colours: only what the control itself shows greys.
    const juce::Colour shown = isGrey ? mainColour.withAlpha(0.4f) : mainColour;
    lookAndFeel.menuColor = shown;
    label.setColour(juce::Label::textColourId, shown);
    previousArrow.setColor(shown);
    nextArrow.setColor(shown);
}

void DropdownListContainer::forceUseMainColor()
{
    // Also stops later setColors calls from bringing item colours back.
    useItemColours = false;
    mainColourForced = true;
    rebuildWithColours({});
}

void DropdownListContainer::setColors(std::vector<juce::Colour> colours)
{
    if (mainColourForced || !images.empty())
        return;
    useItemColours = true;
    rebuildWithColours(colours);
}

void DropdownListContainer::rebuildWithColours(const std::vector<juce::Colour>& colours)
{
    // This clear reports a selection of none, which onDropdownItemSelected turns away by its ID of
    // 0.
    comboBox.clear(juce::sendNotificationAsync);
    for (int i = 0; i < itemTexts.size(); ++i)
    {
        const bool own = useItemColours && (size_t) i < colours.size();
        addItem(i + 1, itemTexts[i], own ? colours[(size_t) i] : mainColour);
    }
}

void DropdownListContainer::addItem(int id, const juce::String& text, juce::Colour colour)
{
    comboBox.getRootMenu()->addColouredItem(id, text, colour, true, false, nullptr);
}

void DropdownListContainer::initWithImages(std::vector<juce::Image> newImages)
{
    images = std::move(newImages);
    comboBox.clear(juce::sendNotificationAsync);
    // The pictures alone show the item: a text shown before them would peek out around one, or
    // stand alone for an item without one.
    label.setVisible(false);
    addAndMakeVisible(imageView);
    lookAndFeel.hasImageItems = true;
    for (size_t i = 0; i < images.size(); ++i)
        comboBox.getRootMenu()->addItem((int) i + 1, juce::String((int) i), true, false, images[i]);
}

void DropdownListContainer::setTitles(std::vector<std::string> titles)
{
    std::vector<DropdownItem> items;
    for (std::string& title : titles)
        items.push_back({ std::move(title), false });
    setTitles(std::move(items));
}

void DropdownListContainer::setTitles(std::map<std::string, std::vector<std::string>> groups)
{
    std::vector<DropdownItem> items;
    // A std::map, so groups come out sorted by heading, each heading followed by its titles.
    for (auto& [heading, titles] : groups)
    {
        items.push_back({ heading, true });
        for (const std::string& title : titles)
            items.push_back({ title, false });
    }
    setTitles(std::move(items));
}

void DropdownListContainer::setTitles(std::vector<DropdownItem> items)
{
    itemTexts.clear();
    comboBox.clear(juce::sendNotificationAsync);
    for (const DropdownItem& item : items)
    {
        if (item.isSectionHeader)
        {
            comboBox.addSectionHeading(item.title);
            continue;
        }
        itemTexts.add(item.title);
        // IDs follow the item count, so headings take none: a heading followed by two titles gives
        // IDs 1 and 2, matching itemTexts 0 and 1.
        addItem(itemTexts.size(), item.title, mainColour);
    }
}

void DropdownListContainer::useArrows(bool use)
{
    arrowsOn = use;
    previousArrow.setVisible(use);
    nextArrow.setVisible(use);
    // Laid out again at once, so the item area grows into the arrows' room or gives it back.
    resized();
}

void DropdownListContainer::resized()
{
    UIContainer::resized();
    const float width = (float) getWidth();
    const float top = labelHeight;
    const float line = CommonLookAndFeel::getLineWidth();
    const float margin = 2.0f * line;
    const float height = (float) getHeight() - top;
    // Arrows take the least of a quarter of the width, 18 line widths and 0.8 of the height: 100
    // wide, 30 high with a line of 1 gives 18.
    const float arrow = arrowsOn ? std::min({ 0.25f * width, 18.0f * line, 0.8f * height }) : 0.0f;

    previousArrow.setBounds((int) margin, (int) top, (int) arrow, (int) height);
    nextArrow.setBounds((int) (width - arrow), (int) top, (int) arrow, (int) height);
    const juce::Rectangle<int> item((int) (margin + arrow), (int) top, (int) (width - 2.0f * arrow - 2.0f * margin),
                                    (int) (height - margin));
    label.setBounds(item);
    imageView.setBounds(item);
    // The combo box covers the whole control below the label, under the arrows, so a press
    // anywhere there opens the list.
    comboBox.setBounds(0, (int) top, getWidth(), (int) height);
    label.setFont(CommonLookAndFeel::getValueFont());
}
