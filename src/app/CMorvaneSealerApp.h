#pragma once
// The application: runs the main window modally; the program ends when it closes.

#include <wx/app.h>

#include <string>
#include <vector>

namespace sealer {

// The files named on the command line: every argument after the program's
// name, as bytes, made absolute against the current directory.
std::vector<std::string> FilesFromArguments(int argc, char** argv);

class CMorvaneSealerApp : public wxApp {
public:
    explicit CMorvaneSealerApp(std::vector<std::string> startFiles = {});

    // Takes no command-line option: the arguments are files (see above).
    bool OnInit() override;
    // Runs InitInstance; the program ends when it returns.
    int OnRun() override;

    // Constructs the main window with the start files in its list, runs it
    // modally and returns false: there is nothing more to run once it has
    // closed.
    bool InitInstance();

private:
    std::vector<std::string> m_startFiles;
};

// Makes the toolkit's own texts (stock buttons, message boxes, file chooser)
// speak the language of a section tag of the translation file, from the
// toolkit's installed catalogues; English where the tag is English or no
// catalogue of that language is installed. Dialogs made afterwards follow it.
void UseToolkitLanguage(const std::string& sectionTag);

}  // namespace sealer
