/*
 * A wxDialog that is complete once constructed and gives access to three of its controls.
 */
#pragma once
// The About box: the product name and version, and acknowledgements.

#include <wx/dialog.h>

class wxButton;
class wxHelpEvent;
class wxKeyEvent;
class wxStaticBitmap;
class wxStaticText;

namespace sealer {

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent = nullptr);

    wxStaticText* ProductLine() const { return m_productLine; }
    wxStaticBitmap* Icon() const { return m_icon; }
    wxButton* OkButton() const { return m_okButton; }

protected:
    void OnHelpInfo(wxHelpEvent& event);
    void OnCharHook(wxKeyEvent& event);

private:
    // Child windows, destroyed by the dialog along with itself: never delete them, nor keep a
    // pointer from the accessors beyond the box's life.
    wxStaticBitmap* m_icon = nullptr;
    wxStaticText* m_productLine = nullptr;
    wxButton* m_okButton = nullptr;
};

}  // namespace sealer
