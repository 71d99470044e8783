#include "app/WxText.h"

#include <algorithm>

wxString ToWx(const std::string& text)
{
    wxString result = wxString::FromUTF8(text.data(), text.size());
    if (result.empty() && !text.empty()) result = wxString(text.data(), wxConvISO8859_1, text.size());
    return result;
}

std::string FromWx(const wxString& text) { return text.utf8_string(); }

void PlaceInDialogUnits(wxWindow* dialog, wxWindow* control, int x, int y, int cx, int cy)
{
    const wxPoint pos = dialog->ConvertDialogToPixels(wxPoint(x, y));
    const wxSize size = dialog->ConvertDialogToPixels(wxSize(cx, cy));
    const int height = std::max(size.y, control->GetBestSize().y);
    control->SetSize(pos.x, pos.y - (height - size.y) / 2, size.x, height);
}
