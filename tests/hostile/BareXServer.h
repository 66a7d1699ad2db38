#pragma once

#include <X11/Xlib.h>

namespace halvo::test
{
// JUCE's X11 windowing looks up the window manager's atoms (WM_STATE,
// _NET_WM_STATE, ...) without creating them and then uses them in requests.
// On a bare X server with no window manager, such as the Xvfb that the tests
// run under, they do not exist, and the first window that JUCE puts on the
// desktop dies of a BadAtom error. Creating them up front gives the server
// what any desktop has. The connection stays open for the life of the
// process: an X server that loses its last client resets and forgets them.
inline void createWindowManagerAtoms()
{
    static auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_MOTIF_WM_HINTS",
                              "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_MOVERESIZE", "_NET_WM_PING",
                              "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WORKAREA", "_WIN_HINTS" })
        XInternAtom (display, name, False);

    XFlush (display);
}
} // namespace halvo::test
