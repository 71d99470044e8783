#include "app/WxText.h"

#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

wxString ToWx(const std::string& text)
{
    wxString result = wxString::FromUTF8(text.data(), text.size());
    if (result.empty() && !text.empty())
        result = wxString(text.data(), wxConvISO8859_1, text.size());
    return result;
}

std::string FromWx(const wxString& text)
{
    return text.utf8_string();
}

void PlaceInDialogUnits(wxWindow* dialog, wxWindow* control, int x, int y, int cx, int cy)
{
    const wxPoint pos = dialog->ConvertDialogToPixels(wxPoint(x, y));
    const wxSize size = dialog->ConvertDialogToPixels(wxSize(cx, cy));
    const int height = std::max(size.y, control->GetBestSize().y);
    control->SetSize(pos.x, pos.y - (height - size.y) / 2, size.x, height);
}

int NeededWidth(wxWindow* control)
{
    if (auto* box = dynamic_cast<wxStaticBox*>(control)) {
        // The caption sits inside the frame's corners.
        return box->GetTextExtent(box->GetLabelText()).x +
               box->ConvertDialogToPixels(wxSize(16, 0)).x;
    }
    if (auto* text = dynamic_cast<wxStaticText*>(control)) {
        return text->GetTextExtent(text->GetLabelText()).x;
    }
    return control->GetBestSize().x;
}

void WidenForTexts(wxWindow* dialog, std::initializer_list<wxWindow*> texts,
                   std::initializer_list<wxWindow*> stretch, wxWindow* centred)
{
    int lack = 0;
    for (wxWindow* text : texts) lack = std::max(lack, NeededWidth(text) - text->GetSize().x);
    if (lack <= 0) return;
    dialog->SetClientSize(dialog->GetClientSize() + wxSize(lack, 0));
    for (wxWindow* control : stretch) control->SetSize(control->GetSize() + wxSize(lack, 0));
    if (centred) {
        centred->Move((dialog->GetClientSize().x - centred->GetSize().x) / 2,
                      centred->GetPosition().y);
    }
}
