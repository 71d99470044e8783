// The desktop program: `morvane-sealer [FILE...]` starts with the files in
// the list; `--encrypt`/`--decrypt FILE...` also choose the method for that
// direction; `--install-file-manager-scripts` and
// `--remove-file-manager-scripts` do their work without a window.

#include "app/CMorvaneSealerApp.h"
#include "app/FileManagerScripts.h"

using namespace sealer;

wxIMPLEMENT_APP_NO_MAIN(CMorvaneSealerApp);

int main(int argc, char** argv)
{
    if (bool install = false; IsScriptsCommand(argc, argv, install))
        return RunFileManagerScriptsCommand(install);
    // The names are taken as the bytes they are; the toolkit never sees them,
    // so that a file named "--display=x" or "--gtk-module=y" is only a file.
    wxApp::SetInstance(new CMorvaneSealerApp(StartFromArguments(argc, argv)));
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
