#include "app/Banner.h"

#include "app/SealerArt.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace sealer {

namespace {

// The palette of the program's pictures (res/make_pictures.py).
const wxColour kDeep(14, 30, 66);
const wxColour kTeal(24, 128, 140);
const wxColour kGold(232, 178, 48);
const wxColour kGoldDark(176, 118, 20);
const wxColour kCream(250, 244, 224);
const wxColour kWhite(255, 255, 255);

// The designs' own sizes; every length below is in these units.
const wxSize kTopSize(633, 78);
const wxSize kBottomSize(633, 77);

enum class Kind { None, Top, Bottom };

Kind Which(const wxArtID& id)
{
    if (id == SealerArt::BannerTop) return Kind::Top;
    if (id == SealerArt::BannerBottom) return Kind::Bottom;
    return Kind::None;
}

wxColour Faded(const wxColour& colour, double alpha)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(),
                    static_cast<unsigned char>(std::lround(alpha * 255)));
}

void Fill(wxGraphicsContext& gc, const wxGraphicsPath& path, const wxColour& colour)
{
    gc.SetBrush(wxBrush(colour));
    gc.FillPath(path);
}

void Circle(wxGraphicsContext& gc, double x, double y, double r, const wxColour& colour)
{
    wxGraphicsPath path = gc.CreatePath();
    path.AddCircle(x, y, r);
    Fill(gc, path, colour);
}

void Rectangle(wxGraphicsContext& gc, double x0, double y0, double x1, double y1,
               const wxColour& colour)
{
    wxGraphicsPath path = gc.CreatePath();
    path.AddRectangle(x0, y0, x1 - x0, y1 - y0);
    Fill(gc, path, colour);
}

void Stroke(wxGraphicsContext& gc, const wxGraphicsPath& path, double width, const wxColour& colour)
{
    gc.SetPen(
        gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
    gc.StrokePath(path);
}

// A gold wax seal holding a keyhole.
void SmallSeal(wxGraphicsContext& gc, double cx, double cy, double r, double alpha)
{
    Circle(gc, cx, cy, r, Faded(kGoldDark, alpha));
    Circle(gc, cx, cy, r * 0.86, Faded(kGold, alpha));
    Circle(gc, cx, cy - r * 0.18, r * 0.28, Faded(kDeep, alpha));
    wxGraphicsPath slot = gc.CreatePath();
    slot.MoveToPoint(cx - r * 0.18, cy);
    slot.AddLineToPoint(cx + r * 0.18, cy);
    slot.AddLineToPoint(cx + r * 0.3, cy + r * 0.5);
    slot.AddLineToPoint(cx - r * 0.3, cy + r * 0.5);
    slot.CloseSubpath();
    Fill(gc, slot, Faded(kDeep, alpha));
}

// Block letters of 5 x 7 rounded cells (3 columns for the space).
struct Glyph {
    char letter;
    const char* rows[7];
};

const Glyph kGlyphs[] = {
    {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'V', {"10001", "10001", "10001", "10001", "01010", "01010", "00100"}},
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'N', {"10001", "11001", "10101", "10011", "10001", "10001", "10001"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
    {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
    {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
    {' ', {"000", "000", "000", "000", "000", "000", "000"}},
};

const Glyph& GlyphOf(char letter)
{
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.letter == letter) return glyph;
    }
    return kGlyphs[std::size(kGlyphs) - 1];
}

// Draws `text` from (x, y) in cells of `cell`.
void Letters(wxGraphicsContext& gc, const char* text, double x, double y, double cell,
             const wxColour& colour)
{
    wxGraphicsPath path = gc.CreatePath();
    for (const char* letter = text; *letter; ++letter) {
        const Glyph& glyph = GlyphOf(*letter);
        const int columns = static_cast<int>(std::strlen(glyph.rows[0]));
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (glyph.rows[row][column] != '1') continue;
                path.AddRoundedRectangle(x + column * cell, y + row * cell, cell - 0.6, cell - 0.6,
                                         cell * 0.3);
            }
        }
        x += (columns + 1) * cell;
    }
    Fill(gc, path, colour);
}

// The top band: the product's name beside a large seal over a navy-to-teal
// gradient with soft waves, a row of small seals fading in at the right end.
void DrawTop(wxGraphicsContext& gc, double width)
{
    for (int i = 0; i < 5; ++i) {
        wxGraphicsPath wave = gc.CreatePath();
        for (double x = 0; x <= width + 10; x += 10) {
            const double y = 52 + i * 6 + 5 * std::sin(x / 40.0 + i);
            if (x == 0) {
                wave.MoveToPoint(x, y);
            } else {
                wave.AddLineToPoint(x, y);
            }
        }
        Stroke(gc, wave, 1.2, Faded(kWhite, 0.10));
    }
    SmallSeal(gc, 44, 39, 24, 1.0);
    Letters(gc, "MORVANE SEALER", 84, 20, 4, kCream);
    Letters(gc, "2", 424, 20, 4, kGold);
    Rectangle(gc, 84, 54, 432, 55.5, Faded(kGold, 0.9));
    // The row keeps its distance from the band's right end.
    const double right = width - kTopSize.x;
    for (int i = 0; i < 5; ++i) {
        SmallSeal(gc, right + 470 + i * 32, 39, 9 + (i % 2) * 2, 0.35 + 0.12 * i);
    }
}

// The bottom band: a gold rule along the top, faint diagonal stripes over a
// teal-to-navy gradient and a row of faint seals that continues, whole seals
// only, as far as the band goes.
void DrawBottom(wxGraphicsContext& gc, double width)
{
    Rectangle(gc, 0, 0, width, 2.5, Faded(kGold, 0.9));
    wxGraphicsPath stripes = gc.CreatePath();
    for (double x = 0; x < width; x += 18) {
        stripes.MoveToPoint(x, kBottomSize.y);
        stripes.AddLineToPoint(x + 40, 8);
    }
    Stroke(gc, stripes, 6, Faded(kWhite, 0.05));
    for (double x = 40; x + 40 <= width; x += 110) SmallSeal(gc, x, 42, 12, 0.22);
}

}  // namespace

CBanner::CBanner(wxWindow* parent, const wxArtID& design, const wxPoint& pos, const wxSize& size)
    : m_design(design)
{
    wxSize initial = size;
    const wxSize designSize = DesignSize(design);
    if (designSize.IsFullySpecified() && initial.x > 0 && initial.y <= 0) {
        initial.y = static_cast<int>(std::lround(double(initial.x) * designSize.y / designSize.x));
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, pos, initial, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE);
    // The size given is the least the band takes in a layout; what it leaves
    // open comes from the design.
    SetInitialSize(initial);
    Bind(wxEVT_PAINT, &CBanner::OnPaint, this);
}

wxSize CBanner::DesignSize(const wxArtID& design)
{
    switch (Which(design)) {
        case Kind::Top:
            return kTopSize;
        case Kind::Bottom:
            return kBottomSize;
        case Kind::None:
            break;
    }
    return wxDefaultSize;
}

void CBanner::Draw(wxGraphicsContext& gc, const wxArtID& design, const wxSize& size)
{
    const Kind which = Which(design);
    const wxSize designSize = DesignSize(design);
    if (which == Kind::None || size.x <= 0 || size.y <= 0) return;

    // The background runs the whole band; the figures are scaled alike in both
    // directions, to the band's height (or its width where it is narrower than
    // the design), from its top left corner.
    const bool top = which == Kind::Top;
    wxGraphicsPath band = gc.CreatePath();
    band.AddRectangle(0, 0, size.x, size.y);
    gc.SetBrush(
        gc.CreateLinearGradientBrush(0, 0, size.x, 0, top ? kDeep : kTeal, top ? kTeal : kDeep));
    gc.FillPath(band);

    const double scale = std::min(double(size.y) / designSize.y, double(size.x) / designSize.x);
    gc.PushState();
    gc.Clip(0, 0, size.x, size.y);
    gc.Scale(scale, scale);
    const double width = size.x / scale;
    if (top) {
        DrawTop(gc, width);
    } else {
        DrawBottom(gc, width);
    }
    gc.PopState();
}

wxBitmap CBanner::Render(const wxArtID& design, const wxSize& size, double scale)
{
    if (Which(design) == Kind::None || size.x <= 0 || size.y <= 0) return wxNullBitmap;
    wxBitmap bitmap;
    if (!bitmap.CreateWithDIPSize(size, scale, 24)) return wxNullBitmap;
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) Draw(*gc, design, size);
    gc.reset();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxSize CBanner::DoGetBestClientSize() const
{
    return DesignSize(m_design);
}

void CBanner::OnPaint(wxPaintEvent&)
{
    // The band is drawn once for each size and scale, with as many pixels as
    // the screen gives it, and only copied when it is shown again (the whole
    // window repaints when its controls are disabled or enabled).
    const wxSize size = GetClientSize();
    const double scale = GetContentScaleFactor();
    if (!m_drawn.IsOk() || m_drawnSize != size || m_drawnScale != scale) {
        m_drawn = Render(m_design, size, scale);
        m_drawnSize = size;
        m_drawnScale = scale;
    }
    wxPaintDC dc(this);
    if (m_drawn.IsOk()) dc.DrawBitmap(m_drawn, 0, 0);
}

}  // namespace sealer
