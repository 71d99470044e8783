// The shell completion scripts against the program they complete: the same
// commands, the same options for each command (short forms too), the same
// options taking a value, and the same methods, in the program's order.

#include "cli/CommandLine.h"
#include "engine/CipherMethod.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sealer;

namespace {

using Names = std::set<std::string>;

// A file that cannot be opened gives an empty string, which the tests check for before they look
// at the content.
std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at any white space, line breaks included, so a list in a script may run over several
// lines. Order and duplicates are kept.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Drops order and duplicates, for the lists in which only membership counts.
Names Set(const std::vector<std::string>& words)
{
    return Names(words.begin(), words.end());
}

// What the program takes: the names and short forms of the options that
// pass this test.
template <typename Keep>
Names ProgramOptions(Keep keep)
{
    Names names;
    for (const CliOption& option : CliOptions()) {
        if (!keep(option)) continue;
        names.emplace(option.name);
        // Both forms go in as separate names, so a script that offers --recursive but not -r fails
        // the comparison.
        if (!option.shortName.empty()) names.emplace(option.shortName);
    }
    return names;
}

Names ProgramFirstWords()
{
    Names names = ProgramOptions([](const CliOption& option) { return option.standsAlone; });
    // The commands are written out here, unlike the options, so a new command has to be added to
    // this list as well as to the scripts.
    names.insert({"encrypt", "decrypt", "verify", "reseal"});
    return names;
}

std::vector<std::string> ProgramMethods()
{
    // A vector, not a set, because the order of the methods is compared too. The loop relies on
    // the methods being numbered from 0 without gaps.
    std::vector<std::string> names;
    for (int number = 0; number < kCipherMethodCount; ++number)
        names.emplace_back(MethodName(static_cast<CipherMethod>(number)));
    return names;
}

// bash: the words of the list assigned as NAME='...'.
std::vector<std::string> BashList(const std::string& script, const std::string& name)
{
    std::smatch found;
    // The word boundary keeps a search for "commands" from stopping at a longer name such as
    // "subcommands". The list ends at the next single quote and may span lines. A list that is not
    // found comes back empty and so differs from the program's.
    if (!std::regex_search(script, found, std::regex("\\b" + name + "='([^']*)'"))) return {};
    return Words(found[1]);
}

// zsh: the lines of the call to _arguments that begins at the first line
// matching `start` (the lines that end in a backslash, and the one after).
std::string ZshArguments(const std::string& script, const std::string& start)
{
    std::smatch found;
    if (!std::regex_search(script, found, std::regex(start))) return {};
    const size_t from = found.position(0);
    // Takes the first call after `start`, wherever it is: a branch without a call of its own would
    // be given the one of the next branch.
    const size_t call = script.find("_arguments", from);
    if (call == std::string::npos) return {};
    size_t end = call;
    // Each round moves to the next line break and goes on while a backslash stands right before
    // it. With "_arguments \", "a \" and "b" on three lines, the loop passes two breaks and stops
    // after "b".
    do {
        end = script.find('\n', end + 1);
    } while (end != std::string::npos && script[end - 1] == '\\');
    return script.substr(call, end == std::string::npos ? std::string::npos : end - call);
}

// The options of an _arguments call: '--name[...]', '--name=[...]:...',
// {-s,--long}'[...]' and '(- *)--name[...]'; the names written with '='
// go to `valued` as well.
Names ZshOptions(const std::string& call, Names* valued = nullptr)
{
    Names names;
    // The character after the name is only looked at, not consumed, so in {-r,--recursive} the
    // comma that ends -r can also introduce --recursive. An option mentioned in a description
    // after a space is not matched, as a space is not among the characters allowed before a name.
    static const std::regex option("(?:^|['{,)])(--?[a-z][a-z0-9-]*)(?=([\\[=,}]))");
    for (std::sregex_iterator it(call.begin(), call.end(), option), end; it != end; ++it) {
        names.insert((*it)[1]);
        if (valued && (*it)[2] == "=") valued->insert((*it)[1]);
    }
    return names;
}

class CompletionScripts : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so both scripts are read afresh every time.
    std::string bash = ReadFile(SEALER_BASH_COMPLETION);
    std::string zsh = ReadFile(SEALER_ZSH_COMPLETION);
};

TEST_F(CompletionScripts, BashOffersWhatTheProgramTakes)
{
    ASSERT_FALSE(bash.empty()) << SEALER_BASH_COMPLETION;
    EXPECT_EQ(Set(BashList(bash, "commands")), ProgramFirstWords());
    EXPECT_EQ(Set(BashList(bash, "encrypt_options")),
              ProgramOptions([](const CliOption& option) { return option.encrypt; }));
    EXPECT_EQ(Set(BashList(bash, "decrypt_options")),
              ProgramOptions([](const CliOption& option) { return option.decrypt; }));
    EXPECT_EQ(Set(BashList(bash, "verify_options")),
              ProgramOptions([](const CliOption& option) { return option.verify; }));
    EXPECT_EQ(Set(BashList(bash, "reseal_options")),
              ProgramOptions([](const CliOption& option) { return option.reseal; }));
    EXPECT_EQ(Set(BashList(bash, "value_options")),
              ProgramOptions([](const CliOption& option) { return option.takesValue; }));
    // Compared as vectors, so a method out of order or listed twice fails here, unlike in the
    // option lists above.
    EXPECT_EQ(BashList(bash, "methods"), ProgramMethods());
}

TEST_F(CompletionScripts, ZshOffersWhatTheProgramTakes)
{
    ASSERT_FALSE(zsh.empty()) << SEALER_ZSH_COMPLETION;
    const std::string first = ZshArguments(zsh, "_morvane-sealer-cli\\(\\) \\{");
    std::smatch commands;
    // The first argument's choices are expected as '1:message:((...))' on one line, since the dot
    // does not match a line break.
    ASSERT_TRUE(std::regex_search(first, commands, std::regex("'1:[^:]*:\\(\\((.*)\\)\\)'")))
        << first;
    // Only the text before the choices is searched for options, which keeps the commands'
    // descriptions out of it.
    Names firstWords = ZshOptions(first.substr(0, static_cast<size_t>(commands.position(0))));
    // Removes the descriptions before the list is split, because a quoted one may contain spaces:
    // encrypt\:"Some words" decrypt\:word becomes "encrypt decrypt".
    const std::string list =
        std::regex_replace(commands[1].str(), std::regex("\\\\:(\"[^\"]*\"|\\S*)"), "");
    for (const std::string& word : Words(list)) firstWords.insert(word);
    EXPECT_EQ(firstWords, ProgramFirstWords());

    // Collects over all four commands, so it can be compared only after the last of them has been
    // read.
    Names valued;
    // The line break in the pattern makes the label begin its line, so the same word further along
    // a line is not taken for the branch.
    const std::string encrypt = ZshArguments(zsh, "\\n\\s*encrypt\\)");
    const std::string decrypt = ZshArguments(zsh, "\\n\\s*decrypt\\)");
    const std::string verify = ZshArguments(zsh, "\\n\\s*verify\\)");
    const std::string reseal = ZshArguments(zsh, "\\n\\s*reseal\\)");
    EXPECT_EQ(ZshOptions(encrypt, &valued),
              ProgramOptions([](const CliOption& option) { return option.encrypt; }))
        << encrypt;
    EXPECT_EQ(ZshOptions(decrypt, &valued),
              ProgramOptions([](const CliOption& option) { return option.decrypt; }))
        << decrypt;
    EXPECT_EQ(ZshOptions(verify, &valued),
              ProgramOptions([](const CliOption& option) { return option.verify; }))
        << verify;
    EXPECT_EQ(ZshOptions(reseal, &valued),
              ProgramOptions([](const CliOption& option) { return option.reseal; }))
        << reseal;
    EXPECT_EQ(valued, ProgramOptions([](const CliOption& option) { return option.takesValue; }));

    std::smatch methods;
    ASSERT_TRUE(std::regex_search(zsh, methods, std::regex("names=\\(([^)]*)\\)")));
    EXPECT_EQ(Words(methods[1]), ProgramMethods());
}

}  // namespace
