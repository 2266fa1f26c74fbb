#pragma once

#include "dsp/Common/Parameters/ParameterList.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Processors/AppProperties.h"
#include "ui/Processors/HostParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The least a processor must be for the preset library: the host parameters of a parameter list
// in the framework's parameter tree, the settings file, and the library's delegate. Parameter
// changes mark the library modified, as the real processor's listener does.
class FakeProcessor : public juce::AudioProcessor,
                      public PresetManagerDelegate,
                      private juce::AudioProcessorValueTreeState::Listener
{
public:
    // The tree's layout reads `*parameters` and takes the undo manager's address. The members are
    // declared in that order (list, undo manager, tree), so both exist before the tree is built.
    explicit FakeProcessor(std::unique_ptr<ParameterList> list)
        : parameters(std::move(list)),
          tree(*this, &undoManager, "Parameters", HostParameterLayout::createParameterLayout(*parameters))
    {
        for (const Parameter* p : parameters->getDSPParameters())
            tree.addParameterListener(p->name, this);
    }

    ~FakeProcessor() override
    {
        for (const Parameter* p : parameters->getDSPParameters())
            tree.removeParameterListener(p->name, this);
    }

    // The library is not owned; it must outlive its use here or be detached with nullptr.
    void attach(PresetManager* library) { manager = library; }

    // The tree at its defaults, as the processor hands it to the library's init.
    juce::ValueTree defaultTree() { return tree.copyState().createCopy(); }
    // The raw value is in the parameter's own units, not normalised.
    float value(const juce::String& name) { return tree.getRawParameterValue(name)->load(); }
    void set(const juce::String& name, float newValue)
    {
        juce::RangedAudioParameter* p = tree.getParameter(name);
        // The value is converted from its own units to 0..1 before setting. Notifying the host
        // also reaches parameterChanged, so `changes` grows by one per effective set.
        p->setValueNotifyingHost(p->convertTo0to1(newValue));
    }

    // PresetManagerDelegate
    void replaceTreeState(juce::ValueTree newState) override
    {
        ++treeReplacements;
        tree.replaceState(newState);
    }
    void saveFavoritePresets(juce::String text) override
    {
        ++favouriteWrites;
        settings.saveFavoritePresets(text);
    }
    void retrieveFavoritePresets() override
    {
        const juce::String text = settings.retrieveFavoritePresets();
        // Empty stored text, or no attached library, hands nothing back.
        if (text.isNotEmpty() && manager != nullptr)
            manager->retrieveFavoritePresets(text);
    }
    ParameterList* getParameters() override { return parameters.get(); }
    juce::ValueTree getCurrentTreeState() override { return tree.copyState(); }

    // juce::AudioProcessor
    const juce::String getName() const override { return "Fake"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    std::unique_ptr<ParameterList> parameters;
    // Keeps up to 30000 undo units, with at least 30 transactions kept.
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState tree;
    AppProperties settings;
    PresetManager* manager = nullptr;
    int treeReplacements = 0;
    int favouriteWrites = 0;
    int changes = 0;

private:
    // Counted even before a library is attached, so tests can see changes made during setup.
    void parameterChanged(const juce::String&, float) override
    {
        ++changes;
        if (manager != nullptr)
            manager->parameterHasChanged();
    }
};
