/*
 * Builds a group of toggles over one integer parameter, one toggle per bit, with an optional
 * select-all button that sets the parameter to zero or to its maximum. The constructor counts the
 * bits from the parameter's maximum and gives each BitFlagsContainer its mask. Clicks do nothing
 * until attach has found the host parameter and the tree that onButtonClicked writes through.
 */
#include "ui/UI/Controls/Button/BitFlagsGroupContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/OnOff/BitFlagsContainer.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <cmath>

namespace
{
int bitCountOf(const Parameter* parameter)
{
    // log2 of anything below 2 gives no bits, and of 0 or less no number at all.
    if (parameter == nullptr || parameter->maximum < 1.0f)
        return 0;
    // Example: a maximum of 15 gives log2(16) = 4 bits; a maximum of 5 gives log2(6) ≈ 2.58,
    // truncated to 2, so the bit of value 4 gets no toggle.
    return (int) std::log2(parameter->maximum + 1.0f);
}
} // namespace

BitFlagsGroupContainer::BitFlagsGroupContainer(Parameter* parameter, std::string title,
                                               std::vector<std::string> values)
    : OnOffGroupContainerBase({ parameter }, std::move(title), values)
{
    const int bits = bitCountOf(parameter);
    for (int i = 0; i < bits; ++i)
    {
        std::vector<std::string> texts;
        if ((size_t) i < values.size())
            texts.push_back(values[(size_t) i]);
        // Toggle i gets the mask 1 << i, so for 4 bits the masks are 1, 2, 4 and 8; it shows no
        // title of its own.
        addButton(std::make_unique<BitFlagsContainer>(parameter, "", texts, 1 << i));
    }
}

void BitFlagsGroupContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    OnOffGroupContainerBase::attach(newTree);
    // parameter is the one passed to the base constructor; if the cast fails, hostParameter and
    // tree stay null and clicks are ignored.
    bits = dynamic_cast<Parameter*>(parameter);
    if (bits == nullptr)
        return;
    hostParameter = newTree.getParameter(bits->name);
    tree = &newTree;
}

void BitFlagsGroupContainer::setUseSelectAllButton()
{
    if (selectAllButton != nullptr)
        return;
    selectAllButton = std::make_unique<SimpleButtonContainer>(nullptr, "ALL");
    selectAllButton->setUseMargins(false, false);
    selectAllButton->setMainColor(mainColour);
    selectAllButton->buttonDelegate = this;
    addAndMakeVisible(*selectAllButton);
    // resized places the new button in the cell after the toggles.
    resized();
}

void BitFlagsGroupContainer::onButtonClicked(UIContainer*)
{
    if (hostParameter == nullptr || tree == nullptr)
        return;
    const float maximum = bits->maximum;
    // The normalised host value is turned back to the parameter's own scale so it can be compared
    // with the maximum: with a maximum of 15 and every bit on, current is 15 and the click sets 0.
    const float current = hostParameter->convertFrom0to1(hostParameter->getValue());
    ParameterSetter::setByUser(*tree, *hostParameter, current == maximum ? 0.0f : maximum, false);
}
