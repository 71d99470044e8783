/*
 * Supplies the program's English texts as a table compiled into the code, so reading them needs no
 * file. Each record pairs a number with its text, and the single function hands out the whole
 * table; it does no lookup by number and fills in no values. Some wordings occur twice under
 * different numbers, such as 152 and 182, so the number and not the text tells records apart.
 * Rules that a text mentions, such as the six characters in 190, are only words here: changing
 * them changes no check.
 */
#include "i18n/BuiltInTexts.h"

// The [1033] section of data/MorvaneSealertrl.ini, record for record (a test
// holds the two equal).
const std::vector<TranslationEntry>& BuiltInEnglishTexts()
{
    // Built on the first call and kept from then on; the language makes that first construction
    // happen once even when threads call together. The records are not sorted throughout: 2 and 3
    // come before 1, and only from there on do the numbers rise, so a binary search over the
    // vector as it stands would be wrong. Neighbouring literals are joined with nothing between
    // them, which is why a piece that continues ends in a space: in 80, "can " and "undo" give
    // "can undo". The method names 57 to 77 and the descriptions 79 to 120 follow the same order.
    static const std::vector<TranslationEntry> texts = {
        {2, "English"},
        {3, "English"},
        {1, "Please select your language!"},
        {5, "Qelvonbox Morvane Sealer 2"},
        {10, "Files"},
        {15, "Encrypting Method (auto-detected for decryption)"},
        {40, "&Add to List"},
        {45, "&Remove from List"},
        {50, "&Decrypt now!"},
        {55, "&Encrypt now!"},
        {57, "Hex encoding (no password)"},
        {60, "Shift by 3 (no password)"},
        {65, "Shift by 9 (no password)"},
        {70, "XOR with password"},
        {75, "Inverted XOR with password"},
        {77, "AES-128 (CFB) with password"},
        {79,
         "Writes every byte as two hexadecimal characters, so the file doubles in size. This is an "
         "encoding, not encryption: anyone can turn it back without a password. It only hides the "
         "content from a casual glance."},
        {80,
         "Subtracts 3 from every byte. No password is needed, and anyone who knows the trick can "
         "undo it at once. This is obfuscation, not protection."},
        {90,
         "Subtracts 9 from every byte. No password is needed, and anyone who knows the trick can "
         "undo it at once. This is obfuscation, not protection."},
        {100,
         "Combines every byte with the characters of your password by XOR. Without the password "
         "the content cannot be read at a glance, but the method is easy to break, especially for "
         "files with known or repetitive content. Treat it as obfuscation, not as protection."},
        {110,
         "Like the XOR method, but every byte is inverted first. That makes practically no "
         "difference to its strength: it is obfuscation that a determined attacker can break, not "
         "protection."},
        {120,
         "Real encryption with AES-128 in CFB mode. The key is taken directly from your password, "
         "so the protection is only as strong as the password: choose a long one that is hard to "
         "guess. The quick password check during decryption may, in rare cases, let a wrong "
         "password through; the decrypted file is then unreadable."},
        {140, "There are no files in the list. Please add the files you want to decrypt first."},
        {146, "Decrypting file:"},
        {150, "Please enter the password:"},
        {152, "Please repeat the password:"},
        {153, "The password is wrong. The file has not been decrypted and is left unchanged."},
        {154,
         "This file was not encrypted by Qelvonbox Morvane Sealer, or it is damaged. It is left "
         "unchanged."},
        {156, "All files have been decrypted."},
        {165, "There are no files in the list. Please add the files you want to encrypt first."},
        {170,
         "Every file in the list will be encrypted into a new file ending in \".enc\", and the "
         "original file will then be deleted permanently (it does not go to the trash)."},
        {172, "Do you want to continue?"},
        {176, "Encrypting file:"},
        {178, "Please wait..."},
        {180, "Please enter a password:"},
        {182, "Please repeat the password:"},
        {186, "All files have been encrypted."},
        {188, "Please select a file in the list first."},
        {190, "The password must be at least 6 characters long."},
        {192, "The two passwords do not match. Please enter them again."},
        {194, "The password may only contain the letters A to Z and a to z and the digits 0 to 9."},
        {200, "&File"},
        {205, "&Language Selection"},
        {220, "&Exit"},
        {245, "&Help"},
        {250, "Show &Help file"},
        {255, "Go to Qelvonbox &website"},
        {260, "&About ..."},
        {600, "User Account Control is switched on on this computer."},
        {605,
         "Files in protected folders (such as the program folders) can only be encrypted, "
         "decrypted or deleted with administrator rights. In such folders writing or removing "
         "files may fail."},
        {610, "Do you want to start Qelvonbox Morvane Sealer 2 anyway?"},
        {1100, "The language choice cannot be saved, because the settings file cannot be used:"},
    };
    // Every call returns a reference to the same vector, which lasts until the static objects are
    // destroyed at program exit, so a caller may keep the reference while the program runs but
    // cannot change the texts through it.
    return texts;
}
