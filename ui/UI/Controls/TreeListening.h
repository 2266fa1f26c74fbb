#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

// The start of a value's road from the parameter tree into a control that listens to it itself.
namespace TreeListening
{
// Registers listener for the parameter of that name and hands it the parameter's current plain
// value, so the first tick shows it. Returns the host parameter, or null, registering nothing,
// when the tree holds no parameter of that name: the control then stays unbound rather than stop
// the editor. The caller removes the listener when it goes.
juce::RangedAudioParameter* listen(juce::AudioProcessorValueTreeState& tree, const std::string& name,
                                   juce::AudioProcessorValueTreeState::Listener& listener);
} // namespace TreeListening
