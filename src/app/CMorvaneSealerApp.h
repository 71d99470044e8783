#pragma once
// The application: runs the main window modally; the program ends when it closes.

#include <wx/app.h>

#include <optional>
#include <string>
#include <vector>

namespace sealer {

// What the command line asks of the window: `morvane-sealer FILE...` lists
// the files; `morvane-sealer --encrypt FILE...` (or --decrypt), as the file
// manager's actions run it, lists them with the method for that direction
// chosen. Only the first argument can be such an option: every other one is
// a file, as bytes, made absolute against the current directory.
struct StartRequest {
    enum class Direction { None, Encrypt, Decrypt };
    Direction direction = Direction::None;
    std::vector<std::string> files;
};
StartRequest StartFromArguments(int argc, char** argv);

// The method of the first file in `files` that is a readable container, as
// the window's choice for decrypting them; nothing when none is.
std::optional<int> MethodOfFirstContainer(const std::vector<std::string>& files);

// The commands that do their work without a window: installing or removing
// the file manager's scripts. True when `argv` is one of them.
bool IsScriptsCommand(int argc, char** argv, bool& install);

class CMorvaneSealerApp : public wxApp {
public:
    explicit CMorvaneSealerApp(StartRequest start = {});

    // Takes no toolkit option: the arguments are read before (see above).
    bool OnInit() override;
    // Runs InitInstance; the program ends when it returns.
    int OnRun() override;

    // Constructs the main window with the start files in its list, runs it
    // modally and returns false: there is nothing more to run once it has
    // closed.
    bool InitInstance();

private:
    StartRequest m_start;
};

// Makes the toolkit's own texts (stock buttons, message boxes, file chooser)
// speak the language of a section tag of the translation file, from the
// toolkit's installed catalogues; English where the tag is English or no
// catalogue of that language is installed. Dialogs made afterwards follow it.
void UseToolkitLanguage(const std::string& sectionTag);

}  // namespace sealer
