#pragma once
// The command-line tool run as a child process from a program directory of
// its own (a copy of the tool, config.ini set to English, the translation
// file), on pipes or on a pseudo-terminal.

#include "i18n/CTranslation.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace sealer;

using testsupport::ChildProcess;
using testsupport::ChildResult;
using testsupport::Pattern;
using testsupport::ReadFile;
using testsupport::WriteFile;

class Cli : public ::testing::Test {
protected:
    std::filesystem::path program;  // the tool's copy in its program directory
    std::filesystem::path work;     // the files the tool works on

    void SetUp() override;
    void TearDown() override;

    std::string Text(int number) const { return catalogue.GetText(number); }
    // Sets the language of the tool's config.ini ("[1031]") and loads its texts.
    void UseLanguage(const std::string& section);

    // Runs the tool on pipes with `args`; `password` (when given) is offered on
    // descriptor 3.
    ChildResult Run(const std::vector<std::string>& args,
                    std::optional<std::string> password = std::nullopt);
    // The same with `newPassword` offered on descriptor 4 too.
    ChildResult Run(const std::vector<std::string>& args, std::optional<std::string> password,
                    std::string newPassword);
    // Runs the tool on pipes with `args` and `fd3` as its descriptor 3.
    ChildResult RunWithDescriptor3(const std::vector<std::string>& args, int fd3);
    // The tool with `args` on a pseudo-terminal that is its controlling
    // terminal, as when a person runs it: ChildProcess run(OnTerminal(args)).
    testsupport::ChildOptions OnTerminal(const std::vector<std::string>& args) const;

    std::filesystem::path Add(const std::string& name, const std::string& content);

    // Every file in the work directory with its content.
    std::map<std::string, std::string> Files() const { return testsupport::Snapshot(work); }

    CTranslation catalogue;

private:
    testsupport::ChildOptions Options(const std::vector<std::string>& args) const;

    testsupport::TempDir m_root;
};
