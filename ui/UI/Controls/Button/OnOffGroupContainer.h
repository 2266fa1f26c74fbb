#pragma once

#include "ui/UI/Controls/Button/OnOffGroupContainerBase.h"

// One on/off button per parameter, in a grid (control kind 5).
class OnOffGroupContainer : public OnOffGroupContainerBase
{
public:
    // values[i] is button i's text in both states; a button without one shows "ON" and "OFF".
    // A null parameter gives a button that stays unbound.
    OnOffGroupContainer(std::vector<Parameter*> parameters, std::string title, std::vector<std::string> values);
};
