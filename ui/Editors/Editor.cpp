/*
 * Implements the plug-in's editor window: it builds a control for each parameter the design
 * places, lays out the header, pages, page selector and overlays, and acts as delegate for the
 * header's preset events and for the controls. Enable and swap rules are split across two threads.
 * parameterChanged, reached through TreeListener on whatever thread the tree reports on, only
 * stores whole values and dirty flags into atomics. The timer, on the message thread, consumes
 * those flags to grey out or hide controls. Preset actions are forwarded to the PresetManager,
 * after which the shown list is refreshed from its filter.
 */
#include "ui/Editors/Editor.h"

#include "dsp/Common/DSPKernel.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Processors/PluginProcessor.h"
#include "ui/UI/ContainerBuilder.h"
#include "ui/UI/Controls/ContainerType.h"
#include "ui/UI/Controls/DropdownList/DropdownListContainer.h"
#include "ui/UI/Controls/UIContainer.h"
#include "ui/UI/MutableGroup.h"
#include "ui/UI/Overlays/ControlEditorOverlay.h"
#include "ui/UI/Page.h"
#include "ui/UI/PageSelector.h"
#include "ui/UI/ParameterGroup.h"
#include "ui/UI/PluginDesign.h"
#include "ui/UI/PluginHeader.h"
#include "ui/UI/Section.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A tree value as a rule's whole number, truncated toward zero. A host may write anything into a
// parameter, NaN included, and a float outside the range of int has no int.
int truncated(float value) noexcept
{
    // Half of INT_MAX as a float, comfortably inside int after the cast. For example 1e12 becomes
    // about 1.07e9.
    constexpr float limit = (float) std::numeric_limits<int>::max() / 2.0f;
    // Casting truncates, so 3.7 gives 3 and -2.9 gives -2. NaN and infinities give 0.
    return std::isfinite(value) ? (int) juce::jlimit(-limit, limit, value) : 0;
}

// Whether one state parameter satisfies its group's condition, read from the atomic the listener
// writes.
bool conditionHolds(const ParameterGroup::StateParameter& state, bool anyOf)
{
    const int current = state.current.load(std::memory_order_relaxed);
    // An explicit value list wins. For example, with values {1, 3}, a current value of 3 holds and
    // 2 does not.
    if (!state.values.empty())
        return std::find(state.values.begin(), state.values.end(), current) != state.values.end();
    // With no list, an any-of group needs a positive value while an all-of group needs any
    // non-zero value, so -1 holds only in an all-of group.
    return anyOf ? current > 0 : current != 0;
}
} // namespace

// Registered with the tree for as long as the editor's own members live, and complete all that
// time: the tree's calls, on any thread, reach the editor's store without a virtual call.
class Editor::TreeListener final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Holds a reference to the editor, and the editor owns it through a unique_ptr, so it cannot
    // outlive the editor.
    explicit TreeListener(Editor& owner) : editor(owner) {}

    // The qualified name makes this a direct call to Editor's own method, bypassing virtual
    // dispatch.
    void parameterChanged(const juce::String& id, float value) override { editor.Editor::parameterChanged(id, value); }

private:
    Editor& editor;
};

// Takes ownership of ownedDesign through design and of ownedBuilder inside the body. Members are
// constructed in declaration order, so the overlay and listener exist before the body runs.
Editor::Editor(PluginProcessor& processor, PluginDesign* ownedDesign, ContainerBuilder* ownedBuilder)
    : juce::AudioProcessorEditor(processor),
      pluginProcessor(processor),
      design(ownedDesign),
      valueEntryOverlay(std::make_unique<ControlEditorOverlay>(processor.getParameterTree())),
      presetManager(processor.getPresetManager()),
      pageSelector(std::make_unique<PageSelector>(this)),
      treeListener(std::make_unique<TreeListener>(*this))
{
    // Wrapping the builder here means it is deleted on every way out of the constructor.
    std::unique_ptr<ContainerBuilder> builder(ownedBuilder);
    // The destructor turns this off again; run while the editor is open, the kernel fills the
    // values that displays and meters read.
    pluginProcessor.getKernel()->setDisplayFeedback(true);

    // header can only be taken after build has created it, and it stays owned by the design.
    design->build(pluginProcessor.getProductText());
    header = design->header.get();
    header->getPresetBrowser().getCategoriesSelector().selectCategories(presetManager->getSelectedCategories());

    // The rules are complete before the first listener is added: from then on the listener may
    // read them on the audio thread.
    collectParameterGroups();
    // Adds the tree listeners, so it must follow collectParameterGroups; the relevant comment
    // above explains why.
    buildControls(*builder);

    header->setPresetManager(presetManager);
    header->setDelegate(this);
    // Every control is built by now, so the builder is no longer needed.
    builder.reset();

    // The timer drives every display refresh and the application of the enable and swap rules.
    startTimerHz(design->getRefreshRate());

    addAndMakeVisible(*header);
    std::vector<std::string> titles;
    // Null entries in the page list are skipped here and in every other loop over pages.
    for (Page* page : design->pages)
        if (page != nullptr)
        {
            addAndMakeVisible(*page);
            titles.push_back(page->getTitle());
        }
    // With one page there is no selector: it is neither initialised nor shown, and resized gives
    // it no bounds.
    if (design->pages.size() > 1)
    {
        pageSelector->init(titles, pluginProcessor.getSelectedPage());
        addAndMakeVisible(*pageSelector);
    }
    // Restores the page the processor remembers, so a reopened editor shows the page last
    // selected.
    onPageSelected(pluginProcessor.getSelectedPage());

    // Overlays start hidden. Each one is shown only when its own action asks for it.
    for (juce::Component* overlay : overlayComponents())
    {
        addChildComponent(*overlay);
        overlay->setVisible(false);
    }

    // The directory tree must be set before selecting the remembered directory inside it.
    header->setDirectories(presetManager->getDirectories());
    header->setPresets(presetManager->filterPresets());
    // The library keeps what filters the list across editors (folder, categories, search text):
    // the browser shows all of it, never a list filtered by something out of sight.
    header->getPresetBrowser().getSearchField().setText(presetManager->getSearchString(), false);
    header->selectDirectory(presetManager->getSelectedDirectory());
    // Runs after buildControls so that the first pass of the rules finds the containers to grey
    // out or hide.
    initParameterGroups();
    // setSize here triggers resized while initialised is still false; setInitialSize stores the
    // size itself where needed.
    setInitialSize();
    updatePresetsList();
    // From now on resized stores each new size in the processor.
    initialised = true;
}

Editor::~Editor()
{
    // Stopping the timer first ensures no timer callback runs against members that are being
    // destroyed.
    stopTimer();
    // Reverses the setDisplayFeedback(true) call made in the constructor.
    pluginProcessor.getKernel()->setDisplayFeedback(false);
    juce::AudioProcessorValueTreeState& tree = pluginProcessor.getParameterTree();
    // Listeners are removed before any group is deleted, because parameterChanged, possibly on
    // another thread, walks those groups.
    for (const Parameter* parameter : pluginProcessor.getKernel()->getParameters()->getDSPParameters())
        tree.removeParameterListener(juce::String(parameter->name), treeListener.get());
    // Containers are destroyed before the groups and the design whose sections hold them.
    containers.clear();
    // Only the design's own groups and the mutable groups are deleted here; the groups gathered
    // from sections are not.
    for (ParameterGroup* group : designGroups)
        delete group;
    for (MutableGroup* group : mutableGroups)
        delete group;
    header = nullptr;
    design.reset();
    pageSelector.reset();
    valueEntryOverlay.reset();
}

// ---------------------------------------------------------------------------------------------
// Construction

void Editor::collectParameterGroups()
{
    // Gathers the state group of each section on each page, followed by the design-level groups.
    // parameterChanged and the timer walk this one combined list.
    for (Page* page : design->pages)
        if (page != nullptr)
            for (const UISection& section : page->getSections())
                if (section.section != nullptr && section.section->getStateGroup() != nullptr)
                    parameterGroups.push_back(section.section->getStateGroup());
    // designGroups is kept separately because the destructor deletes exactly these.
    designGroups = design->getParameterGroups();
    parameterGroups.insert(parameterGroups.end(), designGroups.begin(), designGroups.end());
    // Switch groups follow the same cycle: the listener writes them, and the timer applies them.
    mutableGroups = design->getMutableGroups();
}

void Editor::buildControls(ContainerBuilder& builder)
{
    // Walks every id the list defines, in id order, so controls are built in that order.
    ParameterList& list = *pluginProcessor.getKernel()->getParameters();
    juce::AudioProcessorValueTreeState& tree = pluginProcessor.getParameterTree();
    std::vector<int> destinationLists;

    // Ids that have no parameter are skipped.
    for (int id = 0; id < (int) list.getIdCount(); ++id)
    {
        ParameterBase* parameter = list.getParameterById(id);
        if (parameter == nullptr)
            continue;
        auto* dspParameter = dynamic_cast<Parameter*>(parameter);
        const juce::String name(parameter->name);
        // Only DSP parameters that exist in the tree get listeners; the destructor removes the
        // same listener from each DSP parameter.
        if (dspParameter != nullptr && tree.getParameter(name) != nullptr)
            tree.addParameterListener(name, treeListener.get());

        // Every id gets settings, a default one where the design gave none.
        const ParameterUISettings settings = design->uiSettings[id];
        // A negative type with no pre-made container means the design shows no control for this
        // id.
        if (settings.type < 0 && settings.container == nullptr)
            continue;

        UIContainer* container = settings.container;
        // A container the design built itself only needs its parameter attached; the builder is
        // not used.
        if (container != nullptr)
        {
            container->setParameter(parameter);
        }
        else
        {
            // Each extra id must resolve to a parameter. One missing id drops the whole control
            // rather than building it with fewer parameters.
            std::vector<ParameterBase*> extras;
            for (int extra : settings.extraParameters)
                if (ParameterBase* found = list.getParameterById(extra))
                    extras.push_back(found);
            // An id outside the list is a fault of the design, which its validation test finds;
            // inside a host the control is left out rather than built from a list it cannot use.
            if (extras.size() != settings.extraParameters.size())
                continue;
            // A dropdown with no value list of its own takes the parameter's value names.
            std::vector<std::string> values = settings.values;
            if (settings.type == ContainerType::DropdownList && values.empty() && dspParameter != nullptr)
            {
                values = dspParameter->valueNames;
                // Destination selectors are coloured last, once every section has recorded its
                // colour.
                if (dspParameter->destinationGroup != nullptr)
                    destinationLists.push_back(id);
            }
            // A builder that returns null for this type leaves the id without a control.
            container = builder.build(parameter, settings.label, settings.type, extras, values, settings.colours);
            if (container == nullptr)
                continue;
        }

        // The editor receives the container's events, such as the right-click that opens value
        // entry.
        container->delegate = this;
        container->attach(tree);
        // The map owns each container from here on; getContainer is the only lookup.
        containers[id].reset(container);
        // Copies the design's flags for this id into sideTicks.
        container->sideTicks = settings.flags;

        // break ends the section loop only, so the container goes to the first matching section of
        // each page.
        for (Page* page : design->pages)
        {
            if (page == nullptr)
                continue;
            for (const UISection& place : page->getSections())
                if (place.section != nullptr && place.section->containsParam(id))
                {
                    place.section->addControl(id, container);
                    const juce::Colour colour = place.section->getColour();
                    // The extras share the section's colour, so a destination naming any of them
                    // is drawn in it.
                    design->uiSettings[id].sectionColour = colour;
                    for (int extra : settings.extraParameters)
                        design->uiSettings[extra].sectionColour = colour;
                    break;
                }
        }
    }

    // initControls runs once per section, after every control has been added to it.
    for (Page* page : design->pages)
        if (page != nullptr)
            for (const UISection& place : page->getSections())
                if (place.section != nullptr)
                    place.section->initControls();
    // Must run after the loop above, because it reads each target's sectionColour, which is set
    // there.
    colourDestinationLists(destinationLists);
}

void Editor::colourDestinationLists(const std::vector<int>& ids)
{
    const ParameterList& list = *pluginProcessor.getKernel()->getParameters();
    // Ids reach here only from buildControls, and only for DSP parameters with a destination
    // group, so selector and its group are never null.
    for (int id : ids)
    {
        const auto* selector = dynamic_cast<const Parameter*>(list.getParameterById(id));
        std::vector<juce::Colour> colours;
        // Colours are collected in destination order, one per destination, matching the dropdown's
        // value list.
        for (const ModulationDestination& destination : selector->destinationGroup->destinations)
        {
            // A destination is drawn in the colour of the section that shows its parameter.
            if (const ParameterBase* target = list.getParameter(destination.name))
            {
                // A target with no settings entry is drawn in black.
                const auto settings = design->uiSettings.find(target->id);
                colours.push_back(settings != design->uiSettings.end() ? settings->second.sectionColour
                                                                        : juce::Colours::black);
            }
            else
            {
                // Destinations that are not parameters take their colour from the design.
                colours.push_back(design->getCustomColorForModulationDestination(destination.name));
            }
        }
        // Only dropdown containers take a colour list.
        if (auto* dropdown = dynamic_cast<DropdownListContainer*>(getContainer(id)))
            dropdown->setColors(std::move(colours));
    }
}

void Editor::setInitialSize()
{
    // For example, a 1200×800 design on a display whose usable width is 1280 opens at 1024 wide,
    // 80 percent of 1280, and about 682.7 high.
    const float designWidth = (float) design->width;
    const float designHeight = (float) design->height;
    float width = designWidth;
    // Without a primary display, the design width is used as it stands.
    if (const juce::Displays::Display* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        width = std::fmin(width, 0.8f * (float) primary->userArea.getWidth());
    // Height follows from the capped width, so the design's aspect ratio is kept.
    const float height = width * designHeight / designWidth;

    // The limits are the design size scaled by minScale and maxScale.
    setResizeLimits((int) (design->minScale * designWidth), (int) (design->minScale * designHeight),
                    (int) (designWidth * design->maxScale), (int) (design->maxScale * designHeight));
    // width / height equals the design's own ratio, since height was derived from width.
    getConstrainer()->setFixedAspectRatio(width / height);
    // Only the corner resizes; the limits above would have let the host resize too.
    setResizable(false, true);

    // A size stored by an earlier editor is reused, and the look-and-feel values are not
    // initialised again.
    if (pluginProcessor.isEditorSizeKnown())
    {
        setSize((int) pluginProcessor.getEditorWidth(), (int) pluginProcessor.getEditorHeight());
        return;
    }
    // The look-and-feel needs the window height and whether the keyboard and page selector take
    // space before any layout happens.
    CommonLookAndFeel::initValues(height, pluginProcessor.hasKeyboard(), design->pages.size() > 1);
    setSize((int) width, (int) height);
    // Stored explicitly because resized does not store sizes before initialised is set.
    pluginProcessor.setEditorSize(width, height);
}

// ---------------------------------------------------------------------------------------------
// Window

std::array<juce::Component*, 4> Editor::overlayComponents() const
{
    // The value-entry overlay is the editor's own; the other three are owned by the header's
    // overlay manager. Construction, layout and sizing all use this one list.
    OverlaysManager& overlays = header->getOverlaysManager();
    return { valueEntryOverlay.get(), &overlays.getBrowser(), &overlays.getAlert(), &overlays.getAbout() };
}

void Editor::paint(juce::Graphics& g)
{
    // Fills the background behind the header, pages and selector.
    g.fillAll(Krelix::background);
}

void Editor::resized()
{
    // The look-and-feel sizes are read after setCurrentWindowHeight, so they scale with the
    // window.
    const int width = getWidth();
    const float height = (float) getHeight();
    CommonLookAndFeel::setCurrentWindowHeight(height);
    const float headerHeight = CommonLookAndFeel::getHeaderHeight();
    const float selectorHeight = CommonLookAndFeel::getPageSelectorHeight();
    const float keyboardHeight = CommonLookAndFeel::getKeyboardHeight();

    // From the top down: the header, then the page selector, then the page. The bottom
    // keyboardHeight is left free.
    header->setBounds(0, 0, width, (int) headerHeight);
    // Every page gets the same bounds; only the selected one is visible.
    for (Page* page : design->pages)
        if (page != nullptr)
            page->setBounds(0, (int) (headerHeight + selectorHeight), width,
                            (int) (height - headerHeight - selectorHeight - keyboardHeight));
    // Without a selector, pages still start selectorHeight below the header.
    if (design->pages.size() > 1)
        pageSelector->setBounds(0, (int) headerHeight, width, (int) selectorHeight);

    // Over the page selector and the page, never over the header or the keyboard.
    const juce::Rectangle<int> overlayArea(0, (int) std::nearbyint(headerHeight), width,
                                           (int) std::nearbyint(height - headerHeight - keyboardHeight));
    // Overlays are rounded to whole pixels and cover the selector and the page together.
    for (juce::Component* overlay : overlayComponents())
        overlay->setBounds(overlayArea);

    // A resize made during construction is not stored; after that, every resize is, so the next
    // editor reopens at this size.
    if (initialised)
        pluginProcessor.setEditorSize((float) width, height);
}

// ---------------------------------------------------------------------------------------------
// Refresh

void Editor::timerCallback()
{
    // The manager's flag is cleared once the list has been rebuilt from its current filter.
    if (presetManager->isListRefreshed())
    {
        updatePresetsList();
        presetManager->setListRefreshed(false);
    }
    // The header's strings are replaced only when they change.
    const juce::String latestVersion = pluginProcessor.getLatestVersion();
    if (header->latestVersion != latestVersion)
        header->latestVersion = latestVersion;
    const juce::String updateLink = pluginProcessor.getUpdateLink();
    if (header->helpLink != updateLink)
        header->helpLink = updateLink;
    // Controls and rule groups are refreshed on every tick; updateAllParameterGroups does work
    // only for groups marked dirty.
    header->updateUI();
    updateUndoAndRedoStatus();
    updateControls();
    updateAllParameterGroups();
}

void Editor::updateUndoAndRedoStatus()
{
    juce::UndoManager& history = pluginProcessor.getUndoManager();
    header->canUndo(history.canUndo());
    header->canRedo(history.canRedo());
}

void Editor::updateControls()
{
    for (auto& [id, container] : containers)
    {
        // checkState runs for every container, but update only for those that ask for timer
        // updates.
        container->checkState();
        if (container->updatesOnTimer)
            container->update();
    }
}

UIContainer* Editor::getContainer(int id) const
{
    // Returns null for an id with no control, including one the builder skipped; every caller
    // checks.
    const auto found = containers.find(id);
    return found != containers.end() ? found->second.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Enable and swap rules

void Editor::parameterChanged(const juce::String& id, float value)
{
    // The value is truncated toward zero, so the float a host writes, such as 2.9, counts as 2.
    const int current = truncated(value);
    // break leaves only the inner loop, so each group stores at most one state for this id, and
    // every group is checked.
    for (ParameterGroup* group : parameterGroups)
        for (ParameterGroup::StateParameter& state : group->states)
            if (idMatchesParameter(id, state.parameter))
            {
                // A relaxed store followed by a release store of dirty, paired with the acquire
                // exchange in the update methods, ensures the timer sees the new value.
                state.current.store(current, std::memory_order_relaxed);
                // Only atomics are written here, because this call can arrive on the audio thread.
                group->dirty.store(true, std::memory_order_release);
                break;
            }
    // Unlike the groups above, this loop stops at the first mutable group whose switch matches.
    for (MutableGroup* group : mutableGroups)
        if (idMatchesParameter(id, group->switchParameter))
        {
            group->current.store(current, std::memory_order_relaxed);
            group->dirty.store(true, std::memory_order_release);
            break;
        }
}

void Editor::initParameterGroups()
{
    // Unlike parameterChanged, this initial read rounds to nearest, so 2.6 gives 3 here.
    for (ParameterGroup* group : parameterGroups)
    {
        for (ParameterGroup::StateParameter& state : group->states)
            state.current.store((int) std::lround(getParameterValue(state.parameter)), std::memory_order_relaxed);
        // Every group is marked dirty so that the first pass applies all the rules, whatever their
        // values.
        group->dirty.store(true, std::memory_order_release);
    }
    for (MutableGroup* group : mutableGroups)
    {
        // Reads the current switch value through the processor on the message thread.
        group->current.store((int) std::lround(getParameterValue(group->switchParameter)), std::memory_order_relaxed);
        group->dirty.store(true, std::memory_order_release);
    }
    // Applies the rules at once instead of waiting for the first timer tick.
    updateAllParameterGroups();
}

void Editor::updateAllParameterGroups()
{
    for (ParameterGroup* group : parameterGroups)
        updateParameterGroup(group);
    for (MutableGroup* group : mutableGroups)
        updateMutableGroup(group);
}

void Editor::updateParameterGroup(ParameterGroup* group)
{
    // exchange reads and clears dirty in one step, so a change that arrives during this pass sets
    // it again for the next tick.
    if (group == nullptr || !group->dirty.exchange(false, std::memory_order_acquire))
        return;
    // An empty group is never enabled under any-of, since any_of is false, but always enabled
    // under all-of, since all_of is true.
    bool enabled = false;
    // For example, states 0 and 2 enable an any-of group but grey out an all-of group.
    if (group->anyOf)
        enabled = std::any_of(group->states.begin(), group->states.end(),
                              [](const ParameterGroup::StateParameter& s) { return conditionHolds(s, true); });
    else
        enabled = std::all_of(group->states.begin(), group->states.end(),
                              [](const ParameterGroup::StateParameter& s) { return conditionHolds(s, false); });
    // Ids in the group without a control are skipped.
    for (int id : group->parameters)
        if (UIContainer* container = getContainer(id))
            container->setIsGrey(!enabled);
}

void Editor::updateMutableGroup(MutableGroup* group)
{
    // Consumed only when dirty, like updateParameterGroup.
    if (group == nullptr || !group->dirty.exchange(false, std::memory_order_acquire))
        return;
    const int current = group->current.load(std::memory_order_relaxed);
    // Everything is hidden first, so exactly one list shows afterwards, or none.
    for (const std::vector<int>& ids : group->lists)
        for (int id : ids)
            if (UIContainer* container = getContainer(id))
                container->setVisible(false);
    // A switch value outside the lists, negative or too large, leaves every list hidden. With 1,
    // lists[1] shows.
    if (current >= 0 && current < (int) group->lists.size())
        for (int id : group->lists[(size_t) current])
            if (UIContainer* container = getContainer(id))
                container->setVisible(true);
}

float Editor::getParameterValue(int id)
{
    // Reads the value through the processor; used only for the initial state of the rules.
    return pluginProcessor.getParameterValue(id);
}

bool Editor::idMatchesParameter(juce::String id, int index)
{
    // Delegates the match between a tree id and a parameter index to the processor.
    return pluginProcessor.idMatchesParameter(std::move(id), index);
}

// ---------------------------------------------------------------------------------------------
// Events: preset list and filter

void Editor::updatePresetsList()
{
    // Rebuilds the shown list from the manager's current filter, then re-marks the selected preset
    // within it.
    header->setPresets(presetManager->filterPresets());
    // The selection is re-marked only when the manager has one.
    if (Preset* selected = presetManager->getSelectedPreset())
        header->selectPreset(selected);
}

void Editor::onPresetDirectorySelected(PresetDirectory* folder)
{
    // Every filter change is stored in the manager first, so it persists across editors, then the
    // list is rebuilt.
    presetManager->setSelectedDirectory(folder);
    updatePresetsList();
}

void Editor::onSelectedCategoriesChanged(std::vector<juce::String> categories)
{
    presetManager->setSelectedCategories(std::move(categories));
    updatePresetsList();
}

void Editor::onSearchStringChanged(juce::String text)
{
    presetManager->setSearchString(std::move(text));
    updatePresetsList();
}

void Editor::onPresetFav(Preset*)
{
    // The list is rebuilt before the favourites are saved.
    updatePresetsList();
    presetManager->saveFavoritePresets();
}

void Editor::onPresetBrowserOpened()
{
    // Favourites are re-read before the list is rebuilt, so the browser opens with them up to
    // date.
    pluginProcessor.retrieveFavoritePresets();
    updatePresetsList();
}

// ---------------------------------------------------------------------------------------------
// Events: loading, saving, deleting

void Editor::alert(const juce::String& message)
{
    header->getOverlaysManager().displayAlert(message);
}

void Editor::onPresetSelected(Preset* preset)
{
    setPreset(preset);
}

void Editor::setPreset(Preset* preset)
{
    // On success only the selection shown in the header changes.
    if (presetManager->setPreset(preset))
    {
        if (Preset* selected = presetManager->getSelectedPreset())
            header->selectPreset(selected);
        return;
    }
    // The library answers false for the preset already loaded too, which is no failure.
    if (preset != nullptr && preset != presetManager->getLoadedPreset())
        alert("The preset could not be loaded.");
}

void Editor::setPreset(juce::String name)
{
    // A load by name that fails is always reported; this overload has no already-loaded case.
    if (!presetManager->setPreset(name, true))
    {
        alert("The preset could not be loaded.");
        return;
    }
    if (Preset* selected = presetManager->getSelectedPreset())
        header->selectPreset(selected);
}

Preset* Editor::findUserPreset(const juce::String& upperCaseName) const
{
    // Compares names exactly; savePresetAs passes its name upper-cased.
    for (Preset* preset : presetManager->getPresets())
        if (preset->isUser() && preset->name == upperCaseName)
            return preset;
    return nullptr;
}

void Editor::savePreset(Preset* preset)
{
    // Saving over a preset keeps its name and its current categories. A null preset does nothing.
    if (preset != nullptr)
        savePresetAs(preset->name, presetManager->getPresetCategories(preset));
}

void Editor::savePresetAs(juce::String name, std::vector<juce::String> categories)
{
    // On failure the list is left as it was.
    if (!presetManager->savePresetAs(name, std::move(categories)))
    {
        alert("The preset could not be saved.");
        return;
    }
    header->setPresets(presetManager->filterPresets());

    const juce::String upperCaseName = name.toUpperCase();
    // The list was rebuilt above so the new file can be found in it.
    Preset* saved = findUserPreset(upperCaseName);
    // When no user preset matches, the name is loaded as a fallback, and that load reports its own
    // failure.
    if (saved == nullptr)
        return setPreset(upperCaseName);
    // Loaded already when saved over itself: then the library keeps it, and the file now holds
    // what plays, so it is modified no more.
    presetManager->setPreset(saved);
    // After setPreset the loaded preset is checked again: only when it is the saved one is the
    // modified mark cleared.
    if (presetManager->getLoadedPreset() == saved)
    {
        presetManager->setModified(false);
        presetManager->setChangedForDisplay(true);
    }
    if (Preset* selected = presetManager->getSelectedPreset())
        header->selectPreset(selected);
}

void Editor::deletePreset(Preset* preset)
{
    // On failure the list is left unchanged.
    if (!presetManager->deletePreset(preset))
    {
        alert("The preset could not be deleted.");
        return;
    }
    // The list is rebuilt with no selection re-marked.
    header->setPresets(presetManager->filterPresets());
}

// ---------------------------------------------------------------------------------------------
// Events: processor commands, controls, pages

void Editor::onRandomize()
{
    pluginProcessor.randomize();
}

void Editor::onUndo()
{
    pluginProcessor.undo();
}

void Editor::onRedo()
{
    pluginProcessor.redo();
}

void Editor::onRightClickOnControl(std::vector<ControlParameter> parameters)
{
    juce::AudioProcessorValueTreeState& tree = pluginProcessor.getParameterTree();
    std::vector<EditableParameter> editable;
    // Records with no parameter, or whose parameter is not in the tree, are dropped.
    for (const ControlParameter& record : parameters)
        if (record.parameter != nullptr)
            if (juce::RangedAudioParameter* host = tree.getParameter(juce::String(record.parameter->name)))
                editable.emplace_back(host, record);
    // With nothing editable, the overlay stays as it was.
    if (editable.empty())
        return;
    // Shown first, so that the first value field can take the keyboard focus.
    valueEntryOverlay->setVisible(true);
    // setControls follows setVisible, as the comment above requires.
    valueEntryOverlay->setControls(std::move(editable));
    valueEntryOverlay->toFront(true);
}

void Editor::onPageSelected(int index)
{
    // The index is compared with each slot, null ones included, so it refers to the design's page
    // list.
    for (size_t i = 0; i < design->pages.size(); ++i)
    {
        Page* page = design->pages[i];
        if (page == nullptr)
            continue;
        const bool selected = (int) i == index;
        // If a section is listed on more than one page, re-adding it moves it to the page being
        // shown, since a component has one parent at a time.
        if (selected)
            for (const UISection& place : page->getSections())
                if (place.section != nullptr)
                    page->addAndMakeVisible(place.section);
        // Every other page is hidden; an index matching no page hides them all.
        page->setVisible(selected);
    }
    // Stored in the processor, so the constructor of the next editor can restore it.
    pluginProcessor.setSelectedPage(index);
}

void Editor::showPopup(juce::String title, juce::String message)
{
    // Asynchronous: the call returns at once, and the box closes without any callback.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, message, {});
}
