#pragma once
// Small helpers shared by the program's windows: text conversion and placing
// controls on rectangles given in dialog units.

#include <wx/string.h>
#include <wx/window.h>

#include <initializer_list>
#include <string>

namespace sealer {

// Converts between the program's UTF-8 texts and wx strings. A text that is
// not valid UTF-8 (an 8-bit translation file) is read as Latin-1, byte for
// byte, rather than shown as nothing.
wxString ToWx(const std::string& text);
std::string FromWx(const wxString& text);

// A file path (bytes, as the file system names the file) for display: UTF-8
// as it is, every byte that is not part of a valid UTF-8 character as \xNN.
wxString PathToWx(const std::string& path);

// Places `control` on the rectangle given in dialog units of `dialog`.
// Controls that the toolkit cannot draw that low keep their natural height,
// centred on the row.
void PlaceInDialogUnits(wxWindow* dialog, wxWindow* control, int x, int y, int cx, int cy);

// The width `control` needs to show its whole text: the label of a text or a
// group box, the best size of anything else.
int NeededWidth(wxWindow* control);

// Widens `dialog` by as much as the widest of `texts` lacks; the controls in
// `stretch` widen with it and `centred` stays in the middle.
void WidenForTexts(wxWindow* dialog, std::initializer_list<wxWindow*> texts,
                   std::initializer_list<wxWindow*> stretch, wxWindow* centred);

}  // namespace sealer
