#pragma once
// The application: runs the main window modally; the program ends when it closes.

#include <wx/app.h>

#include <string>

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

// Makes the toolkit's own texts (stock buttons, message boxes, file chooser)
// speak the language of a section tag of the translation file, from the
// toolkit's installed catalogues; English where the tag is English or no
// catalogue of that language is installed. Dialogs made afterwards follow it.
void UseToolkitLanguage(const std::string& sectionTag);
