// The desktop program: `morvane-sealer [FILE...]` starts with the files in
// the list.

#include "app/CMorvaneSealerApp.h"

using namespace sealer;

wxIMPLEMENT_APP_NO_MAIN(CMorvaneSealerApp);

int main(int argc, char** argv)
{
    // The names are taken as the bytes they are, before the toolkit sees them.
    wxApp::SetInstance(new CMorvaneSealerApp(FilesFromArguments(argc, argv)));
    return wxEntry(argc, argv);
}
