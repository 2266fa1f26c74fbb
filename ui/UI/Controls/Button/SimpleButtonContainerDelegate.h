#pragma once

class UIContainer;

// The owner's side of a simple button: told of every click.
class SimpleButtonContainerDelegate
{
public:
    virtual ~SimpleButtonContainerDelegate() = default;

    virtual void onButtonClicked(UIContainer* sender) = 0;
};
