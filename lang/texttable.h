#pragma once

#include "core/textlines.h"
#include "lang/languagefiles.h"

#include <QString>

namespace carnetix {

// Lines after the ones every language file has. A file that ends before one
// of them leaves that text built in, so older files keep working.
namespace TextLine {
inline constexpr int ImportItem = 50;
inline constexpr int ExportItem = 51;
inline constexpr int ImportTitle = 52;
inline constexpr int ImportFilter = 53;  // "Name|pattern;pattern|Name|pattern"
inline constexpr int ExportTitle = 54;
inline constexpr int ExportFilter = 55;
inline constexpr int UndoItem = 56;      // "<undo> <what>" in the Manager menu
inline constexpr int RedoItem = 57;
inline constexpr int WhatAdd = 58;       // 58..63: what a step did, as the undo items name it
inline constexpr int WhatEdit = 59;
inline constexpr int WhatDelete = 60;
inline constexpr int WhatMove = 61;
inline constexpr int WhatSort = 62;
inline constexpr int WhatImport = 63;
inline constexpr int ImportAdded = 64;   // 64..71: the import's summary box
inline constexpr int ImportIdentical = 65;
inline constexpr int ImportTransliterated = 66;
inline constexpr int ImportEncoding = 67;
inline constexpr int ImportHeaderless = 68;
inline constexpr int ImportShortened = 69;
inline constexpr int ImportEmptySkipped = 70;
inline constexpr int ImportCut = 71;
inline constexpr int ImportTooLarge = 72;  // 72..74: files that cannot be imported
inline constexpr int ImportNotText = 73;
inline constexpr int ImportNeither = 74;
inline constexpr int AddCaption = 75;      // the entry dialog's captions
inline constexpr int EditCaption = 76;
inline constexpr int ImportProgress = 77;  // the long import's progress dialog
inline constexpr int RescuedAtStart = 78;  // %1 the book's folder, %2 the rescue files
inline constexpr int CannotSaveHere = 79;  // %1 the book's folder
inline constexpr int SavedWithoutBackup = 80;  // %1 the backup's path
inline constexpr int SyncItem = 81;  // the File menu item
inline constexpr int SyncCancelItem = 82;
inline constexpr int SyncPage = 83;  // the settings page and its fields
inline constexpr int SyncServer = 84;
inline constexpr int SyncUser = 85;
inline constexpr int SyncPassword = 86;
inline constexpr int SyncFind = 87;
inline constexpr int SyncBook = 88;
inline constexpr int SyncAutomatic = 89;
inline constexpr int SyncTrust = 90;
inline constexpr int SyncFound = 91;
inline constexpr int SyncRunning = 92;  // the status bar
inline constexpr int SyncDone = 93;
inline constexpr int SyncFailed = 94;
inline constexpr int SyncConflicts = 95;  // boxes
inline constexpr int SyncDeletions = 96;
inline constexpr int SyncCertificate = 97;  // no longer read: 138 and 139 ask instead
inline constexpr int SyncPlainHttp = 98;
inline constexpr int SyncPasswordPrompt = 99;
inline constexpr int SyncNotConfigured = 100;
inline constexpr int SyncWrongPassword = 101;  // why a sync failed, by kind
inline constexpr int SyncForbidden = 102;
inline constexpr int SyncChanged = 103;
inline constexpr int SyncServerFull = 104;
inline constexpr int SyncNotFound = 105;
inline constexpr int SyncConnection = 106;
inline constexpr int SyncTimeout = 107;
inline constexpr int SyncInsecure = 108;
inline constexpr int SyncCancelled = 109;
inline constexpr int SyncProtocol = 110;
inline constexpr int SyncNoAddressBook = 111;
inline constexpr int WhatSync = 112;  // what an undone sync is called
inline constexpr int ImportBookDamaged = 113;  // the import's summary box: a phone book cut short
inline constexpr int SaveFailedAtClose = 114;  // %1 the fault; the close's question and its buttons
inline constexpr int SaveElsewhereButton = 115;
inline constexpr int RescueButton = 116;
inline constexpr int StayButton = 117;
inline constexpr int SaveElsewhereTitle = 118;  // the file dialog of "save elsewhere"
inline constexpr int SaveElsewhereFilter = 119;
inline constexpr int RescuedAtClose = 120;  // %1 the rescue file
inline constexpr int ImportLeftQuestion = 121;  // after RescuedAtStart
inline constexpr int SyncRedirected = 122;  // %1 where the server sent the request
inline constexpr int SyncSkipped = 123;     // after SyncDone: %1 cards outside the address book
inline constexpr int SyncTooLarge = 124;    // %1 the limit that was passed
inline constexpr int SyncDeadline = 125;    // %1 minutes
inline constexpr int SyncCut = 126;
inline constexpr int SyncNoTls = 127;       // %1 the address
inline constexpr int SyncRefused = 128;     // after SyncDone: %1 how many, %2 their names
inline constexpr int SyncReadOnly = 129;
inline constexpr int SyncConflictLabel = 130;  // written into a note: the server's value kept
inline constexpr int SyncEmptyValue = 131;
inline constexpr int SyncServerExample = 132;  // the sync page: under the server's address
inline constexpr int SyncLast = 133;        // %1 when, %2 how it ended
inline constexpr int SyncNever = 134;
inline constexpr int SyncKeyring = 135;     // where the password is kept
inline constexpr int SyncNoKeyring = 136;
inline constexpr int SyncPasswordNoKeyring = 137;  // the prompt without a keyring: %1 the account
inline constexpr int SyncCertificateChanged = 138;  // %1 the old fingerprint, %2 the new one
inline constexpr int SyncCertificateUntrusted = 139;  // %1 why (140..144), %2 the fingerprint
inline constexpr int SslSelfSigned = 140;
inline constexpr int SslNotValidNow = 141;
inline constexpr int SslOtherName = 142;
inline constexpr int SslUnknownIssuer = 143;
inline constexpr int SslOther = 144;
inline constexpr int SyncAtClose = 145;
inline constexpr int SyncEvery = 146;       // the interval's label, its "off" and its unit
inline constexpr int SyncEveryOff = 147;
inline constexpr int SyncMinutes = 148;
inline constexpr int SyncCertificateRefused = 149;  // why a sync failed: %1 the fingerprint
inline constexpr int ExportOwnFile = 150;   // %1 the chosen file
inline constexpr int ExportLink = 151;      // %1 the chosen file
inline constexpr int ImportLinesBeforeHeader = 152;  // import summary: %1 lines skipped before a CSV's header
inline constexpr int ImportNotPeople = 153;          // import summary: %1 LDIF groups, units, ... left out
inline constexpr int ImportLabelName = 154;  // words an import writes into notes
inline constexpr int ImportLabelPhone = 155;
inline constexpr int ImportLabelMobile = 156;
inline constexpr int ImportLabelFax = 157;
inline constexpr int ImportLabelPager = 158;
inline constexpr int ImportLabelEmail = 159;
inline constexpr int ImportLabelAddress = 160;
inline constexpr int ImportLabelNote = 161;
inline constexpr int ImportLabelBirthday = 162;
inline constexpr int ImportLabelOrganization = 163;
inline constexpr int ImportLabelTitle = 164;
inline constexpr int ImportLabelNickname = 165;
inline constexpr int ImportLabelWeb = 166;
inline constexpr int ImportLabelCategories = 167;
inline constexpr int ImportLabelWork = 168;  // "%1 serviciu": a label of where
inline constexpr int ImportLabelHome = 169;
// The toolkit's own texts follow the language: the locale of Qt's
// translations, then the texts this program gives the toolkit itself.
inline constexpr int ToolkitLocale = 170;   // "ro", "en", "de_AT": qtbase_<locale>.qm
inline constexpr int ToolkitYes = 171;      // 171..190: standard buttons, edit menus, file dialogs
inline constexpr int ToolkitNo = 172;
inline constexpr int ToolkitOk = 173;
inline constexpr int ToolkitCancel = 174;
inline constexpr int ToolkitClose = 175;
inline constexpr int ToolkitSave = 176;
inline constexpr int ToolkitOpen = 177;
inline constexpr int ToolkitUndo = 178;
inline constexpr int ToolkitRedo = 179;
inline constexpr int ToolkitCut = 180;
inline constexpr int ToolkitCopy = 181;
inline constexpr int ToolkitPaste = 182;
inline constexpr int ToolkitDelete = 183;
inline constexpr int ToolkitSelectAll = 184;
inline constexpr int ToolkitLookIn = 185;
inline constexpr int ToolkitFileName = 186;
inline constexpr int ToolkitFileType = 187;
inline constexpr int ToolkitBack = 188;
inline constexpr int ToolkitParent = 189;
inline constexpr int ToolkitNewFolder = 190;
inline constexpr int SettingsMenu = 191;    // the main window's menus and boxes
inline constexpr int SettingsProgram = 192;
inline constexpr int SettingsInternet = 193;
inline constexpr int SettingsInterface = 194;
inline constexpr int HelpItem = 195;
inline constexpr int ErrvoxItem = 196;
inline constexpr int PaneClose = 197;       // the filter pane's pop-up
inline constexpr int FilterLabel = 198;     // "Incl.", the filter box's label
inline constexpr int FilterEveryField = 199;  // beside it: match in every field
inline constexpr int FilterMatchedIn = 200;   // the pane's third heading: the field that matched
inline constexpr int SearchBox = 201;       // names for a screen reader: the boxes without a label
inline constexpr int FilterPane = 202;
inline constexpr int MainList = 203;
inline constexpr int SettingsTitle = 204;   // 204..225: the settings dialog
inline constexpr int SettingsClose = 205;
inline constexpr int SettingsGeneralPage = 206;
inline constexpr int SettingsInternetPage = 207;
inline constexpr int SettingsInterfacePage = 208;
inline constexpr int BackupOnClose = 209;
inline constexpr int LanguageGroup = 210;
inline constexpr int LanguageFolder = 211;
inline constexpr int LanguageSelect = 212;
inline constexpr int UseProxy = 213;
inline constexpr int ProxyAddress = 214;
inline constexpr int ProxyPort = 215;
inline constexpr int HttpPort = 216;
inline constexpr int HttpTimeout = 217;
inline constexpr int CheckConnection = 218;
inline constexpr int MainListGroup = 219;
inline constexpr int GridLines = 220;
inline constexpr int RowIcons = 221;
inline constexpr int WholeRow = 222;
inline constexpr int HotTrack = 223;
inline constexpr int ListViewStyle = 224;
inline constexpr int LargeIcons = 225;
inline constexpr int AboutTitle = 226;
inline constexpr int CannotCreateFile = 227;  // a failed save: %1 the file, then the system's reason
inline constexpr int DayBox = 228;         // 228..230: names for a screen reader of the date's boxes
inline constexpr int MonthBox = 229;
inline constexpr int YearBox = 230;
inline constexpr int End = 231;             // one past the last line the program reads
} // namespace TextLine

// The texts of the lines from TextLine::Count on: a language file's, or the
// built-in ones where the file has none.
class TextTable {
public:
    TextTable() = default;
    explicit TextTable(const TextLines &lines);

    // For lines from TextLine::Count to TextLine::End; other lines give an
    // empty text.
    QString text(int line) const;
    // Any line up to TextLine::End: the text the program shows without a
    // language file (a line that serves several texts gives the first).
    static QString builtIn(int line);
    // The file's lines are the built-in texts: the language the program
    // speaks before any file is applied.
    static bool isBuiltIn(const TextLines &lines);
    // The text with %1 replaced, for lines that take a detail; a file's
    // text without %1 is shown as it is.
    static QString filled(const QString &text, const QString &detail);

private:
    QStringList m_fromFile;  // lines Count.. of the file, decoded
};

} // namespace carnetix
