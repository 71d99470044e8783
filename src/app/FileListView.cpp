#include "app/FileListView.h"

#include "app/WxText.h"

#include <algorithm>

namespace sealer {

namespace {

// The light green the rows are painted in, and their blue text.
const wxColour kRowColour(240, 255, 240);
const wxColour kRowText(20, 20, 255);

}  // namespace

FileListView::FileListView(wxWindow* parent, int id, const wxSize& size)
    : wxListView(parent, id, wxDefaultPosition, size, wxLC_REPORT | wxBORDER_SUNKEN)
{
    // The list's own wish grows with its columns, which fill whatever room
    // it has: its least size is fixed, so that it never pushes the window
    // wider than the texts need.
    SetMinSize(size);
    SetBackgroundColour(kRowColour);
    SetTextColour(kRowText);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { FitColumns(); });
    });
    // A row that goes takes its path along, however it went.
    Bind(wxEVT_LIST_DELETE_ITEM, &FileListView::OnDeleteItem, this);
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &FileListView::OnDeleteAllItems, this);
}

FileListView::~FileListView()
{
    // The list empties itself in its base's destructor, when the paths are
    // gone already: they need no more care.
    Unbind(wxEVT_LIST_DELETE_ITEM, &FileListView::OnDeleteItem, this);
    Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &FileListView::OnDeleteAllItems, this);
}

void FileListView::OnDeleteItem(wxListEvent& event)
{
    event.Skip();
    const wxUIntPtr key = GetItemData(event.GetIndex());
    m_rowPaths.erase(key);
    m_folderRows.erase(key);
}

void FileListView::OnDeleteAllItems(wxListEvent& event)
{
    event.Skip();
    m_rowPaths.clear();
    m_folderRows.clear();
}

void FileListView::SetHeadings(const wxString& file, const wxString& status)
{
    // A second call renames the columns in place: a deleted column would
    // take the rows' texts with it.
    const wxString headings[] = {file, status};
    for (int index = 0; index < 2; ++index) {
        wxListItem column;
        column.SetText(headings[index]);
        column.SetAlign(wxLIST_FORMAT_LEFT);
        if (GetColumnCount() > index) {
            SetColumn(index, column);
        } else {
            InsertColumn(index, column);
        }
    }
    FitColumns();
}

void FileListView::InsertPaths(const std::vector<std::string>& paths, bool fromFolder)
{
    for (const auto& path : paths) {
        const long row = InsertItem(0, PathToWx(path), 0);
        SetItemBackgroundColour(row, GetBackgroundColour());
        SetItemPtrData(row, m_nextKey);
        m_rowPaths[m_nextKey] = path;
        if (fromFolder) m_folderRows.insert(m_nextKey);
        ++m_nextKey;
    }
    FitColumns();
}

bool FileListView::RemoveSelected()
{
    // Every selected row, from the bottom up so that the rows above keep
    // their places.
    std::vector<long> rows;
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) rows.push_back(row);
    if (rows.empty()) return false;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) DeleteItem(*row);
    // The row now in the place of the first one removed takes the selection,
    // so that Delete can go on down the list.
    const long next = std::min<long>(rows.front(), GetItemCount() - 1);
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) Select(row, false);
    if (next >= 0) {
        Select(next);
        Focus(next);
    }
    FitColumns();
    return true;
}

std::string FileListView::PathBytes(long row) const
{
    const auto path = m_rowPaths.find(GetItemData(row));
    return path != m_rowPaths.end() ? path->second : FromWx(GetItemText(row));
}

long FileListView::RowWithKey(wxUIntPtr key) const
{
    return const_cast<FileListView*>(this)->FindItem(-1, key);
}

void FileListView::SetStatus(long row, const wxString& text)
{
    if (Status(row) == text) return;
    SetItem(row, 1, text);
    const int padding = FromDIP(16);
    if (GetTextExtent(text).x + padding > GetColumnWidth(1)) FitColumns();
}

wxString FileListView::Status(long row) const
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(1);
    item.SetMask(wxLIST_MASK_TEXT);
    return GetItem(item) ? item.GetText() : wxString();
}

void FileListView::FitColumns()
{
    if (GetColumnCount() < 2) return;
    // A path wider than the file column's room widens it, the list scrolling
    // sideways instead of cutting the path.
    const int padding = FromDIP(16);
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    GetColumn(1, heading);
    int status = GetTextExtent(heading.GetText()).x + padding;
    for (int row = 0; row < GetItemCount(); ++row)
        status = std::max(status, GetTextExtent(Status(row)).x + padding);
    SetColumnWidth(1, status);
    SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int visible = GetMainWindowOfCompositeControl()->GetClientSize().x;
    if (GetColumnWidth(0) < visible - status) SetColumnWidth(0, visible - status);
}

}  // namespace sealer
