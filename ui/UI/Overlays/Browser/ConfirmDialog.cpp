/*
 * A yes-or-no dialog over the preset browser. setActionButton chooses the question, the action
 * button's text and colour, and the stored action. Showing the dialog brings it to the front. The
 * action button reports the stored action to the delegate and then hides the dialog, while cancel
 * only hides it. Both questions live in this file, so the question and the button always change
 * together.
 */
#include "ui/UI/Overlays/Browser/ConfirmDialog.h"

#include "ui/LookAndFeel/KrelixPalette.h"

namespace
{
const char* const deleteQuestion = "Are you sure you want to delete this preset?";
// The wording is the product's own and stays as it is.
const char* const overwriteQuestion = "Are your sure you want to overwrite this preset?";
} // namespace

ConfirmDialog::ConfirmDialog(ConfirmDialogDelegate* confirmDelegate)
    : delegate(confirmDelegate),
      message(std::make_unique<juce::Label>()),
      actionButton(std::make_unique<juce::TextButton>("DELETE")),
      cancelButton(std::make_unique<juce::TextButton>("CANCEL"))
{
    // The destructor detaches this look and feel from the label and from both buttons.
    message->setLookAndFeel(&lookAndFeel);
    message->setText(deleteQuestion, juce::dontSendNotification);
    message->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(*message);

    // styleButton gives each button the shared look; each button's text colour is set after it.
    styleButton(*cancelButton);
    styleButton(*actionButton);
    actionButton->setColour(juce::TextButton::textColourOnId, Krelix::red);
    cancelButton->setColour(juce::TextButton::textColourOnId, juce::Colours::grey);

    cancelButton->onClick = [this] { setVisible(false); };
    actionButton->onClick = [this] {
        // With no delegate, the action button does nothing and the dialog stays open.
        if (delegate == nullptr)
            return;
        delegate->onConfirm(action);
        // The dialog hides only after the delegate has acted.
        setVisible(false);
    };
}

ConfirmDialog::~ConfirmDialog()
{
    message->setLookAndFeel(nullptr);
    actionButton->setLookAndFeel(nullptr);
    cancelButton->setLookAndFeel(nullptr);
}

void ConfirmDialog::setActionButton(Action newAction)
{
    action = newAction;
    switch (action)
    {
        case Delete:
            actionButton->setButtonText("DELETE");
            actionButton->setColour(juce::TextButton::textColourOnId, Krelix::red);
            message->setText(deleteQuestion, juce::dontSendNotification);
            break;
        case Overwrite:
            actionButton->setButtonText("SAVE");
            actionButton->setColour(juce::TextButton::textColourOnId, Krelix::blue);
            message->setText(overwriteQuestion, juce::dontSendNotification);
            break;
        // Any other value, such as an int cast to Action, blanks both texts and makes the button's
        // text invisible. The value is still stored and is passed to onConfirm.
        default:
            actionButton->setButtonText({});
            actionButton->setColour(juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
            message->setText({}, juce::dontSendNotification);
            break;
    }
}

void ConfirmDialog::visibilityChanged()
{
    if (!isVisible())
        return;
    // The dialog is raised first; then toFront(true) on the action button gives it the keyboard
    // focus.
    toFront(true);
    actionButton->toFront(true);
}

void ConfirmDialog::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The panel is the middle 40% by 20% of the dialog. For example, a 500-by-400 dialog gets a
    // panel of 200 by 80 at (150, 160), so d = 40, e = 4 and f = 2.
    panel = { 0.3f * w, 0.4f * h, 0.4f * w, 0.2f * h };
    const float d = panel.getHeight() / 2.0f;
    const float e = 0.1f * d;
    const float f = e / 2.0f;

    // The question takes the top half of the panel less f, which is 38 pixels with the figures
    // above.
    message->setBounds((int) (0.3f * w), (int) (0.4f * h), (int) (0.4f * w), (int) (d - f));
    const int y = (int) (panel.getY() + d + e);
    // Each button is half the panel's width less f, leaving a gap of 2f between them. With the
    // figures above, both buttons are 98 by 36 at y = 204, at x = 150 and x = 252.
    const int buttonWidth = (int) (panel.getWidth() / 2.0f - f);
    const int buttonHeight = (int) (d - e);
    actionButton->setBounds((int) panel.getX(), y, buttonWidth, buttonHeight);
    cancelButton->setBounds((int) (panel.getX() + panel.getWidth() / 2.0f + f), y, buttonWidth, buttonHeight);
}
