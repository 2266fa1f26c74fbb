#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class IconPath;
class Parameter;
class ParameterBase;
class UIContainerDelegate;

// The base of every parameter control: an upper-case title across the top (or an icon in its
// place), the bound parameter, a main colour, a grey (inactive) look, optional side ticks, four
// margin switches, and a right-click that hands the editor the control's parameter.
//
// The editor drives it on the message thread: attach once, then on every tick checkState() and,
// while updatesOnTimer is set, update(). A subclass that listens to the parameter tree gets its
// values on any thread (the audio thread for host automation): it only stores them there, in a
// PendingValue, and applies them in update(). Grey is a look only: a grey control stays operable.
class UIContainer : public juce::Component
{
public:
    explicit UIContainer(std::string title);
    UIContainer(ParameterBase* parameter, std::string title);
    ~UIContainer() override;

    // Sees the presses of every nested widget too: the container listens to its own mouse events,
    // children included.
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    virtual void setParameter(ParameterBase* newParameter);
    // Binds the control's widgets and listeners to the tree and shows the parameter's value.
    virtual void attach(juce::AudioProcessorValueTreeState& tree) = 0;
    virtual void setMainColor(juce::Colour colour);
    // Takes effect on screen at the next checkState().
    virtual void setIsGrey(bool grey);
    // The editor's tick, while updatesOnTimer is set: applies stored values. The base repaints.
    virtual void update();

    juce::Colour getMainColor() const { return mainColour; }
    ParameterBase* getParameter() const { return parameter; }
    bool getIsGrey() const { return isGrey; }
    const std::string& getTitle() const { return title; }
    void setTitle(std::string newTitle);
    void setDisplayTitle(bool show);
    // Takes the icon, which stands in the title's place; a later icon replaces it.
    void setIconPath(IconPath* icon);
    void setUseMargins(bool horizontal, bool vertical);
    void setUseMargins(bool left, bool right, bool top, bool bottom);
    float getLeftMargin() const;
    float getRightMargin() const;
    float getTopMargin() const;
    float getBottomMargin() const;
    // Applies a grey state set since the last call to the title. The editor calls it every tick,
    // before update().
    void checkState();
    // 1.2 value-font heights while the title shows, else 0.
    float getLabelHeight() const;
    // Below the title and inside the margins: where a control's view goes. Each side is worked out
    // in float and truncated.
    juce::Rectangle<int> getContentBounds() const;

    // A parameter name as display text: "Operator1AmpAttack" shows as "OPERATOR1 AMP ATTACK".
    static std::string convertStringForDisplay(std::string id);

    UIContainerDelegate* delegate = nullptr; // the editor; not owned
    std::vector<bool> sideTicks { false, false }; // left, right
    // Set once by a subclass that wants update() on every editor tick; never cleared.
    bool updatesOnTimer = false;
    // Sliders and knobs show the engine's modulation of their value while it is set.
    bool showsModulation = true;

protected:
    // Whether a press is seen for the first time. The container listens to itself, so the
    // framework hands it each press on its own area twice: directly and as its own listener.
    bool isNewPress(const juce::MouseEvent& event);
    // For a control of several parameters: a right press, seen for the first time, offers the
    // delegate these parameters in this order, each named from its own name; null ones are left
    // out.
    void offerOnRightPress(const juce::MouseEvent& event, std::initializer_list<Parameter*> offered);

    ParameterBase* parameter = nullptr; // not owned
    bool isGrey = false;
    juce::Colour mainColour = Krelix::blue;
    const float defaultLabelHeight = 24.0f;
    float labelHeight = 24.0f; // 0 while the title is hidden
    bool displayTitle = true;
    std::unique_ptr<juce::Label> titleLabel;
    std::string title; // upper case
    std::unique_ptr<IconPath> iconPath;
    juce::Path iconShape; // the icon's outline at the current size; rebuilt when empty
    bool useLeftMargin = true;
    bool useRightMargin = true;
    bool useTopMargin = true;
    bool useBottomMargin = true;
    bool stateChanged = false;
    // A knob's or slider's attachment to the tree. The subclass that creates it resets it in its
    // own destructor, before the widget it attaches goes.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    const juce::Component* lastPressComponent = nullptr;
    juce::Time lastPressTime;
    int lastPressSource = -1;
};
