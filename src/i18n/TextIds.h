#pragma once

namespace sealer {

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
inline constexpr int MethodNameSealed = 1060;
inline constexpr int MethodNames[] = {57, 60, 65, 70, 75, 77, MethodNameSealed};

// Method descriptions, in method order. 100 is also the first information text.
inline constexpr int MethodInfoHex = 79;
inline constexpr int MethodInfoShift3 = 80;
inline constexpr int MethodInfoShift9 = 90;
inline constexpr int MethodInfoXorKey = 100;
inline constexpr int MethodInfoXorNotKey = 110;
inline constexpr int MethodInfoAes128Cfb = 120;
inline constexpr int MethodInfoSealed = 1061;
inline constexpr int MethodInfos[] = {79, 80, 90, 100, 110, 120, MethodInfoSealed};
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

// Texts added beyond the original register, from 1000 on. Each is one line;
// the message shows the file's path in a paragraph of its own above it.
// Placeholders are written by name ({target}, {reason}, ...).

// A file reported and kept.
inline constexpr int ReportNotRegular = 1000;  // {kind}
inline constexpr int KindDirectory = 1001;
inline constexpr int KindSymbolicLink = 1002;
inline constexpr int KindFifo = 1003;
inline constexpr int KindDevice = 1004;
inline constexpr int KindSocket = 1005;
inline constexpr int KindOther = 1006;
inline constexpr int ReportDamaged = 1010;
inline constexpr int ReportChangedWhileRead = 1011;  // {expected} {actual}
inline constexpr int ReportVerifyMismatch = 1012;
inline constexpr int ReportHardLinked = 1013;  // {count}
inline constexpr int ReportInUse = 1014;
inline constexpr int ReportTargetExists = 1015;  // {target}
inline constexpr int ReportTargetInList = 1016;  // {target}
inline constexpr int ReportNameTooLong = 1017;   // {target}
inline constexpr int ReportNameTooShort = 1018;
inline constexpr int ReportMetadata = 1019;          // {reason}
inline constexpr int ReportNotDurable = 1020;        // {target} {reason}
inline constexpr int ReportSourceChanged = 1021;     // {target}
inline constexpr int ReportRemoveFailed = 1022;      // {target} {reason}
inline constexpr int ReportTrashUnavailable = 1023;  // {target} {reason}
inline constexpr int ConfirmReplace = 1024;
inline constexpr int ReportDirectoryChanged = 1025;

// The batch stops at a file: the action with {path}, the reason, then 1030.
inline constexpr int ReportFileError = 1030;  // {file}
inline constexpr int ActionOpen = 1031;
inline constexpr int ActionStat = 1032;
inline constexpr int ActionRead = 1033;
inline constexpr int ActionCreate = 1034;
inline constexpr int ActionWrite = 1035;
inline constexpr int ActionSync = 1036;
inline constexpr int ActionLock = 1037;
inline constexpr int ActionMetadata = 1038;
inline constexpr int ActionLink = 1039;
inline constexpr int ActionSyncDir = 1040;
inline constexpr int ActionRemove = 1041;
inline constexpr int ActionTrash = 1042;

// Reasons of our own beside the system's error descriptions.
inline constexpr int ReasonNotRegular = 1050;
inline constexpr int ReasonTooLarge = 1051;
inline constexpr int ReasonUtf16 = 1052;
inline constexpr int ReasonInUse = 1053;
inline constexpr int ReasonChanged = 1054;
inline constexpr int ReasonNoTrash = 1055;
inline constexpr int ReasonTrashNotOwn = 1056;

// The command-line tool's password messages.
inline constexpr int CliPasswordTooLong = 1070;       // {max}
inline constexpr int CliPasswordFromFd = 1071;        // {fd} {reason}
inline constexpr int CliPasswordFromTerminal = 1072;  // {reason}
inline constexpr int CliReasonNotOpen = 1073;
inline constexpr int CliNoTerminal = 1074;

// The command-line tool's usage and help.
inline constexpr int CliUsageHeading = 1120;
inline constexpr int CliFileWord = 1121;  // the placeholder words of the synopsis
inline constexpr int CliNameWord = 1122;
inline constexpr int CliNumberWord = 1123;
inline constexpr int CliOptionsHeading = 1124;
inline constexpr int CliEncryptCommand = 1125;    // {file}
inline constexpr int CliDecryptCommand = 1126;    // {file}
inline constexpr int CliMethodOption = 1127;      // {methods} {default}
inline constexpr int CliPasswordFdOption = 1128;  // {fd}
inline constexpr int CliForceOption = 1129;
inline constexpr int CliQuietOption = 1130;
inline constexpr int CliHelpOption = 1131;
inline constexpr int CliNoTrashOption = 1136;
inline constexpr int CliPasswordParagraph = 1132;  // {methods} {min} {max}
inline constexpr int CliWritingParagraph = 1133;
inline constexpr int CliMessagesParagraph = 1134;  // {config}
inline constexpr int CliExitParagraph = 1135;
// Why a command line cannot be followed.
inline constexpr int CliNoCommand = 1140;
inline constexpr int CliUnknownCommand = 1141;   // {arg}
inline constexpr int CliTakesNoValue = 1142;     // {option}
inline constexpr int CliNeedsMethod = 1143;      // {option}
inline constexpr int CliNeedsDescriptor = 1144;  // {option}
inline constexpr int CliNotADescriptor = 1145;   // {arg}
inline constexpr int CliUnknownMethod = 1146;    // {arg}
inline constexpr int CliStandsAlone = 1147;      // {option}
inline constexpr int CliUnknownOption = 1148;    // {arg} {command}
inline constexpr int CliNoFiles = 1149;

// Why config.ini or the translation file cannot be used, beside 1050 and 1052.
inline constexpr int ReasonNotRegularKind = 1090;  // {kind}
inline constexpr int ReasonLargerThan = 1091;      // {size}
inline constexpr int ReasonNotText = 1092;
inline constexpr int ReasonEmpty = 1093;
inline constexpr int ReasonNoProductId = 1094;
inline constexpr int ReasonNoSection = 1095;             // {section}
inline constexpr int ReasonNoSectionNorFallback = 1096;  // {section} {fallback}
inline constexpr int ReasonNotReplaced = 1097;
// The platform layer's own reasons.
inline constexpr int ReasonKeyWithoutValue = 1340;  // {key}

// The engine's reasons that reach a message.
inline constexpr int ReasonKeyNotDerived = 1360;

// The language command when config.ini cannot be read or written.
inline constexpr int LanguageNotSaved = 1100;

// The window's own messages and its file chooser.
inline constexpr int FileCannotBeUsed = 1110;        // {file}; the reason follows on the next line
inline constexpr int LanguageListUnreadable = 1111;  // {file}; the reason follows
inline constexpr int ChooseFilesTitle = 1112;
inline constexpr int AllFilesFilter = 1113;

// The About box, and the language dialog's entry for a language not listed.
inline constexpr int AboutTitle = 1160;    // {product}
inline constexpr int AboutProduct = 1161;  // {product} {version}
inline constexpr int AboutPurpose = 1162;
inline constexpr int AboutLibraries = 1163;
inline constexpr int AboutInterface = 1164;
inline constexpr int SystemDefaultLanguage = 1165;

// The progress line under the file name: what the work on the file is busy
// with and how far the whole of it has come.
inline constexpr int PhaseEncrypting = 1200;
inline constexpr int PhaseDecrypting = 1201;
inline constexpr int PhaseChecking = 1202;
inline constexpr int PhaseProgress = 1203;  // {phase} {percent}

// The password dialog's batch choice and its way out.
inline constexpr int PasswordForBatch = 1210;
inline constexpr int PasswordStop = 1211;
inline constexpr int PasswordBatchFailed = 1212;  // replaces the first label

// The file list's status column and the closing summary of a batch.
inline constexpr int StatusHeading = 1213;
inline constexpr int StatusWaiting = 1214;
inline constexpr int StatusEncrypted = 1215;
inline constexpr int StatusDecrypted = 1216;
inline constexpr int StatusNotProcessed = 1217;
inline constexpr int StatusStopping = 1218;
inline constexpr int SummaryEncrypted = 1219;     // {count}
inline constexpr int SummaryDecrypted = 1220;     // {count}
inline constexpr int SummaryKept = 1221;          // {count}
inline constexpr int SummaryNotProcessed = 1222;  // {count}
inline constexpr int StatusNotReplaced = 1223;    // {target}
inline constexpr int StatusDuplicate = 1224;

// A file's report in a few words, for its row.
inline constexpr int RowNotRegular = 1230;  // {kind}
inline constexpr int RowNotAContainer = 1231;
inline constexpr int RowPasswordRejected = 1232;
inline constexpr int RowDamaged = 1233;
inline constexpr int RowChangedWhileRead = 1234;
inline constexpr int RowVerifyMismatch = 1235;
inline constexpr int RowHardLinked = 1236;  // {count}
inline constexpr int RowInUse = 1237;
inline constexpr int RowTargetExists = 1238;  // {target}
inline constexpr int RowTargetInList = 1239;  // {target}
inline constexpr int RowNameTooLong = 1240;
inline constexpr int RowNameTooShort = 1241;
inline constexpr int RowMetadata = 1242;  // {reason}
inline constexpr int RowDirectoryChanged = 1243;
inline constexpr int RowNotDurable = 1244;  // {reason}
inline constexpr int RowSourceChanged = 1245;
inline constexpr int RowRemoveFailed = 1246;      // {reason}
inline constexpr int RowTrashUnavailable = 1247;  // {reason}
inline constexpr int RowFileError = 1248;         // {problem}

// The file manager's actions and the scripts installed for it.
inline constexpr int ActionEncrypt = 1250;
inline constexpr int ActionDecrypt = 1251;
inline constexpr int ScriptsInstalled = 1252;      // {folder}
inline constexpr int ScriptsRemoved = 1253;        // {folder}
inline constexpr int ScriptsCannotInstall = 1254;  // {folder}, then the reason
inline constexpr int ScriptsCannotRemove = 1255;   // {folder}, then the reason

// Whole folders added to the list (the window) or named with --recursive.
inline constexpr int MenuAddFolder = 1280;
inline constexpr int ChooseFolderTitle = 1281;
inline constexpr int FolderFound = 1282;  // {folder}, {count}, {size}
inline constexpr int FolderAddQuestion = 1283;
inline constexpr int FolderLeftOut = 1284;    // {count}
inline constexpr int FolderNotRead = 1285;    // {folder}, {reason}
inline constexpr int FolderNoFiles = 1286;    // {folder}
inline constexpr int FolderTooMany = 1287;    // {folder}, {max}
inline constexpr int FolderSearching = 1288;  // {folder}
inline constexpr int SizeBytes = 1289;        // {n}; then KiB, MiB, GiB, TiB
inline constexpr int SizeUnits[] = {1289, 1290, 1291, 1292, 1293};
inline constexpr int DecimalSeparator = 1294;
inline constexpr int DigitGroupSeparator = 1295;
inline constexpr int CliRecursiveOption = 1296;
inline constexpr int CliNotContainersLeft = 1297;  // {count}
inline constexpr int FolderCannotBeRead = 1298;    // {folder}, then the reason
inline constexpr int CliContainersLeft = 1299;     // {count}
// Verifying containers without writing: the File menu's command, the window's
// texts, what each file was found to be (its row, and the command-line tool's
// line about it) and the closing summary.
inline constexpr int MenuVerify = 1260;
inline constexpr int VerifyEmptyList = 1261;
inline constexpr int PhaseVerifying = 1262;
inline constexpr int VerifyingFile = 1263;
inline constexpr int VerifiedWhole = 1264;       // {method}
inline constexpr int VerifiedHeader = 1265;      // {method}
inline constexpr int VerifiedHeaderOnly = 1266;  // {method}
inline constexpr int VerifyDamagedAt = 1267;     // {offset}
inline constexpr int VerifyWrongPassword = 1268;
inline constexpr int VerifyNotAContainer = 1269;
inline constexpr int VerifyNotRegular = 1270;      // {kind}
inline constexpr int VerifyUnreadable = 1271;      // {problem}
inline constexpr int SummaryIntact = 1272;         // {count}
inline constexpr int SummaryHeaderChecked = 1273;  // {count}
inline constexpr int SummaryNotIntact = 1274;      // {count}
inline constexpr int CliVerifyCommand = 1275;      // {file}
inline constexpr int CliVerifyLine = 1276;         // {file} {result}
// Upgrading containers to Sealed: the batch's messages, its list rows, its
// menu item and progress, and the command-line tool's reseal command.
inline constexpr int ResealEmptyList = 1300;
inline constexpr int ResealDone = 1301;
inline constexpr int ReportAlreadySealed = 1302;
inline constexpr int RowAlreadySealed = 1303;
inline constexpr int ReportNotResealed = 1304;  // {reason}
inline constexpr int RowNotResealed = 1305;     // {reason}
inline constexpr int ResealPasswordLabel = 1306;
inline constexpr int MenuReseal = 1307;
inline constexpr int ResealingFile = 1308;
inline constexpr int PhaseResealing = 1309;
inline constexpr int StatusResealed = 1310;
inline constexpr int SummaryResealed = 1311;         // {count}
inline constexpr int CliResealCommand = 1312;        // {file}
inline constexpr int CliNewPasswordFdOption = 1313;  // {fd}

// Every number above, for completeness checks of a translation file.
inline constexpr int All[] = {1,
                              5,
                              10,
                              15,
                              40,
                              45,
                              50,
                              55,
                              57,
                              60,
                              65,
                              70,
                              75,
                              77,
                              79,
                              80,
                              90,
                              100,
                              110,
                              120,
                              140,
                              146,
                              150,
                              152,
                              153,
                              154,
                              156,
                              165,
                              170,
                              172,
                              176,
                              178,
                              180,
                              182,
                              186,
                              188,
                              190,
                              192,
                              194,
                              200,
                              205,
                              220,
                              245,
                              250,
                              255,
                              260,
                              600,
                              605,
                              610,
                              ReportNotRegular,
                              KindDirectory,
                              KindSymbolicLink,
                              KindFifo,
                              KindDevice,
                              KindSocket,
                              KindOther,
                              ReportDamaged,
                              ReportChangedWhileRead,
                              ReportVerifyMismatch,
                              ReportHardLinked,
                              ReportInUse,
                              ReportTargetExists,
                              ReportTargetInList,
                              ReportNameTooLong,
                              ReportNameTooShort,
                              ReportMetadata,
                              ReportNotDurable,
                              ReportSourceChanged,
                              ReportRemoveFailed,
                              ReportTrashUnavailable,
                              ConfirmReplace,
                              ReportDirectoryChanged,
                              ReportFileError,
                              ActionOpen,
                              ActionStat,
                              ActionRead,
                              ActionCreate,
                              ActionWrite,
                              ActionSync,
                              ActionLock,
                              ActionMetadata,
                              ActionLink,
                              ActionSyncDir,
                              ActionRemove,
                              ActionTrash,
                              ReasonNotRegular,
                              ReasonTooLarge,
                              ReasonUtf16,
                              ReasonInUse,
                              ReasonChanged,
                              ReasonNoTrash,
                              ReasonTrashNotOwn,
                              CliPasswordTooLong,
                              CliPasswordFromFd,
                              CliPasswordFromTerminal,
                              CliReasonNotOpen,
                              CliNoTerminal,
                              CliUsageHeading,
                              CliFileWord,
                              CliNameWord,
                              CliNumberWord,
                              CliOptionsHeading,
                              CliEncryptCommand,
                              CliDecryptCommand,
                              CliMethodOption,
                              CliPasswordFdOption,
                              CliForceOption,
                              CliQuietOption,
                              CliHelpOption,
                              CliNoTrashOption,
                              CliPasswordParagraph,
                              CliWritingParagraph,
                              CliMessagesParagraph,
                              CliExitParagraph,
                              CliNoCommand,
                              CliUnknownCommand,
                              CliTakesNoValue,
                              CliNeedsMethod,
                              CliNeedsDescriptor,
                              CliNotADescriptor,
                              CliUnknownMethod,
                              CliStandsAlone,
                              CliUnknownOption,
                              CliNoFiles,
                              ReasonNotRegularKind,
                              ReasonLargerThan,
                              ReasonNotText,
                              ReasonEmpty,
                              ReasonNoProductId,
                              ReasonNoSection,
                              ReasonNoSectionNorFallback,
                              ReasonNotReplaced,
                              ReasonKeyWithoutValue,
                              MethodNameSealed,
                              MethodInfoSealed,
                              LanguageNotSaved,
                              FileCannotBeUsed,
                              LanguageListUnreadable,
                              ChooseFilesTitle,
                              AllFilesFilter,
                              PhaseEncrypting,
                              PhaseDecrypting,
                              PhaseChecking,
                              PhaseProgress,
                              AboutTitle,
                              AboutProduct,
                              AboutPurpose,
                              AboutLibraries,
                              AboutInterface,
                              SystemDefaultLanguage,
                              1210,
                              1211,
                              1212,
                              1213,
                              1214,
                              1215,
                              1216,
                              1217,
                              1218,
                              1219,
                              1220,
                              1221,
                              1222,
                              1223,
                              1224,
                              1230,
                              1231,
                              1232,
                              1233,
                              1234,
                              1235,
                              1236,
                              1237,
                              1238,
                              1239,
                              1240,
                              1241,
                              1242,
                              1243,
                              1244,
                              1245,
                              1246,
                              1247,
                              1248,
                              1250,
                              1251,
                              1252,
                              1253,
                              1254,
                              1255,
                              1280,
                              1281,
                              1282,
                              1283,
                              1284,
                              1285,
                              1286,
                              1287,
                              1288,
                              1289,
                              1290,
                              1291,
                              1292,
                              1293,
                              1294,
                              1295,
                              1296,
                              1297,
                              1298,
                              1299,
                              MenuVerify,
                              VerifyEmptyList,
                              PhaseVerifying,
                              VerifyingFile,
                              VerifiedWhole,
                              VerifiedHeader,
                              VerifiedHeaderOnly,
                              VerifyDamagedAt,
                              VerifyWrongPassword,
                              VerifyNotAContainer,
                              VerifyNotRegular,
                              VerifyUnreadable,
                              SummaryIntact,
                              SummaryHeaderChecked,
                              SummaryNotIntact,
                              CliVerifyCommand,
                              CliVerifyLine,
                              ResealEmptyList,
                              ResealDone,
                              ReportAlreadySealed,
                              RowAlreadySealed,
                              ReportNotResealed,
                              RowNotResealed,
                              ResealPasswordLabel,
                              MenuReseal,
                              ResealingFile,
                              PhaseResealing,
                              StatusResealed,
                              SummaryResealed,
                              CliResealCommand,
                              CliNewPasswordFdOption,
                              ReasonKeyNotDerived};
}  // namespace TextId

}  // namespace sealer
