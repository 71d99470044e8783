// The About box: what it shows, how it ends, and that F1 does nothing in it.

#include "GuiTestSupport.h"

#include "app/CAboutDlg.h"

#include <Version.h>

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace sealer;

namespace {

// The version as the box writes it, from the project's "major.minor.patch":
// the minor number in two digits.
std::string ShownVersion()
{
    const std::string version = SEALER_VERSION;
    const size_t first = version.find('.');
    const size_t second = version.find('.', first + 1);
    std::string minor = version.substr(first + 1, second - first - 1);
    if (minor.size() < 2) minor.insert(0, 2 - minor.size(), '0');
    return version.substr(0, first) + "." + minor;
}

}  // namespace

TEST(AboutDialog, ShowsTheProductNameAndVersionAndEndsWithOk)
{
    CAboutDlg about;
    EXPECT_EQ(about.GetTitle(), "About Qelvonbox Morvane Sealer");
    const std::string line = about.ProductLine()->GetLabel().utf8_string();
    EXPECT_NE(line.find("Qelvonbox Morvane Sealer"), std::string::npos) << line;
    EXPECT_NE(line.find("Version " + ShownVersion()), std::string::npos) << line;
    EXPECT_TRUE(about.Icon()->GetBitmap().IsOk());
    EXPECT_EQ(about.OkButton()->GetId(), wxID_OK);
    EXPECT_TRUE(about.OkButton()->IsThisEnabled());

    int result = 0;
    wxTEST_DIALOG(result = about.ShowModal(), wxExpectDismissableModal<CAboutDlg>(wxID_OK));
    EXPECT_EQ(result, wxID_OK);
}

// Every word of the box is in the configured language; the name and the
// version are filled in.
TEST(AboutDialog, SpeaksTheConfiguredLanguage)
{
    TempProgramDir dir("[1031]");
    CAboutDlg about;
    EXPECT_EQ(about.GetTitle().utf8_string(), "Über Qelvonbox Morvane Sealer");
    EXPECT_EQ(about.ProductLine()->GetLabel().utf8_string(),
              "Qelvonbox Morvane Sealer, Version " + ShownVersion());
    std::vector<std::string> lines;
    for (wxWindow* child : about.GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            lines.push_back(label->GetLabel().utf8_string());
    EXPECT_THAT(lines, testing::Contains("Versiegelt Dateien in verschlüsselte Container."));
    EXPECT_THAT(lines, testing::Contains("Benutzeroberfläche: wxWidgets."));
}

TEST(AboutDialog, OkButtonCloses)
{
    CAboutDlg about;
    about.Show();
    ClickButton(about.OkButton());
    EXPECT_FALSE(about.IsShown());
}

TEST(AboutDialog, F1DoesNothing)
{
    wxFrame owner(nullptr, wxID_ANY, "owner");
    HelpCounter ownerHelp(owner);

    CAboutDlg about(&owner);
    about.Show();
    PressF1(about.OkButton());

    EXPECT_TRUE(about.IsShown());
    EXPECT_EQ(ownerHelp.Seen(), 0);
    about.Hide();
}
