#pragma once

#include <string>

class DropdownListContainer;

// Told of a choice in a drop-down list that is bound to no parameter.
class DropdownListContainerDelegate
{
public:
    virtual ~DropdownListContainerDelegate() = default;

    virtual void onDropdownIndexChanged(DropdownListContainer* sender, int index, std::string title) = 0;
};
