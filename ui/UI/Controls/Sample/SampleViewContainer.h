#pragma once

#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/Sample/SampleControlViewDelegate.h"
#include "ui/UI/Controls/Sample/SampleView.h"
#include "ui/UI/Controls/UIContainer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Parameter;
class ParameterUI;
class SampleViewDelegate;

// A loaded sample's display and editor (control kind 32): its waveforms in a zoomable view, the
// start, end and loop-start cursors that edit their parameters, the loop's crossfade zone, and
// the read heads and grains of the sampler that plays it. Eight parameters drive it, in this
// order: reverse (on/off), gain (dB), start, end and loop start (% of the sample), loop mode (0
// loop with crossfade, 1 loop without, 2 no loop), loop on (on/off), crossfade (%).
//
// The sample belongs to an owner outside the control, the view's SampleViewDelegate: it takes the
// files opened (loadSample) or dropped, and hands back its buffer and read heads. It listens to
// its eight parameters itself: their values arrive on whichever thread changed them and are only
// stored there; the next editor tick shows them. Everything else runs on the message thread.
class SampleViewContainer : public UIContainer,
                            public SampleControlViewDelegate,
                            public juce::AudioProcessorValueTreeState::Listener
{
public:
    enum ParameterIndex
    {
        reverseIndex,
        gainIndex,
        startIndex,
        endIndex,
        loopStartIndex,
        loopModeIndex,
        loopOnIndex,
        crossfadeIndex,
        parameterCount
    };

    // Parameters beyond the eighth are not used; missing or null ones leave their part still.
    SampleViewContainer(ParameterUI* parameter, std::vector<Parameter*> parameters, std::string title);
    ~SampleViewContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // SampleControlViewDelegate: the cursors' moves into the start, end and loop-start parameters.
    void onStartValueChanged(float value) override;
    void onEndValueChanged(float value) override;
    void onLoopStartValueChanged(float value) override;

    // For the sample's owner.
    void setDelegate(SampleViewDelegate* delegate);
    // See SampleWindow::updateSampleBuf.
    void updateSampleBuf(float** channels, unsigned int numChannels, unsigned long length);
    void updateReadHeads(std::vector<Sampler::ReadPosition> heads, std::vector<GranularSampler::GrainPosition> grains);
    // Opens the file chooser; the chosen file goes to SampleView::loadFile. Nothing while a
    // chooser is open.
    void loadSample();
    // Asks the owner to keep the part from start to end, which then spans the whole sample.
    void cropSample();

    SampleView& getView() { return *view; }

private:
    void setFromCursor(juce::RangedAudioParameter* host, float value);
    void applyPendingValues();
    void updateCrossfade();

    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::unique_ptr<SampleView> view;
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool choosing = false;
    std::array<Parameter*, parameterCount> parameters {}; // not owned; null where none was given
    juce::RangedAudioParameter* startHost = nullptr;
    juce::RangedAudioParameter* endHost = nullptr;
    juce::RangedAudioParameter* loopStartHost = nullptr;
    int loopMode = 0;
    int loopOn = 0;
    float crossfade = 0.0f; // 0 to 1
    std::array<PendingValue<float>, parameterCount> updateStates; // already converted for the view
    std::array<bool, parameterCount> listening {};
};
