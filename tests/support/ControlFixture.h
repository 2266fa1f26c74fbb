#pragma once

#include "support/GuiTest.h"
#include "support/ProcessorFixture.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/UIContainer.h"
#include "ui/UI/Controls/UIContainerDelegate.h"

#include <map>
#include <memory>
#include <vector>

// Controls against the real processor: the instrument's parameter catalogue in the framework's
// parameter tree, the test kernel behind it (whose display values a test writes as the engine
// would, through DSPKernel::setFeedbackValue), and the editor-wide scale of a window first opened
// at 590 pixels.

// The editor-wide scale of an editor with keyboard and page selector, first opened at 590 pixels
// and resized by scale (0.5 to 1.2): at 1 the value font is 22.76 high, the vertical margin 5.008.
inline void setEditorScale(float scale = 1.0f)
{
    CommonLookAndFeel::initValues(590.0f, true, true);
    CommonLookAndFeel::setCurrentWindowHeight(590.0f * scale);
}

// The smallest, the first and the largest size of the editor.
inline const float editorScales[] = { 0.5f, 1.0f, 1.2f };

// A colour as it shows over the editor's background.
inline juce::Colour onBackground(juce::Colour colour)
{
    return Krelix::background.overlaidWith(colour);
}

// The component drawn over the editor's background, as the editor shows it.
inline juce::Image snapshotOnBackground(juce::Component& component, const juce::String& name)
{
    struct Backdrop : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(Krelix::background); }
    } backdrop;
    juce::Component* const parent = component.getParentComponent();
    const juce::Point<int> position = component.getPosition();
    backdrop.setSize(component.getWidth(), component.getHeight());
    backdrop.addAndMakeVisible(component);
    component.setTopLeftPosition(0, 0);
    const juce::Image image = GuiTest::snapshot(backdrop, name);
    backdrop.removeChildComponent(&component);
    if (parent != nullptr)
        parent->addChildComponent(component);
    component.setTopLeftPosition(position);
    return image;
}

// The editor's side of right-clicks: every record list received, in order.
class RecordingDelegate : public UIContainerDelegate
{
public:
    void onRightClickOnControl(std::vector<ControlParameter> parameters) override { received.push_back(parameters); }

    std::vector<std::vector<ControlParameter>> received;
};

// The host's view of one parameter: its change gestures and every value it was told of.
class HostRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostRecorder(juce::AudioProcessorParameter& parameter) : parameter(parameter)
    {
        parameter.addListener(this);
    }
    ~HostRecorder() override { parameter.removeListener(this); }

    int gestureStarts = 0;
    int gestureEnds = 0;
    int changes = 0;
    bool changedOutsideGesture = false;

private:
    void parameterValueChanged(int, float) override
    {
        ++changes;
        changedOutsideGesture = changedOutsideGesture || gestureStarts == gestureEnds;
    }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter& parameter;
};

// Counts the repaints a component of some size asks for, of itself or of anything inside it;
// while it lives the component paints nothing, so take snapshots without one.
class RepaintCounter
{
public:
    explicit RepaintCounter(juce::Component& component) : component(component)
    {
        component.setVisible(true); // a hidden component asks for none
        component.setCachedComponentImage(new Counting(count)); // the component owns it
        count = 0;
    }
    ~RepaintCounter() { component.setCachedComponentImage(nullptr); }

    RepaintCounter(const RepaintCounter&) = delete;
    RepaintCounter& operator=(const RepaintCounter&) = delete;

    int count = 0;

private:
    struct Counting : juce::CachedComponentImage
    {
        explicit Counting(int& count) : count(count) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return ++count, true; }
        bool invalidate(const juce::Rectangle<int>&) override { return ++count, true; }
        void releaseResources() override {}
        int& count;
    };

    juce::Component& component;
};

class ControlTest : public ProcessorTest
{
protected:
    void SetUp() override { setEditorScale(); }

    juce::AudioProcessorValueTreeState& tree() { return processor->getParameterTree(); }
    TestInstrumentKernel& kernel() { return processor->kernel(); }
    // The catalogue's entry of that name.
    template <typename T = Parameter>
    T* parameter(const char* name)
    {
        return dynamic_cast<T*>(kernel().getParameters()->getParameter(name));
    }

    // One editor tick for this control, as the editor runs it.
    static void tick(UIContainer& container, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            container.checkState();
            if (container.updatesOnTimer)
                container.update();
        }
    }

    static juce::Image snapshot(juce::Component& component, const juce::String& name)
    {
        return GuiTest::snapshot(component, name);
    }


    std::unique_ptr<TestProcessor> processor = makeProcessor();
    RecordingDelegate delegate;
};
