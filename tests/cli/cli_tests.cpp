// The command-line tool, run as a child process from a program directory of
// its own (a copy of the tool, config.ini set to English, the translation file).

#include "i18n/CTranslation.h"
#include "i18n/TextIds.h"
#include "sys/Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string Pattern(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 7;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads everything from `fd` and closes it.
std::string Drain(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

class Cli : public ::testing::Test {
protected:
    fs::path root;     // scratch directory
    fs::path program;  // the tool's copy in its program directory
    fs::path work;     // the files the tool works on

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "cli-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        const fs::path bin = root / "bin";
        work = root / "work";
        fs::create_directories(bin);
        fs::create_directories(work);
        const char* fromEnv = std::getenv("SEALER_CLI");
        const fs::path tool = fromEnv && *fromEnv ? fs::path(fromEnv) : fs::path(SEALER_CLI_PATH);
        program = bin / "morvane-sealer-cli";
        fs::copy_file(tool, program);
        const fs::path data = SEALER_SHIPPED_DATA_DIR;
        fs::copy_file(data / "MorvaneSealertrl.ini", bin / "MorvaneSealertrl.ini");
        // English, whatever the machine's language.
        std::string config = ReadFile(data / "config.ini");
        const auto at = config.find("Language\n");
        ASSERT_NE(at, std::string::npos);
        const auto valueEnd = config.find('\n', at + 9);
        config.replace(at + 9, valueEnd - (at + 9), "[1033]");
        WriteFile(bin / "config.ini", config);
        platform::SetProgramDirOverride(bin.string());
        catalogue.Load();
    }

    void TearDown() override
    {
        platform::SetProgramDirOverride("");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string Text(int number) const { return catalogue.GetText(number); }

    // Runs the tool with `args`; `password` (when given) is offered on descriptor 3.
    Result Run(const std::vector<std::string>& args, std::optional<std::string> password = std::nullopt)
    {
        int out[2], err[2], pass[2] = {-1, -1};
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        if (password) {
            EXPECT_EQ(::pipe(pass), 0);
            // Small enough for the pipe's buffer: written before the child starts.
            EXPECT_EQ(::write(pass[1], password->data(), password->size()),
                      static_cast<ssize_t>(password->size()));
            ::close(pass[1]);
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();  // no controlling terminal: a prompt cannot hang the test
            ::chdir(work.c_str());
            const int nul = ::open("/dev/null", O_RDONLY);
            ::dup2(nul, 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            if (password) ::dup2(pass[0], 3);
            for (int fd = 4; fd < 64; ++fd) ::close(fd);
            std::vector<char*> argv;
            std::string name = program.string();
            argv.push_back(name.data());
            std::vector<std::string> copies(args);
            for (auto& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(name.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        if (password) ::close(pass[0]);
        Result result;
        result.out = Drain(out[0]);
        result.err = Drain(err[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    fs::path Add(const std::string& name, const std::string& content)
    {
        WriteFile(work / name, content);
        return work / name;
    }

    // Every file in the work directory with its content.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(work)) files[e.path().filename().string()] = ReadFile(e.path());
        return files;
    }

    CTranslation catalogue;
};

TEST_F(Cli, RoundTripWithEveryWayOfNamingTheMethod)
{
    const char* methods[] = {nullptr, "Hex", "shift3", "SHIFT9", "3", "xornotkey", "5"};
    int seed = 0;
    for (const char* method : methods) {
        SCOPED_TRACE(method ? method : "(default)");
        const std::string first = Pattern(3000 + seed, seed);
        const std::string second = Pattern(17, seed + 100);
        Add("one.dat", first);
        Add("two.dat", second);
        std::vector<std::string> args = {"encrypt", "--password-fd", "3"};
        if (method) args.insert(args.end(), {"--method", method});
        args.insert(args.end(), {"one.dat", "two.dat"});
        Result r = Run(args, std::string("Secret42\n"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, Text(TextId::EncryptDone) + "\n");
        EXPECT_FALSE(fs::exists(work / "one.dat"));
        ASSERT_TRUE(fs::exists(work / "one.dat.enc"));

        r = Run({"decrypt", "--password-fd=3", "one.dat.enc", "two.dat.enc"}, std::string("Secret42"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, Text(TextId::DecryptDone) + "\n");
        EXPECT_EQ(ReadFile(work / "one.dat"), first);
        EXPECT_EQ(ReadFile(work / "two.dat"), second);
        EXPECT_FALSE(fs::exists(work / "one.dat.enc"));
        ++seed;
    }
}

TEST_F(Cli, DefaultMethodIsAes)
{
    Add("a", "abc");
    EXPECT_EQ(Run({"encrypt", "--password-fd", "3", "a"}, std::string("Secret42\r\n")).status, 0);
    EXPECT_EQ(ReadFile(work / "a.enc")[29], 5);
}

TEST_F(Cli, WrongPasswordKeepsContainerAndExitsOne)
{
    Add("a", "private");
    ASSERT_EQ(Run({"encrypt", "--password-fd", "3", "--method", "XorKey", "a"}, std::string("Secret42")).status, 0);
    const std::string sealed = ReadFile(work / "a.enc");
    const Result r = Run({"decrypt", "--password-fd", "3", "a.enc"}, std::string("Wrong9876"));
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(Text(TextId::PasswordRejected)));
    EXPECT_EQ(ReadFile(work / "a.enc"), sealed);
    EXPECT_FALSE(fs::exists(work / "a"));
}

TEST_F(Cli, RefusedPasswordExitsTwoAndTouchesNothing)
{
    Add("a", "one");
    Add("b", "two");
    const auto before = Files();
    const struct {
        const char* password;
        int text;  // the rule's message, or 0 for the length limit
    } cases[] = {
        {"abc12", TextId::PasswordTooShort},
        {"", TextId::PasswordTooShort},
        {"pass word", TextId::PasswordBadCharacter},
        {"Geheim\xC3\xA4\x31", TextId::PasswordBadCharacter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const Result r = Run({"encrypt", "--password-fd", "3", "a", "b"}, std::string(c.password) + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(Text(c.text)));
        EXPECT_EQ(Files(), before);
    }
    const Result tooLong = Run({"encrypt", "--password-fd", "3", "a", "b"}, std::string(128, 'x'));
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_THAT(tooLong.err, HasSubstr("127"));
    EXPECT_EQ(Files(), before);
}

TEST_F(Cli, WithoutTerminalOrDescriptorThePasswordIsRefused)
{
    Add("a", "one");
    const auto before = Files();
    const Result r = Run({"encrypt", "a"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("--password-fd"));
    EXPECT_EQ(Files(), before);
}

TEST_F(Cli, PasswordIsNotReadWhenNoFileNeedsOne)
{
    Add("a", "plain text");
    // Descriptor 3 is not open: reading it would fail.
    Result r = Run({"encrypt", "--method", "Shift9", "--password-fd", "3", "a"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Run({"decrypt", "--password-fd", "3", "a.enc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(work / "a"), "plain text");
}

TEST_F(Cli, ReportedFilesGiveExitOneAndTheRestIsDone)
{
    Add("notes.txt", "not a container");
    Add("b", "data");
    ASSERT_EQ(Run({"encrypt", "--method", "hex", "b"}).status, 0);
    const Result r = Run({"decrypt", "notes.txt", "b.enc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("notes.txt\n\n" + Text(TextId::NotAContainer)));
    EXPECT_EQ(ReadFile(work / "b"), "data");
    EXPECT_EQ(ReadFile(work / "notes.txt"), "not a container");
}

TEST_F(Cli, MissingFileStopsTheBatchWithItsReason)
{
    Add("b", "data");
    const Result r = Run({"encrypt", "--method", "1", "missing", "b"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("missing"));
    EXPECT_THAT(r.err, HasSubstr("No such file or directory"));
    EXPECT_EQ(ReadFile(work / "b"), "data");
}

TEST_F(Cli, QuietShowsNoClosingMessage)
{
    Add("a", "x");
    const Result r = Run({"encrypt", "--quiet", "--method", "Shift3", "a"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
}

TEST_F(Cli, UsageErrorsExitTwoAndTouchNothing)
{
    Add("a", "keep me");
    const auto before = Files();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"seal", "a"},
        {"encrypt"},
        {"encrypt", "--method"},
        {"encrypt", "--method", "Rot13", "a"},
        {"encrypt", "--method", "6", "a"},
        {"decrypt", "--method", "Hex", "a"},
        {"encrypt", "--password-fd", "x3", "a"},
        {"encrypt", "--password", "Secret42", "a"},
        {"encrypt", "--quiet=yes", "a"},
        {"encrypt", "a", "--help"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr("Usage:"));
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(Cli, DoubleDashEndsOptions)
{
    Add("-odd", "dash");
    const Result r = Run({"encrypt", "--method", "Shift3", "--", "-odd"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(work / "-odd.enc"));
}

TEST_F(Cli, HelpAndVersion)
{
    Result r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr("morvane-sealer-cli encrypt [--method NAME|NUMBER] [--password-fd N] [--force] [--quiet] FILE..."));
    EXPECT_THAT(r.out, HasSubstr("Aes128Cfb"));
    EXPECT_THAT(r.out, HasSubstr("Exit status"));
    r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr("morvane-sealer-cli "));
}

TEST_F(Cli, MissingCatalogueExitsTwoAndTouchesNothing)
{
    Add("a", "stay");
    fs::remove(program.parent_path() / "MorvaneSealertrl.ini");
    const auto before = Files();
    const Result r = Run({"encrypt", "--method", "Shift3", "a"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("MorvaneSealertrl.ini"));
    EXPECT_EQ(Files(), before);
}

}  // namespace
