#include "app/CMorvaneSealerApp.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/MessageBoxWidth.h"
#include "app/SealerArt.h"

#include "i18n/ReportText.h"

#include <wx/image.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef __WXGTK__
#include <libintl.h>
#endif

namespace sealer {

void UseToolkitLanguage(const std::string& sectionTag)
{
    const std::string language = LanguageForSection(sectionTag);

    // The toolkit's own catalogue; without one its texts are its English originals.
    if (language.empty()) {
        wxTranslations::Set(nullptr);
    } else {
        auto* translations = new wxTranslations;
        translations->SetLanguage(language);
        translations->AddStdCatalog();
        wxTranslations::Set(translations);  // takes it, and drops the previous one
    }

#ifdef __WXGTK__
    // GTK translates its part (the message boxes' stock buttons, most of the
    // file chooser) through gettext, which takes the language from LANGUAGE,
    // though not under the plain C locale. Resetting the text domain makes
    // gettext forget the texts it has looked up in the previous language.
    const std::string list = language.empty() ? "en" : language + ":" + language.substr(0, 2);
    ::setenv("LANGUAGE", list.c_str(), 1);
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    ::textdomain(::textdomain(nullptr));
#endif
}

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

}  // namespace sealer
