#pragma once

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/TreeListening.h"
#include "ui/UI/Controls/UIContainer.h"
#include "ui/UI/Controls/UIContainerDelegate.h"
#include "ui/UI/Controls/XY/XYControlView.h"

#include <memory>
#include <string>
#include <vector>

// A pad control over two parameters, X and Y (control kind 8 over the plain XYControlView; the
// filter pad is one over its FilterView). It listens to both parameters in the tree and hands
// their changes to the view, which shows them at the next tick; a right-click anywhere on it
// offers both parameters to the value editor, X first.
template <typename View>
class XYControlContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Either axis may be null: that axis then stays unbound.
    XYControlContainer(Parameter* x, Parameter* y, std::string name)
        : UIContainer(x, std::move(name)), view(std::make_unique<View>())
    {
        updatesOnTimer = true;
        addAndMakeVisible(*view);
        view->xParameter = x;
        view->yParameter = y;
        if (x != nullptr)
            xSettings = std::make_unique<XYControlView::ParameterSettings>(*x);
        if (y != nullptr)
            ySettings = std::make_unique<XYControlView::ParameterSettings>(*y);
        view->xSettings = xSettings.get();
        view->ySettings = ySettings.get();
    }

    ~XYControlContainer() override
    {
        if (view->valueTreeState == nullptr)
            return;
        for (const auto* settings : { xSettings.get(), ySettings.get() })
            if (settings != nullptr)
                view->valueTreeState->removeParameterListener(settings->identifier, this);
    }

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (!event.mods.isRightButtonDown() || delegate == nullptr || !isNewPress(event))
            return;
        std::vector<ControlParameter> records;
        if (xSettings != nullptr)
            records.emplace_back(convertStringForDisplay(xSettings->identifier), view->xParameter);
        if (ySettings != nullptr)
            records.emplace_back(convertStringForDisplay(ySettings->identifier), view->yParameter);
        delegate->onRightClickOnControl(records);
    }

    void resized() override
    {
        UIContainer::resized();
        const float left = getLeftMargin();
        const float top = getTopMargin();
        view->setBounds((int) left, (int) (top + labelHeight), (int) ((float) getWidth() - left - getRightMargin()),
                        (int) ((float) getHeight() - top - getBottomMargin() - labelHeight));
    }

    void attach(juce::AudioProcessorValueTreeState& tree) override
    {
        // An axis the tree does not hold stays unbound. Its settings go before anything listens:
        // the listener reads both axes' settings, on any thread, from the moment it is registered.
        for (std::unique_ptr<XYControlView::ParameterSettings>* settings : { &xSettings, &ySettings })
            if (*settings != nullptr && tree.getParameter((*settings)->identifier) == nullptr)
                settings->reset();
        view->xSettings = xSettings.get();
        view->ySettings = ySettings.get();
        if (xSettings != nullptr)
            view->xHostParameter = TreeListening::listen(tree, xSettings->identifier, *this);
        if (ySettings != nullptr)
            view->yHostParameter = TreeListening::listen(tree, ySettings->identifier, *this);
        view->initCurrentValues();
        view->valueTreeState = &tree;
        if (view->xParameter != nullptr)
            view->xFeedback = FeedbackSlot::find(tree, view->xParameter->id);
        if (view->yParameter != nullptr)
            view->yFeedback = FeedbackSlot::find(tree, view->yParameter->id);
    }

    void setMainColor(juce::Colour colour) override
    {
        UIContainer::setMainColor(colour);
        view->mainColour = colour;
    }

    void setIsGrey(bool grey) override
    {
        UIContainer::setIsGrey(grey);
        view->isGrey = grey;
    }

    void update() override { view->update(); }

    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override
    {
        view->parameterChanged(parameterID, newValue);
    }

    View& getView() { return *view; }

protected:
    // Declared before the view, which points at them.
    std::unique_ptr<XYControlView::ParameterSettings> xSettings;
    std::unique_ptr<XYControlView::ParameterSettings> ySettings;
    std::unique_ptr<View> view;
};
