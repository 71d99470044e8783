#pragma once
// Support for GUI tests: answering modal dialogs, waiting for conditions, and
// a temporary program directory holding config.ini and the translation file.

#include <gtest/gtest.h>

#include <wx/wx.h>
#include <wx/modalhook.h>

#include <chrono>
#include <functional>
#include <string>

// A dialog hook for wxTEST_DIALOG that reports failures to GoogleTest and
// cancels a dialog nobody expected instead of showing it (which would hang).
class SealerTestingHook;
#define wxTEST_DIALOG_HOOK_CLASS SealerTestingHook
#include <wx/testing.h>

class SealerTestingHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    int Enter(wxDialog* dlg) override
    {
        const int result = wxTestingModalHook::Enter(dlg);
        return result == wxID_NONE ? wxID_CANCEL : result;
    }

    void ReportFailure(const wxString& msg) override
    {
        ADD_FAILURE() << "Modal dialog: " << msg.utf8_string();
    }
};

// Lets pending events through until `condition` holds or `timeout` passes.
// Returns whether the condition held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Lets all pending events through once.
void PumpEvents();

// A fresh program directory with the shipped config.ini and translation file
// (config.ini's "Language" set to `language`), installed as the program
// directory for the lifetime of the object.
class TempProgramDir {
public:
    explicit TempProgramDir(const std::string& language = "[1033]");
    ~TempProgramDir();

    const std::string& Path() const { return m_strPath; }
    std::string ConfigText() const;
    void WriteConfigText(const std::string& text) const;
    // A new empty-or-given file inside the directory; returns its path.
    std::string MakeFile(const std::string& name, const std::string& content = "") const;

private:
    std::string m_strPath;
};
