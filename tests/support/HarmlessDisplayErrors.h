#pragma once

#include <dlfcn.h>

// The framework handles the display's errors only inside a standalone app; a host, and so a test
// or benchmark program, must do it itself. Without a window manager the display answers the
// framework's questions about window states with errors, and Xlib's default answer to an error
// ends the process. The library is the one the framework opens at run time; threads are enabled
// before any other call, as Xlib asks. Call it first in main.
inline void makeDisplayErrorsHarmless()
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (xlib == nullptr)
        return; // no display library: the framework runs headless and never asks
    using ErrorHandler = int (*)(void*, void*);
    auto initThreads = reinterpret_cast<int (*)()>(dlsym(xlib, "XInitThreads"));
    auto setErrorHandler = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    if (initThreads != nullptr)
        initThreads();
    if (setErrorHandler != nullptr)
        setErrorHandler([](void*, void*) { return 0; });
}
