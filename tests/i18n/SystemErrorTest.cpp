// The system's reasons in the user's language: whole letters, and from
// another country's locale of the language where the main one is missing.

#include "i18n/ReportText.h"
#include "support/Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

// Locales built for the test alone into a directory of its own, which the C
// library reads instead of the installed ones (LOCPATH).
class SystemErrorTest : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;

    // Builds the locale `name` (as "pl_PL") in UTF-8; false where this
    // machine cannot.
    bool Build(const std::string& name) const
    {
        const std::string command = "localedef -i " + name + " -f UTF-8 '" +
                                    m_dir.File(name + ".UTF-8") + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 && fs::exists(m_dir.File(name + ".UTF-8"));
    }
};

TEST_F(SystemErrorTest, ReasonsKeepTheirLettersAndComeFromAnotherCountryWhereNeeded)
{
    const struct {
        const char* built;    // the only locale of the language there is
        const char* asked;    // the locale the section names
        const char* catalog;  // the C library's translations of the language
        const char* expected;
    } cases[] = {
        {"pl_PL", "pl_PL.UTF-8", "pl", "Za długa nazwa pliku"},
        {"pt_BR", "pt_BR.UTF-8", "pt_BR", "Nome de arquivo muito longo"},
        {"de_AT", "de_DE.UTF-8", "de", "Der Dateiname ist zu lang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string catalog =
            std::string("/usr/share/locale/") + c.catalog + "/LC_MESSAGES/libc.mo";
        if (!fs::exists(catalog)) {
            std::cout << "skipped " << c.asked << ": no " << catalog << "\n";
            continue;
        }
        if (!Build(c.built)) GTEST_SKIP() << "localedef cannot build " << c.built << " here";
    }
    testsupport::EnvScope locales{"LOCPATH", m_dir.Path().c_str()};
    // A session's list comes before any locale; the programs replace it with
    // their own language's (the command-line tests show that).
    testsupport::EnvScope language{"LANGUAGE", nullptr};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string catalog =
            std::string("/usr/share/locale/") + c.catalog + "/LC_MESSAGES/libc.mo";
        if (!fs::exists(catalog)) continue;
        EXPECT_EQ(LocalizedSystemError(ENAMETOOLONG, c.asked), c.expected);
    }
    // A language without any locale here speaks English.
    EXPECT_EQ(LocalizedSystemError(ENAMETOOLONG, "nl_NL.UTF-8"), "File name too long");
}

}  // namespace
