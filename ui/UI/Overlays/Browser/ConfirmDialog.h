#pragma once

#include "ui/UI/Overlays/Browser/Dialog.h"

#include <memory>

class ConfirmDialogDelegate;

// Asks before a user preset is deleted or overwritten: a question, the action's button on the
// left and "CANCEL" on the right.
class ConfirmDialog : public Dialog
{
public:
    enum Action : int
    {
        Delete = 0,
        Overwrite = 1,
    };

    explicit ConfirmDialog(ConfirmDialogDelegate* delegate);
    ~ConfirmDialog() override;

    void resized() override;
    // Shown: takes the keyboard focus onto the action button, so Return answers the question.
    void visibilityChanged() override;

    // The question and the action button's text for this action (both empty for another value).
    void setActionButton(Action newAction);
    Action getAction() const noexcept { return action; }

    juce::Label& getMessageLabel() noexcept { return *message; }
    juce::TextButton& getActionButton() noexcept { return *actionButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }

private:
    ConfirmDialogDelegate* delegate; // not owned
    std::unique_ptr<juce::Label> message;
    std::unique_ptr<juce::TextButton> actionButton;
    std::unique_ptr<juce::TextButton> cancelButton;
    Action action = Delete;
};

class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;
    virtual void onConfirm(ConfirmDialog::Action action) = 0;
};
