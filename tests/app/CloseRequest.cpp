#include "CloseRequest.h"

#include <dlfcn.h>

// Xlib last: its macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>

bool SendCloseRequest(wxWindow& window)
{
    // The toolkit's X window, through the toolkit that wx has loaded.
    using WidgetWindow = void* (*)(void*);
    using WindowXid = unsigned long (*)(void*);
    auto widgetWindow =
        reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto windowXid = reinterpret_cast<WindowXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    if (!widgetWindow || !windowXid) return false;
    void* gdkWindow = widgetWindow(window.GetHandle());
    if (!gdkWindow) return false;

    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowXid(gdkWindow);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
    XCloseDisplay(display);  // flushes the request to the server
    return sent;
}
