#pragma once

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Preset/PresetManagerDelegate.h"
#include "ui/Processors/AppProperties.h"
#include "ui/Processors/UpdateCheck.h"
#include "ui/Processors/UserEdits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DSPKernel;
class ParameterList;

// The plug-in's audio processor: owns the kernel, the parameter tree with its undo manager, the
// preset library and the settings file; cuts host blocks into sub-blocks at MIDI events, passes
// host-parameter changes to the kernel, saves and restores the host state, and keeps what the
// editor reads (page, size, the update check's texts).
//
// Threads. The host's audio thread runs processBlock and, through it, the kernel's own
// operations. Every other path (parameter changes from the tree on the message thread or the
// host's automation thread, preset loads, state restores, undo, redo, randomise) reaches the
// kernel only through its posting side (DSPKernel::postParameter, requestClear), which the kernel
// drains at the start of its next rendering call: a change made before a block starts is heard in
// that block. The update check runs on a task of its own; its texts are handed over under a lock
// that only the message thread and that task take.
//
// Undo. Only the user's edits are undo steps, never the host's automation: see UserEdits for
// the rule that tells them apart, which the editor's controls follow (a gesture per drag, a
// UserEdit scope around any other edit).
class PluginProcessor : public juce::AudioProcessor,
                        public PresetManagerDelegate,
                        public juce::AudioProcessorValueTreeState::Listener
{
public:
    // One call of the kernel renders at most this many frames: the size of every DSP buffer.
    static constexpr unsigned long maximumFramesPerCall = SignalProcessing::maxFrames;

    // One sub-block of a host block: the frames start..end and the host's MIDI events handed to
    // the kernel before them, read in place from the host's buffer. Positions of events outside
    // the host block are read as its nearest sample.
    struct MidiEventBlock
    {
        unsigned long start = 0;
        unsigned long end = 0;
        juce::MidiBufferIterator firstEvent;
        juce::MidiBufferIterator endEvent;
        int lastSample = 0; // the host block's last sample

        int positionOf(const juce::MidiMessageMetadata& event) const noexcept
        {
            return juce::jlimit(0, juce::jmax(lastSample, 0), event.samplePosition);
        }
    };

    // An edit the user makes in the editor, on the message thread: the parameter changes this
    // thread makes while it lives are undo steps (see UserEdits). It begins a new undo step, or,
    // with newTransaction false, continues the current one.
    class UserEdit
    {
    public:
        explicit UserEdit(PluginProcessor& processor, bool newTransaction = true);
        ~UserEdit();
        UserEdit(const UserEdit&) = delete;
        UserEdit& operator=(const UserEdit&) = delete;

    private:
        UserEdits& edits;
    };

    // Takes ownership of the kernel and the preset library.
    PluginProcessor(DSPKernel* kernel, std::string productText, PresetManager* presetManager,
                    const juce::AudioProcessor::BusesProperties& buses);
    ~PluginProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    // The host stops processing (before a bounce, at a stop): any thread. The next block starts
    // the sound afresh, as a fresh instance with these values would (DSPKernel::reset).
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    // None of its own: a subclass that makes an editor (createEditor) says so.
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int size) override;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    // The tree's listener: every kernel parameter of that name gets the value; the preset is
    // marked modified even when none matched. Any thread.
    void parameterChanged(const juce::String& name, float value) override;
    virtual bool hasKeyboard();
    // Message thread: new values for every randomisable parameter, undone by one undo.
    virtual void randomize();
    // Message thread: the kernel clears at its next block, the tree is replaced and the undo
    // history cleared.
    void replaceTreeState(juce::ValueTree newState) override;
    void saveFavoritePresets(juce::String text) override;
    void retrieveFavoritePresets() override;
    ParameterList* getParameters() override;
    juce::ValueTree getCurrentTreeState() override;
    // Audio thread: the sub-block's MIDI to the kernel, each event stamped with its sample in the
    // stream: the samples rendered since the host last started processing plus its position in
    // the host block. Notes at one sample share a stamp (the kernel takes them as one chord);
    // notes at different samples never do, however fast the host renders, and a bounce stamps its
    // notes as playback did.
    virtual void handleMidiMessages(const MidiEventBlock& messages);
    // Audio thread: renders frames samples from offset of the host buffer.
    virtual void process(juce::AudioBuffer<float>& buffer, unsigned long frames, unsigned long offset) = 0;
    // Audio thread: every note ends and the kernel clears.
    virtual void midiPanic();
    virtual void checkOutMidiEvents(juce::MidiBuffer& midiMessages);

    // Message thread.
    void undo();
    void redo();
    // The tree's value of the kernel parameter with this id, in its own units; 0 for a
    // display-only id or an id outside the list.
    float getParameterValue(int id);
    // Whether the kernel parameter with this id has exactly this name; false outside the list.
    bool idMatchesParameter(juce::String id, int index);
    // Copies the host's tempo, time signature and transport into the kernel. Audio thread.
    void checkTransport();

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    DSPKernel* getKernel() const noexcept { return kernel.get(); }
    PresetManager* getPresetManager() const noexcept { return presetManager.get(); }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameterTree; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    const std::string& getProductText() const noexcept { return productText; }

    // Kept for the editor while the processor lives; message thread.
    int getSelectedPage() const noexcept { return selectedPage; }
    void setSelectedPage(int page) noexcept { selectedPage = page; }
    bool isEditorSizeKnown() const noexcept { return editorSizeKnown; }
    float getEditorWidth() const noexcept { return editorWidth; }
    float getEditorHeight() const noexcept { return editorHeight; }
    void setEditorSize(float width, float height) noexcept;

    // The update check's answer, each text whole; empty until it answers. Not the audio thread.
    juce::String getUpdateLink() const;
    juce::String getLatestVersion() const;

private:
    // The tree to restore from a state's XML, whatever the XML holds.
    juce::ValueTree restorableState(const juce::XmlElement& xml);
    void renderSubBlock(juce::AudioBuffer<float>& buffer, const MidiEventBlock& block);
    void startUpdateCheck();

    std::unique_ptr<DSPKernel> kernel;
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameterTree;
    UserEdits userEdits;
    std::unique_ptr<PresetManager> presetManager;
    std::string productText;
    int selectedPage = 0;
    bool editorSizeKnown = false;
    float editorWidth = -1.0f;
    float editorHeight = -1.0f;
    mutable std::mutex updateTextLock; // guards the two texts below
    juce::String updateLink;
    juce::String latestVersion;
    std::unique_ptr<AppProperties> settings;
    UpdateCheck updateCheck;
    std::vector<std::future<void>> backgroundTasks;
    // Raised by reset on any thread, taken by the next block.
    std::atomic<bool> resetRequested { false };
    // Audio thread: frames rendered since the host last started processing, up to the current
    // host block.
    int64_t streamFrames = 0;
};
