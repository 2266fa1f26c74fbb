#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The framework's plug-in clients call it once per plug-in instance; the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
