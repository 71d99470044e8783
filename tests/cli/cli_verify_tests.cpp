// The command-line tool's verify command: one line per file on standard
// output, nothing written, and the exit status.

#include "CliFixture.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sealer;

namespace {

// A missing or empty sample is recorded as a failure with its path, but the test goes on with an
// empty string: EXPECT is used because gtest's ASSERT macros cannot stand in a function that
// returns a value.
std::string Sample(const std::string& relative)
{
    const std::string bytes = ReadFile(std::string(SEALER_TEST_DATA_DIR) + "/" + relative);
    EXPECT_FALSE(bytes.empty()) << relative;
    return bytes;
}

class CliVerify : public Cli {
protected:
    // The line the tool prints for `file` with the result text `number`
    // (its placeholder filled with `value`).
    std::string Line(const std::string& file, int number, const std::string& name = {},
                     const std::string& value = {})
    {
        // Two passes: the result text gets its own placeholder filled first, then goes whole into
        // the {result} slot of the outer line. `file` must be passed as the tool prints it, so a
        // name with special characters is given here already escaped.
        const std::string result = FillPlaceholders(Text(number), {{name, value}});
        return FillPlaceholders(Text(TextId::CliVerifyLine), {{"file", file}, {"result", result}}) +
               "\n";
    }
};

TEST_F(CliVerify, OneLinePerFileInTheUsersLanguageAndNothingWritten)
{
    std::string flipped = Sample("sealed/plain-65537.enc");
    // Byte 65,660 lies 11 bytes into that chunk, yet the line expected below names 65649: damage
    // is reported at the start of the chunk, not at the changed byte.
    flipped.at(65660) ^= 1;  // in the last chunk, which starts at byte 65,649
    Add("sealed.enc", Sample("sealed/plain-65537.enc"));
    Add("flipped.enc", flipped);
    Add("xor.enc", Sample("containers/y-XorKey-100.enc"));
    Add("hex.enc", Sample("containers/x-Hex-101.enc"));
    Add("notes.txt", "plain words, no container");
    for (const char* language : {"[1033]", "[1036]"}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        // Taken anew for each language, after the language is set and before the tool runs.
        const auto before = Files();
        const ChildResult r = Run({"verify", "--password-fd", "3", "sealed.enc", "flipped.enc",
                                   "xor.enc", "hex.enc", "notes.txt"},
                                  std::string("Sample2024pass\n"));
        // Two of the five files, flipped.enc and notes.txt, are enough for status 1, while the
        // other three still get their lines.
        EXPECT_EQ(r.status, 1) << r.err;
        // Comparing the whole output also fixes the order, which is that of the arguments, and
        // rules out extra lines. Line is called inside the loop so that its texts are looked up
        // after UseLanguage.
        EXPECT_EQ(r.out, Line("sealed.enc", TextId::VerifiedWhole, "method", "Sealed") +
                             Line("flipped.enc", TextId::VerifyDamagedAt, "offset", "65649") +
                             Line("xor.enc", TextId::VerifiedHeader, "method", "XorKey") +
                             Line("hex.enc", TextId::VerifiedHeaderOnly, "method", "Hex") +
                             Line("notes.txt", TextId::VerifyNotAContainer));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(CliVerify, ExitStatusSaysWhetherEveryFileIsIntact)
{
    Add("a.enc", Sample("sealed/plain-1.enc"));
    Add("b.enc", Sample("containers/y-Aes128Cfb-101.enc"));
    Add("c.enc", Sample("containers/y-Shift3-0.enc"));
    // A null `password` means a run without --password-fd; `out` is the beginning that standard
    // output must have.
    struct Case {
        const char* password;
        std::vector<std::string> files;
        int status;
        std::string out;
    };
    // In the wrong password case c.enc stands between two files that fail, which shows that a
    // failure does not end the run and that Shift3 passes whatever the password is.
    const std::vector<Case> cases = {
        {"Sample2024pass\n",
         {"a.enc", "b.enc", "c.enc"},
         0,
         Line("a.enc", TextId::VerifiedWhole, "method", "Sealed") +
             Line("b.enc", TextId::VerifiedHeader, "method", "Aes128Cfb") +
             Line("c.enc", TextId::VerifiedHeaderOnly, "method", "Shift3")},
        // A file that needs no password is verified without one.
        {nullptr, {"c.enc"}, 0, Line("c.enc", TextId::VerifiedHeaderOnly, "method", "Shift3")},
        {"Wrong2024pass\n",
         {"a.enc", "c.enc", "b.enc"},
         1,
         Line("a.enc", TextId::VerifyWrongPassword) +
             Line("c.enc", TextId::VerifiedHeaderOnly, "method", "Shift3") +
             Line("b.enc", TextId::VerifyWrongPassword)},
        {"Sample2024pass\n",
         {"a.enc", "missing.enc"},
         1,
         Line("a.enc", TextId::VerifiedWhole, "method", "Sealed")},
        // A password the rules refuse ends the run before the file.
        {"short\n", {"a.enc", "c.enc"}, 2, ""},
    };
    // One snapshot serves all cases, so a file left behind by one case would also fail those after
    // it.
    const auto before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.front() + " " + (c.password ? c.password : "(no password)"));
        std::vector<std::string> args = {"verify"};
        if (c.password) args.insert(args.end(), {"--password-fd", "3"});
        args.insert(args.end(), c.files.begin(), c.files.end());
        // The null check has to come first, since building a std::string from a null pointer is
        // undefined.
        const ChildResult r = c.password ? Run(args, std::string(c.password)) : Run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Only the beginning is compared because the line for missing.enc ends in an error text
        // that the table does not spell out.
        EXPECT_THAT(r.out, ::testing::StartsWith(c.out));
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(CliVerify, AnUnreadableFileIsALineOfItsOwn)
{
    const ChildResult r = Run({"verify", "missing.enc"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.out, ::testing::StartsWith("missing.enc: Not verified: "));
    EXPECT_THAT(r.out, ::testing::HasSubstr("No such file or directory"));
    // The system's error text must not bring a line break of its own, or a reader counting one
    // line per file would go wrong.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

}  // namespace

// A name is written escaped even into a pipe: one holding a line break and
// a line of its own cannot add a line that passes for another file's.
TEST_F(CliVerify, ANameWithALineBreakStaysOnItsOwnLine)
{
    // Printed raw, this single name would show as two lines, the first claiming damage in a file
    // bad.enc that was never given.
    const std::string forged = "bad.enc: Damaged at byte 5\nok.enc";
    Add(forged, Sample("sealed/plain-1.enc"));
    const ChildResult r =
        Run({"verify", "--password-fd", "3", forged}, std::string("Sample2024pass\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    // The doubled backslash stands for two printed characters, a backslash and an n, in place of
    // the real line break in `forged`.
    EXPECT_EQ(r.out, Line("bad.enc: Damaged at byte 5\\nok.enc", TextId::VerifiedWhole, "method",
                          "Sealed"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}
