#pragma once
// Every text number the program asks the translation catalogue for.

namespace TextId {
inline constexpr int LanguageGroup = 1;
inline constexpr int MessageCaption = 5;
inline constexpr int FileListHeading = 10;
inline constexpr int MethodGroup = 15;
inline constexpr int AddButton = 40;
inline constexpr int RemoveButton = 45;
inline constexpr int DecryptButton = 50;
inline constexpr int EncryptButton = 55;

// Method names, in method order.
inline constexpr int MethodNameHex = 57;
inline constexpr int MethodNameShift3 = 60;
inline constexpr int MethodNameShift9 = 65;
inline constexpr int MethodNameXorKey = 70;
inline constexpr int MethodNameXorNotKey = 75;
inline constexpr int MethodNameAes128Cfb = 77;
inline constexpr int MethodNames[] = {57, 60, 65, 70, 75, 77};

// Method descriptions, in method order. 100 is also the first information text.
inline constexpr int MethodInfoHex = 79;
inline constexpr int MethodInfoShift3 = 80;
inline constexpr int MethodInfoShift9 = 90;
inline constexpr int MethodInfoXorKey = 100;
inline constexpr int MethodInfoXorNotKey = 110;
inline constexpr int MethodInfoAes128Cfb = 120;
inline constexpr int MethodInfos[] = {79, 80, 90, 100, 110, 120};
inline constexpr int StartInfo = 100;

// Decryption.
inline constexpr int DecryptEmptyList = 140;
inline constexpr int DecryptingFile = 146;
inline constexpr int DecryptPasswordLabel = 150;
inline constexpr int DecryptPasswordHint = 152;
inline constexpr int PasswordRejected = 153;
inline constexpr int NotAContainer = 154;
inline constexpr int DecryptDone = 156;

// Encryption.
inline constexpr int EncryptEmptyList = 165;
inline constexpr int EncryptQuestion1 = 170;
inline constexpr int EncryptQuestion2 = 172;
inline constexpr int EncryptingFile = 176;
inline constexpr int PleaseWait = 178;
inline constexpr int EncryptPasswordLabel = 180;
inline constexpr int EncryptPasswordRepeat = 182;
inline constexpr int EncryptDone = 186;

inline constexpr int NothingSelected = 188;

// Password rules.
inline constexpr int PasswordTooShort = 190;
inline constexpr int PasswordsDiffer = 192;
inline constexpr int PasswordBadCharacter = 194;

// Menu.
inline constexpr int MenuFile = 200;
inline constexpr int MenuLanguage = 205;
inline constexpr int MenuExit = 220;
inline constexpr int MenuHelp = 245;
inline constexpr int MenuHelpFile = 250;
inline constexpr int MenuWebsite = 255;
inline constexpr int MenuAbout = 260;

// Start-up warning about user account control.
inline constexpr int UacWarning1 = 600;
inline constexpr int UacWarning2 = 605;
inline constexpr int UacWarning3 = 610;

// The language command when config.ini cannot be read or written.
inline constexpr int LanguageNotSaved = 1100;

// Every number above, for completeness checks of a translation file.
inline constexpr int All[] = {1,   5,   10,  15,  40,  45,  50,  55,  57,  60,  65,  70,  75,
                              77,  79,  80,  90,  100, 110, 120, 140, 146, 150, 152, 153, 154,
                              156, 165, 170, 172, 176, 178, 180, 182, 186, 188, 190, 192, 194,
                              200, 205, 220, 245, 250, 255, 260, 600, 605, 610, 1100};
}  // namespace TextId
