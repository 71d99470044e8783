/*
 * Builds a throwaway program directory and runs the tool from it as a child process. SetUp lays
 * out two sibling directories under m_root: bin, with the tool and its two ini files, and work,
 * where the tests put their files. The catalogue held here is loaded after the same config.ini has
 * been rewritten, so Text() gives the wording the child is expected to print. The Run variants and
 * OnTerminal start from Options and differ in what they put on descriptors 3 and 4 or in the kind
 * of output.
 */
#include "CliFixture.h"

#include "sys/Platform.h"

#include <cstdlib>

using namespace sealer;

namespace fs = std::filesystem;

void Cli::SetUp()
{
    const fs::path bin = m_root.Path() / "bin";
    work = m_root.Path() / "work";
    fs::create_directories(bin);
    fs::create_directories(work);
    const char* fromEnv = std::getenv("SEALER_CLI");
    // An empty SEALER_CLI counts as unset; the path built into the test is used then.
    const fs::path tool = fromEnv && *fromEnv ? fs::path(fromEnv) : fs::path(SEALER_CLI_PATH);
    program = bin / "morvane-sealer-cli";
    fs::copy_file(tool, program);
    const fs::path data = SEALER_SHIPPED_DATA_DIR;
    fs::copy_file(data / "MorvaneSealertrl.ini", bin / "MorvaneSealertrl.ini");
    fs::copy_file(data / "config.ini", bin / "config.ini");
    // Has to come before UseLanguage, whose Load() is to find the files in bin.
    platform::SetProgramDirOverride(bin.string());
    // English, whatever the machine's language.
    UseLanguage("[1033]");
}

void Cli::UseLanguage(const std::string& section)
{
    const fs::path path = program.parent_path() / "config.ini";
    WriteFile(path, testsupport::WithLanguage(ReadFile(path), section));
    // A failed ASSERT ends UseLanguage alone, not the test that called it.
    ASSERT_TRUE(catalogue.Load());
}

void Cli::TearDown()
{
    platform::SetProgramDirOverride("");
}

testsupport::ChildOptions Cli::Options(const std::vector<std::string>& args) const
{
    testsupport::ChildOptions options;
    options.program = program;
    options.args = args;
    options.workDir = work;
    return options;
}

ChildResult Cli::Run(const std::vector<std::string>& args, std::optional<std::string> password)
{
    testsupport::ChildOptions options = Options(args);
    options.input3 = std::move(password);
    return testsupport::RunChild(options);
}

ChildResult Cli::Run(const std::vector<std::string>& args, std::optional<std::string> password,
                     std::string newPassword)
{
    testsupport::ChildOptions options = Options(args);
    options.input3 = std::move(password);
    options.input4 = std::move(newPassword);
    return testsupport::RunChild(options);
}

ChildResult Cli::RunWithDescriptor3(const std::vector<std::string>& args, int fd3)
{
    testsupport::ChildOptions options = Options(args);
    options.descriptor3 = fd3;
    return testsupport::RunChild(options);
}

testsupport::ChildOptions Cli::OnTerminal(const std::vector<std::string>& args) const
{
    testsupport::ChildOptions options = Options(args);
    options.output = testsupport::ChildOptions::Output::Terminal;
    return options;
}

fs::path Cli::Add(const std::string& name, const std::string& content)
{
    WriteFile(work / name, content);
    return work / name;
}
