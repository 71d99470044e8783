/*
 * Supplies pictures by art id through a wxArtProvider that Get() installs on first use. An id of a
 * banner goes to CBanner to be drawn; any other is turned into a table name, looked up among the
 * embedded pictures and decoded from PNG. A miss yields wxNullBitmap, on which wxArtProvider goes
 * on to its other providers.
 */
#include "app/SealerArt.h"

#include "app/Banner.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstring>

namespace sealer {

namespace {

struct EmbeddedPicture {
    const char* name;
    const unsigned char* data;
    size_t size;
};

#include "SealerPictures.inc"

const EmbeddedPicture* FindPicture(const wxString& name)
{
    for (const auto& picture : kPictures) {
        if (name == picture.name) return &picture;
    }
    return nullptr;
}

wxBitmap Decode(const EmbeddedPicture& picture)
{
    // Decoding fails without a PNG handler, so one is registered if the program has none yet;
    // wxImage owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(picture.data, picture.size);
    wxImage image(in, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

// "sealer-menu-exit" -> "menu-exit"; "sealer-icon" at 32 -> "icon-32".
wxString PictureName(const wxArtID& id, int size)
{
    if (!id.StartsWith("sealer-")) return {};
    // Seven is the length of "sealer-".
    wxString name = id.Mid(7);
    if (name == "icon") name << "-" << (size > 0 ? size : 32);
    return name;
}

class SealerArtProvider : public wxArtProvider {
protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize& size) override
    {
        // The banners are drawn from shapes, at the size asked for or their own.
        if (CBanner::DesignSize(id).IsFullySpecified()) {
            return CBanner::Render(id, size.IsFullySpecified() ? size : CBanner::DesignSize(id));
        }
        // Without a full size the edge is 0, which makes PictureName choose the 32 pixel icon.
        // Sizes are not rounded: an edge of 20 looks for "icon-20".
        const int edge = size.IsFullySpecified() ? size.x : 0;
        if (const auto* picture = FindPicture(PictureName(id, edge))) return Decode(*picture);
        return wxNullBitmap;
    }
};

}  // namespace

namespace SealerArt {

void Install()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The provider goes on top of the stack, is asked first, and belongs to wxArtProvider.
    wxArtProvider::Push(new SealerArtProvider);
}

wxBitmap Get(const wxArtID& id, int size)
{
    Install();
    return wxArtProvider::GetBitmap(id, wxART_OTHER, size > 0 ? wxSize(size, size) : wxDefaultSize);
}

wxIconBundle IconBundle()
{
    wxIconBundle bundle;
    for (int size : {16, 32, 48, 128}) {
        const wxBitmap bitmap = Get(Icon, size);
        // A size that cannot be had is left out, and the bundle keeps the others.
        if (!bitmap.IsOk()) continue;
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        bundle.AddIcon(icon);
    }
    return bundle;
}

}  // namespace SealerArt

}  // namespace sealer
