#pragma once

// The editor's side of the page tabs.
class PageSelectorDelegate
{
public:
    virtual ~PageSelectorDelegate() = default;

    virtual void onPageSelected(int page) = 0;
};
