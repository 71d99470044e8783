#pragma once
// The program's pictures (icon, banners, menu images), served through
// wxArtProvider under the ids below: the icon and the menu images are embedded
// in the binary as PNG data, the banners are drawn.

#include <wx/artprov.h>
#include <wx/iconbndl.h>

namespace sealer {

namespace SealerArt {
// Program icon (16, 32, 48 and 128 pixels).
inline const wxArtID Icon = "sealer-icon";
// The banners above and below the main window's controls: designs that
// CBanner (app/Banner.h) draws from shapes; Get() gives them at their own size.
inline const wxArtID BannerTop = "sealer-banner-top";
inline const wxArtID BannerBottom = "sealer-banner-bottom";
// 12 x 12 menu images.
inline const wxArtID MenuLanguage = "sealer-menu-language";
inline const wxArtID MenuAbout = "sealer-menu-about";
inline const wxArtID MenuExit = "sealer-menu-exit";
inline const wxArtID MenuHelp = "sealer-menu-help";
inline const wxArtID MenuWebsite = "sealer-menu-website";
inline const wxArtID MenuAddFolder = "sealer-menu-add-folder";
inline const wxArtID MenuUpgrade = "sealer-menu-upgrade";
inline const wxArtID MenuVerify = "sealer-menu-verify";

// Installs the provider once (safe to call often).
void Install();

// The picture with this id at its natural size (an icon id takes `size`:
// 16, 32, 48 or 128). wxNullBitmap for an unknown id.
wxBitmap Get(const wxArtID& id, int size = 0);

// Every size of the program icon, for a window's icon bundle.
wxIconBundle IconBundle();
}  // namespace SealerArt

}  // namespace sealer
