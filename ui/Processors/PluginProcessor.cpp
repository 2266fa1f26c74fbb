#include "ui/Processors/PluginProcessor.h"

#include "dsp/Common/DSPKernel.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "ui/Processors/HostParameterLayout.h"
#include "ui/Processors/ProductInfo.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
const char* const treeType = "Parameters";
const char* const presetNameProperty = "PresetName";
const char* const presetModifiedProperty = "HasPresetBeenModified";
const char* const noPresetName = "Default";
const char* const defaultProgramName = "DEFAULT";
const char* const parameterTag = "PARAM";
const char* const parameterIdProperty = "id";
const char* const parameterValueProperty = "value";

// The framework's binary form of a state (copyXmlToBinary): this number, the length of the text,
// the text and a zero byte.
constexpr juce::uint32 stateMagic = 0x21324356;

// A project file is outside input. Its text passes the rule the preset files pass before the
// framework's XML reader sees it: that reader recurses once per nesting level, so a state nested
// far deeper than ours (two levels) would overflow the stack, and it mishandles a few constructs
// that no state of ours holds. Null for anything but a readable state.
std::unique_ptr<juce::XmlElement> xmlFromState(const void* data, int size)
{
    if (data == nullptr || size <= 8)
        return nullptr;
    const char* bytes = static_cast<const char*>(data);
    const auto length = (int) juce::ByteOrder::littleEndianInt(bytes + 4);
    if (juce::ByteOrder::littleEndianInt(bytes) != stateMagic || length <= 0)
        return nullptr;
    const juce::String text = PresetParser::textFromBytes(bytes + 8, (size_t) std::min(size - 8, length));
    const std::unique_ptr<juce::XmlDocument> document = PresetParser::documentFromText(text);
    return document != nullptr ? document->getDocumentElement() : nullptr;
}
} // namespace

PluginProcessor::PluginProcessor(DSPKernel* dspKernel, std::string text, PresetManager* library,
                                 const juce::AudioProcessor::BusesProperties& buses)
    : juce::AudioProcessor(buses),
      kernel(dspKernel),
      // The tree records no undo steps itself: they are the user's edits alone (UserEdits).
      parameterTree(*this, nullptr, treeType, createParameterLayout()),
      userEdits(undoManager, parameterTree, *kernel->getParameters()),
      presetManager(library),
      settings(std::make_unique<AppProperties>())
{
    // Audio has not started: the kernel may still be called directly.
    for (const Parameter* p : kernel->getParameters()->getDSPParameters())
    {
        parameterTree.addParameterListener(p->name, this);
        kernel->setParameter(p->id, p->defaultValue);
    }

    // Display values are audio-thread work that only an open editor reads: each editor switches
    // them on while it lives.
    kernel->setDisplayFeedback(false);

    presetManager->init(this, kernel.get(), parameterTree.copyState().createCopy());
    productText = std::move(text);
    startUpdateCheck();
}

PluginProcessor::~PluginProcessor()
{
    updateCheck.cancel();
    for (auto task = backgroundTasks.rbegin(); task != backgroundTasks.rend(); ++task)
        if (task->valid())
            task->wait();
    backgroundTasks.clear();

    presetManager->saveFavoritePresets();
    for (const Parameter* p : kernel->getParameters()->getDSPParameters())
        parameterTree.removeParameterListener(p->name, this);
    kernel.reset();
    settings.reset();
    presetManager.reset();
}

void PluginProcessor::startUpdateCheck()
{
    const juce::String address = settings->getUpdateCheckAddress();
    backgroundTasks.push_back(std::async(std::launch::async, [this, address] {
        const UpdateCheck::Answer answer = updateCheck.ask(address);
        std::lock_guard<std::mutex> lock(updateTextLock);
        latestVersion = answer.latestVersion;
        updateLink = answer.updateLink;
    }));
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    return HostParameterLayout::createParameterLayout(*kernel->getParameters());
}

// ---------------------------------------------------------------------------------------------
// Identity

const juce::String PluginProcessor::getName() const { return ProductInfo::title; }
double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return true; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }
bool PluginProcessor::hasEditor() const { return false; }
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram(int) {}
// The one program stands for what plays: hosts and conformance checks show its name.
const juce::String PluginProcessor::getProgramName(int index)
{
    if (index != 0)
        return {};
    const juce::String loaded = presetManager->getLoadedPresetName();
    return loaded.isNotEmpty() ? loaded : juce::String(defaultProgramName);
}
void PluginProcessor::changeProgramName(int, const juce::String&) {}
bool PluginProcessor::hasKeyboard() { return false; }
void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const juce::AudioChannelSet output = layout.outputBuses.isEmpty() ? juce::AudioChannelSet()
                                                                       : layout.outputBuses.getReference(0);
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

// ---------------------------------------------------------------------------------------------
// Audio

void PluginProcessor::prepareToPlay(double sampleRate, int)
{
    const int channels = getBusCount(false) > 0 ? getChannelCountOfBus(false, 0) : 0;
    kernel->init(channels, sampleRate);
    kernel->setup();
    kernel->reset();
    streamFrames = 0;
    resetRequested.store(false, std::memory_order_release);
}

void PluginProcessor::reset() { resetRequested.store(true, std::memory_order_release); }

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    presetManager->sortPresets();
    if (resetRequested.exchange(false, std::memory_order_acq_rel))
    {
        kernel->reset();
        streamFrames = 0;
    }
    checkTransport();
    setLatencySamples((int) kernel->getLatency());

    // The sub-blocks are rendered as they are found, in order, so the cut needs no list of its
    // own: nothing is allocated, however many events the host sends.
    const int frames = buffer.getNumSamples();
    MidiEventBlock block;
    block.end = (unsigned long) std::max(frames, 0);
    block.lastSample = frames - 1;
    block.firstEvent = midiMessages.cbegin();
    // Every event is heard at its own sample: a controller that joined the sub-block before it
    // would move earlier by however far the host's block began before it.
    for (auto event = midiMessages.cbegin(); event != midiMessages.cend(); ++event)
    {
        const juce::MidiMessageMetadata metadata = *event;
        const auto position = (unsigned long) block.positionOf(metadata);
        if (position == block.start)
            continue;
        MidiEventBlock before = block;
        before.end = position;
        before.endEvent = event;
        renderSubBlock(buffer, before);
        block.start = position;
        block.firstEvent = event;
    }
    block.endEvent = midiMessages.cend();
    renderSubBlock(buffer, block);

    streamFrames += frames;

    // Incoming MIDI is not passed through; the buffer keeps its storage, so nothing is freed here.
    midiMessages.clear();
    checkOutMidiEvents(midiMessages);
}

void PluginProcessor::renderSubBlock(juce::AudioBuffer<float>& buffer, const MidiEventBlock& block)
{
    handleMidiMessages(block);
    for (unsigned long offset = block.start; offset < block.end;)
    {
        const unsigned long frames = std::min(maximumFramesPerCall, block.end - offset);
        process(buffer, frames, offset);
        offset += frames;
    }
}

void PluginProcessor::handleMidiMessages(const MidiEventBlock& messages)
{
    for (auto event = messages.firstEvent; event != messages.endEvent; ++event)
    {
        const juce::MidiMessageMetadata metadata = *event;
        const int position = messages.positionOf(metadata);
        kernel->handleMIDIEvent(metadata.data, (size_t) metadata.numBytes, streamFrames + position, (int64_t) position);
    }
}

void PluginProcessor::midiPanic() { kernel->midiPanic(); }

void PluginProcessor::checkOutMidiEvents(juce::MidiBuffer&) {}

void PluginProcessor::checkTransport()
{
    juce::AudioPlayHead* head = getPlayHead();
    if (head == nullptr)
        return;
    const juce::Optional<juce::AudioPlayHead::PositionInfo> position = head->getPosition();
    if (!position.hasValue())
        return;

    MusicalContextStruct& context = kernel->getMusicalContext();
    TransportStateStruct& transport = kernel->getTransport();
    if (const auto bpm = position->getBpm())
        context.bpm = *bpm;
    if (const auto signature = position->getTimeSignature())
    {
        context.numerator = (double) signature->numerator;
        context.denominator = (int64_t) signature->denominator;
    }
    if (const auto ppq = position->getPpqPosition())
        transport.ppqPosition = *ppq;
    transport.isPlaying = position->getIsPlaying();
    if (const auto samples = position->getTimeInSamples())
        transport.timeInSamples = (double) *samples;
    if (const auto loop = position->getLoopPoints())
    {
        transport.loopStart = loop->ppqStart;
        transport.loopEnd = loop->ppqEnd;
    }
}

// ---------------------------------------------------------------------------------------------
// Parameters

void PluginProcessor::parameterChanged(const juce::String& name, float value)
{
    // Host automation may arrive here on the audio thread: comparing names allocates nothing.
    for (const Parameter* p : kernel->getParameters()->getDSPParameters())
        if (name == p->name.c_str())
        {
            kernel->postParameter(p->id, value);
            userEdits.parameterChanged(p->id, value);
        }
    presetManager->parameterHasChanged();
}

void PluginProcessor::replaceTreeState(juce::ValueTree newState)
{
    // The old sound stops at the next block; asked again once every new value is posted, so the
    // block that clears has them all and starts the new sound on them instead of gliding there.
    kernel->requestClear();
    parameterTree.replaceState(newState);
    kernel->requestClear();
    undoManager.clearUndoHistory();
}

void PluginProcessor::undo()
{
    if (undoManager.canUndo())
        undoManager.undo();
}

void PluginProcessor::redo()
{
    if (undoManager.canRedo())
        undoManager.redo();
}

PluginProcessor::UserEdit::UserEdit(PluginProcessor& processor, bool newTransaction) : edits(processor.userEdits)
{
    edits.open(newTransaction);
}

PluginProcessor::UserEdit::~UserEdit() { edits.close(); }

void PluginProcessor::randomize()
{
    const UserEdit edit(*this);
    for (const auto& [parameter, value] : kernel->randomize())
    {
        juce::RangedAudioParameter* host = parameterTree.getParameter(parameter->name);
        if (host == nullptr)
            continue;
        const float current = host->convertFrom0to1(host->getValue());
        if (juce::approximatelyEqual(current, value))
            continue;
        if (auto* integer = dynamic_cast<juce::AudioParameterInt*>(host))
            *integer = (int) value;
        else if (auto* onOff = dynamic_cast<juce::AudioParameterBool*>(host))
            *onOff = value >= 0.5f;
        else if (auto* continuous = dynamic_cast<juce::AudioParameterFloat*>(host))
            *continuous = value;
    }
}

float PluginProcessor::getParameterValue(int id)
{
    const ParameterBase* parameter = kernel->getParameters()->getParameterById(id);
    if (parameter == nullptr)
        return 0.0f;
    const std::atomic<float>* value = parameterTree.getRawParameterValue(parameter->name);
    return value != nullptr ? value->load() : 0.0f;
}

bool PluginProcessor::idMatchesParameter(juce::String id, int index)
{
    const ParameterBase* parameter = kernel->getParameters()->getParameterById(index);
    return parameter != nullptr && id == parameter->name.c_str();
}

// ---------------------------------------------------------------------------------------------
// Preset library

void PluginProcessor::saveFavoritePresets(juce::String text) { settings->saveFavoritePresets(text); }

void PluginProcessor::retrieveFavoritePresets()
{
    const juce::String text = settings->retrieveFavoritePresets();
    if (text.isNotEmpty())
        presetManager->retrieveFavoritePresets(text);
}

ParameterList* PluginProcessor::getParameters() { return kernel->getParameters(); }

juce::ValueTree PluginProcessor::getCurrentTreeState() { return parameterTree.copyState(); }

// ---------------------------------------------------------------------------------------------
// Host state

void PluginProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    const juce::String loaded = presetManager->getLoadedPresetName();
    juce::ValueTree state = parameterTree.copyState();
    presetManager->getExtraStateInformation(&state);
    state.setProperty(presetNameProperty, loaded.isNotEmpty() ? loaded : juce::String(noPresetName), nullptr);
    state.setProperty(presetModifiedProperty, presetManager->isModified(), nullptr);
    if (const std::unique_ptr<juce::XmlElement> xml = state.createXml())
        copyXmlToBinary(*xml, destination);
}

juce::ValueTree PluginProcessor::restorableState(const juce::XmlElement& xml)
{
    // A damaged project file may name a parameter twice, give it no number, NaN, infinity or a
    // value far outside its range, or hold anything else besides. The tree restored holds one
    // entry per host parameter, in the tree's order: the last number the state gives for it,
    // kept inside its range; a parameter given none keeps its current value (the framework's
    // tree would reset it to its default).
    std::map<juce::String, double> given;
    for (const juce::XmlElement* entry : xml.getChildWithTagNameIterator(parameterTag))
    {
        double value = 0.0;
        if (PresetParser::parseNumber(entry->getStringAttribute(parameterValueProperty), value))
            given[entry->getStringAttribute(parameterIdProperty)] = value;
    }

    const juce::ValueTree current = parameterTree.copyState();
    juce::ValueTree restored(current.getType());
    for (const juce::ValueTree& entry : current)
    {
        juce::ValueTree kept = entry.createCopy();
        const juce::String id = entry[parameterIdProperty];
        const auto found = given.find(id);
        const juce::RangedAudioParameter* host = parameterTree.getParameter(id);
        if (host != nullptr && found != given.end())
        {
            const juce::NormalisableRange<float>& range = host->getNormalisableRange();
            // Kept as given, not rounded to single precision, so the next saved state holds the
            // same number.
            const double value = juce::jlimit((double) range.start, (double) range.end, found->second);
            kept.setProperty(parameterValueProperty, value, nullptr);
        }
        restored.appendChild(kept, nullptr);
    }
    return restored;
}

void PluginProcessor::setStateInformation(const void* data, int size)
{
    const std::unique_ptr<juce::XmlElement> xml = xmlFromState(data, size);
    if (xml == nullptr || !xml->hasTagName(parameterTree.state.getType().toString()))
        return;

    replaceTreeState(restorableState(*xml));
    presetManager->setExtraStateInformation(xml.get());
    const juce::String restoredName = xml->getStringAttribute(presetNameProperty);
    presetManager->setRestoredPresetName(restoredName);
    // After the tree: the restored parameters have marked the preset modified.
    presetManager->setModified(xml->getBoolAttribute(presetModifiedProperty, false));
    presetManager->setPreset(restoredName, false);
}

// ---------------------------------------------------------------------------------------------
// Editor values

void PluginProcessor::setEditorSize(float width, float height) noexcept
{
    editorWidth = width;
    editorHeight = height;
    editorSizeKnown = true;
}

juce::String PluginProcessor::getUpdateLink() const
{
    std::lock_guard<std::mutex> lock(updateTextLock);
    return updateLink;
}

juce::String PluginProcessor::getLatestVersion() const
{
    std::lock_guard<std::mutex> lock(updateTextLock);
    return latestVersion;
}
