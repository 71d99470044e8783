#pragma once
// What the screen really shows, read from the X server: for the tests that
// check pixels a window has drawn (their names hold "OnScreen": they run
// alone, so that no other window covers theirs).

#include <wx/image.h>
#include <wx/window.h>

// `window`'s rectangle on the screen in the screen's own pixels (the
// toolkit's units times the window's scale).
wxRect DeviceScreenRect(const wxWindow& window);

// The screen's pixels in `rect` (the screen's own pixels); an invalid image
// where the rectangle is not wholly on the screen.
wxImage ScreenPixels(const wxRect& rect);

// The contrast ratio of two colours by the WCAG formula: 1 (alike) to 21
// (black on white).
double ContrastRatio(const wxColour& a, const wxColour& b);
