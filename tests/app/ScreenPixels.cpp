#include "ScreenPixels.h"

#include <algorithm>
#include <cmath>

// Xlib last: its macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The bits of `mask` as an 8-bit channel of `pixel`.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
}

double Luminance(const wxColour& colour)
{
    auto linear = [](unsigned char value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red()) + 0.7152 * linear(colour.Green()) +
           0.0722 * linear(colour.Blue());
}

}  // namespace

wxRect DeviceScreenRect(const wxWindow& window)
{
    const wxRect rect = window.GetScreenRect();
    const double scale = window.GetContentScaleFactor();
    return wxRect(std::lround(rect.x * scale), std::lround(rect.y * scale),
                  std::lround(rect.width * scale), std::lround(rect.height * scale));
}

wxImage ScreenPixels(const wxRect& rect)
{
    // One connection for the whole test program.
    static Display* display = XOpenDisplay(nullptr);
    if (!display || rect.IsEmpty()) return wxImage();
    const int screen = DefaultScreen(display);
    // A rectangle reaching past the screen is an X error that ends the program.
    if (rect.x < 0 || rect.y < 0 || rect.GetRight() >= DisplayWidth(display, screen) ||
        rect.GetBottom() >= DisplayHeight(display, screen)) {
        return wxImage();
    }
    XImage* shot = XGetImage(display, RootWindow(display, screen), rect.x, rect.y, rect.width,
                             rect.height, AllPlanes, ZPixmap);
    if (!shot) return wxImage();
    wxImage image(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.SetRGB(x, y, Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                         Channel(pixel, shot->blue_mask));
        }
    }
    XDestroyImage(shot);
    return image;
}

double ContrastRatio(const wxColour& a, const wxColour& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
