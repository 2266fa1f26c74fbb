#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// A parameter tree of its own whose first parameter lets a test watch it being read. A control
// that listens to a parameter reads its value once it is registered (TreeListening::listen), so
// what the watch sees then is the control as the audio thread may first find it: every setting the
// control's listener reads must be final by that moment.
class WatchedTree
{
public:
    // Parameters of these names, 0 to 20000; the first is the watched one.
    explicit WatchedTree(const std::vector<juce::String>& names)
        : state(owner, nullptr, "Parameters", layout(names, onRead))
    {
    }

    juce::AudioProcessorValueTreeState& tree() { return state; }

    // Called at every read of the watched parameter's value, on the reading thread. Declared
    // before the tree, whose watched parameter refers to it.
    std::function<void()> onRead;

private:
    class Watched : public juce::AudioParameterFloat
    {
    public:
        Watched(const juce::String& name, const std::function<void()>& onRead)
            : juce::AudioParameterFloat(juce::ParameterID { name, 1 }, name, 0.0f, 20000.0f, 100.0f), onRead(onRead)
        {
        }
        float getValue() const override
        {
            if (onRead)
                onRead();
            return convertTo0to1(get());
        }

    private:
        const std::function<void()>& onRead;
    };

    static juce::AudioProcessorValueTreeState::ParameterLayout layout(const std::vector<juce::String>& names,
                                                                      const std::function<void()>& onRead)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        for (size_t i = 0; i < names.size(); ++i)
            if (i == 0)
                parameters.add(std::make_unique<Watched>(names[i], onRead));
            else
                parameters.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { names[i], 1 }, names[i],
                                                                           0.0f, 20000.0f, 100.0f));
        return parameters;
    }

    juce::AudioProcessorGraph owner; // any processor serves as the tree's owner
    juce::AudioProcessorValueTreeState state;
};
