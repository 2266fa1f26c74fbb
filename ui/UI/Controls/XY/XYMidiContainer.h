#pragma once

#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/XY/XYControlContainer.h"
#include "ui/UI/Controls/XY/XYMidiView.h"

#include <memory>
#include <string>

// A performance pad over two parameters (control kind 10). With a third, on/off parameter it
// shows a "HOLD" switch in its bottom-right corner: while holding is off, the pad springs back to
// the middle of both ranges on release, and switching holding off returns both parameters there
// at once. Without one it keeps its point.
//
// The hold parameter's changes arrive on any thread. Both parameters are set from that thread
// (the tree takes writes from any thread); the pad's own state follows at the next editor tick
// when the change came from another thread than the message thread.
class XYMidiContainer : public XYControlContainer<XYMidiView>
{
public:
    XYMidiContainer(Parameter* x, Parameter* y, std::string name);
    XYMidiContainer(Parameter* x, Parameter* y, Parameter* hold, std::string name);
    ~XYMidiContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Null in the two-parameter form.
    OnOffContainer* getHoldButton() { return holdButton.get(); }

private:
    void applyHold(bool on);

    std::unique_ptr<OnOffContainer> holdButton;
    Parameter* holdParameter = nullptr; // not owned
    juce::AudioProcessorValueTreeState* holdTree = nullptr; // set while listening to the hold parameter
    PendingValue<bool> pendingHold;
};
