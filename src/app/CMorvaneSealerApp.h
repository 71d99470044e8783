#pragma once
// The application: runs the main window modally; the program ends when it closes.

#include <wx/app.h>

class CMorvaneSealerApp : public wxApp {
public:
    // No command-line argument is read.
    bool OnInit() override;
    // Runs InitInstance; the program ends when it returns.
    int OnRun() override;

    // Constructs the main window, runs it modally and returns false: there is
    // nothing more to run once it has closed.
    bool InitInstance();
};

wxDECLARE_APP(CMorvaneSealerApp);
