/*
 * Builds and lays out the about box. The constructor turns the SVG logo into a drawable when it
 * parses, and otherwise falls back to the bitmap. It puts the logo, title and version into a top
 * panel that is positioned as one unit, while the link sits below it directly on the overlay.
 * resized() derives every size from the overlay's panel and from one unit, e, which is 18% of the
 * overlay's height, so the logo, the fonts and the spacing scale together.
 */
#include "ui/UI/Overlays/AboutOverlay.h"

#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Processors/ProductInfo.h"
#include "ui/UI/WebLinkOpener.h"

AboutOverlay::AboutOverlay(juce::XmlElement* appLogo, juce::Image transparentLogo)
    : topPanel(std::make_unique<juce::Component>()),
      logoButton(std::make_unique<juce::DrawableButton>(juce::String(), juce::DrawableButton::ImageStretched)),
      logoImage(std::make_unique<juce::ImageComponent>(juce::String())),
      title(std::make_unique<juce::Label>()),
      version(std::make_unique<juce::Label>()),
      link(std::make_unique<juce::HyperlinkButton>())
{
    // A null SVG, or one that does not parse into a drawable, leaves logoDrawable null, and the
    // bitmap is shown instead. Only the shown logo is added to the top panel, although both get
    // bounds in resized().
    if (appLogo != nullptr)
        logoDrawable = juce::Drawable::createFromSVG(*appLogo);
    if (logoDrawable != nullptr)
    {
        logoButton->setImages(logoDrawable.get());
        topPanel->addAndMakeVisible(*logoButton);
    }
    else
    {
        logoImage->setImage(transparentLogo);
        topPanel->addAndMakeVisible(*logoImage);
    }

    addAndMakeVisible(*topPanel);
    topPanel->addAndMakeVisible(*title);
    topPanel->addAndMakeVisible(*version);

    title->setColour(juce::Label::textColourId, juce::Colours::white);
    title->setText(ProductInfo::title, juce::dontSendNotification);
    title->setJustificationType(juce::Justification::centred);

    version->setColour(juce::Label::textColourId, Krelix::blue);
    version->setText(juce::String("Version ") + ProductInfo::getVersion(), juce::dontSendNotification);
    version->setJustificationType(juce::Justification::centred);

    addAndMakeVisible(*link);
    // The destructor detaches this look and feel again before the member that holds it is
    // destroyed.
    link->setLookAndFeel(&lookAndFeel);
    link->setColour(juce::HyperlinkButton::textColourId, Krelix::blue);
    link->setJustificationType(juce::Justification::centred);
    // The button shows only the domain of the address, while a click opens the full address.
    link->setButtonText(juce::URL(ProductInfo::makerWebAddress).getDomain());
    link->onClick = [] { WebLinkOpener::open(ProductInfo::makerWebAddress); };
}

AboutOverlay::~AboutOverlay()
{
    // The link must not keep pointing at the look and feel once that member has gone.
    link->setLookAndFeel(nullptr);
}

juce::Component& AboutOverlay::getLogo() noexcept
{
    if (logoDrawable != nullptr)
        return *logoButton;
    return *logoImage;
}

void AboutOverlay::resized()
{
    Overlay::resized();
    const int cx = panel.getX(), cy = panel.getY(), cw = panel.getWidth(), ch = panel.getHeight();
    const float e = 0.18f * (float) getHeight();

    // The link is ch/9 tall, and its top is placed in the overlay's coordinates. For example, with
    // ch = 450, the link is 50 tall and its top is at 450 - 0.8 * 50 = 410.
    link->setBounds(cx, (int) ((float) ch - 0.8f * (float) (ch / 9)), cw, ch / 9);
    topPanel->setBounds(cx, cy, cw, ch / 2);
    // This centres an e-by-e square at the top of the top panel. For example, with a panel width
    // of 400 and e = 90, the square's x is 200 - 45 = 155.
    const juce::Rectangle<int> logo((int) ((float) (topPanel->getWidth() / 2) - 0.5f * e), 0, (int) e, (int) e);
    logoButton->setBounds(logo);
    logoImage->setBounds(logo);
    title->setBounds(0, logo.getBottom(), cw, ch / 8);
    // The version starts 8 pixels above the title's bottom, which pulls it up under the title.
    version->setBounds(0, title->getBottom() - 8, cw, ch / 16);

    // Both font heights are fractions of e, so the text scales with the logo.
    version->setFont(Krelix::getFontLight().withHeight(0.4f * e));
    link->setFont(Krelix::getFontLight().withHeight(0.4f * e), true, juce::Justification::centred);
    title->setFont(Krelix::getFontBold().withHeight(0.55f * e));
}
