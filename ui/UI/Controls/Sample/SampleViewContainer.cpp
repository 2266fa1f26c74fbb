/*
 * Connects a SampleView to its eight parameters in both directions. attach subscribes to each
 * parameter that was given and keeps host handles for the three that the cursors write.
 * parameterChanged may run on any thread: it converts a value for the view and stores it in that
 * parameter's PendingValue. applyPendingValues runs from attach and from each update; it takes
 * whatever was stored and pushes it into the view. Cursor moves go back as percentages through
 * setFromCursor, while loadSample and cropSample reach the sample's owner through the view. Loop
 * mode, loop on and crossfade are combined in updateCrossfade, so a change to any of the three
 * recomputes both the looping flag and the crossfade shown.
 */
#include "ui/UI/Controls/Sample/SampleViewContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/Sample/SampleViewDelegate.h"
#include "ui/UI/Controls/TreeListening.h"

#include <cmath>
#include <utility>

SampleViewContainer::SampleViewContainer(ParameterUI* parameter, std::vector<Parameter*> list, std::string title)
    : UIContainer(parameter, std::move(title)), view(std::make_unique<SampleView>(this))
{
    for (size_t i = 0; i < parameterCount && i < list.size(); ++i)
        parameters[i] = list[i];
    addAndMakeVisible(*view);
    // The chooser is built once for the control's lifetime, filtered by the view's format
    // wildcards and opened on the user's desktop folder.
    fileChooser = std::make_unique<juce::FileChooser>(
        "Open audio file...", juce::File::getSpecialLocation(juce::File::userDesktopDirectory), view->getAudioFormats(), true);
    updatesOnTimer = true;
}

SampleViewContainer::~SampleViewContainer()
{
    // Without attach nothing was subscribed, so there is nothing to remove.
    if (tree == nullptr)
        return;
    // Only subscriptions that succeeded are removed, as recorded by listening in attach.
    for (size_t i = 0; i < parameterCount; ++i)
        if (listening[i])
            tree->removeParameterListener(parameters[i]->name, this);
}

void SampleViewContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    tree = &newTree;
    for (size_t i = 0; i < parameterCount; ++i)
    {
        if (parameters[i] == nullptr)
            continue;
        // A failed subscription leaves listening false; that parameter then gets no host handle
        // and no removal in the destructor.
        listening[i] = TreeListening::listen(newTree, parameters[i]->name, *this) != nullptr;
    }
    // Returns a null handle for a parameter not listened to, so setFromCursor and cropSample skip
    // it.
    const auto hostOf = [&](size_t index) {
        return listening[index] ? newTree.getParameter(parameters[index]->name) : nullptr;
    };
    startHost = hostOf(startIndex);
    endHost = hostOf(endIndex);
    loopStartHost = hostOf(loopStartIndex);
    // Listening handed over the current values: shown at once, not at the first tick.
    applyPendingValues();
}

// The eight names are searched in order, and the first match is converted and stored. An ID
// matching none of them is ignored.
void SampleViewContainer::parameterChanged(const juce::String& parameterID, float value)
{
    for (size_t i = 0; i < parameterCount; ++i)
    {
        // Compared as characters: no string is made on the audio thread.
        if (parameters[i] == nullptr || parameterID != parameters[i]->name.c_str())
            continue;
        switch (i)
        {
            case reverseIndex:
            case loopModeIndex:
            case loopOnIndex:
                // Switch and mode values are rounded to whole numbers, so 0.9999 stores 1 and
                // applyPendingValues can cast to int safely.
                updateStates[i].store(std::round(value));
                break;
            case gainIndex:
                // Decibels become a linear amplitude factor: -6 dB gives 10^-0.3, about 0.501, and
                // 0 dB gives 1.
                updateStates[i].store(std::pow(10.0f, 0.05f * value));
                break;
            default:
                // Start, end, loop start and crossfade come as percentages and become shares: 25
                // is stored as 0.25.
                updateStates[i].store(value / 100.0f);
                break;
        }
        return;
    }
}

void SampleViewContainer::applyPendingValues()
{
    for (size_t i = 0; i < parameterCount; ++i)
    {
        float value = 0.0f;
        // take yields nothing when no value arrived since the last call, so only changed
        // parameters reach the view.
        if (!updateStates[i].take(value))
            continue;
        switch (i)
        {
            case reverseIndex: view->setReverse(value != 0.0f); break;
            case gainIndex: view->setAmplitudeFactor(value); break;
            case startIndex: view->setStart(value); break;
            case endIndex: view->setEnd(value); break;
            case loopStartIndex: view->setLoopStart(value); break;
            case loopModeIndex:
                loopMode = (int) value;
                updateCrossfade();
                break;
            case loopOnIndex:
                loopOn = (int) value;
                updateCrossfade();
                break;
            case crossfadeIndex:
                crossfade = value;
                updateCrossfade();
                break;
            default: break;
        }
    }
}

void SampleViewContainer::update()
{
    applyPendingValues();
    view->update();
}

// Loop mode 2 means no loop, and only mode 0 shows a crossfade. For example, loop on with mode 1
// and crossfade 0.3 gives looping with crossfade 0; mode 0 gives 0.3; mode 2 gives no looping.
void SampleViewContainer::updateCrossfade()
{
    view->setIsLooping(loopOn != 0 && loopMode != 2);
    view->setCrossfade(loopMode == 0 ? crossfade : 0.0f);
}

// A cursor share becomes the parameter's percentage, so 0.4 is set as 40. Before attach, or for a
// parameter not listened to, the move is dropped.
void SampleViewContainer::setFromCursor(juce::RangedAudioParameter* host, float value)
{
    // The cursors begin no undo step of their own: a move joins the current one.
    if (tree != nullptr && host != nullptr)
        ParameterSetter::setByUser(*tree, *host, 100.0f * value, false);
}

void SampleViewContainer::onStartValueChanged(float value)
{
    setFromCursor(startHost, value);
}

void SampleViewContainer::onEndValueChanged(float value)
{
    setFromCursor(endHost, value);
}

void SampleViewContainer::onLoopStartValueChanged(float value)
{
    setFromCursor(loopStartHost, value);
}

void SampleViewContainer::setDelegate(SampleViewDelegate* delegate)
{
    view->setDelegate(delegate);
}

void SampleViewContainer::updateSampleBuf(float** channels, unsigned int numChannels, unsigned long length)
{
    view->updateSampleBuf(channels, numChannels, length);
}

void SampleViewContainer::updateReadHeads(std::vector<Sampler::ReadPosition> heads,
                                          std::vector<GranularSampler::GrainPosition> grains)
{
    view->updateReadHeads(std::move(heads), std::move(grains));
}

void SampleViewContainer::loadSample()
{
    // The framework runs one chooser at a time.
    if (choosing)
        return;
    choosing = true;
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [this](const juce::FileChooser& chooser) {
                                 // Cleared in the callback, which the chooser calls on a choice
                                 // and on a cancel alike, so the next loadSample can open a
                                 // chooser again.
                                 choosing = false;
                                 view->loadFile(chooser.getResult());
                             });
}

// Example: with start at 20 and end at 60, the owner is asked to keep 0.2 to 0.6. The cursors are
// then set to 0 and 1, since the kept part is now the whole sample.
void SampleViewContainer::cropSample()
{
    if (tree != nullptr && startHost != nullptr && endHost != nullptr)
        view->cropSample(ParameterSetter::valueOf(*tree, *startHost) / 100.0f,
                         ParameterSetter::valueOf(*tree, *endHost) / 100.0f);
    setFromCursor(startHost, 0.0f);
    setFromCursor(endHost, 1.0f);
}

void SampleViewContainer::resized()
{
    UIContainer::resized();
    // Over the title too: the waveforms take the whole height.
    const float left = getLeftMargin();
    const float top = getTopMargin();
    view->setBounds((int) left, (int) top, (int) ((float) getWidth() - (left + getRightMargin())),
                    (int) ((float) getHeight() - (top + getBottomMargin())));
}
