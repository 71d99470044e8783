/*
 * Builds a row of wxWidgets buttons in a grid sizer and then works on them as a group through one
 * array. The parent window owns the buttons; the sizer is attached to nothing here, so the caller
 * has to place it in a layout.
 */
#include "app/ActionButtons.h"

#include "app/WxText.h"
#include "i18n/CTranslation.h"
#include "i18n/TextIds.h"

#include <algorithm>

namespace sealer {

ActionButtons::ActionButtons(wxWindow* parent, int addId, int removeId, int decryptId,
                             int encryptId)
{
    // The template texts; SetTexts replaces them. Encrypt is created before
    // Decrypt as in the template, and Tab follows the screen all the same.
    auto* add = new wxButton(parent, addId, "&Add to List");
    auto* remove = new wxButton(parent, removeId, "&Remove from List");
    auto* encrypt = new wxButton(parent, encryptId, "&Encrypt now!");
    auto* decrypt = new wxButton(parent, decryptId, "&Decrypt now!");
    decrypt->MoveBeforeInTabOrder(encrypt);
    // This order, not that of creation, sets the grid cells and the index each accessor uses.
    m_buttons = {add, remove, decrypt, encrypt};
    const wxSize gap = parent->ConvertDialogToPixels(wxSize(2, 2));
    m_sizer = new wxGridSizer(1, 4, gap.y, gap.x);
    for (wxButton* button : m_buttons) m_sizer->Add(button, 0, wxEXPAND);
}

void ActionButtons::SetTexts(const CTranslation& catalogue)
{
    // Paired with m_buttons by index, so both must keep the same order.
    const int texts[] = {TextId::AddButton, TextId::RemoveButton, TextId::DecryptButton,
                         TextId::EncryptButton};
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->SetLabel(ToWx(catalogue.GetText(texts[i])));
}

void ActionButtons::Enable(bool enable)
{
    for (wxButton* button : m_buttons) button->Enable(enable);
}

bool ActionButtons::HasFocus() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    return std::find(m_buttons.begin(), m_buttons.end(), focus) != m_buttons.end();
}

void ActionButtons::FitToTexts(const wxSize& least)
{
    for (wxButton* button : m_buttons) {
        button->SetMinSize(wxDefaultSize);
        // Only the width grows: least 75x23 and a best width of 96 give 96x23.
        button->SetMinSize(wxSize(std::max(least.x, button->GetBestSize().x), least.y));
    }
}

void ActionButtons::UseRows(int rows)
{
    m_sizer->SetRows(rows);
    // One row gives 4 columns, two give 2; zero would divide by zero, and 3 would leave too few
    // cells.
    m_sizer->SetCols(4 / rows);
}

}  // namespace sealer
