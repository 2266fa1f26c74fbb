/*
 * Builds and lays out the pack panel. fillPackInfo copies a folder's picture, name, preset count,
 * description and web link into the child components. updateStatusBar mirrors a running download's
 * progress, and resized places everything using the panel's own width and height. The web button
 * shows an icon drawn once in the constructor and opens the stored address when clicked. The
 * status bar starts hidden, and only updateStatusBar shows it.
 */
#include "ui/UI/Overlays/Browser/PresetPackInfoView.h"

#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/Processors/UpdateCheck.h"
#include "ui/UI/Controls/Icons/WebUrlPath.h"
#include "ui/UI/Overlays/Browser/PackDownload.h"
#include "ui/UI/WebLinkOpener.h"

#include <cmath>

namespace
{
juce::Image webIcon()
{
    // A cleared 40 by 40 ARGB image, so the corners outside the rounded background stay
    // see-through.
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    g.setColour(Krelix::background.withAlpha(0.9f));
    g.fillRoundedRectangle(0.0f, 0.0f, 40.0f, 40.0f, 8.0f);
    g.setColour(Krelix::blue);
    g.strokePath(WebUrlPath().path(0.0f, 0.0f, 40.0f, 40.0f),
                 juce::PathStrokeType(2.857143f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    return image;
}
} // namespace

PresetPackInfoView::PresetPackInfoView()
    : packImage(std::make_unique<juce::ImageComponent>()),
      nameLabel(std::make_unique<juce::Label>()),
      presetCountLabel(std::make_unique<juce::Label>()),
      descriptionLabel(std::make_unique<juce::Label>()),
      webButton(std::make_unique<juce::ImageButton>()),
      statusBar(std::make_unique<StatusBar>())
{
    nameLabel->setJustificationType(juce::Justification::centred);
    nameLabel->setMinimumHorizontalScale(0.1f);
    presetCountLabel->setJustificationType(juce::Justification::centred);
    presetCountLabel->setColour(juce::Label::textColourId, Krelix::blue);
    descriptionLabel->setJustificationType(juce::Justification::horizontallyJustified);

    const juce::Image icon = webIcon();
    const juce::Colour noOverlay = juce::Colours::transparentBlack;
    // One icon serves all three states: fully opaque normally, at 0.7 under the mouse and 0.4 when
    // pressed, with no tint. The button resizes to the image and rescales it later, keeping its
    // proportions.
    webButton->setImages(true, true, true, icon, 1.0f, noOverlay, icon, 0.7f, noOverlay, icon, 0.4f, noOverlay);
    webButton->setLookAndFeel(&lookAndFeel);
    webButton->onClick = [this] { WebLinkOpener::open(webUrl.toString(true)); };

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             nameLabel.get(), presetCountLabel.get(), descriptionLabel.get(), packImage.get(), webButton.get() })
        addAndMakeVisible(*child);
    // Added hidden; only updateStatusBar makes it visible.
    addChildComponent(*statusBar);
}

PresetPackInfoView::~PresetPackInfoView()
{
    // The button is declared before the look-and-feel member, so it is destroyed after it;
    // detaching here keeps it from pointing at a destroyed look-and-feel.
    webButton->setLookAndFeel(nullptr);
}

void PresetPackInfoView::fillPackInfo(PresetDirectory* directory)
{
    if (directory == nullptr)
        return;
    packImage->setImage(directory->image);
    // A folder without a valid picture hides the image component instead of leaving an empty
    // frame.
    packImage->setVisible(directory->image.isValid());
    nameLabel->setText(directory->packInfo.name, juce::dontSendNotification);
    const int count = directory->presetCount();
    // A count of 12 reads "12 presets"; zero leaves the label empty.
    presetCountLabel->setText(count != 0 ? juce::String(count) + " presets" : juce::String(), juce::dontSendNotification);
    descriptionLabel->setText(directory->packInfo.description, juce::dontSendNotification);
    // The link comes from the pack's file: only a web address gets a button.
    const bool hasLink = UpdateCheck::isWebLink(directory->packInfo.webLink.toString(true));
    // Without a web link the earlier address is kept, but the button is hidden, so it cannot be
    // clicked.
    if (hasLink)
        webUrl = directory->packInfo.webLink;
    webButton->setVisible(hasLink);
}

void PresetPackInfoView::updateStatusBar()
{
    if (download == nullptr || !download->isRunning())
    {
        statusBar->setVisible(false);
        return;
    }
    const float progress = download->getProgress();
    // The bar draws a whole percentage: a value with none shows as nothing done.
    statusBar->progress = std::isfinite(progress) ? juce::jlimit(0.0f, 1.0f, progress) : 0.0f;
    statusBar->setVisible(true);
    statusBar->repaint();
}

void PresetPackInfoView::paint(juce::Graphics& g)
{
    g.setColour(Krelix::background);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 0.015f * (float) getHeight());
}

void PresetPackInfoView::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    nameLabel->setFont(Krelix::getFontLight().withHeight(0.09f * h));
    presetCountLabel->setFont(Krelix::getFontLight().withHeight(0.06f * h));
    descriptionLabel->setFont(Krelix::getFontLight().withHeight(0.06f * h));

    // Example with a width of 300: margin 15, inner width 270, picture square s 91.8 and inset t
    // about 3.7. The picture then sits at 18,18 and is 84 pixels on each side.
    const float m = 0.05f * w;
    const int inner = (int) (w - 2.0f * m);
    const float wi = (float) inner;
    const float s = 0.34f * wi;
    const float t = 0.04f * s;
    const float mi = (float) (int) m;

    packImage->setBounds((int) (mi + t), (int) (mi + t), (int) (s - 2.0f * t), (int) (s - 2.0f * t));
    const float corner = mi + s - 0.22f * s;
    // The web button sits in the lower right corner of the picture square and is about a fifth of
    // its side.
    webButton->setBounds((int) corner, (int) corner, (int) (0.22f * s - 1.2f * t), (int) (0.22f * s - 1.2f * t));
    // The name sits right of the picture square and is as tall as it. The count label overlaps the
    // bottom tenth of the panel height within that area.
    nameLabel->setBounds((int) (mi + s), (int) mi, (int) (wi - s), (int) s);
    presetCountLabel->setBounds((int) (mi + s), (int) (mi + s - 0.1f * h), (int) (wi - s), (int) (0.1f * h));
    // The bottom edge sits one margin and a pixel above the panel's bottom, truncated. The
    // description runs from under the picture down to 0.84 of that distance, leaving room for the
    // status bar at 0.9.
    const float b = (float) (int) (h - m - 1.0f);
    descriptionLabel->setBounds((int) mi, (int) (mi + s), inner, (int) (b - s - 0.1f * b - 0.06f * b));
    // The last tenth under the description, across the inner width.
    statusBar->setBounds((int) mi, (int) (mi + 0.9f * b), inner, (int) (0.1f * b));
}
