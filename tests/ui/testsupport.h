#pragma once

#include "../common.h"
#include "controls.h"
#include "core/phonebookfile.h"
#include "ui/dialogs.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstring>
#include <functional>

namespace carnetix::test {

// Answers the program's message boxes and remembers what they said.
// The error box of a file that could not be written, with the system's reason.
inline QString createFailure(const QString &path, int error)
{
    return QStringLiteral("Cannot create file ") + path + QStringLiteral(". ")
           + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

class RecordingDialogs : public Dialogs {
public:
    RecordingDialogs() { Dialogs::setCurrent(this); }
    ~RecordingDialogs() override { Dialogs::setCurrent(nullptr); }

    void error(const QString &text) override
    {
        errors << text;
        if (onError)
            onError();
    }
    bool question(const QString &text) override
    {
        questions << text;
        return answer;
    }
    // Noted apart: these have No as their default.
    bool questionDefaultNo(const QString &text) override
    {
        questionsDefaultNo << text;
        return answer;
    }
    void warning(const QString &text) override { warnings << text; }
    // Answers with the next of choiceAnswers, or the default button when
    // none is left.
    int choose(const QString &text, const QStringList &buttons, int defaultButton, int) override
    {
        choices << text;
        choiceButtons << buttons;
        if (onChoose)
            onChoose();
        return choiceAnswers.isEmpty() ? defaultButton : choiceAnswers.takeFirst();
    }
    // The save dialog: remembers what it offered and answers saveAnswer
    // (empty: cancelled), or shows the real dialog when realSaveDialog is set.
    QString saveFileName(const QString &title, const QString &filters, const QString &folder,
                         const QString &fileName) override
    {
        saveRequests << QStringList{title, filters, folder, fileName};
        if (realSaveDialog)
            return Dialogs::saveFileName(title, filters, folder, fileName);
        return saveAnswer;
    }

    // The open and replace dialogs, the same way.
    QString openFileName(const QString &title, const QString &filters, const QString &folder) override
    {
        openRequests << QStringList{title, filters, folder};
        if (realFileDialogs)
            return Dialogs::openFileName(title, filters, folder);
        return openAnswer;
    }
    QString replaceFileName(const QString &title, const QString &filters, const QString &folder,
                            int *filter) override
    {
        replaceRequests << QStringList{title, filters, folder};
        if (realFileDialogs)
            return Dialogs::replaceFileName(title, filters, folder, filter);
        *filter = replaceFilter;
        return replaceAnswer;
    }
    void information(const QString &text) override { informations << text; }
    QString password(const QString &text) override
    {
        passwordRequests << text;
        return passwordAnswer;
    }

    QStringList errors;
    QStringList questions;
    QStringList questionsDefaultNo;
    QStringList warnings;
    QStringList choices;
    QList<QStringList> choiceButtons;
    QList<int> choiceAnswers;
    std::function<void()> onChoose;
    bool answer = true;
    std::function<void()> onError;
    QList<QStringList> saveRequests;  // title, filters, folder, file name
    QString saveAnswer;
    bool realSaveDialog = false;
    QList<QStringList> openRequests;     // title, filters, folder
    QList<QStringList> replaceRequests;  // title, filters, folder
    QString openAnswer;
    QString replaceAnswer;
    int replaceFilter = 0;
    bool realFileDialogs = false;
    QStringList informations;
    QStringList passwordRequests;
    QString passwordAnswer;
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// Lines as the program writes them: every line ends in CR LF. A file that
// breaks that rule gives no lines.
inline QList<QByteArray> fileLines(const QString &path)
{
    const QByteArray all = readAll(path);
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype end = all.indexOf("\r\n", start);
        if (end < 0)
            return {};
        lines << all.mid(start, end - start);
        start = end + 2;
    }
    return lines;
}

// Whether the process has a handler of its own for the signal (so it will
// act on it rather than die of it).
inline bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// How many lines the program writes for a book of that many entries.
constexpr int bookFileLines(int entries)
{
    return BookLine::FirstEntry + BookLine::LinesPerEntry * entries;
}

// A phone book in the program's own layout.
struct Book {
    QList<int> values = {100, 50, 640, 400, 150, 50, 100, 60, 195, 37, 241, 120, 80, 0};
    QList<QList<QByteArray>> entries;

    QByteArray bytes() const
    {
        QByteArray out = "[Carnetix phone book]\r\n";
        for (int v : values)
            out += QByteArray::number(v) + "\r\n";
        for (int i = 0; i < 14; ++i)
            out += "\r\n";
        out += "[Num entry]\r\n" + QByteArray::number(entries.size()) + "\r\n";
        for (int k = 0; k < entries.size(); ++k) {
            out += "Entry #" + QByteArray::number(k + 1) + " " + QByteArray(30, '*') + "\r\n";
            for (const QByteArray &field : entries[k])
                out += field + "\r\n";
        }
        return out;
    }
};

// A book of the given entries, each padded with empty fields to six.
inline Book bookOf(const QList<QList<QByteArray>> &entries)
{
    Book book;
    for (QList<QByteArray> e : entries) {
        while (e.size() < 6)
            e << QByteArray();
        book.entries << e;
    }
    return book;
}

// Three entries with every field filled.
inline Book xyzBook()
{
    return bookOf({{"X", "1", "x@m", "071", "Str X", "nx"},
                   {"Y", "2", "y@m", "072", "Str Y", "ny"},
                   {"Z", "3", "z@m", "073", "Str Z", "nz"}});
}

} // namespace carnetix::test
