#pragma once
// The main window's file list: one row a file, its path (bytes that are not
// UTF-8 shown escaped) and how the file stands in a batch. Each row carries
// a key of its own as its item data, so that a batch finds its rows wherever
// they have moved; the list keeps each row's path as the file system names
// the file, by that key.

#include <wx/listctrl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sealer {

class FileListView : public wxListView {
public:
    FileListView(wxWindow* parent, int id, const wxSize& size);
    ~FileListView() override;

    // The column headings: the path's and the status's.
    void SetHeadings(const wxString& file, const wxString& status);
    // Puts the paths at the top, each above the one before; rows a folder
    // added are marked as such.
    void InsertPaths(const std::vector<std::string>& paths, bool fromFolder = false);
    // Removes the selected rows; the row now in the place of the first one
    // removed takes the selection. False when no row was selected.
    bool RemoveSelected();

    // The path of a row exactly as the file system names the file.
    std::string PathBytes(long row) const;
    // The key of a row, and the row with a key (wxNOT_FOUND once it is gone).
    wxUIntPtr KeyOf(long row) const { return GetItemData(row); }
    long RowWithKey(wxUIntPtr key) const;
    // Whether the row with this key came from a folder.
    bool IsFolderRow(wxUIntPtr key) const { return m_folderRows.count(key) != 0; }

    // The status column of a row.
    void SetStatus(long row, const wxString& text);
    wxString Status(long row) const;

    // The status column is as wide as its widest text; the file column fills
    // the rest of the list (or is as wide as the widest path).
    void FitColumns();

private:
    void OnDeleteItem(wxListEvent& event);
    void OnDeleteAllItems(wxListEvent& event);

    std::map<wxUIntPtr, std::string> m_rowPaths;
    std::set<wxUIntPtr> m_folderRows;
    wxUIntPtr m_nextKey = 1;
};

}  // namespace sealer
