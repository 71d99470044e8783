/*
 * Converts text between UTF-8 and wx strings and fits controls to the text they show. Bytes that
 * are not UTF-8 are handled in two ways: ToWx rereads the whole text as Latin-1, while PathToWx
 * escapes just the offending bytes. For layout, WidenForTexts measures each text with NeededWidth
 * and widens the dialog by the largest shortfall.
 */
#include "app/WxText.h"

#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace sealer {

wxString ToWx(const std::string& text)
{
    wxString result = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 returns an empty string for invalid input, so an empty result from a text that is
    // not empty means the conversion failed.
    if (result.empty() && !text.empty())
        result = wxString(text.data(), wxConvISO8859_1, text.size());
    return result;
}

std::string FromWx(const wxString& text)
{
    return text.utf8_string();
}

wxString PathToWx(const std::string& path)
{
    wxString shown;
    size_t i = 0;
    while (i < path.size()) {
        const auto lead = static_cast<unsigned char>(path[i]);
        // The high bits of the first byte give the length of the character: 0xC3 starts two bytes,
        // while a stray continuation byte such as 0xA9 gives 0 and is escaped.
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                              : (lead & 0xF8) == 0xF0 ? 4
                                                      : 0;
        wxString character;  // stays empty for a broken or overlong sequence
        // The bounds check keeps a character cut off at the end of the path from being read past
        // it.
        if (length > 0 && i + length <= path.size())
            character = wxString::FromUTF8(path.data() + i, length);
        if (character.empty()) {
            shown += wxString::Format("\\x%02X", lead);
            // Moves on by one byte only, so that what follows a broken lead byte is still shown:
            // the bytes C3 41 become "\xC3A".
            ++i;
        } else {
            shown += character;
            i += length;
        }
    }
    return shown;
}

void PlaceInDialogUnits(wxWindow* dialog, wxWindow* control, int x, int y, int cx, int cy)
{
    const wxPoint pos = dialog->ConvertDialogToPixels(wxPoint(x, y));
    const wxSize size = dialog->ConvertDialogToPixels(wxSize(cx, cy));
    const int height = std::max(size.y, control->GetBestSize().y);
    // Half the extra height goes above the row: a control needing 30 pixels in a row of 14 starts
    // 8 pixels higher.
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
    // The dialog grows first, because the centring below uses its new width.
    dialog->SetClientSize(dialog->GetClientSize() + wxSize(lack, 0));
    for (wxWindow* control : stretch) control->SetSize(control->GetSize() + wxSize(lack, 0));
    if (centred) {
        centred->Move((dialog->GetClientSize().x - centred->GetSize().x) / 2,
                      centred->GetPosition().y);
    }
}

}  // namespace sealer
