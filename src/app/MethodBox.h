#pragma once
// The method box of the main window: the framed choice of the encryption
// method and, beside it, the description area. The choice's index is the
// method's number; the description area shows the chosen method's
// description, or what a batch or a folder search has to say meanwhile.

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

namespace sealer {

class CTranslation;

// A static text that wraps its text to its width for display while keeping
// (and reporting) the text exactly as it was set.
class CInfoText : public wxStaticText {
public:
    CInfoText(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
              const wxSize& size);
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_strText; }
    // The size of `text` wrapped to `width` as the control shows it.
    wxSize WrappedSize(const wxString& text, int width) const;

private:
    wxString m_strText;
    bool m_bWrapping = false;
    int m_nWrapWidth = 0;
};

class MethodBox {
public:
    // Creates the frame, the choice and the description area on `parent`
    // with the identifiers given.
    MethodBox(wxWindow* parent, int groupId, int choiceId, int infoId);

    wxStaticBox* Group() const { return m_group; }
    wxChoice* Choice() const { return m_choice; }
    CInfoText* Info() const { return m_info; }
    // The frame with the choice and the description area, for the window's layout.
    wxStaticBoxSizer* Sizer() const { return m_sizer; }

    // Puts the texts of `catalogue` in place: the frame's caption, the
    // methods' names (the chosen one stays chosen) and their descriptions.
    void SetTexts(const CTranslation& catalogue);
    // The chosen method's number (the choice's index), wxNOT_FOUND when none is.
    int Chosen() const { return m_choice->GetSelection(); }
    void Choose(int method);
    // The description of method `method`; empty for a number that names none.
    wxString Description(int method) const;
    // The description area shows the chosen method's description.
    void ShowDescription();
    bool ShowsDescription() const;
    // The description area shows `text` until the next ShowDescription.
    void ShowText(const wxString& text);

private:
    wxStaticBox* m_group = nullptr;
    wxChoice* m_choice = nullptr;
    CInfoText* m_info = nullptr;
    wxStaticBoxSizer* m_sizer = nullptr;
    std::vector<wxString> m_descriptions;  // by method number
};

}  // namespace sealer
