#include "ui/Processors/UserEdits.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterList.h"

#include <utility>

// One parameter going from one value to another, in the parameter's own units. Undo and redo
// set the host parameter, which notifies the host and, through the tree, the kernel.
class UserEdits::ParameterEdit : public juce::UndoableAction
{
public:
    ParameterEdit(juce::RangedAudioParameter& target, float from, float to, bool alreadyMade)
        : parameter(target), before(from), after(to), made(alreadyMade)
    {
    }

    // Recorded after the change was made: the first call has nothing left to do.
    bool perform() override
    {
        if (!std::exchange(made, false))
            apply(after);
        return true;
    }

    bool undo() override
    {
        apply(before);
        return true;
    }

    // A drag's many changes of one parameter make one step from its first value to its last.
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* next) override
    {
        const auto* later = dynamic_cast<ParameterEdit*>(next);
        if (later == nullptr || &later->parameter != &parameter)
            return nullptr;
        return new ParameterEdit(parameter, before, later->after, false);
    }

private:
    void apply(float value)
    {
        const float normalised = parameter.convertTo0to1(value);
        if (parameter.getValue() != normalised)
            parameter.setValueNotifyingHost(normalised);
    }

    juce::RangedAudioParameter& parameter;
    float before;
    float after;
    bool made;
};

UserEdits::UserEdits(juce::UndoManager& undoManager, juce::AudioProcessorValueTreeState& tree,
                     const ParameterList& parameters)
    : history(undoManager),
      hostParameters(parameters.getIdCount(), nullptr),
      idOfIndex(tree.processor.getParameters().size(), -1),
      lastValues(new std::atomic<float>[parameters.getIdCount()]),
      openGestures(parameters.getIdCount(), 0)
{
    for (size_t id = 0; id < parameters.getIdCount(); ++id)
        lastValues[id].store(0.0f, std::memory_order_relaxed);
    for (const Parameter* p : parameters.getDSPParameters())
    {
        juce::RangedAudioParameter* host = tree.getParameter(p->name);
        if (host == nullptr)
            continue;
        hostParameters[(size_t) p->id] = host;
        idOfIndex[(size_t) host->getParameterIndex()] = p->id;
        lastValues[(size_t) p->id].store(tree.getRawParameterValue(p->name)->load(), std::memory_order_relaxed);
        host->addListener(this);
    }
}

UserEdits::~UserEdits()
{
    for (juce::RangedAudioParameter* host : hostParameters)
        if (host != nullptr)
            host->removeListener(this);
}

bool UserEdits::isEditingThread() const noexcept
{
    return juce::Thread::getCurrentThreadId() == editingThread.load(std::memory_order_relaxed);
}

void UserEdits::parameterChanged(int32_t id, float value) noexcept
{
    if (id < 0 || (size_t) id >= hostParameters.size() || hostParameters[(size_t) id] == nullptr)
        return;
    const float before = lastValues[(size_t) id].exchange(value, std::memory_order_relaxed);
    if (openEdits.load(std::memory_order_acquire) == 0 || !isEditingThread())
        return;
    // From here on the editing thread, the only one that touches the history.
    if ((openScopes == 0 && openGestures[(size_t) id] == 0) || history.isPerformingUndoRedo() || before == value)
        return;
    history.perform(new ParameterEdit(*hostParameters[(size_t) id], before, value, true));
}

void UserEdits::beginEdit(bool newTransaction)
{
    // One thread edits at a time: the message thread, where the editor lives.
    jassert(openEdits.load() == 0 || isEditingThread());
    editingThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    if (openEdits.fetch_add(1, std::memory_order_acq_rel) == 0 && newTransaction)
        history.beginNewTransaction();
}

void UserEdits::endEdit()
{
    if (openEdits.load(std::memory_order_acquire) > 0)
        openEdits.fetch_sub(1, std::memory_order_acq_rel);
}

void UserEdits::open(bool newTransaction)
{
    beginEdit(newTransaction);
    ++openScopes;
}

void UserEdits::close()
{
    if (openScopes == 0)
        return;
    --openScopes;
    endEdit();
}

void UserEdits::parameterValueChanged(int, float) {}

void UserEdits::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (parameterIndex < 0 || (size_t) parameterIndex >= idOfIndex.size() || idOfIndex[(size_t) parameterIndex] < 0)
        return;
    int& open = openGestures[(size_t) idOfIndex[(size_t) parameterIndex]];
    if (gestureIsStarting)
    {
        beginEdit(true);
        ++open;
    }
    else if (open > 0 && isEditingThread())
    {
        --open;
        endEdit();
    }
}
