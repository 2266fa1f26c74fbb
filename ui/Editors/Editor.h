#pragma once

#include "ui/UI/Controls/UIContainerDelegate.h"
#include "ui/UI/PageSelectorDelegate.h"
#include "ui/UI/PluginHeaderDelegate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

class ContainerBuilder;
class ControlEditorOverlay;
struct MutableGroup;
class PageSelector;
class ParameterGroup;
class PluginDesign;
class PluginHeader;
class PluginProcessor;
class Preset;
class PresetManager;
class UIContainer;

// The plug-in's editor window, built from a design: the header along the top, the page selector
// and the pages of controls under it, the overlays over the pages (value entry, preset browser,
// alert, about box), and room along the bottom for an instrument's keyboard strip, which a
// subclass places in its resized(). It turns each parameter the design gives a control kind into
// a control through the design's builder, hands the header's, the controls' and the page tabs'
// events to the processor and its preset library, and applies the design's enable rules (controls
// grey) and swap rules (controls that share a slot). The processor keeps the window's size and
// page while it lives, so the next editor opens as this one closes.
//
// Threads. Everything runs on the message thread except parameterChanged, which the parameter
// tree calls on whichever thread changed a parameter (the audio thread for host automation): it
// only stores a rule's value in an atomic and raises the rule's flag, allocating and locking
// nothing. The timer, at the design's refresh rate, applies what was stored since the last tick.
// The kernel computes its display values only while an editor exists.
class Editor : public juce::AudioProcessorEditor,
               public juce::AudioProcessorValueTreeState::Listener,
               public PluginHeaderDelegate,
               public UIContainerDelegate,
               public PageSelectorDelegate,
               public juce::Timer
{
public:
    // Takes ownership of the design; the builder is deleted before the constructor returns.
    Editor(PluginProcessor& processor, PluginDesign* design, ContainerBuilder* builder);
    ~Editor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The refresh: preset list, update texts, header, undo and redo, controls, then the rules.
    void timerCallback() override;
    // Any thread: stores the value of every rule it conditions, for the next tick. The tree calls
    // it through a listener of the editor's own, never through this class's virtual table, which
    // a subclass still being built or already being taken apart would rewrite meanwhile. A
    // subclass that hears the tree too registers a listener of its own, last in its constructor,
    // and removes it first in its destructor.
    void parameterChanged(const juce::String& id, float value) override;

    // PluginHeaderDelegate
    void onPresetDirectorySelected(PresetDirectory* folder) override;
    void onPresetSelected(Preset* preset) override;
    void savePreset(Preset* preset) override;
    // After a successful save the preset just written is loaded (the user's one, should a factory
    // preset have the same name) and is no longer marked modified; a failed save changes nothing
    // and says so.
    void savePresetAs(juce::String name, std::vector<juce::String> categories) override;
    void deletePreset(Preset* preset) override;
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override;
    void onSearchStringChanged(juce::String text) override;
    void onPresetFav(Preset* preset) override;
    void onRandomize() override;
    void onUndo() override;
    void onRedo() override;
    void onPresetBrowserOpened() override;

    // UIContainerDelegate: opens the value entry for those of the records the tree holds.
    void onRightClickOnControl(std::vector<ControlParameter> parameters) override;
    // PageSelectorDelegate: shows that page alone and remembers it in the processor.
    void onPageSelected(int index) override;

    void initParameterGroups();
    void updateAllParameterGroups();
    void updateParameterGroup(ParameterGroup* group);
    void updateMutableGroup(MutableGroup* group);
    void updateControls();
    void updateUndoAndRedoStatus();
    void updatePresetsList();
    // Loads the preset; a preset that cannot be loaded leaves everything as it was and says so.
    void setPreset(Preset* preset);
    void setPreset(juce::String name);
    // An information box that goes with its button; for subclasses.
    void showPopup(juce::String title, juce::String message);

    // The tree's value of the kernel parameter with this id; 0 for a display-only id.
    float getParameterValue(int id);
    // Whether the tree's parameter id names the kernel parameter with this index. Any thread.
    bool idMatchesParameter(juce::String id, int index);

    PluginProcessor& getPluginProcessor() const noexcept { return pluginProcessor; }
    PluginDesign& getDesign() const noexcept { return *design; }
    PluginHeader& getHeader() const noexcept { return *header; }
    // Shown only with a design of more than one page.
    PageSelector& getPageSelector() const noexcept { return *pageSelector; }
    ControlEditorOverlay& getValueEntryOverlay() const noexcept { return *valueEntryOverlay; }
    // The control built for a parameter id; null when it has none.
    UIContainer* getContainer(int id) const;

private:
    class TreeListener;

    void collectParameterGroups();
    void buildControls(ContainerBuilder& builder);
    void colourDestinationLists(const std::vector<int>& ids);
    void setInitialSize();
    // The overlays over the pages, bottom to top: the value entry, the browser, the alert, the
    // about box.
    std::array<juce::Component*, 4> overlayComponents() const;
    // Says, over the page, that a preset operation failed.
    void alert(const juce::String& message);
    Preset* findUserPreset(const juce::String& upperCaseName) const;

    std::map<int, std::unique_ptr<UIContainer>> containers; // ascending id is the refresh order
    PluginProcessor& pluginProcessor;
    std::unique_ptr<PluginDesign> design;
    std::unique_ptr<ControlEditorOverlay> valueEntryOverlay;
    PresetManager* presetManager; // the processor's
    PluginHeader* header = nullptr; // the design's
    std::unique_ptr<PageSelector> pageSelector;
    // The enable rules: the sections' state rules in page and section order, then the design's.
    std::vector<ParameterGroup*> parameterGroups;
    // The design's swap rules, taken once: the listener reads them on any thread.
    std::vector<MutableGroup*> mutableGroups;
    std::vector<ParameterGroup*> designGroups; // owned: the part of parameterGroups the design made
    std::unique_ptr<TreeListener> treeListener;
    bool initialised = false;
};
