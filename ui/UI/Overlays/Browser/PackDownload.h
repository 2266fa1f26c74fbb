#pragma once

// A pack download as the pack view shows it. This program downloads no packs: whoever adds a
// download implements this and hands it to the view, which reads it on the message thread.
class PackDownload
{
public:
    virtual ~PackDownload() = default;

    virtual bool isRunning() const = 0;
    // The share done, 0 to 1.
    virtual float getProgress() const = 0;
};
