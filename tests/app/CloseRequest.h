#pragma once
// Closing a window the way the close box in its title bar does.

#include <wx/window.h>

// Sends `window` the window manager's close request (WM_DELETE_WINDOW)
// through the X server. Returns false when the request could not be sent.
bool SendCloseRequest(wxWindow& window);
