#pragma once
// The four buttons under the main window's method box, left to right: Add
// to List, Remove from List, Decrypt now, Encrypt now. They stand in one row
// of equal cells, or in two rows where the screen is too narrow for one.

#include <wx/button.h>
#include <wx/sizer.h>

#include <array>

namespace sealer {

class CTranslation;

class ActionButtons {
public:
    // Creates the buttons on `parent` with the identifiers given.
    ActionButtons(wxWindow* parent, int addId, int removeId, int decryptId, int encryptId);

    wxButton* Add() const { return m_buttons[0]; }
    wxButton* Remove() const { return m_buttons[1]; }
    wxButton* Decrypt() const { return m_buttons[2]; }
    wxButton* Encrypt() const { return m_buttons[3]; }
    wxGridSizer* Sizer() const { return m_sizer; }

    void SetTexts(const CTranslation& catalogue);
    void Enable(bool enable);
    bool HasFocus() const;
    // Each button at least `least` and as wide as its text needs.
    void FitToTexts(const wxSize& least);
    // One row of four, or two rows of two.
    void UseRows(int rows);

private:
    std::array<wxButton*, 4> m_buttons{};
    wxGridSizer* m_sizer = nullptr;
};

}  // namespace sealer
