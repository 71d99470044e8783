// The banners above and below the main window's controls: their figures keep
// their proportions however wide the band grows, and they are drawn at the
// screen's own resolution, sharp at every scale. The screen tests run alone
// ("OnScreen"), and ctest runs them again at GDK_SCALE=2.

#include "GuiTestSupport.h"
#include "ScreenPixels.h"

#include "app/Banner.h"
#include "app/SealerArt.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace sealer;

namespace {

// The top design (633 x 78 units): a large seal with a dark gold rim, centred
// at (44, 39) with a radius of 24, left of the name, which starts at 84; the
// background runs from navy at the band's left end to teal at its right end.
constexpr int kDesignWidth = 633;
constexpr int kDesignHeight = 78;
constexpr double kSealX = 44;
constexpr double kSealRadius = 24;
constexpr double kNameX = 84;
const wxColour kRim(176, 118, 20);
const wxColour kNavy(14, 30, 66);
const wxColour kTeal(24, 128, 140);

int Distance(const wxImage& image, int x, int y, const wxColour& colour)
{
    return std::max({std::abs(image.GetRed(x, y) - colour.Red()),
                     std::abs(image.GetGreen(x, y) - colour.Green()),
                     std::abs(image.GetBlue(x, y) - colour.Blue())});
}

// Gold or dark gold: neither the cream of the letters nor the band's blues.
bool IsGold(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 120 && image.GetRed(x, y) - image.GetBlue(x, y) > 80;
}

// The box around the gold pixels left of the name: the large seal. `unit` is
// the screen pixels per unit of the design.
wxRect SealBox(const wxImage& band, double unit)
{
    wxRect box;
    const int end = std::min(band.GetWidth(), static_cast<int>(kNameX * unit) - 1);
    for (int y = 0; y < band.GetHeight(); ++y) {
        for (int x = 0; x < end; ++x) {
            if (IsGold(band, x, y)) box.Union(wxRect(x, y, 1, 1));
        }
    }
    return box;
}

// The pixels of row `y` between the band's colour (a few pixels left of `x`)
// and the seal's rim, which begins about `x`: at most one where the edge is
// sharp, the one that the rim's outline crosses.
int EdgePixels(const wxImage& band, int x, int y)
{
    const int tolerance = 20;
    const int start = std::max(0, x - 4);
    const wxColour outside(band.GetRed(start, y), band.GetGreen(start, y), band.GetBlue(start, y));
    int count = 0;
    for (int i = start; i < band.GetWidth(); ++i) {
        if (Distance(band, i, y, kRim) <= tolerance) return count;
        if (Distance(band, i, y, outside) > tolerance) ++count;
    }
    return count;
}

// The band's height: the design's own where the screen holds a band twice as
// wide as the design, less where it does not (at GDK_SCALE=2 the screen has
// half as many units).
int BandHeight()
{
    const int screen = wxGetDisplaySize().x;
    return std::min(kDesignHeight, (screen - 16) * kDesignHeight / (2 * kDesignWidth));
}

struct WidthCase {
    const char* name;
    double factor;  // of the width that keeps the design's proportions
};

// Test listings show the case, not its bytes.
void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

class BannerOnScreen : public testing::TestWithParam<WidthCase> {
protected:
    void TearDown() override
    {
        if (m_frame) m_frame->Destroy();
        PumpEvents();
    }

    // The banner's pixels once it is drawn from end to end at `width` (an
    // invalid image if it never is).
    wxImage DrawnBand(int width)
    {
        wxImage band;
        const bool drawn = WaitFor([&] {
            if (!m_banner->IsShownOnScreen() || m_banner->GetClientSize().x != width) return false;
            band = ScreenPixels(DeviceScreenRect(*m_banner));
            if (!band.IsOk()) return false;
            // Above the seals and the waves the band shows its background alone.
            const int row = band.GetHeight() / 16;
            return Distance(band, 0, row, kNavy) <= 12 &&
                   Distance(band, band.GetWidth() - 1, row, kTeal) <= 12;
        });
        return drawn ? band : wxImage();
    }

    // A top banner as the main window lays it out, alone in a frame at the
    // screen's top left corner: created `start` wide, then the frame made
    // `width` wide. Returns the banner's pixels.
    wxImage ShowBanner(int start, int width)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Banner", wxPoint(0, 0), wxDefaultSize,
                              wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        m_banner = new CBanner(m_frame, SealerArt::BannerTop, wxDefaultPosition, wxSize(start, -1));
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(m_banner, 0, wxEXPAND);
        m_frame->SetSizerAndFit(column);
        m_frame->Show();
        if (width == start) return DrawnBand(start);
        if (!DrawnBand(start).IsOk()) return wxImage();
        m_frame->SetClientSize(width, m_frame->GetClientSize().y);
        return DrawnBand(width);
    }

    wxFrame* m_frame = nullptr;
    CBanner* m_banner = nullptr;
};

}  // namespace

TEST_P(BannerOnScreen, KeepsTheSealRoundWithSharpEdges)
{
    const int start = kDesignWidth * BandHeight() / kDesignHeight;
    const int width = static_cast<int>(std::lround(start * GetParam().factor));
    const wxImage band = ShowBanner(start, width);
    ASSERT_TRUE(band.IsOk()) << "the banner did not show navy to teal from end to end";

    const double scale = m_banner->GetContentScaleFactor();
    if (const char* asked = std::getenv("GDK_SCALE")) {
        EXPECT_EQ(scale, std::atof(asked));
    }
    ASSERT_EQ(band.GetWidth(), std::lround(width * scale));
    // The band keeps its height; the design is laid out at it.
    ASSERT_EQ(m_banner->GetClientSize().y,
              std::lround(double(start) * kDesignHeight / kDesignWidth));
    const double unit = double(band.GetHeight()) / kDesignHeight;

    const wxRect seal = SealBox(band, unit);
    ASSERT_FALSE(seal.IsEmpty()) << "no seal";
    // Round, in its place, and as large as the band's height makes it: at
    // twice the scale it has twice the pixels across.
    EXPECT_NEAR(seal.width, seal.height, 1);
    EXPECT_NEAR(seal.height, 2 * kSealRadius * unit, 2);
    EXPECT_NEAR(seal.x + seal.width / 2.0, kSealX * unit, 2);
    // Drawn at the screen's resolution, not scaled up from fewer pixels.
    EXPECT_LE(EdgePixels(band, seal.x, seal.y + seal.height / 2), 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, BannerOnScreen,
                         testing::Values(WidthCase{"StartWidth", 1.0},
                                         WidthCase{"HalfAgainAsWide", 1.5},
                                         WidthCase{"TwiceAsWide", 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A band given only its width takes the height that keeps the design's
// proportions; given nothing, the design's own size, which the art provider
// draws too. Tab passes it by.
TEST(BannerTest, TakesTheDesignsProportionsAndNoFocus)
{
    wxFrame frame(nullptr, wxID_ANY, "Banner");
    struct Case {
        const wxArtID& design;
        wxSize designSize;
        int width, height;
    };
    for (const Case& c : {Case{SealerArt::BannerTop, wxSize(633, 78), 846, 104},
                          Case{SealerArt::BannerBottom, wxSize(633, 77), 846, 103}}) {
        SCOPED_TRACE(c.design);
        EXPECT_EQ(CBanner::DesignSize(c.design), c.designSize);
        auto* sized = new CBanner(&frame, c.design, wxDefaultPosition, wxSize(c.width, -1));
        EXPECT_EQ(sized->GetSize(), wxSize(c.width, c.height));
        EXPECT_FALSE(sized->AcceptsFocus());
        EXPECT_EQ((new CBanner(&frame, c.design))->GetSize(), c.designSize);
        EXPECT_EQ(SealerArt::Get(c.design).GetSize(), c.designSize);
    }
    EXPECT_EQ(CBanner::DesignSize(SealerArt::Icon), wxDefaultSize);
}
