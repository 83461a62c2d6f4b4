// Times what the user waits for in the main window with a large phone book:
// opening it, a keystroke in the search and filter boxes, a header click and
// a drop. Runs the real window on the offscreen platform.
// Usage: carnetix_bench_window [entries ...]   (default 10000 100000 1000000)
// With CARNETIX_BENCH_CPU=1 the figures are CPU time, steadier on a busy machine.

#include "benchdata.h"
#include "core/phonebookfile.h"
#include "core/phonelist.h"
#include "ui/dialogs.h"
#include "ui/edits.h"
#include "ui/forms.h"
#include "ui/main/tform1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace carnetix;
using namespace carnetix::bench;

namespace {

// Nothing may wait for a click while timing.
class SilentDialogs : public Dialogs {
public:
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    bool question(const QString &) override { return true; }
    void warning(const QString &) override {}
};

void run(int count)
{
    QTemporaryDir dir;
    {
        PhoneList list;
        list.appendEntries(makeEntries(count));
        PhoneBookState state{100, 100, 800, 500, {150, 50, 100, 60, 195, 37}, 241, {120, 80}, 0};
        PhoneBookFile(dir.path()).save(state, list);
    }
    std::unique_ptr<Forms> forms;
    const double open = millisecondsOf([&] {
        forms = std::make_unique<Forms>(dir.path());
        forms->form1->show();
        QApplication::processEvents();
    });
    TForm1 &w = *forms->form1;
    PhoneList &list = *w.list();
    const QString nearTop = QString::fromLatin1(list.field(3, FieldName).substr(0, 12));
    const QString nearBottom = QString::fromLatin1(list.field(count - 3, FieldName));

    const double searchTop = millisecondsOf([&] {
        w.Edit1->setText(nearTop);
        QApplication::processEvents();
    });
    const double searchBottom = millisecondsOf([&] {
        w.Edit1->setText(nearBottom);
        QApplication::processEvents();
    });
    const double filterOne = millisecondsOf([&] {
        w.Edit2->setText(QStringLiteral("a"));
        QApplication::processEvents();
    });
    const double filterTwo = millisecondsOf([&] {
        w.Edit2->setText(QStringLiteral("an"));
        QApplication::processEvents();
    });
    const double headerPhone = millisecondsOf([&] {
        w.ListView1ColumnClick(FieldPhone);
        QApplication::processEvents();
    });
    const double headerName = millisecondsOf([&] {
        w.ListView1ColumnClick(FieldName);
        QApplication::processEvents();
    });
    list.selectRow(10);
    const double drop = millisecondsOf([&] {
        w.ListView1DragDrop(count - 10);
        QApplication::processEvents();
    });
    const double save = millisecondsOf([&] { w.Acum1Click(); });

    std::printf("%9d  %9.1f  %9.2f  %9.2f  %9.1f  %9.1f  %9.1f  %9.1f  %9.1f  %9.1f\n", count, open, searchTop,
                searchBottom, filterOne, filterTwo, headerPhone, headerName, drop, save);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentDialogs dialogs;
    Dialogs::setCurrent(&dialogs);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {10000, 100000, 1000000};
    std::printf("Main window, milliseconds per operation (one keystroke, click or drop each)\n");
    std::printf("%9s  %9s  %9s  %9s  %9s  %9s  %9s  %9s  %9s  %9s\n", "entries", "open", "search^", "search_",
                "filter a", "filter an", "hdr phone", "hdr name", "drop", "save");
    for (int count : counts)
        run(count);
    Dialogs::setCurrent(nullptr);
    return 0;
}
