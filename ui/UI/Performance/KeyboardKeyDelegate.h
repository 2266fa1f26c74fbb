#pragma once

// The editor's side of the on-screen keys: a key pressed and released with the pointer.
// Message thread.
class KeyboardKeyDelegate
{
public:
    virtual ~KeyboardKeyDelegate() = default;

    virtual void noteOnUI(int note) = 0;
    virtual void noteOffUI(int note) = 0;
};
