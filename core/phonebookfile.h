#pragma once

#include "core/entrystore.h"
#include "core/errors.h"
#include "core/phoneentry.h"
#include "core/podvector.h"

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace carnetix {

class PhoneList;

// Line numbers of the phone book file (counted from 0).
namespace BookLine {
inline constexpr int Left = 1;
inline constexpr int Top = 2;
inline constexpr int Width = 3;
inline constexpr int Height = 4;
inline constexpr int FirstListColumn = 5;   // 5..10: main list columns 0..5 (one per field)
inline constexpr int FilterPaneWidth = 11;
inline constexpr int FirstFilterColumn = 12; // 12..13: filter list columns 0..1
inline constexpr int LangIndex = 14;
inline constexpr int EmptyCount = 14;        // lines 15..28
inline constexpr int EntryHeading = 29;
inline constexpr int EntryCount = 30;
inline constexpr int FirstEntry = 31;        // marker of entry 0
inline constexpr int LinesPerEntry = 1 + FieldCount;  // the marker, then the fields
// A field more moves the lines after the widths: a change of the format.
static_assert(FirstListColumn + FieldCount == FilterPaneWidth, "one width line per field");
} // namespace BookLine

inline constexpr char BookHeader[] = "[Carnetix phone book]";
inline constexpr char EntryHeadingText[] = "[Num entry]";
inline constexpr char EntryMarkerText[] = "Entry #";  // then the entry's number

// Everything the saver writes besides the entries, in file order.
struct PhoneBookState {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::array<int, FieldCount> listColumnWidths{};  // by place on screen, left to right
    int filterPaneWidth = 0;
    std::array<int, 2> filterColumnWidths{};
    int langIndex = 0;

    // The value of a line from BookLine::Left to BookLine::LangIndex: the
    // one place that says which line holds what. Throws ListIndexError for
    // another line.
    int &at(int line);
    int at(int line) const { return const_cast<PhoneBookState *>(this)->at(line); }

    bool operator==(const PhoneBookState &) const = default;
};

// The main window as designed: its place, its client area, the filter
// pane's width and the width of the pane's phone column.
inline constexpr int DesignLeft = 223;
inline constexpr int DesignTop = 111;
inline constexpr int DesignClientWidth = 662;
inline constexpr int DesignClientHeight = 282;
inline constexpr int DesignFilterPaneWidth = 241;
inline constexpr int DesignFilterPhoneWidth = 80;

// The state of a window as designed, for a book first written where no
// window was open (an import from the command line); a window reading it
// puts itself where it can be seen.
PhoneBookState designedState();

// Receives what the reader reads, value by value, as soon as it is read.
class PhoneBookTarget {
public:
    virtual ~PhoneBookTarget() = default;
    // False for a target that wants the entries only (an import): the window
    // values and the language are then neither read nor checked.
    virtual bool readsWindowValues() const { return true; }
    // line is one of BookLine::Left .. BookLine::FirstFilterColumn + 1.
    virtual void applyValue(int line, int value) = 0;
    // The saved language: value is the number read, text the line as written.
    // May throw; the reader reports the fault and goes on with the entries.
    virtual void restoreLanguage(int value, std::string_view text) = 0;
    virtual void reportFault(const Fault &fault) = 0;
    // Entries in file order. Called once, also when loading stops inside the
    // entries (then with those read so far, the begun one included), and with
    // none when the count is 0 or negative.
    virtual void appendEntries(EntryStore &&entries) = 0;
    // The count is 0 or negative, yet lines follow it: entries the writer
    // would have counted, which the list does not hold. After appendEntries.
    virtual void entriesLeftUnread() {}
};

// Applies the bytes of a phone book file to the target. Throws the fault that
// stopped reading; everything read before it has reached the target. The
// entries' fields are moved down over the lines' breaks inside the bytes,
// which become the list's store.
void readPhoneBook(ByteBuffer bytes, PhoneBookTarget &target);
inline void readPhoneBook(std::string_view bytes, PhoneBookTarget &target)
{
    ByteBuffer copy;
    copy.append(bytes.data(), bytes.size());
    readPhoneBook(std::move(copy), target);
}

// Whether the bytes are a phone book in the program's layout, judged by the
// lines before the entries alone; cheap, whatever the size.
bool looksLikePhoneBook(std::string_view bytes);

// The file's text for the state and the rows of the list, top row first.
std::string phoneBookText(const PhoneBookState &state, const PhoneList &list);
// Its size in bytes, without making it.
std::size_t phoneBookSize(const PhoneBookState &state, const PhoneList &list);

// The phone book file and its backup in the program folder.
class PhoneBookFile {
public:
    explicit PhoneBookFile(QString programFolder);

    QString dataPath() const;
    QString backupPath() const;
    bool exists() const;

    // Reads the file into the target. Returns false when there is no file.
    // Throws FileOpenError, ConvertError or ListIndexError as reading stops.
    bool load(PhoneBookTarget &target) const;

    // Keeps the old file as the backup, then replaces the file atomically
    // and durably. Returns false when an old file was there but no backup of
    // it could be made (the save itself went on). Throws FileCreateError.
    bool save(const PhoneBookState &state, const PhoneList &list) const;

    // Whether a save can make its new file where the book lies (the folder
    // of the file a link points to): tried with a file made and removed.
    bool folderTakesNewFiles() const;

    // Puts the current file aside under a name that overwrites nothing
    // (zorbel.ini.unread, zorbel.ini.unread.1, ...), so a list that lacks
    // entries of the file cannot replace them. Returns the name used, or an
    // empty text when there is no file. Throws FileCreateError.
    QString keepAside() const;

    // Removes what saves killed midway left beside the book: files under
    // its temporary names (the book's or the backup's name, a dot and up to
    // seven letters and digits) that are plainly ours and nobody else's: a
    // regular file of this user, with no other name, open nowhere. (A
    // second name of the book or the backup, which a kill may leave too,
    // costs no room, and goes at a later start once that file is replaced.)
    // Never the book, the backup, the lock or a copy put aside. Returns how
    // many.
    int removeLeftovers() const;

private:
    QString m_folder;
};

} // namespace carnetix
