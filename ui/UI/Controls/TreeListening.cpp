/*
 * Binds a listener to one parameter of the tree and replays that parameter's value to it once, so
 * the control starts from the current state.
 */
#include "ui/UI/Controls/TreeListening.h"

juce::RangedAudioParameter* TreeListening::listen(juce::AudioProcessorValueTreeState& tree, const std::string& name,
                                                  juce::AudioProcessorValueTreeState::Listener& listener)
{
    juce::RangedAudioParameter* host = tree.getParameter(name);
    if (host == nullptr)
        return nullptr;
    tree.addParameterListener(name, &listener);
    // getValue is normalised to 0 to 1; convertFrom0to1 maps it back onto the parameter's range,
    // the plain units that later change callbacks also carry.
    listener.parameterChanged(name, host->convertFrom0to1(host->getValue()));
    return host;
}
