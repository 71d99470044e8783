// The shipped translation file, record by record in every section: the faults
// that editing it by hand brings in and that reading it never notices, since a
// damaged record still reads as a text. Every fault names its section, its
// record and what is wrong; small catalogues show that each check finds its
// fault and lets correct texts pass.
#include "i18n/LanguageList.h"
#include "i18n/TextIds.h"
#include "sys/Digits.h"
#include "sys/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace sealer;

namespace {

const std::string kShippedFile = std::string(SEALER_SHIPPED_DATA_DIR) + "/MorvaneSealertrl.ini";

// The shipped translation file's content; empty, after a failure that names
// the reason, when it cannot be read.
std::string ShippedText()
{
    const Expected<std::string> text = textfile::ReadText(kShippedFile);
    EXPECT_TRUE(text) << text.status().ToString();
    return text ? *text : std::string();
}
const std::string kEnglish = "[1033]";

struct Record {
    int number = 0;
    std::string text;
};

struct Section {
    std::string tag;
    std::vector<Record> records;  // file order
};

// The records of the section `tag` as CTranslation reads them: from the first
// line equal to the tag up to "[EOL]", each line of five characters or more a
// record, its number the first five, its text from the seventh on.
std::vector<Record> RecordsOf(std::string_view content, const std::string& tag)
{
    textfile::LineReader lines(content);
    std::string_view line;
    bool found = false;
    while (!found && lines.Next(line)) found = line == tag;
    std::vector<Record> records;
    while (found && lines.Next(line) && line != "[EOL]") {
        if (line.size() < 5) continue;
        records.push_back({DecimalToInt(line.substr(0, 5)),
                           std::string(line.size() > 6 ? line.substr(6) : std::string_view())});
    }
    return records;
}

// Every section of the language list, in file order.
std::vector<Section> SectionsOf(std::string_view content)
{
    std::vector<Section> sections;
    for (const LanguageInfo& language : LanguageListOf(content))
        sections.push_back({language.tag, RecordsOf(content, language.tag)});
    return sections;
}

const Section* Find(const std::vector<Section>& sections, const std::string& tag)
{
    for (const Section& section : sections)
        if (section.tag == tag) return &section;
    return nullptr;
}

// A record number as the file writes it: "00045".
std::string FiveDigits(int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return digits;
}

// What the checks found, one line each: "[1031] 00045: what is wrong".
class Faults {
public:
    void Add(const std::string& tag, int number, const std::string& what)
    {
        m_lines.push_back(tag + " " + FiveDigits(number) + ": " + what);
    }
    void Add(const std::string& tag, const std::string& what)
    {
        m_lines.push_back(tag + ": " + what);
    }

    // One fault a line, in order, for a readable failure.
    std::string Sorted() const
    {
        std::vector<std::string> lines = m_lines;
        std::sort(lines.begin(), lines.end());
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }
    bool Empty() const { return m_lines.empty(); }

private:
    std::vector<std::string> m_lines;
};

// --- Characters -------------------------------------------------------------

// The code points of a UTF-8 text; a stray byte stands for itself.
std::u32string Decoded(std::string_view text)
{
    std::u32string chars;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        chars.push_back(c);
        i += length;
    }
    return chars;
}

// UTF-8 for the letters and words the checks name (all below U+0800).
std::string Encoded(std::u32string_view chars)
{
    std::string text;
    for (const char32_t c : chars) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The letters of the sections' languages: Latin with the accents of Latin-1
// and Latin Extended-A.
bool IsLetter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7);
}

bool IsSpace(char32_t c)
{
    return c == U' ' || c == 0xA0 || c == 0x202F;
}

// The small letter of a capital, for comparing mnemonics as the toolkit does,
// without regard to case.
char32_t Small(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x178) return 0xFF;  // Ÿ
    // Latin Extended-A pairs each capital with the small letter after it: the
    // capitals are the even code points, but the odd ones from Ĺ to Ň and from
    // Ź to Ž.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x138 && c % 2 == (oddCapitals ? 1u : 0u))
        return c + 1;
    return c;
}

// The label without its mnemonic marks: "&" goes, "&&" is an ampersand.
std::u32string WithoutMarks(const std::u32string& label)
{
    std::u32string plain;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == U'&' && i + 1 < label.size()) ++i;
        plain.push_back(label[i]);
    }
    return plain;
}

// The mnemonic letters of a label (each character after a single "&"), small.
std::vector<char32_t> Mnemonics(const std::u32string& label)
{
    std::vector<char32_t> letters;
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != U'&') continue;
        if (label[i + 1] != U'&') letters.push_back(Small(label[i + 1]));
        ++i;
    }
    return letters;
}

// --- The checks -------------------------------------------------------------

// A record number in a text: what is left when one record is pasted into
// another ("Aus der Liste 00045 Aus Liste &entfernen").
void CheckRecordNumbersInTexts(const std::vector<Section>& sections, Faults& faults)
{
    for (const Section& section : sections) {
        for (const Record& record : section.records) {
            const std::string& text = record.text;
            for (size_t i = 0; i < text.size();) {
                const size_t end = text.find_first_not_of("0123456789", i);
                const size_t digits = (end == std::string::npos ? text.size() : end) - i;
                if (digits == 5)
                    faults.Add(section.tag, record.number, "a record number in its text");
                i += std::max<size_t>(digits, 1);
            }
        }
    }
}

// Correct texts that hold a word twice in a row.
struct CorrectDouble {
    const char* section;
    int number;
    const char* word;
};
const CorrectDouble kCorrectDoubles[] = {
    {"[1033]", TextId::UacWarning1, "on"},  // "is switched on on this computer"
};

// A word written twice in a row, with spaces between ("not not") or run together
// ("entfernenentfernen"). Words are letters only, so a placeholder, a digit or a
// punctuation mark between two words ("{file} file", "takes it, it is") makes
// no double. Case counts ("geben Sie sie erneut ein" is correct German), and
// a single letter twice is the letter's name ("de la a a la z").
void CheckDoubledWords(const std::vector<Section>& sections, Faults& faults)
{
    const auto correct = [](const std::string& tag, int number, const std::string& word) {
        return std::any_of(std::begin(kCorrectDoubles), std::end(kCorrectDoubles),
                           [&](const CorrectDouble& c) {
                               return c.section == tag && c.number == number && c.word == word;
                           });
    };
    for (const Section& section : sections) {
        for (const Record& record : section.records) {
            const std::u32string chars = WithoutMarks(Decoded(record.text));
            std::u32string previous;
            bool spacesOnly = false;  // between the previous word and this point
            for (size_t i = 0; i < chars.size();) {
                if (!IsLetter(chars[i])) {
                    spacesOnly = spacesOnly && IsSpace(chars[i]);
                    ++i;
                    continue;
                }
                size_t end = i;
                while (end < chars.size() && IsLetter(chars[end])) ++end;
                const std::u32string word = chars.substr(i, end - i);
                const size_t half = word.size() / 2;
                std::u32string doubled;
                if (word.size() > 1 && spacesOnly && word == previous) doubled = word;
                if (word.size() % 2 == 0 && half >= 3 &&
                    word.compare(0, half, word, half, half) == 0)
                    doubled = word.substr(0, half);
                if (!doubled.empty() && !correct(section.tag, record.number, Encoded(doubled)))
                    faults.Add(section.tag, record.number,
                               "the word \"" + Encoded(doubled) + "\" twice in a row");
                previous = word;
                spacesOnly = true;
                i = end;
            }
        }
    }
}

// The labels that one Alt+letter reaches together: each has exactly one
// mnemonic, and no two of them the same letter.
struct MnemonicGroup {
    const char* name;
    std::vector<int> records;
};
const MnemonicGroup kMnemonicGroups[] = {
    {"the main window",
     {TextId::MenuFile, TextId::MenuHelp, TextId::AddButton, TextId::RemoveButton,
      TextId::DecryptButton, TextId::EncryptButton}},
    {"the File menu", {TextId::MenuAddFolder, TextId::MenuLanguage, TextId::MenuExit}},
    {"the Help menu", {TextId::MenuHelpFile, TextId::MenuWebsite, TextId::MenuAbout}},
    // The batch's password dialog: the check box that keeps the password for
    // the other files, and the Stop button (its OK button is the toolkit's).
    {"the batch's password dialog", {1210, 1211}},
};

void CheckMnemonics(const std::vector<Section>& sections, Faults& faults)
{
    for (const Section& section : sections) {
        for (const MnemonicGroup& group : kMnemonicGroups) {
            std::map<char32_t, int> owners;  // letter -> the first record that has it
            for (const Record& record : section.records) {
                if (std::find(group.records.begin(), group.records.end(), record.number) ==
                    group.records.end())
                    continue;
                const std::vector<char32_t> letters = Mnemonics(Decoded(record.text));
                if (letters.size() != 1) {
                    faults.Add(
                        section.tag, record.number,
                        (letters.empty() ? std::string("no") : std::to_string(letters.size())) +
                            " mnemonic marks (&) in " + group.name);
                    continue;
                }
                const auto [owner, first] = owners.emplace(letters.front(), record.number);
                if (!first)
                    faults.Add(section.tag, record.number,
                               "the mnemonic \"" + Encoded(std::u32string(1, letters.front())) +
                                   "\" of " + FiveDigits(owner->second) + " again, in " +
                                   group.name);
            }
        }
    }
}

// Every section holds the records of the English one, each once, and no other.
void CheckSameRecordsAsEnglish(const std::vector<Section>& sections, Faults& faults)
{
    const Section* english = Find(sections, kEnglish);
    if (!english) {
        faults.Add(kEnglish, "no such section");
        return;
    }
    std::set<int> wanted;
    for (const Record& record : english->records) wanted.insert(record.number);
    for (const Section& section : sections) {
        std::map<int, int> count;
        for (const Record& record : section.records) ++count[record.number];
        for (const auto& [number, times] : count) {
            if (times > 1)
                faults.Add(section.tag, number, std::to_string(times) + " records of this number");
            if (!wanted.count(number)) faults.Add(section.tag, number, "not in " + kEnglish);
        }
        for (const int number : wanted)
            if (!count.count(number))
                faults.Add(section.tag, number, "missing; " + kEnglish + " has it");
    }
}

// The placeholders of a text: "{file}" and the like.
std::set<std::string> Placeholders(const std::string& text)
{
    std::set<std::string> names;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        names.insert(text.substr(open, close - open + 1));
    }
    return names;
}

// A translation has the placeholders of its English record, no more and no
// fewer. The texts the program names in TextId::All are checked through the
// catalogue by ShippedDataTest; this covers the records it does not name (yet).
void CheckEnglishPlaceholders(const std::vector<Section>& sections, Faults& faults)
{
    const Section* english = Find(sections, kEnglish);
    if (!english) return;  // CheckSameRecordsAsEnglish reports it
    std::map<int, std::set<std::string>> wanted;
    for (const Record& record : english->records) {
        if (std::find(std::begin(TextId::All), std::end(TextId::All), record.number) ==
            std::end(TextId::All))
            wanted.emplace(record.number, Placeholders(record.text));
    }
    for (const Section& section : sections) {
        if (&section == english) continue;
        for (const Record& record : section.records) {
            const auto it = wanted.find(record.number);
            if (it == wanted.end()) continue;
            const std::set<std::string> found = Placeholders(record.text);
            for (const std::string& name : it->second)
                if (!found.count(name))
                    faults.Add(section.tag, record.number, "lacks " + name + " of " + kEnglish);
            for (const std::string& name : found)
                if (!it->second.count(name))
                    faults.Add(section.tag, record.number,
                               "has " + name + ", which " + kEnglish + " lacks");
        }
    }
}

// French sets : ; ! ? apart with a no-break space, so that a line never
// begins with one of them; an ordinary space there is a fault.
void CheckFrenchSpacing(const std::vector<Section>& sections, Faults& faults)
{
    const Section* french = Find(sections, "[1036]");
    if (!french) return;
    for (const Record& record : french->records) {
        for (size_t i = 1; i < record.text.size(); ++i) {
            const char c = record.text[i];
            if ((c == ':' || c == ';' || c == '!' || c == '?') && record.text[i - 1] == ' ')
                faults.Add(french->tag, record.number,
                           std::string("an ordinary space before \"") + c + "\"");
        }
    }
}

// A number that may be any count, 1 too, stands where no word has to agree
// with it: as a label's value ("Files kept: {count}", "(bytes expected:
// {expected}, read: {actual})"), followed by punctuation or the end, never
// by a noun whose form would depend on it ("{actual} bytes").
void CheckCountsStandAlone(const std::vector<Section>& sections, Faults& faults)
{
    for (const Section& section : sections) {
        for (const Record& record : section.records) {
            for (const std::string name : {"{expected}", "{actual}", "{count}"}) {
                // The hard-link count (01013, 01236) is never below 2.
                if (name == "{count}" && (record.number == 1013 || record.number == 1236)) continue;
                for (size_t at = record.text.find(name); at != std::string::npos;
                     at = record.text.find(name, at + 1)) {
                    const size_t after = at + name.size();
                    const std::string rest = record.text.substr(after, 3);
                    const bool stands =
                        rest.empty() || std::string(")],.;").find(rest[0]) != std::string::npos;
                    if (!stands)
                        faults.Add(section.tag, record.number,
                                   name + " followed by a word that must agree with it");
                }
            }
        }
    }
}

struct NamedCheck {
    const char* name;
    void (*check)(const std::vector<Section>&, Faults&);
};
const NamedCheck kChecks[] = {
    {"RecordNumberInText", CheckRecordNumbersInTexts},
    {"DoubledWord", CheckDoubledWords},
    {"Mnemonics", CheckMnemonics},
    {"SameRecordsAsEnglish", CheckSameRecordsAsEnglish},
    {"EnglishPlaceholders", CheckEnglishPlaceholders},
    {"FrenchSpacing", CheckFrenchSpacing},
    {"CountsStandAlone", CheckCountsStandAlone},
};

void PrintTo(const NamedCheck& c, std::ostream* os)
{
    *os << c.name;
}

// --- The shipped file -------------------------------------------------------

class ShippedCatalogueTest : public testing::TestWithParam<NamedCheck> {};

TEST_P(ShippedCatalogueTest, HasNoFault)
{
    const std::vector<Section> sections = SectionsOf(ShippedText());
    const Section* english = Find(sections, kEnglish);
    ASSERT_NE(english, nullptr);
    ASSERT_FALSE(english->records.empty());
    Faults faults;
    GetParam().check(sections, faults);
    EXPECT_TRUE(faults.Empty()) << faults.Sorted();
}

INSTANTIATE_TEST_SUITE_P(EveryCheck, ShippedCatalogueTest, testing::ValuesIn(kChecks),
                         [](const testing::TestParamInfo<NamedCheck>& info) {
                             return std::string(info.param.name);
                         });

// --- The checks on small catalogues -----------------------------------------

struct FaultCase {
    const char* name;
    const char* catalogue;
    const char* faults;  // every check's, sorted, one a line
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

const FaultCase kFaultCases[] = {
    {"DamagedRecord",
     "[1033]\n00002 English\n00003 English\n00045 &Remove from List\n[EOL]\n"
     "[1031]\n00002 German\n00003 Deutsch\n"
     "00045 Aus der Liste 00045 Aus Liste &entfernenentfernen\n[EOL]\n",
     "[1031] 00045: a record number in its text\n"
     "[1031] 00045: the word \"entfernen\" twice in a row\n"},
    {"WordTwiceWithSpaces",
     "[1033]\n00002 English\n00003 English\n00192 The two passwords do not not match.\n[EOL]\n"
     "[1036]\n00002 French\n00003 Français\n"
     "00192 Les deux mots de passe ne correspondent pas\xC2\xA0pas.\n[EOL]\n",
     "[1033] 00192: the word \"not\" twice in a row\n"
     "[1036] 00192: the word \"pas\" twice in a row\n"},
    {"CorrectTextsThatLookDoubled",
     "[1033]\n00002 English\n00003 English\n"
     "00192 The two passwords do not match. Please enter them again.\n"
     "00194 Only the letters A to Z and a to z.\n"
     "00220 E&xit && close\n"
     "00600 User Account Control is switched on on this computer.\n"
     "01110 The file {file} cannot be used:\n"
     "01126 (where no trash takes it, it is kept)\n[EOL]\n"
     "[1031]\n00002 German\n00003 Deutsch\n"
     "00192 Bitte geben Sie sie erneut ein.\n"
     "00194 Nur die Buchstaben A bis Z und a bis z.\n"
     "00220 &Beenden\n"
     "00600 Die Benutzerkontensteuerung ist eingeschaltet.\n"
     "01110 Die Datei {file} kann nicht verwendet werden:\n"
     "01126 (wo kein Papierkorb sie aufnimmt, wird sie behalten)\n[EOL]\n"
     "[3082]\n00002 Spanish\n00003 Español\n"
     "00192 Las dos contraseñas no coinciden.\n"
     "00194 Solo las letras de la A a la Z y de la a a la z.\n"
     "00220 &Salir\n"
     "00600 El Control de cuentas de usuario está activado.\n"
     "01110 No se puede usar el archivo {file}:\n"
     "01126 (si ninguna papelera lo admite, se conserva)\n[EOL]\n",
     ""},
    {"OnOnIsCorrectOnlyWhereItIsKnown",
     "[1033]\n00002 English\n00003 English\n00600 It is on on this computer.\n"
     "00605 Files on on protected folders.\n[EOL]\n",
     "[1033] 00605: the word \"on\" twice in a row\n"},
    {"MnemonicsOfMenusAndMainWindow",
     "[1033]\n00002 English\n00003 English\n"
     "00200 &File\n00040 &Add to List\n00205 Language Selection\n00220 &E&xit\n"
     "00250 Show &Help file\n00255 Go to Qelvonbox &website\n00260 &About ...\n[EOL]\n"
     "[1046]\n00002 Portuguese (Brazil)\n00003 Português (Brasil)\n"
     "00200 &Arquivo\n00040 &adicionar à lista\n00205 Seleção de &idioma\n00220 &Sair\n"
     "00250 Mostrar arquivo de &ajuda\n00255 Ir para o &site da Qelvonbox\n00260 &Sobre...\n"
     "[EOL]\n",
     "[1033] 00205: no mnemonic marks (&) in the File menu\n"
     "[1033] 00220: 2 mnemonic marks (&) in the File menu\n"
     "[1046] 00040: the mnemonic \"a\" of 00200 again, in the main window\n"
     "[1046] 00260: the mnemonic \"s\" of 00255 again, in the Help menu\n"},
    {"MnemonicsWithAccentsWithoutRegardToCase",
     "[1033]\n00002 English\n00003 English\n"
     "01210 &Use this password for the other files\n01211 &Stop\n[EOL]\n"
     "[1031]\n00002 German\n00003 Deutsch\n"
     "01210 Für die übrigen Dateien &übernehmen\n01211 &Überspringen\n[EOL]\n"
     "[1045]\n00002 Polish\n00003 Polski\n"
     "01210 &Łącznie dla pozostałych plików\n01211 Zatrzymaj &łagodnie\n[EOL]\n",
     "[1031] 01211: the mnemonic \"ü\" of 01210 again, in the batch's password dialog\n"
     "[1045] 01211: the mnemonic \"ł\" of 01210 again, in the batch's password dialog\n"},
    {"SectionsThatDriftFromEnglish",
     "[1033]\n00002 English\n00003 English\n00040 &Add to List\n00045 &Remove from List\n"
     "09001 Files encrypted: {count}\n[EOL]\n"
     "[1031]\n00002 German\n00003 Deutsch\n00040 &Zur Liste hinzufügen\n00040 &Hinzufügen\n"
     "00046 Aus Liste &entfernen\n09001 Verschlüsselt: {cnt}\n[EOL]\n",
     "[1031] 00040: 2 records of this number\n"
     "[1031] 00045: missing; [1033] has it\n"
     "[1031] 00046: not in [1033]\n"
     "[1031] 09001: has {cnt}, which [1033] lacks\n"
     "[1031] 09001: lacks {count} of [1033]\n"},
    {"FrenchSpacingBeforeTheHighSigns",
     "[1033]\n00002 English\n00003 English\n01031 Cannot open {path}:\n00172 Continue?\n"
     "01052 it is in UTF-16; save it as UTF-8\n01024 Replace it? Yes!\n[EOL]\n"
     "[1036]\n00002 French\n00003 Fran\xC3\xA7"
     "ais\n01031 Impossible d'ouvrir {path} :\n"
     "00172 Voulez-vous continuer\xC2\xA0?\n"
     "01052 il est en UTF-16 ; enregistrez-le en UTF-8\n"
     "01024 Le remplacer\xC2\xA0? Oui\xC2\xA0!\n[EOL]\n",
     "[1036] 01031: an ordinary space before \":\"\n"
     "[1036] 01052: an ordinary space before \";\"\n"},
    {"CountsThatAWordMustAgreeWith",
     "[1033]\n00002 English\n00003 English\n"
     "01011 Its size was {expected} bytes, but {actual} bytes were read.\n"
     "01013 This file has {count} names.\n01219 Files encrypted: {count}\n[EOL]\n"
     "[1045]\n00002 Polish\n00003 Polski\n"
     "01011 Plik zmieni\xC5\x82 si\xC4\x99 (oczekiwano bajt\xC3\xB3w: {expected}, odczytano: "
     "{actual}).\n"
     "01013 Ten plik ma {count} nazwy.\n01219 Zaszyfrowano {count} plik\xC3\xB3w\n[EOL]\n",
     "[1033] 01011: {actual} followed by a word that must agree with it\n"
     "[1033] 01011: {expected} followed by a word that must agree with it\n"
     "[1045] 01219: {count} followed by a word that must agree with it\n"},
};

class CatalogueCheckTest : public testing::TestWithParam<FaultCase> {};

TEST_P(CatalogueCheckTest, FindsExactlyTheFaults)
{
    const std::vector<Section> sections = SectionsOf(GetParam().catalogue);
    Faults faults;
    for (const NamedCheck& c : kChecks) c.check(sections, faults);
    EXPECT_EQ(faults.Sorted(), GetParam().faults);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, CatalogueCheckTest, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
