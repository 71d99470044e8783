#include "app/CMorvaneSealerApp.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/MessageBoxWidth.h"
#include "app/SealerArt.h"

#include "engine/CipherMethod.h"
#include "engine/ContainerHeader.h"
#include "engine/ContainerProbe.h"
#include "i18n/ReportText.h"

#include <wx/image.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    ::setenv("LANGUAGE", LanguageListForSection(sectionTag).c_str(), 1);
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    ::textdomain(::textdomain(nullptr));
#endif
}

StartRequest StartFromArguments(int argc, char** argv)
{
    StartRequest start;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--encrypt") == 0) {
        start.direction = StartRequest::Direction::Encrypt;
        first = 2;
    } else if (argc > 1 && std::strcmp(argv[1], "--decrypt") == 0) {
        start.direction = StartRequest::Direction::Decrypt;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(argv[i], ec);
        start.files.push_back(ec ? std::string(argv[i]) : path.string());
    }
    return start;
}

std::optional<int> MethodOfFirstContainer(const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        if (const Expected<int> method = ContainerMethodOf(file)) return *method;
    return std::nullopt;
}

bool IsScriptsCommand(int argc, char** argv, bool& install)
{
    if (argc != 2) return false;
    install = std::strcmp(argv[1], "--install-file-manager-scripts") == 0;
    return install || std::strcmp(argv[1], "--remove-file-manager-scripts") == 0;
}

CMorvaneSealerApp::CMorvaneSealerApp(StartRequest start) : m_start(std::move(start)) {}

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
    dlg.SetStartFiles(m_start.files);
    if (m_start.direction == StartRequest::Direction::Encrypt)
        dlg.SetStartMethod(static_cast<int>(CipherMethod::Sealed));
    else if (m_start.direction == StartRequest::Direction::Decrypt)
        dlg.SetStartMethod(MethodOfFirstContainer(m_start.files));
    SetTopWindow(&dlg);
    dlg.DoModal();
    SetTopWindow(nullptr);
    return false;
}

}  // namespace sealer
