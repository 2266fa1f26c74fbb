/*
 * The preset browser overlay holds a folder list, a preset list, a search field, an optional
 * category filter and pack information, four action buttons, and two dialogs laid over them. The
 * owner feeds it folders and presets through setDirectories and setPresets, and tells it which
 * preset is loaded through setSelectedPreset. User actions go back to the owner through the
 * delegate: selections come from the two list models, confirmations from the dialogs, and filter
 * and search changes from the selector and the field. The browser's own state is the selected
 * preset, which decides whether saving and deleting are enabled.
 */
#include "ui/UI/Overlays/Browser/PresetBrowser.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/Preset/PresetManager.h"

PresetBrowser::PresetBrowser(std::vector<juce::String> categoryNames, bool showPresetPackInfo)
    : categoriesSelector(std::make_unique<CategoriesSelector>()),
      showPackInfo(showPresetPackInfo),
      categories(std::move(categoryNames)),
      packInfoView(std::make_unique<PresetPackInfoView>()),
      folderModel(std::make_unique<BrowserListBoxModel>()),
      presetModel(std::make_unique<BrowserListBoxModel>()),
      folderList(std::make_unique<juce::ListBox>(juce::String(), folderModel.get())),
      presetList(std::make_unique<juce::ListBox>(juce::String(), presetModel.get())),
      searchField(std::make_unique<juce::TextEditor>()),
      saveButton(std::make_unique<juce::TextButton>("SAVE")),
      saveAsButton(std::make_unique<juce::TextButton>("SAVE AS...")),
      deleteButton(std::make_unique<juce::TextButton>("DELETE")),
      doneButton(std::make_unique<juce::TextButton>("DONE")),
      confirmDialog(std::make_unique<ConfirmDialog>(this)),
      saveAsDialog(std::make_unique<SaveAsDialog>(this))
{
    // Without pack info the view is still created, sized and filled, but it is not shown.
    if (showPackInfo)
        addAndMakeVisible(*packInfoView);
    // With no category names, the selector gets no tags, no delegate and no visibility. Its
    // processButtonPositions then returns 0, which gives the folder list the same height as the
    // preset list.
    if (!categories.empty())
    {
        categoriesSelector->delegate = this;
        categoriesSelector->setCategories(categories);
        // The save-as dialog has its own selector, given the same tags.
        saveAsDialog->getCategoriesSelector().setCategories(categories);
        addAndMakeVisible(*categoriesSelector);
    }

    addAndMakeVisible(*searchField);
    searchField->setColour(juce::TextEditor::backgroundColourId, Krelix::background.brighter(0.04f));
    searchField->setColour(juce::TextEditor::outlineColourId, Krelix::background);
    searchField->setColour(juce::TextEditor::focusedOutlineColourId, Krelix::blue);
    searchField->setTextToShowWhenEmpty("SEARCH...", juce::Colours::grey);
    // Focusing the field selects its text, so typing replaces the previous search.
    searchField->setSelectAllWhenFocused(true);
    searchField->onTextChange = [this] { onSearchBarTextChanged(); };

    for (juce::ListBox* list : { folderList.get(), presetList.get() })
    {
        addAndMakeVisible(*list);
        list->setColour(juce::ListBox::backgroundColourId, Krelix::background.withAlpha(0.7f));
        list->getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, Krelix::blue);
    }
    // Both models report to this browser, and onItemSelected tells them apart by the model
    // pointer.
    folderModel->setDelegate(this);
    presetModel->setDelegate(this);

    for (juce::TextButton* button : { saveButton.get(), saveAsButton.get(), deleteButton.get(), doneButton.get() })
        styleButton(*button);
    deleteButton->setColour(juce::TextButton::textColourOnId, Krelix::red);
    doneButton->setColour(juce::TextButton::textColourOnId, juce::Colours::grey);

    // Save and Delete only ask the question; the action itself happens in onConfirm.
    saveButton->onClick = [this] {
        confirmDialog->setActionButton(ConfirmDialog::Overwrite);
        confirmDialog->setVisible(true);
    };
    deleteButton->onClick = [this] {
        confirmDialog->setActionButton(ConfirmDialog::Delete);
        confirmDialog->setVisible(true);
    };
    saveAsButton->onClick = [this] { saveAsDialog->setVisible(true); };
    doneButton->onClick = [this] { setVisible(false); };

    // Both buttons stay disabled until setSelectedPreset receives a user preset.
    saveButton->setEnabled(false);
    deleteButton->setEnabled(false);
    // The dialogs are added hidden and shown only by the buttons.
    addChildComponent(*confirmDialog);
    addChildComponent(*saveAsDialog);
}

PresetBrowser::~PresetBrowser()
{
    // The buttons are detached before the browser's look and feel goes.
    for (juce::TextButton* button : { saveButton.get(), saveAsButton.get(), deleteButton.get(), doneButton.get() })
        button->setLookAndFeel(nullptr);
}

void PresetBrowser::styleButton(juce::TextButton& button)
{
    addAndMakeVisible(button);
    lookAndFeel.applyTo(button, Krelix::blue);
}

void PresetBrowser::setDirectories(std::vector<PresetDirectory*> folders)
{
    // The typed pointers are copied into the model's vector of base pointers, and then both list
    // boxes are refreshed.
    folderModel->setElements({ folders.begin(), folders.end() });
    updatePresetsContent();
}

void PresetBrowser::setPresets(std::vector<Preset*> presets)
{
    presetModel->setElements({ presets.begin(), presets.end() });
    updatePresetsContent();
}

void PresetBrowser::updatePresetsContent()
{
    // updateContent refreshes each visible row through refreshComponentForRow, so a reused row
    // gets its new object.
    folderList->updateContent();
    presetList->updateContent();
    presetList->repaint();
}

void PresetBrowser::setSelectedDirectory(PresetDirectory* folder)
{
    const int row = folderModel->getIndexOfElement(folder);
    // Selection is skipped when the row is already the last one selected, so no selection change
    // is made for it.
    if (row != folderList->getLastRowSelected())
        folderList->selectRow(row, false, true);
}

void PresetBrowser::selectPresetRow(int row)
{
    // The list box scrolls to the row and deselects the others. Its selection change then reaches
    // onItemSelected, which tells the delegate.
    presetList->selectRow(row, false, true);
}

void PresetBrowser::setSelectedPreset(Preset* preset)
{
    // A null preset changes nothing, not even the buttons.
    if (preset == nullptr)
        return;
    // A question asked about another preset must not be answered for this one: the header's
    // arrows change the preset while the browser and its dialog stay open.
    if (preset != selectedPreset)
        confirmDialog->setVisible(false);
    selectedPreset = preset;

    const int row = presetModel->getIndexOfElement(preset);
    if (row != presetList->getLastRowSelected())
        selectPresetRow(row);

    // Only user presets can be overwritten or deleted.
    saveButton->setEnabled(preset->isUser());
    deleteButton->setEnabled(preset->isUser());
    const std::vector<juce::String> presetCategories =
        presetManager != nullptr ? presetManager->getPresetCategories(preset) : std::vector<juce::String>();
    categoriesSelector->highlightCategories(presetCategories);
    packInfoView->fillPackInfo(preset->folder);
    saveAsDialog->setSelectedPreset(preset, presetCategories);
}

void PresetBrowser::nextPreset(Preset* preset)
{
    // After the last row this wraps to the first. A preset that is not listed gives -1 + 1 = 0,
    // which is also the first row.
    const int row = presetModel->getIndexOfElement(preset) + 1;
    selectPresetRow(row < presetModel->getNumRows() ? row : 0);
}

void PresetBrowser::previousPreset(Preset* preset)
{
    const int count = presetModel->getNumRows();
    int row = presetModel->getIndexOfElement(preset);
    // Before the first row this wraps to the last, and a preset that is not listed (-1) also
    // selects the last. For example, with 5 rows, row 0 goes to row 4.
    if (row <= 0 || row > count)
        row = count;
    selectPresetRow(row - 1);
}

void PresetBrowser::onItemSelected(BrowserListBoxModel* model, PresetObject* object, int)
{
    if (model == folderModel.get())
    {
        // Choosing a folder clears the preset selection, so no preset row stays selected across
        // the change of folder.
        presetList->deselectAllRows();
        if (delegate != nullptr)
            delegate->onPresetDirectorySelected(dynamic_cast<PresetDirectory*>(object));
    }
    else if (model == presetModel.get() && delegate != nullptr)
    {
        delegate->onPresetSelected(dynamic_cast<Preset*>(object));
    }
}

void PresetBrowser::onConfirm(ConfirmDialog::Action action)
{
    if (action == ConfirmDialog::Overwrite)
    {
        if (delegate != nullptr)
            delegate->onSavePreset();
    }
    else if (action == ConfirmDialog::Delete)
    {
        // The row is deselected before the deletion, so the list box reports no selection of the
        // preset that is about to go.
        presetList->deselectAllRows();
        if (delegate != nullptr)
            delegate->onDeletePreset();
        // No preset is loaded any more: a "SAVE" now would write the current sound over
        // whichever preset was last saved as, and a "DELETE" would have nothing to delete.
        selectedPreset = nullptr;
        saveButton->setEnabled(false);
        deleteButton->setEnabled(false);
    }
    // Keyboard focus returns to the preset list. The dialog hides itself only after this call
    // returns.
    presetList->toFront(true);
}

void PresetBrowser::onSavePresetAs(juce::String name, std::vector<juce::String> presetCategories)
{
    if (delegate != nullptr)
        delegate->onSavePresetAs(std::move(name), std::move(presetCategories));
}

void PresetBrowser::onSelectedCategoriesChanged(std::vector<juce::String> selected)
{
    if (delegate != nullptr)
        delegate->onSelectedCategoriesChanged(std::move(selected));
}

void PresetBrowser::onPresetFav(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetFav(preset);
}

void PresetBrowser::onSearchBarTextChanged()
{
    // The whole text is sent on every edit, not only the change.
    if (delegate != nullptr)
        delegate->onSearchStringChanged(searchField->getText());
}

void PresetBrowser::visibilityChanged()
{
    if (isVisible())
    {
        // The list takes the focus, and the dialogs are raised above the lists without taking the
        // focus.
        presetList->toFront(true);
        confirmDialog->toFront(false);
        saveAsDialog->toFront(false);
        return;
    }
    // A question left open would come back, unanswered, over whatever the user has chosen
    // since, and act on that instead.
    confirmDialog->setVisible(false);
    saveAsDialog->setVisible(false);
}

void PresetBrowser::paint(juce::Graphics& g)
{
    // Only the panel is painted; the rest of the overlay stays as it is.
    g.setColour(Krelix::blue.darker(2.0f).withAlpha(0.9f));
    g.fillRoundedRectangle(panel.toFloat(), 0.015f * (float) panel.getHeight());
}

void PresetBrowser::resized()
{
    // Overlay::resized() runs first, and everything below derives from panel.
    Overlay::resized();
    const float cx = (float) panel.getX(), cy = (float) panel.getY();
    const float cw = (float) panel.getWidth(), ch = (float) panel.getHeight();
    // pad is 3% of the panel's height, and half of it is the inset on each side of every control.
    const float pad = 0.03f * ch;
    const float half = pad / 2.0f;

    packInfoView->setBounds((int) (cx + half), (int) (cy + half), (int) (0.3f * cw - pad), (int) (ch - pad));
    int left = panel.getX();
    int w = panel.getWidth();
    // With pack info, the browser takes the right 70% of the panel; otherwise it takes the whole
    // width.
    if (showPackInfo)
    {
        left = (int) (cx + 0.3f * cw);
        w = (int) (cw - 0.3f * cw);
    }
    const float x = (float) left, width = (float) w;
    // lists is 89% of the panel's height and holds everything above the buttons, which take the
    // rest.
    const float lists = 0.89f * ch;
    // The presets take 65% of the width on the right, and the folders take the rest less pad on
    // the left. For example, with a width of 700 and pad = 15, the presets get 455 and the folders
    // 230.
    const float presetWidth = 0.65f * width;
    const float folderWidth = width - presetWidth - pad;
    // The row count must be known before the heights below are computed and before setBounds,
    // whose resized() places the rows computed here.
    const int rows = categoriesSelector->processButtonPositions(folderWidth);
    // q is the share of lists left for the folder list, since each category row costs 11% of
    // lists. For example, with 2 rows, q = 0.67 and the selector starts at 0.78 of lists, right
    // where the folder list ends.
    const float q = 0.89f - 0.11f * (float) rows;
    const float top = cy + 0.11f * lists + half;

    // The search field spans the browser's width in the top 11% of lists.
    searchField->setBounds((int) (x + half), (int) (cy + half), (int) (width - pad), (int) (0.11f * lists - half));
    folderList->setBounds((int) (x + half), (int) top, (int) folderWidth, (int) (lists * q - half));
    presetList->setBounds((int) (x + width - presetWidth + half), (int) top, (int) (presetWidth - pad),
                          (int) (lists - 0.11f * lists - half));
    categoriesSelector->setBounds((int) (x + half), (int) (cy + lists * (q + 0.11f) + half), (int) folderWidth,
                                  (int) ((1.0f - (q + 0.11f)) * lists - half));
    searchField->applyFontToAllText(Krelix::getFontLight().withHeight(0.11f * lists * 0.75f));
    folderList->setRowHeight((int) (0.1f * lists));
    presetList->setRowHeight((int) (0.1f * lists));

    juce::TextButton* buttons[] = { saveButton.get(), saveAsButton.get(), deleteButton.get(), doneButton.get() };
    // The buttons sit in four equal columns across w, each short of its column by the look and
    // feel's horizontal margin plus a quarter of pad. Integer division places them: with w = 700,
    // the columns start at 0, 175, 350 and 525.
    for (int i = 0; i < 4; ++i)
        buttons[i]->setBounds((int) ((float) ((i * w) / 4) + x + half), (int) (cy + lists + half),
                              (int) ((float) (w / 4) - CommonLookAndFeel::getHorizontalMargin() - 0.25f * pad),
                              (int) (ch - lists - pad));

    // The dialogs cover the whole panel; each draws its own dimming and its own centred panel.
    confirmDialog->setBounds(panel);
    saveAsDialog->setBounds(panel);
}
