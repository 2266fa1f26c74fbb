/*
 * Builds the top bar's buttons, lays them out and routes their clicks and the preset browser's
 * events to the delegate. The browser is owned by the overlays manager, and the header registers
 * with it as its delegate. The editor gives the header the preset manager, the preset lists and
 * the update check's texts. Each tick calls updateUI(), which refreshes the preset name and shows
 * the help and update buttons once their data is there. Every delegate call is skipped while no
 * delegate is set.
 */
#include "ui/UI/PluginHeader.h"

#include "ui/Binaries/FontData.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Processors/ProductInfo.h"
#include "ui/Processors/UpdateCheck.h"
#include "ui/UI/Controls/Icons/DicePath.h"
#include "ui/UI/Controls/Icons/UndoPath.h"
#include "ui/UI/VersionHelper.h"
#include "ui/UI/WebLinkOpener.h"

#include <algorithm>

namespace
{
// A transparent overlay leaves each icon untinted.
const juce::Colour noOverlay = juce::Colours::transparentBlack;

std::unique_ptr<juce::Drawable> drawableFrom(const char* svg, int size)
{
    // Parses the embedded image bytes and may return null.
    return juce::Drawable::createFromImageData(svg, (size_t) size);
}

// Normal, hovered and pressed: the same image, fainter as it is touched.
void setIcon(juce::ImageButton& button, const juce::Image& image, bool resizeNow)
{
    // Opacities are 1, 0.9 and 0.6 for normal, hovered and pressed. The images rescale with the
    // button and keep their proportions. The final 0 alpha threshold makes the whole button area
    // clickable, not only its opaque pixels.
    button.setImages(resizeNow, true, true, image, 1.0f, noOverlay, image, 0.9f, noOverlay, image, 0.6f, noOverlay,
                     0.0f);
}
} // namespace

PluginHeader::PluginHeader(juce::XmlElement* appLogo, juce::Image smallLogo, juce::Image transparentLogo,
                           std::vector<juce::String> categories, bool showPresetPackInfo, std::string product)
    : overlaysManager(std::make_unique<OverlaysManager>(this, appLogo, transparentLogo, showPresetPackInfo,
                                                        std::move(categories))),
      presetBrowser(&overlaysManager->getBrowser()),
      appLogoImageButton(std::make_unique<juce::ImageButton>(juce::String())),
      appLogoDrawableButton(std::make_unique<juce::DrawableButton>("APP", juce::DrawableButton::ImageStretched)),
      helpButton(std::make_unique<juce::DrawableButton>("Help", juce::DrawableButton::ImageStretched)),
      makerLogoButton(std::make_unique<juce::DrawableButton>("KRELIX", juce::DrawableButton::ImageStretched)),
      appNameButton(std::make_unique<juce::TextButton>()),
      updateButton(std::make_unique<juce::TextButton>("UPDATE AVAILABLE")),
      randomizeButton(std::make_unique<juce::ImageButton>(juce::String())),
      undoButton(std::make_unique<juce::ImageButton>(juce::String())),
      redoButton(std::make_unique<juce::ImageButton>(juce::String())),
      presetArea(std::make_unique<juce::Component>()),
      presetNameButton(std::make_unique<juce::TextButton>()),
      previousArrow(std::make_unique<juce::ArrowButton>("previous", 0.5f, juce::Colours::white)),
      nextArrow(std::make_unique<juce::ArrowButton>("next", 0.0f, juce::Colours::white)),
      productText(std::move(product))
{
    // A DrawableButton keeps its own copies of the drawables, so these temporaries may go at the
    // end of the statement.
    helpButton->setImages(drawableFrom(FontData::HELP_svg, FontData::HELP_svgSize).get());
    makerLogoButton->setImages(drawableFrom(FontData::KRELIX_svg, FontData::KRELIX_svgSize).get());

    // The SVG logo is used only when one is supplied and parses. Otherwise the image button with
    // the small logo is shown.
    if (appLogo != nullptr)
        appLogoDrawable = juce::Drawable::createFromSVG(*appLogo);
    if (appLogoDrawable != nullptr)
    {
        appLogoDrawableButton->setImages(appLogoDrawable.get());
        addAndMakeVisible(*appLogoDrawableButton);
    }
    else
    {
        // Not resized to the image here, because resized() sets its bounds.
        setIcon(*appLogoImageButton, smallLogo, false);
        addAndMakeVisible(*appLogoImageButton);
    }

    // Icons are drawn in a 100 x 100 box. A thickness of 1.5 gives a stroke of 100 / 30 * 1.5 = 5
    // pixels.
    const juce::Path undo = UndoPath().path(0.0f, 0.0f, 100.0f, 100.0f);
    setIcon(*randomizeButton, drawImage(DicePath().path(0.0f, 0.0f, 100.0f, 100.0f), 100.0f, 1.0f), true);
    setIcon(*undoButton, drawImage(undo, 100.0f, 1.5f), true);
    juce::Path redo(undo);
    // Mirroring about x = 50 turns the undo arrow into redo and keeps it inside the 0 to 100 box.
    redo.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f, 50.0f, 50.0f));
    setIcon(*redoButton, drawImage(redo, 100.0f, 1.5f), true);

    for (juce::Component* button : std::initializer_list<juce::Component*> {
             appNameButton.get(), helpButton.get(), makerLogoButton.get(), updateButton.get(), randomizeButton.get(),
             undoButton.get(), redoButton.get() })
        addAndMakeVisible(*button);
    // Help and update stay hidden until updateUI() finds a link or a newer version. Undo and redo
    // wait for canUndo() and canRedo().
    helpButton->setVisible(false);
    updateButton->setVisible(false);
    undoButton->setEnabled(false);
    redoButton->setEnabled(false);

    addAndMakeVisible(*presetArea);
    presetArea->addAndMakeVisible(*previousArrow);
    presetArea->addAndMakeVisible(*presetNameButton);
    presetArea->addAndMakeVisible(*nextArrow);

    appNameButton->setLookAndFeel(&appNameLookAndFeel);
    appNameButton->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    appNameButton->setColour(juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    appNameButton->setColour(juce::TextButton::buttonOnColourId, Krelix::background);
    updateButton->setLookAndFeel(&presetButtonLookAndFeel);
    updateButton->setColour(juce::TextButton::buttonColourId, Krelix::red);
    updateButton->setColour(juce::TextButton::textColourOnId, Krelix::red);
    updateButton->setColour(juce::TextButton::buttonOnColourId, Krelix::background);
    presetNameButton->setLookAndFeel(&presetButtonLookAndFeel);
    presetNameButton->setColour(juce::TextButton::buttonColourId, Krelix::background);
    presetNameButton->setColour(juce::TextButton::textColourOnId, juce::Colours::grey);
    presetNameButton->setColour(juce::TextButton::buttonOnColourId, Krelix::background);

    // The lambdas capture this, which is safe because the header owns the buttons that hold them.
    previousArrow->onClick = [this] { onChangePresetClick(false); };
    nextArrow->onClick = [this] { onChangePresetClick(true); };
    presetNameButton->onClick = [this] { onPresetClick(); };
    appLogoImageButton->onClick = [this] { onAboutClick(); };
    appLogoDrawableButton->onClick = [this] { onAboutClick(); };
    appNameButton->onClick = [this] { onAboutClick(); };
    makerLogoButton->onClick = [] { WebLinkOpener::open(ProductInfo::makerWebAddress); };
    randomizeButton->onClick = [this] { onRandomizeClick(); };
    undoButton->onClick = [this] { onUndoClick(); };
    redoButton->onClick = [this] { onRedoClick(); };
    // productText is read when the button is clicked, not when the handler is set.
    updateButton->onClick = [this] { WebLinkOpener::open(ProductInfo::getUpdatePageAddress(productText)); };
}

PluginHeader::~PluginHeader()
{
    // The browser goes last, with the overlays manager: it must not report to a header that is
    // half gone.
    presetBrowser->setDelegate(nullptr);
    // Members are destroyed in reverse order, so the two look-and-feel members go before the
    // buttons that use them. Clearing the buttons first stops them pointing at freed objects.
    presetNameButton->setLookAndFeel(nullptr);
    appNameButton->setLookAndFeel(nullptr);
    updateButton->setLookAndFeel(nullptr);
}

juce::Button& PluginHeader::getAppLogoButton() noexcept
{
    // This picks the button the same way the constructor chose which one to show.
    if (appLogoDrawable != nullptr)
        return *appLogoDrawableButton;
    return *appLogoImageButton;
}

juce::Image PluginHeader::drawImage(juce::Path path, float size, float thickness)
{
    // The image starts cleared to transparent, and the size is truncated to whole pixels.
    juce::Image image(juce::Image::ARGB, (int) size, (int) size, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.strokePath(path, juce::PathStrokeType(size / 30.0f * thickness));
    return image;
}

void PluginHeader::resized()
{
    const float m = CommonLookAndFeel::getHorizontalMargin();
    const float v = CommonLookAndFeel::getVerticalMargin();
    const int left = (int) m;
    const int top = (int) v;
    // The inner sizes are clamped at zero, so a header smaller than its margins gets no negative
    // widths.
    const int iw = std::max(getWidth() - 2 * left, 0);
    const int s = std::max(getHeight() - 2 * top, 0);

    // Example: margins of 10 and 5 on an 800 x 40 header give left 10, top 5, iw 780 and s 30. The
    // logo is then 30 x 30 at (30, 5).
    const juce::Rectangle<int> logo((int) (2.0f * m + (float) left), top, s, s);
    appLogoImageButton->setBounds(logo);
    appLogoDrawableButton->setBounds(logo);
    // The help icon is half the height and centred vertically. With the example, it sits at x 710
    // and the maker logo at 740.
    helpButton->setBounds(iw - 2 * s - left, (int) ((float) top + (float) s / 4.0f), (int) ((float) s / 2.0f),
                          (int) ((float) s / 2.0f));
    makerLogoButton->setBounds(iw - s - left, top, s, s);

    // The preset area is a quarter of the inner width, centred. In the example, a is 195 and x is
    // 302, and each arrow is 18 pixels square at y 6.
    const int a = (int) (0.25f * (float) iw);
    presetArea->setBounds((int) ((float) (iw - a) / 2.0f + (float) left), top, a, s);
    const int arrow = (int) (0.6f * (float) s);
    previousArrow->setBounds(0, (s - arrow) / 2, arrow, arrow);
    nextArrow->setBounds(a - arrow, (s - arrow) / 2, arrow, arrow);
    const int nameLeft = previousArrow->getRight() + 2;
    const int nameRight = nextArrow->getX() - 4;
    // min and max keep the name's rectangle valid when the area is too narrow for the gaps beside
    // the arrows.
    presetNameButton->setBounds(juce::Rectangle<int>::leftTopRightBottom(std::min(nameLeft, nameRight), 0,
                                                                         std::max(nameLeft, nameRight), s));

    // The name starts 4 pixels after the logo and ends 4 before the preset area. In the example,
    // it is 234 wide from x 64. The update button takes the same rectangle and covers the name
    // once visible.
    const int nameX = (int) (2.0f * m + (float) left + (float) s + 4.0f);
    const juce::Rectangle<int> appName(nameX, top, presetArea->getX() - nameX - 4, s);
    appNameButton->setBounds(appName);
    updateButton->setBounds(appName);

    // The gap after the preset area and between randomise and undo is one arrow width, while redo
    // sits right against undo. In the example, these give x 515, 563 and 593.
    randomizeButton->setBounds(presetArea->getRight() + arrow, top, s, s);
    undoButton->setBounds(randomizeButton->getRight() + arrow, top, s, s);
    redoButton->setBounds(undoButton->getRight(), top, s, s);
}

Preset* PluginHeader::selectedPreset() const
{
    // With no manager there is no selection, and the arrows receive null.
    return presetManager != nullptr ? presetManager->getSelectedPreset() : nullptr;
}

void PluginHeader::setPresetManager(PresetManager* manager)
{
    // The browser is given even a null manager. The name is refreshed only when a manager is set.
    presetManager = manager;
    presetBrowser->setPresetManager(manager);
    if (presetManager == nullptr)
        return;
    checkPresetName(loadedPresetName());
}

juce::String PluginHeader::loadedPresetName() const
{
    // With no preset loaded the host state names "Default", which restores as the DEFAULT preset.
    const juce::String loaded = presetManager->getLoadedPresetName();
    // A loaded preset with an empty name still shows its own empty name, not "DEFAULT".
    return loaded.isNotEmpty() || presetManager->getLoadedPreset() != nullptr ? loaded : juce::String("DEFAULT");
}

void PluginHeader::checkPresetName(juce::String name)
{
    // Without a manager, the name never gets the modified mark.
    const bool modified = presetManager != nullptr && presetManager->isModified();
    presetNameButton->setButtonText(modified ? "*" + name : name);
}

void PluginHeader::setPresetName(juce::String name)
{
    checkPresetName(name);
    // onSavePreset() uses this name when no preset is loaded.
    rememberedPresetName = name;
}

void PluginHeader::updateUI()
{
    // Cleared before the modified flag is read, so that a change arriving meanwhile is not lost.
    // The name and its mark are those the host state saves, also once no preset is loaded.
    if (presetManager != nullptr && presetManager->takeChangedForDisplay())
        checkPresetName(loadedPresetName());

    // The link comes from the network: only a web address gets a button.
    if (!helpButton->isVisible() && UpdateCheck::isWebLink(helpLink))
    {
        // The button stays visible afterwards, so this handler is set only once.
        helpButton->setVisible(true);
        helpButton->onClick = [this] { WebLinkOpener::open(helpLink); };
    }

    // An empty version is skipped before any comparison. Once the update button is shown, the
    // check is not made again.
    if (!updateButton->isVisible() && latestVersion.isNotEmpty()
        && VersionHelper::lessThanVersion(ProductInfo::getVersion(), latestVersion.toStdString()))
        updateButton->setVisible(true);
}

void PluginHeader::canUndo(bool enabled)
{
    undoButton->setEnabled(enabled);
}

void PluginHeader::canRedo(bool enabled)
{
    redoButton->setEnabled(enabled);
}

void PluginHeader::setPresets(std::vector<Preset*> newPresets)
{
    // The browser gets the list before it is moved into presets, since the move leaves newPresets
    // empty.
    presetBrowser->setPresets(newPresets);
    presets = std::move(newPresets);
}

void PluginHeader::setDirectories(std::vector<PresetDirectory*> folders)
{
    presetBrowser->setDirectories(std::move(folders));
}

void PluginHeader::selectPreset(Preset* preset)
{
    presetBrowser->setSelectedPreset(preset);
}

void PluginHeader::selectDirectory(PresetDirectory* folder)
{
    presetBrowser->setSelectedDirectory(folder);
}

void PluginHeader::updatePresetsContent()
{
    presetBrowser->updatePresetsContent();
}

// ---------------------------------------------------------------------------------------------
// Clicks

void PluginHeader::onChangePresetClick(bool next)
{
    // The move starts from the manager's selected preset, or from null when there is none.
    if (next)
        presetBrowser->nextPreset(selectedPreset());
    else
        presetBrowser->previousPreset(selectedPreset());
}

void PluginHeader::onPresetClick()
{
    // onPresetBrowserOpened is sent only when toggle returns false.
    const bool shown = overlaysManager->toggle(OverlaysManager::PresetBrowser);
    if (!shown && delegate != nullptr)
        delegate->onPresetBrowserOpened();
}

void PluginHeader::onAboutClick()
{
    overlaysManager->toggle(OverlaysManager::About);
}

void PluginHeader::onRandomizeClick()
{
    if (delegate != nullptr)
        delegate->onRandomize();
}

void PluginHeader::onUndoClick()
{
    if (delegate != nullptr)
        delegate->onUndo();
}

void PluginHeader::onRedoClick()
{
    if (delegate != nullptr)
        delegate->onRedo();
}

// ---------------------------------------------------------------------------------------------
// The browser's events

void PluginHeader::onPresetDirectorySelected(PresetDirectory* folder)
{
    // The delegate runs first because it may replace presets with the folder's list, and the
    // lookup below needs that new list.
    if (delegate != nullptr)
        delegate->onPresetDirectorySelected(folder);
    // The editor has handed over the folder's list: the selected preset is selected again when
    // that list holds it.
    Preset* selected = selectedPreset();
    if (selected == nullptr)
        return;
    for (Preset* preset : presets)
        if (preset->name == selected->name)
        {
            presetBrowser->setSelectedPreset(selected);
            return;
        }
}

void PluginHeader::onPresetSelected(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetSelected(preset);
}

void PluginHeader::onSavePreset()
{
    if (delegate == nullptr)
        return;
    // A loaded preset is overwritten. Otherwise the remembered name and the manager's selected
    // categories go to a save-as, with no categories when there is no manager.
    if (Preset* loaded = presetManager != nullptr ? presetManager->getLoadedPreset() : nullptr)
        delegate->savePreset(loaded);
    else
        delegate->savePresetAs(rememberedPresetName, presetManager != nullptr ? presetManager->getSelectedCategories()
                                                                              : std::vector<juce::String>());
}

void PluginHeader::onSavePresetAs(juce::String name, std::vector<juce::String> categories)
{
    if (delegate == nullptr)
        return;
    // The name is remembered only when a delegate exists to do the save.
    rememberedPresetName = name;
    delegate->savePresetAs(name, std::move(categories));
}

void PluginHeader::onDeletePreset()
{
    Preset* loaded = presetManager != nullptr ? presetManager->getLoadedPreset() : nullptr;
    // Nothing is deleted unless a preset is loaded.
    if (delegate != nullptr && loaded != nullptr)
        delegate->deletePreset(loaded);
}

void PluginHeader::onSelectedCategoriesChanged(std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->onSelectedCategoriesChanged(std::move(categories));
}

void PluginHeader::onSearchStringChanged(juce::String text)
{
    if (delegate != nullptr)
        delegate->onSearchStringChanged(std::move(text));
}

void PluginHeader::onPresetFav(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetFav(preset);
}
