// Texts that the main window puts on backgrounds of its own (the panel's light
// grey, the file list's light green) have foregrounds of their own, readable
// whatever the desktop's theme: on the screen, a contrast ratio of at least
// 4.5 by the WCAG formula. These read the screen ("OnScreen": they run alone),
// and ctest runs them again under GTK_THEME=Adwaita:dark, whose texts are
// near-white.

#include "main_window_support.h"

#include "ScreenPixels.h"

#include <wx/settings.h>

#include <cstdlib>
#include <cstring>
#include <map>

using namespace sealer;

namespace {

const wxColour kPanel(240, 240, 240);
const wxColour kListRows(240, 255, 240);

// The method group's label: the top strip of the box, as wide as the label's
// text. Its first pixels and its right end are left out, where the box's
// outline may begin.
wxRect MethodGroupLabel(CMorvaneSealerDlg& dlg)
{
    const wxRect box = DeviceScreenRect(*dlg.MethodGroup);
    const wxSize text = dlg.MethodGroup->GetTextExtent(dlg.MethodGroup->GetLabel()) *
                        dlg.MethodGroup->GetContentScaleFactor();
    return wxRect(box.x + 2, box.y, text.x - text.y, text.y);
}

wxRect Description(CMorvaneSealerDlg& dlg)
{
    return DeviceScreenRect(*dlg.InfoText);
}

// The first row's path, inside the row.
wxRect FirstRow(CMorvaneSealerDlg& dlg)
{
    wxRect row;
    dlg.FileList->GetItemRect(0, row);
    row.Deflate(2);
    const double scale = dlg.FileList->GetContentScaleFactor();
    const wxPoint origin = dlg.FileList->ClientToScreen(row.GetPosition());
    return wxRect(std::lround(origin.x * scale), std::lround(origin.y * scale),
                  std::lround(row.width * scale), std::lround(row.height * scale));
}

struct TextCase {
    const char* name;
    wxRect (*area)(CMorvaneSealerDlg&);
    wxColour background;  // the window's own
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// The colour most of `pixels` show, and the one that differs from it most.
struct Reading {
    wxColour background, text;
};

Reading Read(const wxImage& pixels)
{
    std::map<unsigned long, int> counts;
    for (int y = 0; y < pixels.GetHeight(); ++y) {
        for (int x = 0; x < pixels.GetWidth(); ++x) {
            ++counts[wxColour(pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y))
                         .GetRGB()];
        }
    }
    Reading reading;
    int most = 0;
    for (const auto& [rgb, count] : counts) {
        if (count > most) {
            most = count;
            reading.background.SetRGB(rgb);
        }
    }
    reading.text = reading.background;
    for (const auto& [rgb, count] : counts) {
        wxColour colour;
        colour.SetRGB(rgb);
        if (ContrastRatio(colour, reading.background) >
            ContrastRatio(reading.text, reading.background)) {
            reading.text = colour;
        }
    }
    return reading;
}

class ThemeContrastOnScreen : public MainWindowTest,
                              public testing::WithParamInterface<TextCase> {};

}  // namespace

TEST_P(ThemeContrastOnScreen, TextIsReadableOnTheWindowsOwnBackground)
{
    // A run that asks for a dark theme must get one, or it shows nothing.
    if (const char* theme = std::getenv("GTK_THEME"); theme && std::strstr(theme, ":dark")) {
        ASSERT_TRUE(wxSystemSettings::GetAppearance().IsDark()) << "GTK_THEME=" << theme;
    }
    const TextCase& c = GetParam();
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/data/report.pdf"});
    dlg.Show();
    wxImage pixels;
    // Drawn once the area shows something on the window's own background.
    const bool drawn = WaitFor([&] {
        if (!dlg.IsShownOnScreen()) return false;
        pixels = ScreenPixels(c.area(dlg));
        if (!pixels.IsOk()) return false;
        const Reading reading = Read(pixels);
        return reading.background == c.background && reading.text != reading.background;
    });
    ASSERT_TRUE(drawn) << "the area never showed anything on "
                       << c.background.GetAsString().utf8_string();

    const Reading reading = Read(pixels);
    EXPECT_GE(ContrastRatio(reading.text, reading.background), 4.5)
        << "text " << reading.text.GetAsString().utf8_string() << " on "
        << reading.background.GetAsString().utf8_string();
    dlg.Hide();
}

INSTANTIATE_TEST_SUITE_P(Texts, ThemeContrastOnScreen,
                         testing::Values(TextCase{"MethodGroupLabel", MethodGroupLabel, kPanel},
                                         TextCase{"Description", Description, kPanel},
                                         TextCase{"FileRow", FirstRow, kListRows}),
                         [](const auto& info) { return std::string(info.param.name); });
