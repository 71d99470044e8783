/*
 * Builds the framed method choice with the description area beside it, and fills both from a
 * translation catalogue. The choice's index is also the index into the stored descriptions, so
 * names and descriptions must be added in the same order. A description travels through ShowText
 * to CInfoText, which wraps it for display but keeps and reports the unwrapped text, so
 * comparisons with GetLabel() hold whatever the width. SetTexts leaves the description area
 * untouched: a new language appears there only once ShowDescription or ShowText is called.
 */
#include "app/MethodBox.h"

#include "app/WxText.h"
#include "i18n/CTranslation.h"
#include "i18n/TextIds.h"

#include <wx/dcclient.h>
#include <wx/textwrapper.h>

namespace sealer {

CInfoText::CInfoText(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                     const wxSize& size)
    : wxStaticText(parent, id, label, pos, size, wxST_NO_AUTORESIZE), m_strText(label)
{
    // Wraps afresh from the kept text, because line breaks already put in would stay when the
    // control grows wider. Changes of height alone need no new wrapping.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (event.GetSize().x != m_nWrapWidth) SetLabel(m_strText);
    });
}

void CInfoText::SetLabel(const wxString& label)
{
    if (m_bWrapping) {  // Wrap() puts the wrapped form through here
        wxStaticText::SetLabel(label);
        return;
    }
    m_strText = label;
    wxStaticText::SetLabel(label);
    // Without this flag, Wrap() would store its own broken lines as the text and start wrapping
    // again from within itself.
    m_bWrapping = true;
    m_nWrapWidth = GetSize().x;
    Wrap(m_nWrapWidth);
    m_bWrapping = false;
}

wxSize CInfoText::WrappedSize(const wxString& text, int width) const
{
    // The lines Wrap() makes of the text, measured in the text's font.
    class Lines : public wxTextWrapper {
    public:
        wxString m_strLines;

    protected:
        void OnOutputLine(const wxString& line) override { m_strLines += line; }
        void OnNewLine() override { m_strLines += '\n'; }
    } lines;
    // The casts are needed because the wrapper and the device context take a non-const window;
    // here both only measure.
    lines.Wrap(const_cast<CInfoText*>(this), text, width);
    wxClientDC dc(const_cast<CInfoText*>(this));
    dc.SetFont(GetFont());
    return dc.GetMultiLineTextExtent(lines.m_strLines);
}

// ---------------------------------------------------------------------------

MethodBox::MethodBox(wxWindow* parent, int groupId, int choiceId, int infoId)
{
    auto size = [parent](int w, int h) { return parent->ConvertDialogToPixels(wxSize(w, h)); };
    // The template texts; SetTexts replaces them.
    m_group = new wxStaticBox(parent, groupId, "Encrypting Method (auto-detected for decryption)");
    m_choice = new wxChoice(parent, choiceId, wxDefaultPosition, wxSize(size(140, 0).x, -1));
    m_info = new CInfoText(parent, infoId, "Statisch", wxDefaultPosition, size(205, 33));
    m_info->SetFont(m_info->GetFont().Smaller());

    // Grey description text; the caption sits on the window's fixed light
    // panel: a fixed dark text, whatever the theme's own text colour; the
    // choice is black on white.
    m_info->SetForegroundColour(wxColour(100, 100, 100));
    m_group->SetForegroundColour(wxColour(0, 0, 0));
    m_choice->SetBackgroundColour(*wxWHITE);
    m_choice->SetForegroundColour(*wxBLACK);

    m_sizer = new wxStaticBoxSizer(m_group, wxHORIZONTAL);
    m_sizer->Add(m_choice, 0, wxALIGN_TOP | wxLEFT | wxTOP, size(5, 14).x);
    // Proportion 1 gives the description all the width the choice leaves, so resizing the window
    // reaches the size handler of CInfoText.
    m_sizer->Add(m_info, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, size(5, 0).x);
}

void MethodBox::SetTexts(const CTranslation& catalogue)
{
    m_group->SetLabel(ToWx(catalogue.GetText(TextId::MethodGroup)));
    // Clear() drops the selection, so the index is noted first and set again on the translated
    // names.
    const int chosen = Chosen();
    m_choice->Clear();
    for (int number : TextId::MethodNames) m_choice->Append(ToWx(catalogue.GetText(number)));
    if (chosen != wxNOT_FOUND) m_choice->SetSelection(chosen);
    m_descriptions.clear();
    for (int number : TextId::MethodInfos)
        m_descriptions.push_back(ToWx(catalogue.GetText(number)));
}

void MethodBox::Choose(int method)
{
    // A number outside the list, wxNOT_FOUND included, leaves the present choice as it is.
    if (method >= 0 && method < static_cast<int>(m_choice->GetCount()))
        m_choice->SetSelection(method);
}

wxString MethodBox::Description(int method) const
{
    if (method < 0 || method >= static_cast<int>(m_descriptions.size())) return {};
    return m_descriptions[static_cast<size_t>(method)];
}

void MethodBox::ShowDescription()
{
    // No choice, no description: the area keeps what it shows.
    if (Chosen() == wxNOT_FOUND) return;
    ShowText(Description(Chosen()));
}

bool MethodBox::ShowsDescription() const
{
    // Without a choice this is true, matching ShowDescription, which would change nothing then.
    return Chosen() == wxNOT_FOUND || m_info->GetLabel() == Description(Chosen());
}

void MethodBox::ShowText(const wxString& text)
{
    if (m_info->GetLabel() != text) m_info->SetLabel(text);
}

}  // namespace sealer
