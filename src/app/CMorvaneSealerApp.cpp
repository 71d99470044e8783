#include "app/CMorvaneSealerApp.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/CSealerArt.h"
#include "app/MessageBoxWidth.h"

#include <wx/image.h>

#include <filesystem>

std::vector<std::string> FilesFromArguments(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(argv[i], ec);
        files.push_back(ec ? std::string(argv[i]) : path.string());
    }
    return files;
}

CMorvaneSealerApp::CMorvaneSealerApp(std::vector<std::string> startFiles)
    : m_startFiles(std::move(startFiles))
{
}

bool CMorvaneSealerApp::OnInit()
{
    SetAppDisplayName(CMorvaneSealerDlg::kTitle);
    wxImage::AddHandler(new wxPNGHandler);
    SealerArt::Install();
    FitMessageBoxesToTheirTitles();
    return true;
}

int CMorvaneSealerApp::OnRun()
{
    InitInstance();
    return 0;
}

bool CMorvaneSealerApp::InitInstance()
{
    CMorvaneSealerDlg dlg;
    dlg.SetStartFiles(m_startFiles);
    SetTopWindow(&dlg);
    dlg.DoModal();
    SetTopWindow(nullptr);
    return false;
}
