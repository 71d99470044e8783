// Every message of a failure speaks the chosen language: the same failures run
// through the command-line tool (the real binary, its config.ini choosing each
// shipped section) and through the reports the window formats, and every
// message must be made of that section's texts only, with every placeholder
// filled.
#include "ProofTool.h"
#include "batch_support.h"

#include "engine/CipherMethod.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/Status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

// The file is looked up beside the command-line binary, so the test reads what is delivered with
// the tool.
const fs::path kTranslationFile = fs::path(SEALER_CLI_PATH).parent_path() / "MorvaneSealertrl.ini";

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The shipped translation file, read on its own terms: each section's
// records by number.
using Section = std::map<int, std::string>;

// Turns the file into section tag, then text by number. With the header "[1033]" current, a line
// made of "00012", one separator character and "Text" is stored as number 12 with "Text". Lines
// outside a section, lines that do not start with a digit and records with nothing after the
// separator are passed over.
std::map<std::string, Section> ShippedSections()
{
    std::map<std::string, Section> sections;
    std::istringstream in(ReadFile(kTranslationFile));
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        if (line == "[EOL]") {
            // After the end mark no section is current, so whatever follows is ignored until the
            // next header.
            current = nullptr;
        } else if (line.size() == 6 && line[0] == '[' && line[5] == ']') {
            // A header is exactly six characters, brackets included. The pointer stays valid while
            // more sections are added, because a std::map does not move its elements. A repeated
            // header would go on filling the same section.
            current = &sections[line];
        } else if (current && line.size() > 6 &&
                   std::isdigit(static_cast<unsigned char>(line[0]))) {
            (*current)[std::stoi(line.substr(0, 5))] = line.substr(6);
        }
    }
    return sections;
}

// The fixed parts of a text, between its placeholders, that are long enough
// to belong to one language.
std::vector<std::string> Fragments(const std::string& text, size_t minLength)
{
    static const std::regex placeholder(R"(\{[a-z]+\})");
    std::vector<std::string> parts;
    // The submatch index -1 makes the iterator yield the stretches between the matches instead of
    // the placeholders themselves.
    for (std::sregex_token_iterator it(text.begin(), text.end(), placeholder, -1), end; it != end;
         ++it) {
        std::string part = *it;
        const auto first = part.find_first_not_of(" \n");
        const auto last = part.find_last_not_of(" \n");
        // A part of nothing but spaces and line breaks is dropped. It would otherwise be trimmed
        // to an empty string, which is found in every message.
        if (first == std::string::npos) continue;
        part = part.substr(first, last - first + 1);
        // The length is counted in bytes, so letters that take several bytes reach the minimum
        // sooner.
        if (part.size() >= minLength) parts.push_back(part);
    }
    return parts;
}

// Checks that `shown` is made of `tag`'s texts: the texts `expected` appear
// in it, no text of another section that this one lacks does, and nothing is
// left unfilled.
class LanguageCheck {
public:
    // Collects once, for one section, the wording that would betray another. A tag that is not in
    // the map makes at() throw.
    LanguageCheck(const std::map<std::string, Section>& sections, const std::string& tag)
        : m_section(sections.at(tag)), m_tag(tag)
    {
        for (const auto& [otherTag, other] : sections) {
            if (otherTag == tag) continue;
            for (const auto& [number, text] : other) {
                if (number == 2 || number == 3) continue;  // the language's names
                // Ten bytes is the lower limit because short words can be the same in several
                // languages. A part that also occurs anywhere in this section's texts proves
                // nothing and is left out.
                for (const std::string& part : Fragments(text, 10))
                    if (!InSection(part)) m_foreign.push_back(part);
            }
        }
    }

    // Both directions are needed: the expected texts show that the right message came, and the
    // foreign parts show that nothing from another section is mixed into it.
    void Expect(const std::string& shown, const std::vector<int>& expected,
                const std::string& what) const
    {
        SCOPED_TRACE(m_tag + " " + what + ":\n" + shown);
        for (int number : expected) {
            // A number that the section lacks ends the whole check here, since ASSERT_TRUE returns
            // from the function.
            ASSERT_TRUE(m_section.count(number)) << number;
            // With a minimum length of 1 even a lone punctuation mark between two placeholders
            // must appear. The order of the parts is not checked.
            for (const std::string& part : Fragments(m_section.at(number), 1))
                EXPECT_NE(shown.find(part), std::string::npos) << "text " << number << ": " << part;
        }
        for (const std::string& part : m_foreign)
            EXPECT_EQ(shown.find(part), std::string::npos) << "another section's text: " << part;
        // A "#" followed by digits is the form in which Text() returns a number the section does
        // not have, so a gap in the translation shows up here.
        EXPECT_FALSE(std::regex_search(shown, std::regex("#[0-9]+"))) << "a missing text";
        // Any brace counts as unfilled, so the paths and details used in these tests must not
        // contain one.
        EXPECT_EQ(shown.find('{'), std::string::npos) << "an unfilled placeholder";
    }

    // Serves as the text source for ReportMessage and StatusReason. A missing number gives a
    // visible mark such as "#12" instead of an exception, and Expect then fails on that mark.
    std::string Text(int number) const
    {
        const auto it = m_section.find(number);
        return it == m_section.end() ? "#" + std::to_string(number) : it->second;
    }

private:
    bool InSection(const std::string& part) const
    {
        for (const auto& [number, text] : m_section)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }

    // This is a reference into the caller's map, so the sections must outlive the check and stay
    // unchanged.
    const Section& m_section;
    std::string m_tag;
    std::vector<std::string> m_foreign;
};

// Sets the "Language" value of the config.ini in `dir`.
void ChooseLanguage(const fs::path& dir, const std::string& tag)
{
    // The existing file is read and written back with the new tag, so a config.ini must already be
    // in the directory.
    WriteFile(dir / "config.ini", testsupport::WithLanguage(ReadFile(dir / "config.ini"), tag));
}

// Leaving the password out means that none is set, which is not the same as an empty one. The test
// for the missing terminal depends on this.
ToolRun Options(std::vector<std::string> args, std::optional<std::string> password = {})
{
    ToolRun options;
    options.args = std::move(args);
    options.password = std::move(password);
    return options;
}

// Each test gets its own copy of the tool and an empty work directory. Choosing a language
// therefore edits the copy's config.ini and never the one beside the built binary.
class LanguageProof : public testing::Test {
protected:
    void SetUp() override
    {
        m_sections = ShippedSections();
        // The tests loop over the sections, so an empty or badly parsed file would let them pass
        // without checking anything. This minimum prevents that.
        ASSERT_GE(m_sections.size(), 8u);
        fs::create_directory(m_tmp.Path() / "program");
        m_tool = CopyToolInto(m_tmp.Path() / "program");
        m_work = m_tmp.Path() / "work";
        fs::create_directory(m_work);
    }

    // Runs the tool with `tag` chosen; returns what it wrote to standard error.
    std::string Run(const std::string& tag, ToolRun options, int expectedStatus)
    {
        // The language is written before the tool starts, so every call chooses it afresh and does
        // not depend on the call before.
        ChooseLanguage(fs::path(m_tool).parent_path(), tag);
        options.program = m_tool;
        options.messagesPath = (m_tmp.Path() / "messages").string();
        // Messages of an earlier run must not be taken for this one's. Removing a file that does
        // not exist is no error, so the first run needs no special case.
        fs::remove(options.messagesPath);
        // A wrong status is recorded without stopping, so the messages are still returned and the
        // caller's checks can show what was said.
        EXPECT_EQ(RunTool(options), expectedStatus) << tag;
        return ReadFile(options.messagesPath);
    }

    std::string Path(const std::string& name) const { return (m_work / name).string(); }

    TempDir m_tmp;
    std::map<std::string, Section> m_sections;
    std::string m_tool;
    fs::path m_work;
};

TEST_F(LanguageProof, TheToolsMessagesComeFromTheChosenSection)
{
    // Containers made once, in English: one sealed and then damaged, one whose
    // password the runs below do not know.
    WriteFile(Path("damaged"), std::string(3000, 'd'));
    WriteFile(Path("foreign"), std::string(3000, 'f'));
    // A successful quiet run must write nothing at all to standard error, hence the comparison
    // with an empty string.
    ASSERT_EQ(Run("[1033]", Options({"encrypt", "--quiet", Path("damaged")}, "secret1"), 0), "");
    ASSERT_EQ(
        Run("[1033]",
            Options({"encrypt", "--quiet", "--method", "Aes128Cfb", Path("foreign")}, "other12"),
            0),
        "");
    std::string sealed = ReadFile(Path("damaged.enc"));
    // Flipping all bits of a byte is certain to change it, whatever its value was. The middle of
    // the container is hit, and its length stays the same.
    sealed[sealed.size() / 2] ^= 0xFF;
    WriteFile(Path("damaged.enc"), sealed);
    fs::create_directory(Path("folder"));
    // A name of 252 bytes is still allowed, but with ".enc" it grows to 256, one more than the
    // usual Linux limit of 255.
    const std::string longName = std::string(252, 'n');
    WriteFile(Path(longName), "x");
    WriteFile(Path("victim"), "v");

    // The same files serve every language, so each failing run has to leave them as they were for
    // the next round.
    for (const auto& [tag, section] : m_sections) {
        const LanguageCheck check(m_sections, tag);
        const std::string locale = LocaleForSection(tag);

        // One run covers two failures: the password fits the first container, which is damaged,
        // while the second was made with "other12".
        check.Expect(
            Run(tag, Options({"decrypt", Path("damaged.enc"), Path("foreign.enc")}, "secret1"), 1),
            {TextId::ReportDamaged, TextId::PasswordRejected}, "damaged, wrong password");

        // A missing file stops the batch, so it comes last.
        check.Expect(Run(tag,
                         Options({"encrypt", "--method", "Hex", Path("folder"), Path(longName),
                                  Path("missing")}),
                         1),
                     {TextId::ReportNotRegular, TextId::KindDirectory, TextId::ReportNameTooLong,
                      TextId::ReportFileError},
                     "directory, long name, missing");
        // The missing file is run once more by itself, so that the system's own words for ENOENT
        // are looked for in a message about nothing else.
        const std::string missing =
            Run(tag, Options({"encrypt", "--method", "Hex", Path("missing")}), 1);
        EXPECT_NE(missing.find(LocalizedSystemError(ENOENT, locale)), std::string::npos)
            << tag << missing;

        // From here on the runs are expected to end with status 2, not 1: the password cannot be
        // had or used, so no file is the cause.
        check.Expect(
            Run(tag,
                Options({"encrypt", "--method", "XorKey", Path("victim")}, std::string(200, 'p')),
                2),
            {TextId::CliPasswordTooLong}, "password too long");
        // Nothing is passed to the tool as descriptor 9, so the number given on the command line
        // refers to a descriptor that is not open.
        check.Expect(
            Run(tag,
                Options({"encrypt", "--method", "XorKey", "--password-fd", "9", Path("victim")}),
                2),
            {TextId::CliPasswordFromFd, TextId::CliReasonNotOpen}, "descriptor not open");
        // No password is set for this run, and with no terminal the tool has nowhere to ask for
        // one.
        check.Expect(Run(tag, Options({"decrypt", Path("foreign.enc")}), 2),
                     {TextId::CliNoTerminal}, "no terminal");
    }
    // Nothing was lost along the way.
    EXPECT_TRUE(fs::exists(Path("damaged.enc")));
    EXPECT_TRUE(fs::exists(Path("foreign.enc")));
    EXPECT_TRUE(fs::exists(Path(longName)));
    // The victim was named in two refused runs per language and must still hold its single
    // original byte.
    EXPECT_EQ(ReadFile(Path("victim")), "v");
}

// The window formats the batches' reports with ReportMessage; the reports of
// the same failures, and of a full disk, read in every section.
TEST_F(LanguageProof, TheWindowsReportsComeFromTheChosenSection)
{
    using namespace batchtest;
    // Ties a report to the text numbers that its message must contain. The reports are gathered
    // once and formatted later in each language.
    struct Case {
        const char* what;
        std::vector<int> expected;
        BatchReport report;
    };
    std::vector<Case> cases;
    // Takes the first report with the wanted code. If there is none, the test is marked as failed,
    // and an empty report lets the remaining cases go on.
    auto reportOf = [](ScriptedFrontEnd& ui, ReportCode code) {
        for (const BatchReport& report : ui.reports)
            if (report.code == code) return report;
        ADD_FAILURE() << "no report " << CodeName(code);
        return BatchReport{};
    };

    {
        ScriptedFrontEnd ui;
        fs::create_directory(Path("folder"));
        WriteFile(Path(std::string(252, 'n')), "x");
        // The missing file is last in the list, after the two rows whose reports are also needed.
        ui.rows = {Path("folder"), Path(std::string(252, 'n')), Path("missing")};
        Encrypt(ui, CipherMethod::Hex);
        cases.push_back({"directory",
                         {TextId::ReportNotRegular, TextId::KindDirectory},
                         reportOf(ui, ReportCode::NotRegularFile)});
        cases.push_back(
            {"long name", {TextId::ReportNameTooLong}, reportOf(ui, ReportCode::NameTooLong)});
        cases.push_back(
            {"missing", {TextId::ReportFileError}, reportOf(ui, ReportCode::FileError)});
    }
    {
        WriteFile(Path("plain"), std::string(3000, 'p'));
        ScriptedFrontEnd ui;
        ui.rows = {Path("plain")};
        ui.passwords = {"secret1"};
        Encrypt(ui, CipherMethod::Aes128Cfb);
        ScriptedFrontEnd wrong;
        wrong.rows = {Path("plain.enc")};
        // The container was made with "secret1", so this password must be refused.
        wrong.passwords = {"wrong12"};
        Decrypt(wrong);
        cases.push_back({"wrong password",
                         {TextId::PasswordRejected},
                         reportOf(wrong, ReportCode::PasswordRejected)});
    }
    {
        WriteFile(Path("sealed"), std::string(3000, 's'));
        ScriptedFrontEnd ui;
        ui.rows = {Path("sealed")};
        ui.passwords = {"secret1"};
        Encrypt(ui, CipherMethod::Sealed);
        std::string bytes = ReadFile(Path("sealed.enc"));
        // As in the test of the tool, one byte in the middle is inverted, so the container keeps
        // its length but not its content.
        bytes[bytes.size() / 2] ^= 0xFF;
        WriteFile(Path("sealed.enc"), bytes);
        ScriptedFrontEnd damaged;
        damaged.rows = {Path("sealed.enc")};
        damaged.passwords = {"secret1"};
        Decrypt(damaged);
        cases.push_back(
            {"damaged", {TextId::ReportDamaged}, reportOf(damaged, ReportCode::Damaged)});
    }
    {
        WriteFile(Path("big"), std::string(100000, 'b'));
        FaultyFileSystem full;
        // The full disk is simulated: the allowance of 4096 is far below the 100,000 bytes of the
        // file, so writing fails with ENOSPC partway through.
        full.writeError = ENOSPC;
        full.writeAllowance = 4096;
        ScriptedFrontEnd ui;
        ui.rows = {Path("big")};
        Encrypt(ui, CipherMethod::Hex, &full);
        cases.push_back({"disk full",
                         {TextId::ReportFileError, TextId::ActionWrite},
                         reportOf(ui, ReportCode::FileError)});
    }

    // No batch runs again here. The same reports are only formatted anew, which works because the
    // section's texts and the locale are handed in at this point.
    for (const auto& [tag, section] : m_sections) {
        const LanguageCheck check(m_sections, tag);
        const std::string locale = LocaleForSection(tag);
        const TextLookup text = [&](int number) { return check.Text(number); };
        for (const Case& c : cases) {
            // The last argument would change how a path is displayed; here it returns the path as
            // it is.
            const std::string shown =
                ReportMessage(c.report, text, locale, [](const std::string& path) { return path; });
            check.Expect(shown, c.expected, c.what);
            // File errors also carry an errno, ENOENT for the missing file and ENOSPC for the full
            // disk, and its description must be in the chosen language too.
            if (c.report.code == ReportCode::FileError) {
                EXPECT_NE(shown.find(LocalizedSystemError(c.report.status.Errno(), locale)),
                          std::string::npos)
                    << tag << " " << c.what;
            }
        }
    }
}

// The reasons why config.ini or the translation file cannot be used, as the
// window shows them once a catalogue is loaded.
TEST_F(LanguageProof, DataFileReasonsComeFromTheChosenSection)
{
    using Cause = Status::Reason;
    // The operation and the path are the same for each failure, so the cases differ only in cause
    // and detail.
    auto failure = [](Cause cause, std::string detail = {}) {
        return Status::Failure(Status::Op::Read, "f", cause, std::move(detail));
    };
    struct Case {
        Status error;
        std::vector<int> expected;
    };
    // The first case is a plain system error. It has no text number of its own, so its list is
    // empty and its wording is compared separately in the loop.
    const Case cases[] = {
        {Status::Error(Status::Op::Read, "f", ENOENT), {}},
        {failure(Cause::NotRegular), {TextId::ReasonNotRegular}},
        {failure(Cause::NamedPipe), {TextId::ReasonNotRegularKind, TextId::KindFifo}},
        {failure(Cause::Socket), {TextId::ReasonNotRegularKind, TextId::KindSocket}},
        {failure(Cause::Device), {TextId::ReasonNotRegularKind, TextId::KindDevice}},
        {failure(Cause::TooLarge, "16"), {TextId::ReasonLargerThan}},
        {failure(Cause::Utf16), {TextId::ReasonUtf16}},
        {failure(Cause::NotText), {TextId::ReasonNotText}},
        {failure(Cause::Empty), {TextId::ReasonEmpty}},
        {failure(Cause::NoProductId), {TextId::ReasonNoProductId}},
        {failure(Cause::NoSection, "[1049]"), {TextId::ReasonNoSection}},
        {failure(Cause::NoSectionNorFallback, "[1049]"), {TextId::ReasonNoSectionNorFallback}},
        {failure(Cause::NotReplaced), {TextId::ReasonNotReplaced}},
        {failure(Cause::KeyWithoutValue, "Language"), {TextId::ReasonKeyWithoutValue}},
    };
    for (const auto& [tag, section] : m_sections) {
        const LanguageCheck check(m_sections, tag);
        const std::string locale = LocaleForSection(tag);
        const TextLookup text = [&](int number) { return check.Text(number); };
        for (const Case& c : cases) {
            const std::string shown = StatusReason(c.error, text, locale);
            check.Expect(shown, c.expected, c.error.ReasonText());
            // Here the reason must be exactly the system's description, with nothing added around
            // it.
            if (c.error.Why() == Cause::System) {
                EXPECT_EQ(shown, LocalizedSystemError(ENOENT, locale));
            }
            // A detail such as "16" or "[1049]" fills a placeholder, so it must appear literally
            // in every language.
            if (!c.error.Detail().empty()) {
                EXPECT_NE(shown.find(c.error.Detail()), std::string::npos) << tag << shown;
            }
        }
    }
}

}  // namespace
