/*
 * Shows a different stack of controls for each mode, drawn from a fixed set of sliders and knobs,
 * one on-off button and one radio selector. All of these exist from the start and are only shown
 * or hidden. setMutation picks the mode's entries from the configuration, maps them to controls,
 * titles them and refreshes their value texts, and resized stacks the shown controls by weight.
 * Host parameter changes are parked in per-parameter pending slots and applied on the editor tick.
 * A right click asks the delegate to open a value editor for the row under the mouse.
 */
#include "ui/UI/Controls/MutableContainer/MutableContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/TreeListening.h"
#include "ui/UI/Controls/UIContainerDelegate.h"

// The base container gets the first parameter, or null for an empty list. hostParameters and
// pendingValues get one slot per parameter, indexed the same way as parameters.
MutableContainer::MutableContainer(std::vector<Parameter*> parameterList, std::string title)
    : UIContainer(parameterList.empty() ? nullptr : parameterList.front(), std::move(title)),
      parameters(std::move(parameterList)),
      hostParameters(parameters.size(), nullptr),
      pendingValues(new PendingValue<float>[parameters.size()])
{
    // Positions past the list get a null parameter, so those controls still exist but bind
    // nothing.
    auto parameterAt = [this](size_t i) { return i < parameters.size() ? parameters[i] : nullptr; };
    for (size_t i = 0; i < (size_t) controlledParameters; ++i)
    {
        const std::string name = std::to_string(i + 1);
        // Slider i and knob i share parameter i, and each is titled by its 1-based position until
        // a mode renames it.
        sliders[i] = std::make_unique<SliderContainer>(parameterAt(i), name, false, std::vector<std::string> {});
        knobs[i] = std::make_unique<KnobContainer>(parameterAt(i), name, false, std::vector<std::string> {});
    }
    // Both the radio selector and the on-off button control the second parameter.
    radio = std::make_unique<RadioContainer>(parameterAt(1), "", std::vector<std::string> { "Chrom", "Major", "Minor" });
    radio->isNormalized = true;
    onOffButton = std::make_unique<OnOffContainer>(parameterAt(1), "", std::vector<std::string> { "ON", "OFF" });

    // The container's own title is hidden; the shown controls carry the titles.
    setDisplayTitle(false);
    for (UIContainer* control : allControls())
    {
        // Controls are added hidden, and setMutation decides which become visible.
        addChildComponent(*control);
        control->setMainColor(mainColour);
    }
    updatesOnTimer = true;
}

MutableContainer::~MutableContainer()
{
    // Listeners were registered only where attach found a host parameter, so only those are
    // removed.
    if (tree != nullptr)
        for (size_t i = 0; i < parameters.size(); ++i)
            if (hostParameters[i] != nullptr)
                tree->removeParameterListener(parameters[i]->name, this);
    activeControls.clear();
}

std::vector<UIContainer*> MutableContainer::allControls() const
{
    return { sliders[0].get(), sliders[1].get(), sliders[2].get(), knobs[0].get(), knobs[1].get(),
             knobs[2].get(),   onOffButton.get(), radio.get() };
}

void MutableContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    tree = &newTree;
    // Every control is attached, shown or not, so a mode switch needs no new binding.
    for (UIContainer* control : allControls())
        control->attach(newTree);
    // A null host parameter marks a name the tree lacks; that position then gets no initial value
    // and no greying.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] != nullptr)
            hostParameters[i] = TreeListening::listen(newTree, parameters[i]->name, *this);
}

void MutableContainer::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Compared without building a string: this may run on the audio thread.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // The first parameter with a matching name takes the value.
        if (parameters[i] != nullptr && parameterID == parameters[i]->name.c_str())
        {
            pendingValues[i].store(newValue);
            return;
        }
    }
}

void MutableContainer::update()
{
    float value = 0.0f;
    // Values arrive by parameter index and are applied to the control at the same position in the
    // shown stack.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (pendingValues[i].take(value))
            updateValue((int) i, value);
    // Only shown controls are ticked, with checkState before update.
    for (const Control& active : activeControls)
    {
        active.control->checkState();
        active.control->update();
    }
}

void MutableContainer::setConfiguration(const MutableConfiguration::Modes* modes)
{
    // Only the pointer is kept; it takes effect at the next setMutation.
    configuration = modes;
}

const std::vector<const MutableConfiguration::Control*>* MutableContainer::currentEntries() const
{
    if (configuration == nullptr)
        return nullptr;
    // An unknown mode counts as having no entries.
    const auto found = configuration->find(mode);
    return found != configuration->end() ? &found->second : nullptr;
}

const MutableConfiguration::Control* MutableContainer::entryAt(size_t position) const
{
    const auto* entries = currentEntries();
    return entries != nullptr && position < entries->size() ? (*entries)[position] : nullptr;
}

void MutableContainer::updateControls()
{
    activeControls.clear();
    const auto* entries = currentEntries();
    if (entries == nullptr)
        return;
    // Sliders go in the order of their entries, knobs by their entry's position; an entry that
    // names no control adds nothing.
    size_t slidersTaken = 0;
    // For example, entries Slider, Knob, Slider take slider 0, knob 1 and slider 1.
    for (size_t i = 0; i < entries->size(); ++i)
    {
        const MutableConfiguration::Control* entry = (*entries)[i];
        // Skipped null entries still count as positions, so a later knob keeps its own index.
        if (entry == nullptr)
            continue;
        UIContainer* control = nullptr;
        switch (entry->kind)
        {
            case MutableConfiguration::Control::Slider:
                if (slidersTaken < sliders.size())
                    control = sliders[slidersTaken++].get();
                break;
            case MutableConfiguration::Control::Knob:
                // A knob entry whose position is past the knob set adds nothing.
                if (i < knobs.size())
                    control = knobs[i].get();
                break;
            case MutableConfiguration::Control::OnOffButton:
                control = onOffButton.get();
                break;
            case MutableConfiguration::Control::RadioSelector:
                control = radio.get();
                break;
            default:
                break;
        }
        if (control != nullptr)
            activeControls.push_back({ control, entry->weight });
    }
}

void MutableContainer::setMutation(std::string newMode)
{
    mode = std::move(newMode);
    // Everything is hidden first, so controls from the previous mode do not linger.
    for (UIContainer* control : allControls())
        control->setVisible(false);
    updateControls();
    for (const Control& active : activeControls)
        active.control->setVisible(true);

    // Titles and the alt double-click default come from the entry at the same position as the
    // control.
    for (size_t i = 0; i < activeControls.size(); ++i)
    {
        const MutableConfiguration::Control* entry = entryAt(i);
        if (entry == nullptr)
            continue;
        UIContainer& control = *activeControls[i].control;
        control.setTitle(entry->title);
        auto* slider = dynamic_cast<SliderContainer*>(&control);
        if (slider != nullptr && entry->valueSettings != nullptr)
            slider->getSlider().setDoubleClickReturnValue(true, entry->valueSettings->defaultValue,
                                                          juce::ModifierKeys::altModifier);
        // Shows the current host value at once instead of waiting for the next change; parameter i
        // feeds position i.
        if (i < hostParameters.size() && hostParameters[i] != nullptr)
            updateValue((int) i, hostParameters[i]->convertFrom0to1(hostParameters[i]->getValue()));
    }
    resized();
    repaint();
}

void MutableContainer::updateValue(int position, float value)
{
    // Positions past the shown stack are ignored, for example a change to parameter 2 in a
    // two-control mode.
    if (position < 0 || (size_t) position >= activeControls.size())
        return;
    const MutableConfiguration::Control* entry = entryAt((size_t) position);
    const MutableConfiguration::ValueSettings* settings = entry != nullptr ? entry->valueSettings : nullptr;
    if (settings == nullptr)
        return;

    float shown = value;
    // The curve converts the single value in place. The linear path treats the value as 0 to 1:
    // minimum 20, maximum 200 and value 0.5 show 110.
    if (settings->toShown != nullptr)
        settings->toShown(settings->minimum, settings->maximum, &shown, 1);
    else
        shown = settings->minimum + value * (settings->maximum - settings->minimum);

    const int greyed = settings->greyedPosition;
    const juce::RangedAudioParameter* host =
        (size_t) position < hostParameters.size() ? hostParameters[(size_t) position] : nullptr;
    // The control at greyedPosition is greyed while this position's host parameter reads exactly
    // 0. That value is read from the host, not from the value passed in.
    if (greyed >= 0 && (size_t) greyed < activeControls.size() && host != nullptr)
        activeControls[(size_t) greyed].control->setIsGrey(host->convertFrom0to1(host->getValue()) == 0.0f);

    // Only sliders and knobs show value text, with one decimal, so 110 with unit Hz becomes
    // "110.0Hz".
    if (auto* slider = dynamic_cast<SliderContainer*>(activeControls[(size_t) position].control))
        slider->setValueText(juce::String(shown, 1) + settings->unit);
}

int MutableContainer::totalWeight() const
{
    int sum = 0;
    for (const Control& active : activeControls)
        sum += active.weight;
    return sum;
}

void MutableContainer::resized()
{
    // The stack follows the size and every mode switch.
    const int sum = totalWeight();
    // An empty stack, or weights summing to zero or less, leave the layout unchanged and avoid
    // dividing by zero.
    if (sum <= 0)
        return;
    const float height = (float) getHeight();
    int above = 0;
    for (const Control& active : activeControls)
    {
        // Each control gets weight / sum of the height, placed below the weights above it. Weights
        // 1, 2, 1 on 100 px give rows at 0, 25 and 75, with heights 25, 50 and 25.
        active.control->setBounds(0, (int) (height * (float) above / (float) sum), getWidth(),
                                  (int) (height * (float) active.weight / (float) sum));
        above += active.weight;
    }
}

void MutableContainer::paint(juce::Graphics&) {}

void MutableContainer::setMainColor(juce::Colour colour)
{
    UIContainer::setMainColor(colour);
    // Hidden controls are recoloured too, so a later mode shows them in the current colour.
    for (UIContainer* control : allControls())
        control->setMainColor(colour);
}

void MutableContainer::mouseDown(const juce::MouseEvent& event)
{
    // Only a fresh right press with a delegate set opens the value editor.
    if (!event.mods.isRightButtonDown() || delegate == nullptr || !isNewPress(event))
        return;
    const int sum = totalWeight();
    if (sum <= 0)
        return;
    const float y = event.getEventRelativeTo(this).position.y;
    const float height = (float) getHeight();
    int through = 0;
    // Finds the row whose band contains y, using the same weighted bands as resized. With weights
    // 1, 2, 1 on 100 px, y = 30 passes row 0, which ends at 25, and stops at row 1.
    for (size_t row = 0; row < activeControls.size(); ++row)
    {
        through += activeControls[row].weight;
        if (height * (float) through / (float) sum <= y)
            continue;
        const MutableConfiguration::Control* entry = entryAt(row);
        // Row i edits parameter i; a row past the parameter list, or one without an entry, opens
        // nothing.
        if (entry == nullptr || row >= parameters.size())
            return;
        const MutableConfiguration::ValueSettings* settings = entry->valueSettings;
        if (settings == nullptr)
        {
            // Without value settings, the editor gets only the title and the parameter.
            delegate->onRightClickOnControl({ ControlParameter(entry->title, parameters[row]) });
            return;
        }
        // The value editor shows values with fromNormalised and takes them back with toNormalised.
        delegate->onRightClickOnControl({ ControlParameter(entry->title, parameters[row], settings->defaultValue,
                                                           settings->unit, settings->minimum, settings->maximum,
                                                           settings->fromShown, settings->toShown) });
        return;
    }
}
