#pragma once
// The bands above and below the main window's controls. Each shows one of the
// program's banner designs, drawn from shapes at the window's own resolution,
// so it stays sharp at every scale, and laid out for the band: the background
// runs the band's whole width, while the seals, the name and the lines keep
// their proportions at the band's height however wide the window grows.

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/window.h>

class wxGraphicsContext;

namespace sealer {

class CBanner : public wxWindow {
public:
    // `design` is SealerArt::BannerTop or SealerArt::BannerBottom. A size
    // without a height takes the height that keeps the design's proportions at
    // that width; no size at all takes the design's own size.
    CBanner(wxWindow* parent, const wxArtID& design, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);

    // A picture is no stop of the Tab key.
    bool AcceptsFocus() const override { return false; }

    // The size a design was laid out at (its proportions); wxDefaultSize for
    // an id that names no banner.
    static wxSize DesignSize(const wxArtID& design);

    // Draws `design` over a band of `size`, in the context's units.
    static void Draw(wxGraphicsContext& gc, const wxArtID& design, const wxSize& size);

    // The design drawn over `size` into a bitmap of `scale` device pixels per
    // unit; wxNullBitmap for an id that names no banner.
    static wxBitmap Render(const wxArtID& design, const wxSize& size, double scale = 1.0);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    wxArtID m_design;
    wxBitmap m_drawn;  // the band as last drawn, at m_drawnSize and m_drawnScale
    wxSize m_drawnSize;
    double m_drawnScale = 0;
};

}  // namespace sealer
