#pragma once

#include "ui/LookAndFeel/ButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class PageSelectorDelegate;

// The row of exclusive tabs that switches pages, shown when a design has more than one. The
// selected tab is a light box with dark text, the others a faint blue gradient with white text.
class PageSelector : public juce::Component
{
public:
    // The delegate may be null: clicks then select tabs and tell no one.
    explicit PageSelector(PageSelectorDelegate* delegate);
    ~PageSelector() override;

    void resized() override;

    // One tab per title, as given; the tab at selected starts on, without telling the delegate.
    void init(std::vector<std::string> titles, int selected);
    // Tells the delegate that page is selected, as a click on its tab would; the tabs stay as they
    // are.
    void updateState(int page);

    int getNumTabs() const { return (int) buttons.size(); }
    juce::ToggleButton& getTab(int index) { return *buttons[(size_t) index]; }

private:
    PageSelectorDelegate* delegate; // not owned
    ButtonLookAndFeel lookAndFeel;  // declared before the tabs, which it outlives
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
};
