#pragma once
// Support for GUI tests: answering modal dialogs, waiting for conditions, and
// a temporary program directory holding config.ini and the translation file.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/wx.h>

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

// While it lives, a modal dialog that no hook answers is really shown (for a
// test that reads and closes it itself) instead of failing the test.
class RealModalDialogs {
public:
    RealModalDialogs();
    ~RealModalDialogs();
    RealModalDialogs(const RealModalDialogs&) = delete;
    RealModalDialogs& operator=(const RealModalDialogs&) = delete;
};

// Lets pending events through until `condition` holds or `timeout` passes.
// Returns whether the condition held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Lets all pending events through once.
void PumpEvents();

// Counts the F1 key presses and help requests that reach `window`.
class HelpCounter {
public:
    explicit HelpCounter(wxWindow& window)
    {
        window.Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            ++m_nSeen;
            e.Skip();
        });
        window.Bind(wxEVT_HELP, [this](wxHelpEvent&) { ++m_nSeen; });
    }
    int Seen() const { return m_nSeen; }

private:
    int m_nSeen = 0;
};

// Sends a key press to `target` the way a dialog's key hook sees it.
inline void PressKey(wxWindow* target, int keyCode)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = keyCode;
    key.SetEventObject(target);
    target->ProcessWindowEvent(key);
}

// Clicks `button` as the user would.
inline void ClickButton(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Sends F1 to `target` as a key press and as a help request, then lets
// pending events through.
inline void PressF1(wxWindow* target)
{
    PressKey(target, WXK_F1);
    wxHelpEvent help(wxEVT_HELP, target->GetId());
    help.SetEventObject(target);
    target->ProcessWindowEvent(help);
    PumpEvents();
}

// Lets a modal dialog run with real input: instead of being answered, the
// dialog is shown, `drive` sends it input, and the hook waits, letting events
// through, until it has closed. Message boxes are left to the other hooks.
class RunShown : public wxModalDialogHook {
public:
    explicit RunShown(std::function<void(wxDialog*)> drive) : m_drive(std::move(drive))
    {
        Register();
    }
    ~RunShown() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
        dialog->Show();
        dialog->Raise();
        WaitFor([&] { return dialog->IsShownOnScreen(); });
        PumpEvents();
        m_drive(dialog);
        if (!WaitFor([&] { return !dialog->IsShown(); }, std::chrono::seconds(20))) {
            ADD_FAILURE() << "the dialog did not close";
            dialog->Hide();
            return wxID_CANCEL;
        }
        return dialog->GetReturnCode();
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_drive;
};

// A fresh program directory with the shipped config.ini and translation file
// (config.ini's "Language" set to `language`), installed as the program
// directory for the lifetime of the object.
class TempProgramDir {
public:
    explicit TempProgramDir(const std::string& language = "[1033]");
    ~TempProgramDir();

    std::string Path() const { return m_dir.Path().string(); }
    std::string ConfigText() const;
    void WriteConfigText(const std::string& text) const;
    // A new empty-or-given file inside the directory; returns its path.
    std::string MakeFile(const std::string& name, const std::string& content = "") const;

private:
    testsupport::TempDir m_dir;
};
