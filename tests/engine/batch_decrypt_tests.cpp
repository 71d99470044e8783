// The Decrypt batch driven through a scripted front end on real files.

#include "batch_support.h"

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using namespace sealer;

using namespace batchtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Makes real containers with the Encrypt batch, or puts header and body bytes together by hand,
// then runs Decrypt over them and compares the front end's events, the returned counts and the
// files left on disk with what is expected. A test fills `ui.rows` and the scripted answers first,
// calls `Run`, and then reads `ui` and `dir`. `ui` gathers events and requests, so a test that
// runs more than one batch puts a fresh `ScriptedFrontEnd` in its place between them. One rule
// recurs: a container leaves its place only when its plain file was written, while a skipped or
// reported one keeps its bytes.
const std::string kPassword = "Secret42";

// GoogleTest builds a new fixture for each test, so no file, event or scripted answer carries over
// from one test to the next.
class DecryptBatch : public ::testing::Test {
protected:
    // The trash lies below the test's own directory, which is where `Trash()` looks for it.
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;

    // A container of `content` made by the Encrypt batch, under `name`.
    std::string MakeContainer(const std::string& name, const std::string& content,
                              CipherMethod method, const std::string& password = kPassword)
    {
        // The source is named after the container, so several containers can be made in one
        // directory. For "a.txt.enc" the source is "a.txt.enc.plain-source", Encrypt writes
        // "a.txt.enc.plain-source.enc", and the rename gives the wanted name. The later output
        // "a.txt" therefore never meets a leftover of the making.
        const std::string plain = dir.File(name + ".plain-source");
        WriteFile(plain, content);
        // A front end of its own keeps the events and password requests of the making out of `ui`,
        // whose lists the tests compare in full.
        ScriptedFrontEnd maker;
        maker.rows = {plain};
        maker.passwords = {password};
        EXPECT_EQ(Encrypt(maker, method).done, 1);
        const std::string path = dir.File(name);
        fs::rename(plain + ".enc", path);
        return path;
    }

    // Only writes the file and returns its path; the test must put that path into `ui.rows`
    // itself.
    std::string AddRaw(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        WriteFile(path, bytes);
        return path;
    }

    BatchOutcome Run(FileSystem* files = nullptr) { return Decrypt(ui, files); }

    // What the trash holds: name -> content.
    std::map<std::string, std::string> Trash() const
    {
        // The folder may not exist when nothing has been thrown away, and that counts as an empty
        // trash rather than an error.
        const fs::path files = dir.Path() / ".xdg-data" / "Trash" / "files";
        return fs::exists(files) ? Snapshot(files) : std::map<std::string, std::string>{};
    }
};

// Builds the 30 header bytes: 25 of text at 0 to 24, then the mark at 25, `a` at 26, `b` at 27,
// `length` at 28 and the method at 29. Tests that patch a container by index rely on these
// positions. `method` is an int so that a test can store numbers which are no valid method.
std::string Header(int method, char mark = 'y', uint8_t a = 0, uint8_t b = 0, uint8_t length = 0)
{
    std::string h = "Qelvonbox Morvane SealeR ";
    h += mark;
    h += static_cast<char>(a);
    h += static_cast<char>(b);
    h += static_cast<char>(length);
    h += static_cast<char>(method);
    return h;
}

// The full event list is compared, so an empty list must give neither "Started" nor "Ended".
TEST_F(DecryptBatch, EmptyListOnlySaysSo)
{
    Run();
    EXPECT_THAT(ui.events, ElementsAre("Tell:DecryptEmptyList"));
}

// Hex writes two characters for each byte, so 1,250 content bytes make a body of 2,500. No
// password event may appear between "Method:0" and the first progress, as Hex takes none.
TEST_F(DecryptBatch, OneContainerGoesThroughEveryStepInOrder)
{
    const std::string path = MakeContainer("a.txt.enc", Pattern(1250), CipherMethod::Hex);
    ui.rows = {path};
    // Read before the run, because afterwards the container is no longer at this path and the
    // trashed copy needs something to be compared with.
    const std::string container = ReadFile(path);
    const BatchOutcome outcome = Run();
    // Half the work is decoding the 2,500 body bytes, half the check.
    EXPECT_THAT(ui.events,
                ElementsAre("Started", "File:0", "Method:0", "Progress:0", "Progress:50",
                            "Progress:100", "Finished:0 Done", "Tell:DecryptDone", "Ended"));
    EXPECT_EQ(outcome.done, 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadFile(dir.File("a.txt")), Pattern(1250));
    // The container is in the trash, not gone.
    EXPECT_EQ(Trash(), (std::map<std::string, std::string>{{"a.txt.enc", container}}));
    // The path in the trash record is compared with the canonical directory, so the check also
    // holds when the temporary directory is reached through a symbolic link.
    const std::string info =
        ReadFile((dir.Path() / ".xdg-data/Trash/info/a.txt.enc.trashinfo").string());
    EXPECT_THAT(info, HasSubstr("[Trash Info]\nPath=" + fs::canonical(dir.Path()).string() +
                                "/a.txt.enc\n"));
}

// Walks the method numbers from 0 to `kCipherMethodCount` - 1, so a newly added method is covered
// without a change here, provided the numbers stay without gaps.
TEST_F(DecryptBatch, EveryMethodRoundTripsWithPromptOnlyWherePasswordIsUsed)
{
    for (int m = 0; m < kCipherMethodCount; ++m) {
        const CipherMethod method = static_cast<CipherMethod>(m);
        SCOPED_TRACE(std::string(MethodName(method)));
        // Length and pattern both vary with the method: method 0 gets 4,321 bytes, method 5 gets
        // 4,326. Output left by an earlier turn could not pass for this one.
        const std::string content = Pattern(4321 + m, m);
        const std::string path = MakeContainer("c" + std::to_string(m) + ".enc", content, method);
        ui = ScriptedFrontEnd();
        ui.rows = {path};
        ui.passwords = {kPassword};
        EXPECT_EQ(Run().done, 1);
        EXPECT_EQ(ReadFile(dir.File("c" + std::to_string(m))), content);
        EXPECT_FALSE(fs::exists(path));
        // The password is offered for every method, so an empty request list shows that the batch
        // did not ask, not that the script had nothing to give.
        if (MethodTakesPassword(method)) {
            ASSERT_EQ(ui.requests.size(), 1u);
            EXPECT_EQ(ui.requests[0].kind, BatchKind::Decrypt);
            EXPECT_EQ(ui.requests[0].file, path);
        } else {
            EXPECT_TRUE(ui.requests.empty());
        }
    }
}

// A reported entry leaves the list just as a finished one does, although its file stays untouched.
// The single "Tell:" event also shows that the closing message is left out once something was
// reported.
TEST_F(DecryptBatch, PlainFileIsReportedAndContainerStillDecrypted)
{
    const std::string text = AddRaw("notes.txt", "just some text, not encrypted at all");
    const std::string container = MakeContainer("data.enc", "payload", CipherMethod::Hex);
    ui.rows = {text, container};
    const BatchOutcome outcome = Run();
    EXPECT_EQ(outcome.reported, 1);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_THAT(ui.Only("Tell:"), ElementsAre("NotAContainer " + text));
    EXPECT_EQ(ReadFile(text), "just some text, not encrypted at all");
    EXPECT_EQ(ReadFile(dir.File("data")), "payload");
    EXPECT_FALSE(fs::exists(container));
    EXPECT_TRUE(ui.rows.empty());
}

// Only the first container uses a password; Shift9 needs none. One request in total therefore
// means that the rejected file was not asked for a second time, and that the batch went on to the
// next file.
TEST_F(DecryptBatch, WrongPasswordIsRejectedForThatFileOnly)
{
    const std::string first = MakeContainer("x.enc", "xor data", CipherMethod::XorKey);
    const std::string firstBytes = ReadFile(first);
    const std::string second = MakeContainer("y.enc", "shifted", CipherMethod::Shift9);
    ui.rows = {first, second};
    ui.passwords = {std::string("Wrong1234")};
    Run();
    EXPECT_THAT(ui.Only("Tell:"), ElementsAre("PasswordRejected " + first));
    EXPECT_EQ(ReadFile(first), firstBytes);
    EXPECT_FALSE(fs::exists(dir.File("x")));
    EXPECT_EQ(ReadFile(dir.File("y")), "shifted");
    EXPECT_TRUE(ui.rows.empty());
    EXPECT_EQ(ui.requests.size(), 1u);
}

// `std::nullopt` stands for the user giving up at the prompt. That is no report: the first file
// finishes as skipped, the second gets no "Finished:" event at all, and the result is marked as
// aborted.
TEST_F(DecryptBatch, StoppingAtThePromptEndsTheBatchWithEveryContainerKept)
{
    const std::string first = MakeContainer("x.enc", "data", CipherMethod::Aes128Cfb);
    const std::string second = MakeContainer("y.enc", "more", CipherMethod::Sealed);
    ui.rows = {first, second};
    ui.passwords = {std::nullopt};
    const BatchOutcome outcome = Run();
    EXPECT_TRUE(outcome.aborted);
    EXPECT_EQ(outcome.reported, 0);
    EXPECT_TRUE(ui.Only("Tell:").empty());
    EXPECT_THAT(ui.Only("Finished:"), ElementsAre("0 Skipped"));
    EXPECT_EQ(ui.requests.size(), 1u);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_FALSE(fs::exists(dir.File("x")));
}

// Containers of two passwords, mixed, with every password given for the whole
// batch: each password is asked once, and a container the batch's passwords
// do not open is asked for by name.
TEST_F(DecryptBatch, BatchPasswordsOpenEveryContainerTheyFitAndAskOnlyForTheOthers)
{
    // The method number is part of the name, as in "m6-0" for the first Sealed container, so the
    // plain files of the first pass are not in the way of the second.
    auto Name = [](CipherMethod method, int i) {
        return "m" + std::to_string(static_cast<int>(method)) + "-" + std::to_string(i);
    };
    for (const CipherMethod method : {CipherMethod::Sealed, CipherMethod::Aes128Cfb}) {
        SCOPED_TRACE(static_cast<int>(method));
        ui = ScriptedFrontEnd();
        std::vector<std::string> paths;
        for (int i = 0; i < 5; ++i) {
            // Containers 0, 2 and 4 take the first password, 1 and 3 the other. Container 0 causes
            // the first prompt; container 1 does not open with the password already held, so it
            // causes the "again" prompt. The remaining three open with one of the two and ask
            // nothing.
            const std::string password = i % 2 == 0 ? "FirstKey1" : "OtherKey2";
            paths.push_back(MakeContainer(Name(method, i) + ".enc", "content " + std::to_string(i),
                                          method, password));
        }
        ui.rows = paths;
        ui.forBatch = true;
        ui.passwords = {std::string("FirstKey1"), std::string("OtherKey2")};
        EXPECT_EQ(Run().done, 5);
        EXPECT_THAT(ui.Only("Password:"), ElementsAre("1", "1 again"));
        EXPECT_EQ(ui.requests.at(1).file, paths[1]);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ReadFile(dir.File(Name(method, i))), "content " + std::to_string(i));
    }
}

// In the "wrong" case, container a opens with FirstKey1 and b is rejected with Mistaken9.
// Container c asks again and opens with OtherKey2, and d opens with the FirstKey1 still held:
// three prompts for four files. Since d is Aes128Cfb and the others are Sealed, a held password
// must also serve across methods.
TEST_F(DecryptBatch, WrongOrSingleFilePasswordsNeverServeTheOtherContainers)
{
    struct Case {
        const char* name;
        bool forBatch;
        std::vector<std::string> given;
        std::vector<std::string> prompts;
        std::vector<int> rejected;  // which of the four containers
    };
    const Case cases[] = {
        // A wrong password for the second is not kept: the third is asked for.
        {"wrong", true, {"FirstKey1", "Mistaken9", "OtherKey2"}, {"1", "1 again", "1 again"}, {1}},
        // Not for the batch: every container asks.
        {"single",
         false,
         {"FirstKey1", "OtherKey2", "OtherKey2", "FirstKey1"},
         {"1", "1", "1", "1"},
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string prefix = test.name;
        const std::vector<std::string> paths = {
            MakeContainer(prefix + "a.enc", "aa", CipherMethod::Sealed, "FirstKey1"),
            MakeContainer(prefix + "b.enc", "bb", CipherMethod::Sealed, "OtherKey2"),
            MakeContainer(prefix + "c.enc", "cc", CipherMethod::Sealed, "OtherKey2"),
            MakeContainer(prefix + "d.enc", "dd", CipherMethod::Aes128Cfb, "FirstKey1"),
        };
        ui = ScriptedFrontEnd();
        ui.rows = paths;
        ui.forBatch = test.forBatch;
        for (const auto& password : test.given) ui.passwords.push_back(password);
        Run();
        EXPECT_EQ(ui.Only("Password:"), test.prompts);
        std::vector<std::string> rejected;
        for (int index : test.rejected) rejected.push_back(paths[index]);
        EXPECT_EQ(ui.Only("Tell:PasswordRejected "), rejected);
        for (int i = 0; i < 4; ++i) {
            // A container is expected to remain exactly when its index is among the rejected ones;
            // every other one must be gone after its decryption.
            const bool kept =
                std::find(test.rejected.begin(), test.rejected.end(), i) != test.rejected.end();
            EXPECT_EQ(fs::exists(paths[i]), kept) << paths[i];
        }
        EXPECT_EQ(ReadFile(dir.File(prefix + "c")), "cc");
    }
}

// The output name comes from cutting four characters, whatever they are: "report.bin" becomes
// "report". The first run has no consent to replace, so both files stay; the second run has it and
// uses the same container, which the skip left in place.
TEST_F(DecryptBatch, RenamedContainerDropsLastFourCharactersAndReplacesWithConsent)
{
    const std::string path = MakeContainer("report.bin", "inner", CipherMethod::Shift3);
    const std::string existing = AddRaw("report", "an older file of that name");
    ui.rows = {path};
    EXPECT_EQ(Run().skipped, 1);
    EXPECT_THAT(ui.Only("Ask:Replace "), ElementsAre(existing));
    EXPECT_EQ(ReadFile(existing), "an older file of that name");
    EXPECT_TRUE(fs::exists(path));

    ui = ScriptedFrontEnd();
    ui.rows = {path};
    ui.replaceExisting = true;
    EXPECT_EQ(Run().done, 1);
    EXPECT_EQ(ReadFile(existing), "inner");
    EXPECT_FALSE(fs::exists(path));
}

// "decrypt report.old report.enc": both would become "report"; the second is
// asked about, not silently written over the first.
TEST_F(DecryptBatch, TwoContainersOfOneTargetNeverOverwriteEachOther)
{
    const std::string old = MakeContainer("report.old", "old", CipherMethod::Shift3);
    const std::string current = MakeContainer("report.enc", "current", CipherMethod::Shift3);
    ui.rows = {old, current};
    const BatchOutcome outcome = Run();
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(ReadFile(dir.File("report")), "old");
    EXPECT_TRUE(fs::exists(current));
    EXPECT_THAT(ui.rows, ElementsAre(current));
}

// Turns a present-day container into an older one by patching its header. The stored method 4 must
// be read as 5, the number Aes128Cfb has today, or the body would be decrypted with the wrong
// method.
TEST_F(DecryptBatch, OlderContainerNumbersMethodsOneLowerAndSkipsDigestA)
{
    const std::string content = Pattern(777);
    const std::string path = MakeContainer("old.enc", content, CipherMethod::Aes128Cfb);
    std::string bytes = ReadFile(path);
    bytes[23] = 'r';  // the older magic
    bytes[25] = 'x';
    // XOR with a value other than zero always changes the byte, so the stored digest can no longer
    // match the password. The run can succeed only if this byte is ignored.
    bytes[26] = static_cast<char>(bytes[26] ^ 0x2A);  // digestA is not compared
    bytes[29] = 4;
    WriteFile(path, bytes);
    ui.rows = {path};
    ui.passwords = {kPassword};
    EXPECT_EQ(Run().done, 1);
    EXPECT_THAT(ui.Only("Method:"), ElementsAre("5"));
    EXPECT_EQ(ReadFile(dir.File("old")), content);
}

// With no body there is no halfway point: progress goes straight from 0 to 100. An empty plain
// file is a proper result, so the container is removed as after any other success.
TEST_F(DecryptBatch, BareHeaderGivesEmptyFile)
{
    const std::string path = AddRaw("empty.enc", Header(1));
    ui.rows = {path};
    Run();
    EXPECT_TRUE(fs::exists(dir.File("empty")));
    EXPECT_EQ(fs::file_size(dir.File("empty")), 0u);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_THAT(ui.Only("Progress:"), ElementsAre("0", "100"));
}

// `name` serves as trace text and as the stem of the file name, so it is also the name of the
// output that must not appear.
struct DamagedCase {
    const char* name;
    std::string bytes;
    const char* reasonPart;
};

// Each damaged container is followed by a good one in the same batch, so every case also checks
// that the damage stops only its own file. In the hex case "41424" is readable up to the G, so
// decoding may fail after it has begun, and still no partial output may be left.
TEST_F(DecryptBatch, DamagedContainersAreReportedKeptAndLeaveNoOutput)
{
    const DamagedCase cases[] = {
        {"method_out_of_range", Header(7) + "abc", ""},
        {"older_method_out_of_range", Header(5, 'x') + "abc", ""},
        {"negative_method", Header(-3) + "abc", ""},
        {"magic_but_short", Header(1).substr(0, 27), ""},
        {"hex_with_non_hex_characters", Header(0) + "41424G44", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui = ScriptedFrontEnd();
        const std::string path = AddRaw(std::string(c.name) + ".enc", c.bytes);
        const std::string other =
            MakeContainer(std::string(c.name) + "-next.enc", "fine", CipherMethod::Shift3);
        ui.rows = {path, other};
        const BatchOutcome outcome = Run();
        EXPECT_EQ(outcome.reported, 1);
        EXPECT_EQ(outcome.done, 1);
        // No closing message after a report.
        EXPECT_THAT(ui.Only("Tell:"), ElementsAre("Damaged " + path));
        EXPECT_EQ(ReadFile(path), c.bytes);
        EXPECT_FALSE(fs::exists(dir.File(c.name)));
        EXPECT_TRUE(ui.rows.empty());
        EXPECT_EQ(ReadFile(dir.File(std::string(c.name) + "-next")), "fine");
    }
    // Nothing but the damaged containers and the decrypted files remain.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_FALSE(IsHiddenNewFileName(entry.path().filename().string()));
}

// Cutting four characters from ".enc" leaves an empty name, and the output path would then be the
// directory "sub/" itself. The batch must report this instead of writing.
TEST_F(DecryptBatch, NameWithoutRoomForOutputIsReported)
{
    fs::create_directory(dir.File("sub"));
    const std::string path = dir.File("sub/.enc");
    WriteFile(path, Header(1) + "abc");
    ui.rows = {path};
    EXPECT_EQ(Run().reported, 1);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::NameTooShort));
    EXPECT_EQ(ReadFile(path), Header(1) + "abc");
}

// The link points to a good container and comes before it in the list, so it still leads to an
// existing file when its turn comes. It must be refused for being a link, not for leading nowhere.
TEST_F(DecryptBatch, OnlyRegularFilesAreProcessed)
{
    const std::string folder = dir.File("folder.enc");
    fs::create_directory(folder);
    const std::string target = MakeContainer("real.enc", "abc", CipherMethod::Shift3);
    const std::string link = dir.File("link.enc");
    fs::create_symlink(target, link);
    ui.rows = {folder, link, target};
    const BatchOutcome outcome = Run();
    EXPECT_EQ(outcome.reported, 2);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_THAT(ui.Only("Tell:"),
                ElementsAre("NotRegularFile " + folder, "NotRegularFile " + link));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(dir.File("link")));
    EXPECT_EQ(ReadFile(dir.File("real")), "abc");
}

TEST_F(DecryptBatch, PasswordIsWipedOnceTheFileIsDone)
{
    const std::string path = MakeContainer("w.enc", "wipe me", CipherMethod::XorNotKey);
    ui.rows = {path};
    ui.passwords = {kPassword};
    // Checked while the password's buffer still lives: before the new file
    // gets its name, after the last use of the password.
    bool checked = false;
    FaultyFileSystem files;
    files.beforeStep = [&](Step step) {
        if (step != Step::Publish) return;
        ASSERT_NE(ui.lastPassword, nullptr);
        EXPECT_TRUE(ui.lastPassword->empty());
        // An empty string alone proves little, as clearing a string need not overwrite its
        // characters. The buffer itself is read for the eight bytes the password took.
        for (size_t i = 0; i < kPassword.size(); ++i) EXPECT_EQ(ui.lastPassword->data()[i], '\0');
        checked = true;
    };
    Run(&files);
    EXPECT_TRUE(checked);
}

}  // namespace

namespace {

// A Sealed container tells a wrong password and any damage apart from the
// right password with certainty: nothing is written, the container stays.
TEST_F(DecryptBatch, SealedContainersRefuseWrongPasswordsAndDamage)
{
    const std::string content = Pattern(150000, 9);
    const std::string good = MakeContainer("good.enc", content, CipherMethod::Sealed);
    const std::string bytes = ReadFile(good);
    ASSERT_EQ(bytes[29], 6);

    struct Case {
        const char* name;
        std::string bytes;
        ReportCode code;
    };
    // Offset 100,000 is well inside the body, while offset 45 lies in the header. The first must
    // count as damage, the second as a password that does not fit.
    std::string flipped = bytes;
    flipped[100000] ^= 0x01;
    std::string flippedSalt = bytes;
    flippedSalt[45] ^= 0x80;
    // The cut at 96 + 65536 + 17 = 65,649 bytes falls on a chunk boundary, so what remains ends
    // with a whole chunk and the missing rest must still be noticed. The cut at 60 bytes leaves
    // more than the 30 bytes a plain header has, but less than the 96 a Sealed one takes.
    const Case cases[] = {
        {"body_byte_flipped", flipped, ReportCode::Damaged},
        {"cut_short", bytes.substr(0, bytes.size() - 100), ReportCode::Damaged},
        {"cut_at_a_chunk_end", bytes.substr(0, 96 + 65536 + 17), ReportCode::Damaged},
        {"byte_appended", bytes + "x", ReportCode::Damaged},
        {"header_cut", bytes.substr(0, 60), ReportCode::Damaged},
        // The key check covers the salt: the key no longer fits.
        {"salt_changed", flippedSalt, ReportCode::PasswordRejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = AddRaw(std::string(c.name) + ".enc", c.bytes);
        ui = ScriptedFrontEnd();
        ui.rows = {path};
        ui.passwords = {kPassword};
        EXPECT_EQ(Run().reported, 1);
        EXPECT_THAT(ui.Codes(), ElementsAre(c.code));
        EXPECT_EQ(ReadFile(path), c.bytes);
        EXPECT_FALSE(fs::exists(dir.File(c.name)));
    }

    ui = ScriptedFrontEnd();
    ui.rows = {good};
    ui.passwords = {std::string("Secret43")};
    // The comma operator finishes the run before the codes are read; only the codes are then
    // compared.
    EXPECT_THAT((Run(), ui.Codes()), ElementsAre(ReportCode::PasswordRejected));
    EXPECT_EQ(ReadFile(good), bytes);
    EXPECT_FALSE(fs::exists(dir.File("good")));

    ui = ScriptedFrontEnd();
    ui.rows = {good};
    ui.passwords = {kPassword};
    EXPECT_EQ(Run().done, 1);
    EXPECT_EQ(ReadFile(dir.File("good")), content);
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_FALSE(IsHiddenNewFileName(entry.path().filename().string()));
}

}  // namespace
