// How long the window goes without handling an event while a batch works on a
// large file: a timer on the window thread asks to tick every millisecond, and
// the longest time between two ticks while the file is at work is the gap a
// user would feel. Not a test: run it by hand (bench/README in the project
// README), under a display (Xvfb will do):
//
//   SEALER_BENCH_DIR=/var/tmp SEALER_BENCH_MIB=1024 build/bench/window_gap
//
// The directory decides the file system measured (ext4 by default here).

#include "main_window_support.h"

#include "i18n/TextIds.h"

#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace sealer;
namespace fs = std::filesystem;

namespace {

std::string EnvOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

TEST_F(MainWindowTest, LongestEventGapDuringALargeBatch)
{
    const fs::path base = EnvOr("SEALER_BENCH_DIR", "/var/tmp");
    const int mib = std::stoi(EnvOr("SEALER_BENCH_MIB", "1024"));
    std::string pattern = (base / "sealer-gap-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path big = dir / "big.bin";
    {
        std::ofstream out(big, std::ios::binary);
        std::string block(size_t{1} << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
        for (int i = 0; i < mib; ++i) out << block;
    }

    TestMainDlg& dlg = Start();
    dlg.Show();
    dlg.MethodCombo->SetSelection(1);  // Shift3: no password dialog in the measurement
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles({big.string()});

    std::atomic<int> percent{0};
    dlg.m_progressProbe = [&](BatchPhase, int pc) { percent = pc; };

    using Clock = std::chrono::steady_clock;
    Clock::time_point last{};
    double longestMs = 0;
    long ticks = 0;
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        if (dlg.IsBatchRunning() && percent > 0 && last != Clock::time_point{}) {
            longestMs =
                std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
            ++ticks;
        }
        last = now;
    });
    ticker.Start(1);

    const Clock::time_point start = Clock::now();
    wxTEST_DIALOG(
        {
            ClickButton(dlg.EncryptButton);
            ASSERT_TRUE(WaitFor([&] { return !dlg.IsBatchRunning(); }, std::chrono::seconds(1800)));
        },
        ExpectMessage(wxID_YES, EncryptQuestion()),
        ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ticker.Stop();

    EXPECT_TRUE(fs::exists(dir / "big.bin.enc"));
    std::printf("window_gap: %d MiB in %s: batch %.2f s, %ld ticks, longest gap %.1f ms\n", mib,
                base.c_str(), seconds, ticks, longestMs);
    RecordProperty("longest_gap_ms", static_cast<int>(longestMs + 0.5));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
