#pragma once

#include "core/fields.h"
#include "core/textlines.h"

#include <QString>
#include <QStringList>

namespace carnetix {

class ProgramPlaces;

// The language menu has this many items; later files are not offered.
inline constexpr int MaxLanguageFiles = 20;

// Line numbers of a language file's text table (counted from 0).
namespace TextLine {
inline constexpr int Caption = 0;           // main window caption, about box title
// The fields' headings, also the entry dialog's labels: the field table's lines.
inline constexpr int Name = fieldInfo(FieldName).textLine;        // 1
inline constexpr int Phone = fieldInfo(FieldPhone).textLine;      // 2
inline constexpr int Mobile = fieldInfo(FieldMobile).textLine;    // 3
inline constexpr int Address = fieldInfo(FieldAddress).textLine;  // 4
inline constexpr int Note = fieldInfo(FieldNote).textLine;        // 5
inline constexpr int FileMenu = 6;
inline constexpr int ManagerMenu = 7;
inline constexpr int HelpMenu = 8;
inline constexpr int SaveMenu = 9;
inline constexpr int Exit = 10;
inline constexpr int Add = 11;
inline constexpr int Delete = 12;
inline constexpr int EditItem = 13;
inline constexpr int About = 14;
inline constexpr int EditButton = 15;
inline constexpr int Unused16 = 16;         // read by nothing
inline constexpr int DateButton = 17;
inline constexpr int OkButton = 18;
inline constexpr int CancelButton = 19;
inline constexpr int LatestVersion = 20;
inline constexpr int January = 21;          // 21..32: the twelve months in order
inline constexpr int February = 22;
inline constexpr int March = 23;
inline constexpr int April = 24;
inline constexpr int May = 25;
inline constexpr int June = 26;
inline constexpr int July = 27;
inline constexpr int August = 28;
inline constexpr int September = 29;
inline constexpr int October = 30;
inline constexpr int November = 31;
inline constexpr int December = 32;
inline constexpr int Unused33 = 33;         // read by nothing
inline constexpr int AboutIntro = 34;
inline constexpr int AboutCredit = 35;
inline constexpr int AboutExtra = 36;
inline constexpr int AboutOk = 37;
inline constexpr int StatusSuffix = 38;
inline constexpr int LanguageMenu = 39;
inline constexpr int DeletePrompt = 40;
inline constexpr int Email = fieldInfo(FieldEmail).textLine;      // 41
inline constexpr int UpdateItem = 42;
inline constexpr int NotConnected = 43;
inline constexpr int SaveNow = 44;
inline constexpr int EveryMenu = 45;
inline constexpr int Off = 46;
inline constexpr int SortMenu = 47;
inline constexpr int ByName = 48;
inline constexpr int NoSort = 49;
inline constexpr int Count = 50;            // a complete file has at least this many lines
} // namespace TextLine

// The language files offered by the program folder: the entries of its folder
// "Lang" (found without regard to letter case) whose names end in ".tlg" in
// any case, files and folders alike, hidden ones too. They are sorted by
// name, byte by byte without regard to case, so that a saved number keeps
// naming the same file; only the first MaxLanguageFiles are returned, as
// full paths. Afterwards the process's current directory is the program
// folder, also when there is no "Lang".
QStringList discoverLanguageFiles(const QString &programFolder);
// The same, the language folder found beside the program, else in the
// package's shared folder.
QStringList discoverLanguageFiles(const ProgramPlaces &places);

// The menu caption of a language file: its name less the last four
// characters (".tlg").
QString languageCaption(const QString &path);

// A language file is some fifty short lines; a larger one is refused, so a
// stray huge file cannot fill the memory.
inline constexpr std::size_t MaxLanguageFileSize = 1024 * 1024;

// Reads a language file whole; throws FileOpenError when it cannot be read,
// is no regular file or is larger than MaxLanguageFileSize. Its lines are
// the text table; TextLines::at throws ListIndexError for a line the file
// lacks.
TextLines loadLanguageFile(const QString &path);

} // namespace carnetix
