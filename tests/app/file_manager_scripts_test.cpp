// The scripts that give GNOME Files its "Encrypt with ..." and "Decrypt with
// ..." entries: what they run with the files the file manager hands them, and
// that installing and removing them touch nothing but the program's own.

#include "GuiTestSupport.h"
#include "app/FileManagerScripts.h"
#include "i18n/TextIds.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sealer;
namespace fs = std::filesystem;

namespace {

const std::vector<FileManagerScript> kEnglish = {{"Encrypt with Morvane Sealer", "--encrypt"},
                                                 {"Decrypt with Morvane Sealer", "--decrypt"}};

class FileManagerScriptsTest : public testing::Test {
protected:
    // A stand-in for the program that writes each argument it gets, followed
    // by a NUL, to a file beside it.
    std::string Stub(const std::string& name)
    {
        const std::string path = m_dir.File(name);
        testsupport::WriteFile(path,
                               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                   m_dir.File("argv") + "'\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // Runs a script as the file manager does: in the folder of the files, with
    // their names as the arguments.
    std::vector<std::string> Run(const std::string& script, const std::vector<std::string>& args)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(m_dir.Path().c_str()) != 0) ::_exit(126);
            std::vector<char*> argv{const_cast<char*>(script.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(script.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script;
        std::vector<std::string> got;
        const std::string all = testsupport::ReadFile(m_dir.File("argv"));
        for (size_t at = 0; at < all.size();) {
            const size_t end = all.find('\0', at);
            got.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return got;
    }
    std::vector<std::string> Names(const std::string& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir m_dir;
};

TEST_F(FileManagerScriptsTest, EachScriptStartsTheProgramWithItsDirectionAndTheFilesAsGiven)
{
    // The program's own path may hold anything a shell would take apart.
    const std::string program = Stub("it's a $program `x`");
    const std::string scripts = m_dir.File("data/nautilus/scripts");
    ASSERT_TRUE(InstallFileManagerScripts(scripts, program, kEnglish));
    EXPECT_EQ(Names(scripts), (std::vector<std::string>{"Decrypt with Morvane Sealer",
                                                        "Encrypt with Morvane Sealer"}));
    const std::vector<std::string> files = {"a b.txt", "it's", "$HOME", "-n", "caf\xFF\n.enc", ""};
    for (const FileManagerScript& script : kEnglish) {
        const std::string path = scripts + "/" + script.name;
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
        std::vector<std::string> expected{script.option};
        expected.insert(expected.end(), files.begin(), files.end());
        EXPECT_EQ(Run(path, files), expected) << script.name;
    }
}

TEST_F(FileManagerScriptsTest, AnotherLanguageReplacesTheScriptsAndRemovalTakesOnlyOurs)
{
    const std::string program = Stub("program");
    const std::string scripts = m_dir.File("scripts");
    fs::create_directory(scripts);
    testsupport::WriteFile(scripts + "/My own script", "#!/bin/sh\necho mine\n");
    ASSERT_TRUE(InstallFileManagerScripts(scripts, program, kEnglish));
    ASSERT_TRUE(
        InstallFileManagerScripts(scripts, program,
                                  {{"Mit Morvane Sealer verschl\xC3\xBCsseln", "--encrypt"},
                                   {"Mit Morvane Sealer entschl\xC3\xBCsseln", "--decrypt"}}));
    EXPECT_EQ(Names(scripts), (std::vector<std::string>{"Mit Morvane Sealer entschl\xC3\xBCsseln",
                                                        "Mit Morvane Sealer verschl\xC3\xBCsseln",
                                                        "My own script"}));
    ASSERT_TRUE(RemoveFileManagerScripts(scripts));
    EXPECT_EQ(Names(scripts), (std::vector<std::string>{"My own script"}));
    EXPECT_EQ(testsupport::ReadFile(scripts + "/My own script"), "#!/bin/sh\necho mine\n");
    // Nothing to remove, or no folder at all: done.
    EXPECT_TRUE(RemoveFileManagerScripts(scripts));
    EXPECT_TRUE(RemoveFileManagerScripts(m_dir.File("none")));
}

TEST_F(FileManagerScriptsTest, AFileOfTheUsersUnderAScriptsNameIsKeptAndNamed)
{
    const std::string scripts = m_dir.File("scripts");
    fs::create_directory(scripts);
    const std::string theirs = scripts + "/Decrypt with Morvane Sealer";
    testsupport::WriteFile(theirs, "their own");
    const Status status = InstallFileManagerScripts(scripts, Stub("program"), kEnglish);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Path(), theirs);
    EXPECT_EQ(status.Errno(), EEXIST);
    EXPECT_EQ(testsupport::ReadFile(theirs), "their own");
    EXPECT_EQ(Names(scripts), (std::vector<std::string>{"Decrypt with Morvane Sealer"}));
}

// Only what the program wrote is its own. A script of the user's that merely
// carries the program's mark line (a copy of the Encrypt script the user
// changed and renamed, or one that quotes the line) survives installing in
// another language and removing.
TEST_F(FileManagerScriptsTest, AUsersScriptThatCarriesTheMarkLineIsKept)
{
    const std::string program = Stub("program");
    const std::string scripts = m_dir.File("scripts");
    ASSERT_TRUE(InstallFileManagerScripts(scripts, program, kEnglish));
    const std::string mark = kScriptMark;
    struct Theirs {
        std::string name;
        std::string content;
    };
    const Theirs theirs[] = {
        {"Seal to USB stick",
         "#!/bin/sh\n" + mark +
             "\n# Remove with: morvane-sealer --remove-file-manager-scripts\n"
             "cp \"$@\" /media/usb/ && exec morvane-sealer --encrypt \"$@\"\n"},
        {"My helper", "#!/bin/sh\n# written after the line\n" + mark + "\necho mine\n"},
    };
    for (const Theirs& script : theirs)
        testsupport::WriteFile(scripts + "/" + script.name, script.content);

    ASSERT_TRUE(
        InstallFileManagerScripts(scripts, program,
                                  {{"Mit Morvane Sealer verschl\xC3\xBCsseln", "--encrypt"},
                                   {"Mit Morvane Sealer entschl\xC3\xBCsseln", "--decrypt"}}));
    ASSERT_TRUE(RemoveFileManagerScripts(scripts));
    EXPECT_EQ(Names(scripts), (std::vector<std::string>{"My helper", "Seal to USB stick"}));
    for (const Theirs& script : theirs) {
        if (!fs::exists(scripts + "/" + script.name)) continue;
        EXPECT_EQ(testsupport::ReadFile(scripts + "/" + script.name), script.content)
            << script.name;
    }
}

// The command itself: the names and the message in the configured language,
// in the data folder the desktop uses.
TEST_F(FileManagerScriptsTest, TheCommandSpeaksTheUsersLanguage)
{
    TempProgramDir program("[1031]");
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_DATA_HOME", m_dir.Path().c_str(), 1);
    const std::string scripts = m_dir.File("nautilus/scripts");

    testing::internal::CaptureStdout();
    EXPECT_EQ(RunFileManagerScriptsCommand(true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Die Skripte f\xC3\xBCr die Dateiverwaltung sind in " + scripts + " installiert.\n");
    EXPECT_EQ(Names(scripts),
              (std::vector<std::string>{"Mit Morvane Sealer entschl\xC3\xBCsseln",
                                        "Mit Morvane Sealer verschl\xC3\xBCsseln"}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunFileManagerScriptsCommand(false), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Names(scripts).empty());

    // A folder that cannot be made: the reason, and status 1.
    testsupport::WriteFile(m_dir.File("nautilus-file"), "");
    ::setenv("XDG_DATA_HOME", m_dir.File("nautilus-file").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunFileManagerScriptsCommand(true), 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::StartsWith(
                    "Die Skripte f\xC3\xBCr die Dateiverwaltung k\xC3\xB6nnen nicht in " +
                    m_dir.File("nautilus-file") + "/nautilus/scripts installiert werden:\n"));
    if (before)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
