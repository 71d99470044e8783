// The manual pages, as the build writes them, against the parsers they
// document: every option the tool or the window takes is there, and the
// pages name no other; they are clean roff.

#include "cli/CommandLine.h"
#include "support/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

using namespace sealer;

namespace {

const std::string kManDir = SEALER_MAN_DIR;

std::string Page(const std::string& name)
{
    return testsupport::ReadFile(kManDir + "/" + name);
}

// The options a reader sees: roff's escaped hyphens made plain, every word
// that begins with one or two hyphens and a letter.
std::set<std::string> OptionsNamed(const std::string& roff)
{
    const std::string text = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
    std::set<std::string> options;
    const std::regex option(R"((^|[\s\[(,|"])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2].str());
    return options;
}

// The part of a page under one heading.
std::string Section(const std::string& roff, const std::string& heading)
{
    const size_t at = roff.find(".SH " + heading + "\n");
    if (at == std::string::npos) return {};
    const size_t end = roff.find("\n.SH ", at + 1);
    return roff.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(ManualPageTest, TheToolsPageDocumentsExactlyTheOptionsTheParserTakes)
{
    const std::string page = Page("morvane-sealer-cli.1");
    std::set<std::string> accepted;
    for (const CliOption& option : CliOptions()) {
        accepted.insert(std::string(option.name));
        if (!option.shortName.empty()) accepted.insert(std::string(option.shortName));
    }
    EXPECT_EQ(OptionsNamed(Section(page, "OPTIONS")), accepted);
    // Elsewhere on the page too, an option is one the tool takes.
    for (const std::string& named : OptionsNamed(page))
        EXPECT_TRUE(accepted.count(named)) << named << " is no option of the tool";
}

TEST(ManualPageTest, TheToolsPageGivesItsExitStatusesAndMethods)
{
    const std::string page = Page("morvane-sealer-cli.1");
    const std::string exit = Section(page, "EXIT STATUS");
    std::vector<int> numbers;
    const std::regex number(R"(\b\d+\b)");
    for (auto it = std::sregex_iterator(exit.begin(), exit.end(), number);
         it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoi(it->str()));
    EXPECT_EQ(numbers, (std::vector<int>{kExitAllDone, kExitSomeKept, kExitUsage}));
    const std::string methods = Section(page, "METHODS");
    for (int number = 0; number < kCipherMethodCount; ++number) {
        const CipherMethod method = static_cast<CipherMethod>(number);
        EXPECT_THAT(methods, testing::HasSubstr(".BR " + std::string(MethodName(method)) + " \" (" +
                                                std::to_string(number) + ","));
    }
}

TEST(ManualPageTest, EveryPageIsCleanRoff)
{
    for (const char* name : {"morvane-sealer.1", "morvane-sealer-cli.1"}) {
        const std::string command = "groff -man -ww -z '" + kManDir + "/" + name + "' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string warnings;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) warnings += buffer;
        const int status = ::pclose(pipe);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "no groff here";
        EXPECT_EQ(warnings, "") << name;
        EXPECT_THAT(Page(name), Not(testing::HasSubstr("{{"))) << name;
    }
}

}  // namespace
