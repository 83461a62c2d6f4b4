// The phone book reader, fed as at start-up: the file's bytes as text lines,
// read into a target that does what the main window does with each value.
#include "core/errors.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "core/textlines.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace carnetix;

namespace {

// Stands in for the main window: three language items, L11..L31.
class RecordingTarget : public PhoneBookTarget {
public:
    explicit RecordingTarget(PhoneList &list) : m_list(list) {}

    void applyValue(int line, int value) override
    {
        if (line < BookLine::Left || line > BookLine::FirstFilterColumn + 1 || appended)
            std::abort();
        int *slot = nullptr;
        switch (line) {
        case BookLine::Left: slot = &state.left; break;
        case BookLine::Top: slot = &state.top; break;
        case BookLine::Width: slot = &state.width; break;
        case BookLine::Height: slot = &state.height; break;
        case BookLine::FilterPaneWidth: slot = &state.filterPaneWidth; break;
        default:
            if (line < BookLine::FirstListColumn + FieldCount)
                slot = &state.listColumnWidths[std::size_t(line - BookLine::FirstListColumn)];
            else
                slot = &state.filterColumnWidths[std::size_t(line - BookLine::FirstFilterColumn)];
        }
        *slot = value;
        ++values;
    }

    void restoreLanguage(int value, std::string_view text) override
    {
        if (values != 13 || appended)
            std::abort();
        state.langIndex = value;
        if (value <= 0)
            return;
        const QString wanted = QStringLiteral("L") + QString::fromLatin1(text.data(), qsizetype(text.size()))
                               + QStringLiteral("1");
        for (int i = 1; i <= 3; ++i)
            if (wanted.compare(QStringLiteral("L%11").arg(i), Qt::CaseInsensitive) == 0)
                return;
        throw Fault(QStringLiteral("The saved language number %1 is not available").arg(value));
    }

    void reportFault(const Fault &fault) override { faults += fault.message().size() > 0; }

    void appendEntries(EntryStore &&entries) override
    {
        if (appended)
            std::abort();  // the reader promises one call
        appended = true;
        appendedCount = entries.count();
        m_list.appendStore(std::move(entries));
    }

    PhoneBookState state;
    int values = 0;
    int faults = 0;
    bool appended = false;
    std::size_t appendedCount = 0;

private:
    PhoneList &m_list;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    PhoneList list;
    RecordingTarget target(list);
    bool complete = false;
    try {
        readPhoneBook(bytes, target);
        complete = true;
    } catch (const Fault &) {
        // What was read before the fault has reached the target.
    }
    if (target.appended && std::size_t(list.count()) != target.appendedCount)
        std::abort();
    // The reader splits lines in place; every field must be the line that
    // the plain line splitter finds at its place.
    const TextLines lines = TextLines::fromBytes(std::string(bytes));
    for (int k = 0; k < list.count(); ++k) {
        const std::size_t first = BookLine::FirstEntry + 1 + std::size_t(BookLine::LinesPerEntry) * std::size_t(k);
        for (int f = 0; f < FieldCount; ++f) {
            const std::size_t line = first + std::size_t(f);
            const std::string_view expected = line < lines.size() ? lines.at(line) : std::string_view();
            if (list.field(k, f) != expected)
                std::abort();
        }
    }
    if (!complete)
        return 0;
    if (!target.appended)
        std::abort();

    // What was read is saved and read again unchanged.
    const std::string text = phoneBookText(target.state, list);
    PhoneList again;
    RecordingTarget second(again);
    try {
        readPhoneBook(text, second);
    } catch (const Fault &) {
        std::abort();
    }
    if (again.count() != list.count())
        std::abort();
    for (int k = 0; k < list.count(); ++k)
        if (!(again.entry(k) == list.entry(k)))
            std::abort();
    const PhoneBookState &a = target.state, &b = second.state;
    if (a.left != b.left || a.top != b.top || a.width != b.width || a.height != b.height
        || a.listColumnWidths != b.listColumnWidths || a.filterPaneWidth != b.filterPaneWidth
        || a.filterColumnWidths != b.filterColumnWidths || a.langIndex != b.langIndex)
        std::abort();
    return 0;
}
