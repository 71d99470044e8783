#include "app/CMorvaneSealerApp.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/CSealerArt.h"

#include <wx/image.h>

bool CMorvaneSealerApp::OnInit()
{
    SetAppDisplayName(CMorvaneSealerDlg::kTitle);
    wxImage::AddHandler(new wxPNGHandler);
    SealerArt::Install();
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
    SetTopWindow(&dlg);
    dlg.DoModal();
    SetTopWindow(nullptr);
    return false;
}
