// Language files: discovery in the program folder, loading, the bundled files.
#include "core/codepage.h"
#include "core/errors.h"
#include "core/programplaces.h"
#include "lang/languagefiles.h"
#include "lang/texttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace carnetix;

namespace {

// Creates path or empties it if it exists, then writes bytes, by default one line ending in CR LF.
// The folder must already exist, since QFile creates only the file. A failure ends the whole test
// process through qFatal, because a case that lacks its input files would give a misleading
// result.
void touch(const QString &path, const QByteArray &bytes = "x\r\n")
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// Reduces full paths to their file names and keeps their order, so comparing the result with an
// expected list checks the sorting too and does not depend on the random temporary folder.
QStringList names(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

} // namespace

// Each case builds a small program folder in a QTemporaryDir, runs the language code on it and
// compares paths, texts or errors. The bundled cases read the shipped files instead, through the
// CARNETIX_LANG_DATA folder that the build defines. Functions ending in _data supply the rows for
// the function of the same name.
class TestLanguageFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. By then the folder that
    // the previous row made current has been deleted along with its QTemporaryDir, so a valid
    // directory has to be set first.
    void init()
    {
        // Discovery moves the current directory; start each case elsewhere.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
    }

    // A row gives the name of the language folder, the files and subfolders to make in it, and the
    // file names that discovery must return, in that order.
    void discovery_data()
    {
        QTest::addColumn<QString>("langFolder");   // empty: no such folder
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no Lang") << QString() << QStringList() << QStringList() << QStringList();
        QTest::newRow("empty Lang") << "Lang" << QStringList() << QStringList() << QStringList();
        // Near misses of the suffix: "tlg" and "x_tlg" have no dot before it, "x.tlg.bak" does not
        // end with it, and the subfolder "sub" lacks it altogether.
        QTest::newRow("no matching name")
            << "Lang" << QStringList{"English.txt", "tlg", "x.tlg.bak", "x_tlg"} << QStringList{"sub"}
            << QStringList();
        QTest::newRow("one file") << "Lang" << QStringList{"English.tlg"} << QStringList()
                                  << QStringList{"English.tlg"};
        // A name that is nothing but the suffix still matches, although the leading dot makes it a
        // hidden file on Unix. A listing that skips hidden entries would lose it.
        QTest::newRow("hidden name .tlg") << "Lang" << QStringList{".tlg", "b.tlg"} << QStringList()
                                          << QStringList{".tlg", "b.tlg"};
        // Matching goes by name alone: the folder "a.tlg" is listed among the files, while the
        // folder "c" is left out for want of the suffix.
        QTest::newRow("a folder counts") << "Lang" << QStringList{"b.tlg"} << QStringList{"a.tlg", "c"}
                                         << QStringList{"a.tlg", "b.tlg"};
        // Both the folder name and the suffix match in any case. The result also shows the folded
        // order: as raw bytes 'R' (0x52) would come before 'e' (0x65), but folded to 'E' (0x45)
        // "english.Tlg" comes first.
        QTest::newRow("any case") << "lANG" << QStringList{"Romana.TLG", "english.Tlg", "x.tlgx"}
                                  << QStringList() << QStringList{"english.Tlg", "Romana.TLG"};
        // Byte order after folding a..z onto A..Z: '_' (0x5F) sorts after
        // the letters, digits before them; case alone keeps a fixed order.
        QTest::newRow("order") << "Lang" << QStringList{"b.tlg", "_x.tlg", "A.tlg", "a.tlg", "9.tlg", "Ab.tlg"}
                               << QStringList()
                               << QStringList{"9.tlg", "A.tlg", "a.tlg", "Ab.tlg", "b.tlg", "_x.tlg"};
        QStringList many;
        // The names are listed from f21 down to f01, so the files are created in the reverse of
        // the expected order and a result in creation order would not pass.
        for (int i = 21; i >= 1; --i)
            many << QStringLiteral("f%1.tlg").arg(i, 2, 10, QLatin1Char('0'));
        QStringList first20;
        for (int i = 1; i <= 20; ++i)
            first20 << QStringLiteral("f%1.tlg").arg(i, 2, 10, QLatin1Char('0'));
        // At most 20 files are returned, and they are the first 20 in sorted order: f01 to f20
        // stay and f21 is dropped. Cutting the list before sorting could drop a different file.
        QTest::newRow("21 files") << "Lang" << many << QStringList() << first20;
    }
    void discovery()
    {
        QFETCH(QString, langFolder);
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expected);

        QTemporaryDir program;
        QVERIFY(program.isValid());
        // A .tlg file beside the program is no language file.
        touch(program.filePath(QStringLiteral("stray.tlg")));
        // An empty langFolder makes no folder at all. The files and folders columns are then
        // ignored, and only the stray file beside the program exists.
        if (!langFolder.isEmpty()) {
            QVERIFY(QDir(program.path()).mkdir(langFolder));
            const QString lang = program.filePath(langFolder);
            for (const QString &f : files)
                touch(lang + QLatin1Char('/') + f);
            for (const QString &d : folders)
                QVERIFY(QDir(lang).mkdir(d));
        }

        const QStringList found = discoverLanguageFiles(program.path());
        QCOMPARE(names(found), expected);
        for (const QString &path : found) {
            QVERIFY2(QFileInfo(path).isAbsolute(), qPrintable(path));
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            // Both sides are made canonical before comparing, because the temporary folder may be
            // reached through a symbolic link and the same folder would then have two different
            // spellings.
            QCOMPARE(QFileInfo(path).dir().canonicalPath(),
                     QFileInfo(program.filePath(langFolder)).canonicalFilePath());
        }
        // Discovery must leave the program folder current in every row, including those where
        // there is no language folder or nothing in it matches.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(program.path()).canonicalFilePath());
    }

    // An installed program (bin/ of a prefix) finds the package's language
    // files in share/carnetix/Lang; a Lang folder beside it comes first.
    void sharedLanguageFolder_data()
    {
        QTest::addColumn<bool>("beside");
        // The folder that must supply the file, relative to the temporary folder.
        QTest::addColumn<QString>("expected");
        QTest::newRow("shared only") << false << "prefix/share/carnetix/Lang";
        QTest::newRow("beside the program too") << true << "prefix/bin/Lang";
    }

    void sharedLanguageFolder()
    {
        QFETCH(bool, beside);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("prefix/bin"));
        QVERIFY(QDir().mkpath(program));
        // The shared folder and its English.tlg exist in both rows. Only the folder beside the
        // program varies, so the second row tests which of the two wins.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("prefix/share/carnetix/Lang"))));
        touch(dir.filePath(QStringLiteral("prefix/share/carnetix/Lang/English.tlg")));
        if (beside) {
            QVERIFY(QDir().mkpath(program + QStringLiteral("/Lang")));
            touch(program + QStringLiteral("/Lang/English.tlg"));
        }
        const QStringList found = discoverLanguageFiles(ProgramPlaces::portable(program));
        // One result even when both folders hold a file shows that the two lists are not merged:
        // the first folder found is used alone.
        QCOMPARE(found.size(), 1);
        // Both files are called English.tlg, so only the folder of the result tells which one was
        // picked.
        QCOMPARE(QFileInfo(found[0]).canonicalPath(), QFileInfo(dir.filePath(expected)).canonicalFilePath());
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
    }

    void langNamedLikeAFile()
    {
        // "Lang" that is a file offers nothing, and the folder is current anyway.
        QTemporaryDir program;
        // A plain file takes the place of the folder here, so the name exists but cannot be
        // listed.
        touch(program.filePath(QStringLiteral("Lang")));
        QVERIFY(discoverLanguageFiles(program.path()).isEmpty());
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(program.path()).canonicalFilePath());
    }

    void caption_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        // Nothing creates these paths, so the caption has to come from the text of the path alone.
        // Only the last suffix is cut off, in any case: "a.b.tlg" gives "a.b", and ".tlg" leaves
        // an empty caption.
        QTest::newRow("plain") << "/p/Lang/English.tlg" << "English";
        QTest::newRow("upper case") << "/p/Lang/Romana.TLG" << "Romana";
        QTest::newRow("only the suffix") << "/p/Lang/.tlg" << "";
        QTest::newRow("dots inside") << "/p/Lang/a.b.tlg" << "a.b";
    }
    void caption()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(languageCaption(path), caption);
    }

    void loading()
    {
        QTemporaryDir program;
        const QString path = program.filePath(QStringLiteral("short.tlg"));
        // The lines end in CR LF, a lone CR, a lone LF and CR LF again, and each of these counts
        // as one line end. The last one closes "three" without opening a fifth, empty line, so the
        // size is 4 and the valid indexes are 0 to 3.
        touch(path, "zero\r\none\rtwo\nthree\r\n");
        const TextLines lines = loadLanguageFile(path);
        QCOMPARE(lines.size(), std::size_t(4));
        QCOMPARE(std::string(lines.at(2)), std::string("two"));
        // Index 4 is the first one past the end. It must raise an error that names the index, not
        // return an empty text.
        try {
            (void)lines.at(4);
            QFAIL("line 4 was read");
        } catch (const ListIndexError &e) {
            QCOMPARE(e.message(), QStringLiteral("List index out of bounds (4)"));
        }

        try {
            (void)loadLanguageFile(program.path());
            QFAIL("a folder was read as a file");
        } catch (const FileOpenError &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot open file ") + program.path());
        }
    }

    // The bundled files are complete tables in the code page, ending in CR LF.
    void bundled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "English.tlg";
        QTest::newRow("Romana") << "Romana.tlg";
    }
    void bundled()
    {
        QFETCH(QString, name);
        QFile f(QStringLiteral(CARNETIX_LANG_DATA "/") + name);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QByteArray bytes = f.readAll();
        // The final CR LF is checked before chopped(2) removes it. Without that check the chop
        // could cut two bytes of real text.
        QVERIFY(bytes.endsWith("\r\n"));
        // Splitting at LF leaves the CR on every line but the last, whose CR went with the chop:
        // "a\r\nb\r\n" becomes "a\r" and "b". The loop below treats the last line separately for
        // this reason.
        const QList<QByteArray> lines = bytes.chopped(2).split('\n');
        QCOMPARE(lines.size(), TextLine::End);  // every line the program reads
        // Bytes that windows-1250 leaves undefined, and control characters.
        const QByteArray undefined("\x81\x83\x88\x90\x98", 5);
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = i + 1 < lines.size() ? lines[i].chopped(1) : lines[i];
            if (i + 1 < lines.size())
                QVERIFY2(lines[i].endsWith('\r'), qPrintable(QString::number(i)));
            for (char c : line) {
                // Plain char may be signed, in which case a letter above 0x7F would be negative
                // and fail the comparison with 0x20.
                const auto b = static_cast<unsigned char>(c);
                QVERIFY2(b >= 0x20 && b != 0x7F && !undefined.contains(c),
                         qPrintable(QStringLiteral("line %1 byte 0x%2").arg(i).arg(b, 2, 16)));
            }
            const QString text = decodeText(std::string_view(line.constData(), std::size_t(line.size())));
            QVERIFY(!text.contains(QChar::ReplacementCharacter));
            // Decoding and encoding again must give the same bytes, so no character is lost or
            // replaced on the way through the code page.
            QCOMPARE(encodeText(text), line.toStdString());
        }
        // Every line read from the file is there and used as written.
        const TextLines table = loadLanguageFile(f.fileName());
        QCOMPARE(table.size(), std::size_t(TextLine::End));
        for (int i : {TextLine::Caption, TextLine::January, TextLine::December, TextLine::NoSort})
            QVERIFY2(!table.at(std::size_t(i)).empty(), qPrintable(QString::number(i)));
        // The later lines take the same details as the built-in texts.
        const TextTable texts(table);
        // From Count up to End, each line must hold a text, and it must contain %1 and %2 exactly
        // where the built-in text does. A missing mark would drop a detail from the message, and
        // an extra one would have nothing to fill it.
        for (int i = TextLine::Count; i < TextLine::End; ++i) {
            QVERIFY2(!texts.text(i).isEmpty(), qPrintable(QString::number(i)));
            for (const QString mark : {QStringLiteral("%1"), QStringLiteral("%2")})
                QVERIFY2(texts.text(i).contains(mark) == TextTable::builtIn(i).contains(mark),
                         qPrintable(QString::number(i)));
        }
    }

    // The Romanian file says what the program says without one, word for
    // word and letter for letter; a file that differs in one line is
    // another language.
    void romanianIsTheBuiltInTexts()
    {
        const QString folder = QStringLiteral(CARNETIX_LANG_DATA "/");
        const TextLines romana = loadLanguageFile(folder + QStringLiteral("Romana.tlg"));
        // The two unused lines are skipped because their contents do not matter. All the others,
        // including those from Count on, must decode to exactly the built-in text.
        for (int i = 0; i < TextLine::End; ++i)
            if (i != TextLine::Unused16 && i != TextLine::Unused33)
                QCOMPARE(decodeText(romana.at(std::size_t(i))), TextTable::builtIn(i));
        QVERIFY(TextTable::isBuiltIn(romana));
        QVERIFY(!TextTable::isBuiltIn(loadLanguageFile(folder + QStringLiteral("English.tlg"))));

        QTemporaryDir dir;
        // The file closes when f goes out of scope, so the bytes are on disk before the file is
        // loaded. A failed QVERIFY returns only from the lambda, but the test is still marked as
        // failed.
        const auto writeAll = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        };
        QFile shipped(folder + QStringLiteral("Romana.tlg"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray bytes = shipped.readAll();
        const QString changed = dir.filePath(QStringLiteral("changed.tlg"));
        // Byte 0xEE is the letter î in windows-1250, so the copy differs from the shipped file in
        // one letter. The escape ends before the 'n', which is no hex digit. If the phrase were
        // not in the file, nothing would be replaced and the next check would fail.
        writeAll(changed, QByteArray(bytes).replace("numere in baza", "numere \xEEn baza"));
        QVERIFY(!TextTable::isBuiltIn(loadLanguageFile(changed)));
        // The fixed lines alone, unused lines as they may be: still the same.
        QList<QByteArray> lines = bytes.split('\n').mid(0, TextLine::Count);
        // The CR belongs to the text here, since the split took away only the LF that join puts
        // back.
        lines[TextLine::Unused16] = "anything\r";
        const QString fixed = dir.filePath(QStringLiteral("fixed.tlg"));
        // join sets LF only between the lines, so the last one needs its own to end like the rest.
        writeAll(fixed, lines.join('\n') + '\n');
        QVERIFY(TextTable::isBuiltIn(loadLanguageFile(fixed)));
        // One line fewer than Count is too short to pass as the built-in texts, even though every
        // line that is present agrees with them.
        writeAll(fixed, lines.mid(0, TextLine::Count - 1).join('\n') + '\n');
        QVERIFY(!TextTable::isBuiltIn(loadLanguageFile(fixed)));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_languagefiles.moc"
