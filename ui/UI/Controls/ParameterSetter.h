#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The road of a user's edit from a control (other than a knob or slider, whose attachment does
// this itself) into the host parameter tree, on the message thread. The tree notifies the host and
// runs its listeners on this thread; the processor's listener posts the value to the kernel.
namespace ParameterSetter
{
// Assigns a plain value with the setter of the parameter's kind: a float as it is, an integer
// and an on/off value rounded half away from zero (on/off: on when non-zero).
void assign(juce::RangedAudioParameter& parameter, float plainValue);

// The plain value as the tree holds it: where an edit that moves a value from its current place
// starts (the host's normalised value is coarser).
float valueOf(juce::AudioProcessorValueTreeState& tree, const juce::RangedAudioParameter& parameter);

// A user's edit: assigns inside a PluginProcessor::UserEdit scope, so that the change becomes a
// new undo step or, with newTransaction false, part of the current one. A tree of another
// processor keeps no undo history: the value is only assigned.
void setByUser(juce::AudioProcessorValueTreeState& tree, juce::RangedAudioParameter& parameter, float plainValue,
               bool newTransaction = true);

// The user's next edit starts a new undo step, written or not by then: for controls whose press
// opens a step that the drag after it fills (pads, the curve sequencer, the waveshaper view), each
// write then continuing it with newTransaction false, so that a whole drag undoes at once.
void beginNewStep(juce::AudioProcessorValueTreeState& tree);
} // namespace ParameterSetter
