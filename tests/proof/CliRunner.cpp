/*
 * Runs the command-line tool through fork and execv and supplies the file helpers that tests use
 * to judge what it left on disk. StartCli prepares arguments, password pipe and user lookup in the
 * parent, so that the child only rewires descriptors, drops rights and executes. Its process id
 * must go to WaitCli once, which reaps the child and folds exit status and signal into one int;
 * between the two calls a test may kill the process. DecryptContainer works in-process with the
 * engine, so a container is checked without running the tool again.
 */
#include "CliRunner.h"

#include "engine/BodyTransform.h"
#include "engine/ContainerHeader.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

bool RunningAsRoot()
{
    return geteuid() == 0;
}

pid_t StartCli(const CliOptions& options)
{
    // args[0] is the program itself. With a password, {"encrypt", "a.dat"} becomes program,
    // encrypt, --password-fd, 3, a.dat; at(0) throws if there is no command word.
    std::vector<std::string> args{options.program};
    int pipeFds[2] = {-1, -1};
    if (options.password) {
        if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
        const std::string line = *options.password + "\n";
        // Nothing reads the pipe before the fork, so the line has to fit in the pipe's buffer or
        // this write would block.
        if (write(pipeFds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            throw std::runtime_error("writing the password pipe failed");
        }
        // Closed before the fork so that the child inherits no write end; its reader then meets
        // end of file after the line.
        close(pipeFds[1]);
        // The option goes right after the command word.
        args.push_back(options.args.at(0));
        args.push_back("--password-fd");
        args.push_back("3");
        args.insert(args.end(), options.args.begin() + 1, options.args.end());
    } else {
        args.insert(args.end(), options.args.begin(), options.args.end());
    }
    // These pointers refer into the strings of args, which must stay unchanged until execv.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Zero means "keep the current user"; the child tests this value, not the option.
    uid_t nobodyUid = 0;
    gid_t nobodyGid = 0;
    if (options.dropPrivileges && RunningAsRoot()) {
        const passwd* pw = getpwnam("nobody");
        if (!pw) throw std::runtime_error("no user nobody");
        nobodyUid = pw->pw_uid;
        nobodyGid = pw->pw_gid;
    }

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int nullIn = open("/dev/null", O_RDONLY);
        dup2(nullIn, 0);
        const int err = open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(err, 1);
        dup2(err, 2);
        if (options.password) {
            dup2(pipeFds[0], 3);
        }
        if (options.noTerminal) setsid();
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (nobodyUid != 0) {
            if (setgid(nobodyGid) != 0 || setuid(nobodyUid) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    if (options.password) close(pipeFds[0]);
    return pid;
}

int WaitCli(pid_t pid)
{
    int status = 0;
    // A signal handled by the parent can interrupt the wait, which is then repeated; other errors
    // give -1000, a value outside the range of exit statuses and negated signals.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1000;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL gives -9, so it can't be confused with an exit status, which is 0
    // to 255.
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1000;
}

int RunCli(const CliOptions& options)
{
    return WaitCli(StartCli(options));
}

std::string CopyToolInto(const fs::path& dir)
{
    const fs::path tool(SEALER_CLI_PATH);
    for (const auto& entry : fs::directory_iterator(tool.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (entry.path() == tool || name == "config.ini" || name.ends_with("trl.ini")) {
            fs::copy_file(entry.path(), dir / name, fs::copy_options::overwrite_existing);
        }
    }
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    return (dir / tool.filename()).string();
}

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    // Keeps the low 8 bits of each generator output; the same seed and size give the same bytes on
    // every platform.
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
}

std::optional<std::vector<uint8_t>> DecryptContainer(const fs::path& path,
                                                     const std::string& password)
{
    const std::vector<uint8_t> data = ReadAll(path);
    const HeaderParseResult parsed = ParseContainerHeader(data.data(), data.size());
    if (!parsed.Ok()) return std::nullopt;
    const auto method = MethodFromNumber(parsed.header.method);
    if (!method) return std::nullopt;
    auto transform = MakeBodyTransform(*method, Direction::Decrypt, password);
    const size_t bodySize = data.size() - kHeaderSize;
    // Room for the largest Update output plus what Finish may add with no further input; resize(n)
    // later trims to the bytes really written.
    std::vector<uint8_t> out(transform->MaxOutput(bodySize) + transform->MaxOutput(0));
    size_t n = transform->Update(data.data() + kHeaderSize, bodySize, out.data());
    n += transform->Finish(out.data() + n);
    if (!transform->Ok()) return std::nullopt;
    out.resize(n);
    return out;
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "sealer-proof-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken away the owner's rights, without which the entries could not be
    // removed. The error_code overloads keep the destructor from throwing on file system errors.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}
