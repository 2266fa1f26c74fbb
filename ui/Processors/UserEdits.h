#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ParameterList;

// Decides which parameter changes are the user's and records those, and only those, as undo
// steps. Host automation never enters the history: a host may automate for hours with no editor
// open, and undo must revert what the user did, not what the host played.
//
// The rule. A change is the user's when it is made while the editor has an edit open, on the
// thread that opened it (the message thread):
//   - between beginChangeGesture and endChangeGesture of that same parameter: knobs and sliders,
//     through the framework's attachments, open one gesture per drag; or
//   - inside a PluginProcessor::UserEdit scope: every other control opens one around the value
//     it sets (a click, a pad drag), and randomise opens one around all its values.
// The first edit to open while none is open begins a new undo transaction; a scope may instead
// continue the current one (the controls that begin none of their own). Every other change is
// the host's, wherever it comes from: automation on the audio thread, the host's own controls
// on the message thread (also during the user's drag of another knob), state restores and preset
// loads (which clear the history anyway), and the changes undo and redo make themselves.
//
// The parameter tree records nothing itself (it has no undo manager): it writes host changes
// into its state lazily, on a timer, and would otherwise record them into whatever transaction
// is open, one that nothing closes while no editor is open.
class UserEdits : private juce::AudioProcessorParameter::Listener
{
public:
    UserEdits(juce::UndoManager& history, juce::AudioProcessorValueTreeState& tree, const ParameterList& parameters);
    ~UserEdits() override;

    UserEdits(const UserEdits&) = delete;
    UserEdits& operator=(const UserEdits&) = delete;

    // Any thread, for every change of a DSP parameter with the tree's new value: records it when
    // it is the user's. On the audio thread it costs two atomic operations and allocates nothing.
    void parameterChanged(int32_t id, float value) noexcept;

    // The editing thread: a scope's edit opens and closes.
    void open(bool newTransaction);
    void close();

private:
    class ParameterEdit;

    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    void beginEdit(bool newTransaction);
    void endEdit();
    bool isEditingThread() const noexcept;

    juce::UndoManager& history;
    std::vector<juce::RangedAudioParameter*> hostParameters; // by DSP id, null for display values
    std::vector<int32_t> idOfIndex;                          // by the processor's parameter index
    std::unique_ptr<std::atomic<float>[]> lastValues;       // by DSP id: each change's value before
    std::atomic<int> openEdits { 0 };                        // scopes and gestures
    std::atomic<juce::Thread::ThreadID> editingThread { nullptr };
    // The editing thread's own: open scopes, and open gestures by DSP id.
    int openScopes = 0;
    std::vector<int> openGestures;
};
