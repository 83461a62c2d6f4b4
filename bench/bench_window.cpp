// Times what the user waits for in the main window with a large phone book,
// each beside its goal: opening it, keystrokes in the search and filter
// boxes, header clicks, adding, removing and dropping a row, saving. Runs the
// real windows on the offscreen platform.
// Usage: carnetix_bench_window [--edits] [entries ...]   (default 10000 100000 1000000)
// --edits times only the open and the edits with their undo.
// The hidden option --peak-of FOLDER (or "-" for no book) opens the main
// window on the folder and prints the peak memory: run as a child, so the
// figure is that of the program holding only that book.

#include "benchdata.h"
#include "core/codepage.h"
#include "core/phonebookfile.h"
#include "core/filterlist.h"
#include "core/phonelist.h"
#include "ui/add/tform2.h"
#include "ui/dialogs.h"
#include "ui/edits.h"
#include "ui/forms.h"
#include "ui/main/listview.h"
#include "ui/main/tform1.h"
#include "ui/undo/listhistory.h"
#include "io/contactfile.h"
#include "../tests/ui/controls.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

using namespace carnetix;
using namespace carnetix::bench;

namespace {

// Nothing may wait for a click while timing.
class SilentDialogs : public Dialogs {
public:
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    bool question(const QString &) override { return true; }
    void warning(const QString &) override {}
    QString openFileName(const QString &, const QString &, const QString &) override { return openAnswer; }
    void information(const QString &) override {}
    QString openAnswer;  // the file "Importa..." reads
};

SilentDialogs *silent = nullptr;
bool editsOnly = false;

// Cards that are not in a book of count entries, as the program exports them.
constexpr int ImportedCards = 100000;

class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The windows as the program makes them, shown, once the list has been
// painted for the first time.
std::unique_ptr<Forms> openWindow(const QString &folder)
{
    auto forms = std::make_unique<Forms>(folder);
    PaintWatch watch;
    carnetix::test::control<ListView>(*forms->form1, "ListView1")->viewport()->installEventFilter(&watch);
    forms->form1->show();
    const QDeadlineTimer deadline(600000);
    QApplication::processEvents();
    while (!watch.painted && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    carnetix::test::control<ListView>(*forms->form1, "ListView1")->viewport()->removeEventFilter(&watch);
    if (!watch.painted)
        std::fprintf(stderr, "the list was never painted\n");
    return forms;
}

int peakChild(const char *folder)
{
    QTemporaryDir empty;
    const QString path = std::strcmp(folder, "-") == 0 ? empty.path() : QString::fromLocal8Bit(folder);
    const std::unique_ptr<Forms> forms = openWindow(path);
    printPeak();
    return 0;
}

// Run as a fresh process: opens the window on the folder as the program
// does and prints the monotonic clock at the list's first paint.
int firstPaintChild(const char *folder)
{
    const std::unique_ptr<Forms> forms = openWindow(QString::fromLocal8Bit(folder));
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("painted %lld\n", qint64(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    std::_Exit(0);  // what follows the first paint is not timed
}

// Median of five fresh processes, from just before exec to the first paint.
double freshOpenMs(const QString &folder)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-paint-of"), folder});
        if (!child.waitForFinished(-1))
            return std::nan("");
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("painted ");
        if (at < 0)
            return std::nan("");
        const qint64 painted = out.mid(at + 8).trimmed().toLongLong();
        times.push_back(double(painted - (qint64(start.tv_sec) * 1000000000LL + start.tv_nsec)) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The offscreen platform's notes on what it cannot do would bury the table.
void quietPlatform(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg
        && (text.startsWith(QLatin1String("This plugin does not support")) || text.startsWith(QLatin1String("QStandardPaths:"))))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// A key typed into a box, as the keyboard delivers it.
void typeKey(QWidget *box, QChar key)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key));
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}

// Everything the operation left to do, its painting included.
void settle()
{
    QApplication::processEvents();
}

// Waits until the window is idle again: the filter pane's order, sorted on a
// worker after each change, is ready. A timed step then measures only itself,
// the CPU time of a process counting every thread.
void waitIdle(TForm1 &w)
{
    while (!w.filterList()->orderReady(*w.list())) {
        settle();
        QThread::msleep(1);
    }
}

struct Figures {
    double fileMiB = 0;
    Timing open;
    Timing filterAfterEdit;
    long peakKiB = -1;
    // A fresh process, exec to first paint, wall ms: this book and one entry.
    double freshOpen = 0, freshOne = 0;
    Timing searchTop;
    Timing searchBottom;
    Timing searchPasted;
    Timing filterA;
    Timing filterAn;
    Timing paneChange;
    Timing paneRefresh;
    Timing headerPhone;
    Timing headerName;
    Timing add;
    Timing edit;
    Timing remove;
    Timing drop;
    Timing undoRemove;
    Timing undoDrop;
    Timing undoImport;
    SaveFigures save;
    Timing unchangedTick;
};

// A whole name put into the empty box at once, as a paste does: the find
// starts from the top.
Timing pasted(QLineEdit *box, const QString &text)
{
    return medianOf(
        KeystrokeRuns,
        [&] {
            box->setText(text);
            settle();
        },
        [&] {
            box->clear();
            settle();
        });
}

// The last letter of the text typed into the box holding the rest.
Timing lastKeystroke(QLineEdit *box, const QString &text)
{
    return medianOf(
        KeystrokeRuns,
        [&] {
            typeKey(box, text.back());
            settle();
        },
        [&] {
            box->setText(text.chopped(1));
            box->setCursorPosition(int(text.size()) - 1);
            settle();
        });
}

Figures run(int count)
{
    Figures f;
    QTemporaryDir dir;
    {
        PhoneList list;
        list.appendEntries(makeEntries(count));
        const PhoneBookState state{100, 100, 800, 500, {150, 50, 100, 60, 195, 37}, 241, {120, 80}, 0};
        PhoneBookFile(dir.path()).save(state, list);
    }
    const PhoneBookFile file(dir.path());
    f.fileMiB = double(QFileInfo(file.dataPath()).size()) / (1024.0 * 1024.0);
    const int runs = runsFor(count);

    std::unique_ptr<Forms> forms;
    f.open = medianOf(runs, [&] { forms = openWindow(dir.path()); }, [&] { forms.reset(); });
    TForm1 &w = *forms->form1;
    PhoneList &list = *w.list();
    // The controls the figures drive, by their names.
    using carnetix::test::control;
    QLineEdit *const search = control<QLineEdit>(w, "Edit1");
    QLineEdit *const filter = control<QLineEdit>(w, "Edit2");
    ListView *const view = control<ListView>(w, "ListView1");
    const auto columnClick = [view](int field) { emit view->header()->sectionClicked(field); };
    const auto drop = [view](int target) { emit view->rowDropped(target); };
    if (list.count() != count)
        std::fprintf(stderr, "opened %d entries of %d\n", list.count(), count);

    if (!editsOnly) {
        f.peakKiB = childPeakKilobytes({QStringLiteral("--peak-of"), dir.path()});
        {
            QTemporaryDir oneDir;
            PhoneList one;
            one.appendEntries(makeEntries(1));
            PhoneBookFile(oneDir.path()).save(PhoneBookState{100, 100, 800, 500, {150, 50, 100, 60, 195, 37}, 241, {120, 80}, 0}, one);
            f.freshOne = freshOpenMs(oneDir.path());
            f.freshOpen = freshOpenMs(dir.path());
        }

        // The last letter of a whole name; the find goes on from the row the
        // name without it found.
        f.searchTop = lastKeystroke(search, decodeText(std::string(list.field(3, FieldName))));
        const QString nearBottom = decodeText(std::string(list.field(count - 3, FieldName)));
        f.searchBottom = lastKeystroke(search, nearBottom);
        f.searchPasted = pasted(search, nearBottom);
        if (list.selectedRow() != count - 3)
            std::fprintf(stderr, "the search selected row %d\n", list.selectedRow());
        search->clear();

        // "a" into the empty box, which shows the pane, then "n".
        std::vector<Timing> one;
        std::vector<Timing> two;
        for (int i = 0; i < KeystrokeRuns; ++i) {
            filter->clear();
            settle();
            one.push_back(timeOnce([&] {
                typeKey(filter, QLatin1Char('a'));
                settle();
            }));
            two.push_back(timeOnce([&] {
                typeKey(filter, QLatin1Char('n'));
                settle();
            }));
        }
        if (filter->text() != QLatin1String("an"))
            std::fprintf(stderr, "the filter box holds \"%s\"\n", qPrintable(filter->text()));
        f.filterA = median(one);
        f.filterAn = median(two);

        // A name changed while the pane shows "an": the change, with the
        // copy of the names handed to the worker, then, once the worker is
        // done, the pane's refresh with its painting.
        std::vector<Timing> changes;
        std::vector<Timing> refreshes;
        for (int i = 0; i < KeystrokeRuns; ++i) {
            waitIdle(w);
            const int row = count / 2 + i;
            changes.push_back(timeOnce([&] {
                list.setName(row, "Ana Zamfir " + std::to_string(i));
                settle();
            }));
            while (!w.filterList()->orderReady(list))
                QThread::msleep(1);  // no events: the refresh waits for the timed step
            refreshes.push_back(timeOnce([&] { settle(); }));
            if (!w.filterList()->upToDate(list))
                std::fprintf(stderr, "the pane did not refresh\n");
        }
        f.paneChange = median(changes);
        f.paneRefresh = median(refreshes);
        filter->clear();
        settle();

        // Each click sorts from the order of the other column.
        columnClick(FieldName);
        std::vector<Timing> byPhone;
        std::vector<Timing> byName;
        for (int i = 0; i < runs; ++i) {
            waitIdle(w);
            byPhone.push_back(timeOnce([&] {
                columnClick(FieldPhone);
                settle();
            }));
            waitIdle(w);
            byName.push_back(timeOnce([&] {
                columnClick(FieldName);
                settle();
            }));
        }
        f.headerPhone = median(byPhone);
        f.headerName = median(byName);
    }

    // Near the top, where a row moves the most of the others. "Ok" in the
    // entry dialog adds above the selected row and selects the new one; the
    // delete command then takes it away again.
    const int near = std::min(10, count / 4);
    TForm2 &dialog = *forms->form2;
    std::vector<Timing> adds;
    std::vector<Timing> removes;
    list.selectRow(near);
    settle();
    for (int i = 0; i < KeystrokeRuns; ++i) {
        std::optional<Stopwatch> watch;
        QTimer::singleShot(0, &dialog, [&] {
            control<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("Zamfir Ion 1"));
            control<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("021 5550000"));
            watch.emplace();
            control<QAbstractButton>(dialog, "SpeedButton1")->click();
        });
        control<QAbstractButton>(w, "SpeedButton1")->click();
        settle();
        adds.push_back(watch ? watch->elapsed() : Timing{std::nan(""), std::nan("")});
        removes.push_back(timeOnce([&] {
            control<QAbstractButton>(w, "SpeedButton2")->click();
            settle();
        }));
    }
    f.add = median(adds);
    f.remove = median(removes);
    // "Ok" in the entry dialog opened on the selected row, a new phone typed.
    std::vector<Timing> edits;
    list.selectRow(near);
    settle();
    for (int i = 0; i < KeystrokeRuns; ++i) {
        std::optional<Stopwatch> watch;
        QTimer::singleShot(0, &dialog, [&] {
            control<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("021 555000") + QString::number(i));
            watch.emplace();
            control<QAbstractButton>(dialog, "SpeedButton1")->click();
        });
        control<QAbstractButton>(w, "SpeedButton3")->click();
        settle();
        edits.push_back(watch ? watch->elapsed() : Timing{std::nan(""), std::nan("")});
    }
    f.edit = median(edits);
    if (list.field(near, FieldPhone) != "021 5550004")
        std::fprintf(stderr, "the edit did not write the phone\n");
    // A drop far down and the drop back, in turns.
    std::vector<Timing> drops;
    list.selectRow(near);
    for (int i = 0; i < KeystrokeRuns; ++i) {
        for (int target : {count - near, near}) {
            drops.push_back(timeOnce([&] {
                drop(target);
                settle();
            }));
        }
    }
    f.drop = median(drops);
    if (!editsOnly) {
        // The first filter keystroke after those edits, the program having
        // been idle a moment as a user's hand moves to the filter box.
        waitIdle(w);
        f.filterAfterEdit = timeOnce([&] {
            typeKey(filter, QLatin1Char('a'));
            settle();
        });
        filter->clear();
        settle();
    }
    if (list.count() != count || list.field(near, FieldName) == "Zamfir Ion 1")
        std::fprintf(stderr, "the edits did not undo\n");

    // Undo, through the menu item, of a delete and of a drop near the top,
    // and of an import of many cards.
    const auto undo = [&] {
        waitIdle(w);
        return timeOnce([&] {
            control<QAction>(w, "Anuleaza1")->trigger();
            settle();
        });
    };
    std::vector<Timing> undoRemoves;
    std::vector<Timing> undoDrops;
    for (int i = 0; i < KeystrokeRuns; ++i) {
        list.selectRow(near);
        control<QAbstractButton>(w, "SpeedButton2")->click();
        settle();
        undoRemoves.push_back(undo());
        drop(count - near);
        settle();
        undoDrops.push_back(undo());
    }
    f.undoRemove = median(undoRemoves);
    f.undoDrop = median(undoDrops);
    {
        const std::vector<TPhoneEntry> more = makeEntries(count + ImportedCards);
        PhoneList cards;
        cards.appendEntries(std::vector<TPhoneEntry>(more.end() - ImportedCards, more.end()));
        silent->openAnswer = dir.filePath(QStringLiteral("cards.vcf"));
        exportContacts(silent->openAnswer, cards, ContactFormat::VCard);
    }
    control<QAction>(w, "Importa1")->trigger();
    settle();
    if (list.count() != count + ImportedCards)
        std::fprintf(stderr, "the import added %d entries\n", list.count() - count);
    f.undoImport = undo();
    if (list.count() != count)
        std::fprintf(stderr, "the undo left %d entries\n", list.count());

    if (!editsOnly) {
        waitIdle(w);
        const auto saveNow = [&] { control<QAction>(w, "Acum1")->trigger(); };
        int edits = 0;
        f.save = saveAgainstCopy(file.dataPath(), runs, saveNow, [&] {
            list.setField(near, FieldNote, edits++ % 2 ? "a" : "b");
        });
        // An autosave tick with nothing changed since: nothing to write.
        f.unchangedTick = medianOf(KeystrokeRuns, saveNow);
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietPlatform);
    QApplication app(argc, argv);
    SilentDialogs dialogs;
    silent = &dialogs;
    Dialogs::setCurrent(&dialogs);
    if (argc == 3 && std::strcmp(argv[1], "--first-paint-of") == 0)
        return firstPaintChild(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--peak-of") == 0) {
        const int status = peakChild(argv[2]);
        Dialogs::setCurrent(nullptr);
        return status;
    }

    const std::vector<int> counts = countsFrom(argc, argv);
    editsOnly = std::any_of(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--edits") == 0; });
    const long baselineKiB = childPeakKilobytes({QStringLiteral("--peak-of"), QStringLiteral("-")});
    const std::vector<Figures> all = runEach(counts, run);
    Dialogs::setCurrent(nullptr);

    const auto cpu = [&](Timing Figures::*t) { return column(all, [t](const Figures &f) { return (f.*t).cpuMs; }); };
    const auto mib = [](long kib) { return kib < 0 ? std::nan("") : double(kib) / 1024.0; };
    const auto editRows = [&](Table &table) {
        table.heading("edits near the top (row 10)");
        table.limitMs("add: \"Ok\" in the entry dialog, ms", cpu(&Figures::add), editGoalMs, EditGoal);
        table.limitMs("edit: \"Ok\" with a new phone, ms", cpu(&Figures::edit), editGoalMs, EditGoal);
        table.limitMs("remove the selected row (delete command), ms", cpu(&Figures::remove), editGoalMs, EditGoal);
        table.limitMs("drop a row (10 -> bottom - 10 and back), ms", cpu(&Figures::drop), editGoalMs, EditGoal);
        table.heading("undo (Anuleaza) near the top (row 10)");
        table.limitMs("undo a delete, ms", cpu(&Figures::undoRemove), editGoalMs, EditGoal);
        table.limitMs("undo a drop (10 -> bottom - 10), ms", cpu(&Figures::undoDrop), editGoalMs, EditGoal);
        table.limitMs("undo an import of 100 000 vCards, ms", cpu(&Figures::undoImport), 500);
    };
    if (editsOnly) {
        Table table(counts);
        table.heading("open: windows made, shown, list painted");
        table.limitMs("open to first paint, ms", cpu(&Figures::open), 400);
        editRows(table);
        table.print("carnetix_bench_window: the main window, offscreen", commandLine(argc, argv));
        return 0;
    }
    Table table(counts);
    table.heading("open: windows made, shown, list painted");
    table.limitMs("open to first paint, ms", cpu(&Figures::open), 400);
    table.info("open to first paint, wall ms", column(all, [](const Figures &f) { return f.open.wallMs; }), -1);
    table.info("open: minor page faults", column(all, [](const Figures &f) { return f.open.faults; }), 0);
    table.heading("open as a user meets it: a fresh process, exec to first paint (wall, median of 5)");
    const auto wall = [&](double Figures::*x) { return column(all, [x](const Figures &f) { return f.*x; }); };
    table.info("a book of one entry, ms", wall(&Figures::freshOne), 1);
    table.info("this book, ms", wall(&Figures::freshOpen), 1);
    table.limitMs("the book's share (this book - one entry), ms",
                  column(all, [](const Figures &f) { return f.freshOpen - f.freshOne; }), 250);
    table.heading("peak memory of a child that opens the window");
    const std::vector<double> sizes = column(all, [](const Figures &f) { return f.fileMiB; });
    const std::vector<double> peaks = column(all, [&](const Figures &f) { return mib(f.peakKiB); });
    table.info("file size, MiB", sizes);
    table.info("window with an empty book (VmHWM), MiB", std::vector<double>(counts.size(), mib(baselineKiB)));
    table.info("window holding the book (VmHWM), MiB", peaks);
    table.ratio("peak / file size", peaks, sizes, 1.8);
    std::vector<double> above;
    for (double p : peaks)
        above.push_back(p - mib(baselineKiB));
    table.ratio("(peak - empty book) / file size", above, sizes, 1.8);
    table.heading("search box: the last letter of a whole name, and a whole name at once");
    table.limitMs("name of row 3, ms", cpu(&Figures::searchTop), 8);
    table.limitMs("name of row count - 3, ms", cpu(&Figures::searchBottom), 8);
    table.limitMs("name of row count - 3 pasted into the empty box, ms", cpu(&Figures::searchPasted), 8);
    table.heading("filter box, list in file order");
    table.limitMs("\"a\" typed into the empty box, ms", cpu(&Figures::filterA), 80);
    table.limitMs("\"n\" typed after it (\"an\"), ms", cpu(&Figures::filterAn), 80);
    table.limitMs("\"a\" after an edit, once idle (order sorted on a worker), ms", cpu(&Figures::filterAfterEdit), 80);
    table.info("\"a\": minor page faults", column(all, [](const Figures &f) { return f.filterA.faults; }), 0);
    const double headerGoal = sortGoalMs(counts.back());
    const auto wallOf = [&](Timing Figures::*t) { return column(all, [t](const Figures &f) { return (f.*t).wallMs; }); };
    table.heading("filter pane \"an\" shown: a name changed, the pane refreshed (window's thread, wall)");
    table.limitMs("the change, names copied for the worker, ms", wallOf(&Figures::paneChange), 80);
    table.limitMs("refresh once the worker is done, painted, ms", wallOf(&Figures::paneRefresh), 80);
    table.heading("header click, each from the other column's order (the sort uses two cores)");
    table.limitMs("by phone, ms", cpu(&Figures::headerPhone), headerGoal);
    table.limitMs("by name, ms", cpu(&Figures::headerName), headerGoal);
    table.limitMs("by phone, wall ms", wallOf(&Figures::headerPhone), headerGoal);
    table.limitMs("by name, wall ms", wallOf(&Figures::headerName), headerGoal);
    editRows(table);
    table.heading("save now (Acum1) against copy + fsync of the file");
    table.saveRows(column(all, [](const Figures &f) { return f.save; }), false);
    table.limitMs("a tick with nothing changed since, ms", cpu(&Figures::unchangedTick), 5);
    table.heading("cost per entry, microseconds");
    table.perEntry("open", cpu(&Figures::open));
    table.perEntry("header click by name", cpu(&Figures::headerName));
    table.perEntry("filter \"a\"", cpu(&Figures::filterA));
    table.perEntry("save", column(all, [](const Figures &f) { return f.save.save.cpuMs; }));
    table.print("carnetix_bench_window: the main window, offscreen", commandLine(argc, argv));
    return 0;
}
