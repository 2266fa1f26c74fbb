#pragma once

// An activity trigger in one of the kernel's display values (a positive value: "something
// happened"), taken on the editor's side. The kernel's values are the kernel's to write, so the
// editor never clears one: a value already taken counts as spent, 0, until the kernel writes
// another.
class ActivityTrigger
{
public:
    // The trigger in read, or 0 when read is the value taken last time. A NaN never equals itself:
    // it is always new.
    float take(float read) noexcept
    {
        const bool fresh = !(read == last);
        last = read;
        return fresh ? read : 0.0f;
    }

private:
    float last = 0.0f;
};
