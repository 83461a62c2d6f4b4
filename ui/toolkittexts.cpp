#include "ui/toolkittexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace carnetix {

namespace {

// The toolkit's source texts the table translates, without their access
// marks; the contexts are the toolkit's own (our code calls no tr()).
struct SourceText {
    const char *text;
    int line;
};
constexpr SourceText Sources[] = {
    {"Yes", TextLine::ToolkitYes},
    {"No", TextLine::ToolkitNo},
    {"OK", TextLine::ToolkitOk},
    {"Cancel", TextLine::ToolkitCancel},
    {"Close", TextLine::ToolkitClose},
    {"Save", TextLine::ToolkitSave},
    {"Open", TextLine::ToolkitOpen},
    {"Undo", TextLine::ToolkitUndo},
    {"Redo", TextLine::ToolkitRedo},
    {"Cut", TextLine::ToolkitCut},
    {"Copy", TextLine::ToolkitCopy},
    {"Paste", TextLine::ToolkitPaste},
    {"Delete", TextLine::ToolkitDelete},
    {"Select All", TextLine::ToolkitSelectAll},
    {"Look in:", TextLine::ToolkitLookIn},
    {"File name:", TextLine::ToolkitFileName},
    {"Files of type:", TextLine::ToolkitFileType},
    {"Back", TextLine::ToolkitBack},
    {"Parent Directory", TextLine::ToolkitParent},
    {"Create New Folder", TextLine::ToolkitNewFolder},
};

QString withoutMarks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

class TableTranslator : public QTranslator {
public:
    explicit TableTranslator(const TextTable &texts)
    {
        for (const SourceText &s : Sources)
            m_texts.insert(QString::fromLatin1(s.text), texts.text(s.line));
    }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (!context || context[0] != 'Q' || !sourceText)
            return {};
        const QString source = QString::fromUtf8(sourceText);
        const auto found = m_texts.constFind(withoutMarks(source));
        if (found == m_texts.constEnd() || found->isEmpty())
            return {};
        // The toolkit's text with an access mark gets the table's with its
        // own; one without gets none.
        return source.contains(QLatin1Char('&')) ? *found : withoutMarks(*found);
    }

    bool isEmpty() const override { return false; }

private:
    QHash<QString, QString> m_texts;
};

struct Installed {
    std::unique_ptr<QTranslator> qt;
    std::unique_ptr<TableTranslator> table;
    QString locale;
};

Installed &installed()
{
    static Installed i;
    return i;
}

} // namespace

bool isLocaleName(const QString &locale)
{
    static const QRegularExpression name(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
    return name.match(locale).hasMatch();
}

void setToolkitLanguage(const TextTable &texts)
{
    Installed &i = installed();
    for (QTranslator *t : {static_cast<QTranslator *>(i.table.get()), i.qt.get()})
        if (t)
            QCoreApplication::removeTranslator(t);
    i.qt.reset();
    i.table.reset();

    // The line names a file in Qt's folder: only a plain locale is taken.
    const QString locale = texts.text(TextLine::ToolkitLocale).trimmed();
    i.locale = isLocaleName(locale) ? locale : QString();
    if (!i.locale.isEmpty()) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + i.locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            i.qt = std::move(qt);
        }
    }
    // Installed last, asked first.
    i.table = std::make_unique<TableTranslator>(texts);
    QCoreApplication::installTranslator(i.table.get());
}

QString toolkitLocale()
{
    return installed().locale;
}

} // namespace carnetix
