#include "core/fieldtext.h"

#include <QTest>

using namespace carnetix;

class TestFieldText : public QObject {
    Q_OBJECT

private slots:
    void clean_data();
    void clean();
    void held_data();
    void held();
    void nearest_data();
    void nearest();
    void names_data();
    void names();
    void longTextIsBoundedAndStoppable();
    void writtenFieldStaysOneLine();
};

void TestFieldText::clean_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("plain") << QString("Ana Pop") << QString("Ana Pop");
    QTest::newRow("three-line address, CR LF")
        << QString("Str. Lunga 3\r\nBl. A\r\n500001 Brasov") << QString("Str. Lunga 3 Bl. A 500001 Brasov");
    QTest::newRow("LF, CR, blank lines") << QString("a\n\nb\rc\r\r\nd") << QString("a b c d");
    QTest::newRow("line and paragraph separators")
        << QString::fromUtf16(u"a\u2028b\u2029\u2028c") << QString("a b c");
    QTest::newRow("break at both ends") << QString("\nx\r\n") << QString(" x ");
    QTest::newRow("TAB stays, other controls blank")
        << QString::fromUtf16(u"a\tb\u0001c\u001Bd\u007Fe") << QString("a\tb c d e");
    QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b", 3) << QString("a b");
    QTest::newRow("comma below to cedilla")
        << QString::fromUtf16(u"\u0219tefan \u021Bar\u0103 \u0218\u021A")
        << QString::fromUtf16(u"\u015Ftefan \u0163ar\u0103 \u015E\u0162");
}

void TestFieldText::clean()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(cleanFieldText(text), cleaned);
}

void TestFieldText::held_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("all held") << QString::fromUtf16(u"\u0102\u0103\u00C2\u00E2\u20AC") << QString::fromUtf16(u"\u0102\u0103\u00C2\u00E2\u20AC");
    QTest::newRow("CJK and emoji dropped, rest kept")
        << QString::fromUtf8("a\u4E2Db\U0001F600c") << QString("abc");
    QTest::newRow("comma below kept as cedilla")
        << QString::fromUtf16(u"\u0219") << QString::fromUtf16(u"\u015F");
    QTest::newRow("pasted lines") << QString::fromUtf8("x\r\n\u4E2Dy") << QString("x y");
}

void TestFieldText::held()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(keepHeldText(text), kept);
    for (const char32_t c : kept.toUcs4())
        QVERIFY(codePageHolds(c));
}

// Text that cannot be refused is written the nearest way the code page
// holds it, never as '?': letters it has stay, other scripts become Latin,
// marks it lacks are dropped, emoji and symbols without a form are left out.
void TestFieldText::nearest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("changed");
    QTest::newRow("Cyrillic") << QString::fromUtf8("Андрей Спичак") << QByteArray("Andrey Spichak") << 12;
    QTest::newRow("Cyrillic, soft and hard sounds")
        << QString::fromUtf8("Ярослав Щука") << QByteArray("Yaroslav Shchuka") << 11;
    QTest::newRow("Greek keeps the accent the code page has")
        << QString::fromUtf8("Ελένη") << QByteArray("El\xE9" "ni") << 5;
    QTest::newRow("Turkish: held letters stay, g breve loses its mark")
        << QString::fromUtf8("Ğül Çelik") << QByteArray("G\xFCl \xC7" "elik") << 1;
    QTest::newRow("Romanian and Spanish unchanged")
        << QString::fromUtf8("José Ştefănescu") << QByteArray("Jos\xE9 \xAAtef\xE3nescu") << 0;
    QTest::newRow("comma below is held as cedilla") << QString::fromUtf16(u"\u0218tefan") << QByteArray("\xAAtefan") << 0;
    QTest::newRow("Chinese, a tone mark the code page has stays")
        << QString::fromUtf8("中文") << QByteArray("zhong w\xE9n") << 2;
    QTest::newRow("emoji left out, line break blank, one blank between words")
        << QString::fromUtf8("Ana \U0001F600\n\u021Bara") << QByteArray("Ana \xFE" "ara") << 1;
    QTest::newRow("emoji between two words") << QString::fromUtf8("Agça \U0001F600 Öztürk")
                                             << QByteArray("Ag\xE7" "a \xD6zt\xFCrk") << 1;
}

// A text far longer than a field may hold, in a script written in Latin
// letters: made only up to the limit, and the one waiting may stop it.
void TestFieldText::longTextIsBoundedAndStoppable()
{
    const QString chinese = QString::fromUtf8("\u4E2D\u6587\u5B57\u7B26").repeated(500'000);
    const std::string made = fieldBytes(chinese, nullptr, 4096);
    QCOMPARE(made.size(), std::size_t(4096));
    QVERIFY(made.rfind("zhong w\xE9n zi", 0) == 0);

    struct Stopped {};
    int polls = 0;
    QVERIFY_THROWS_EXCEPTION(Stopped, fieldBytes(chinese, nullptr, -1, [&] {
                                 if (++polls == 3)
                                     throw Stopped();
                             }));
    QCOMPARE(polls, 3);
}

void TestFieldText::nearest()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, changed);
    qsizetype counted = -1;
    const std::string written = fieldBytes(text, &counted);
    QCOMPARE(QByteArray::fromStdString(written), bytes);
    QCOMPARE(counted, qsizetype(changed));
    QVERIFY(!written.empty() && written.find('?') == std::string::npos);
}

// Names in scripts without capitals come out as a person writes them in
// Latin letters; other names as any text does.
void TestFieldText::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("changed");
    QTest::newRow("Chinese: family and given name, no tone marks")
        << QString::fromUtf8("黄世勇") << QByteArray("Huang Shiyong") << 3;
    QTest::newRow("Korean") << QString::fromUtf8("최유림") << QByteArray("Choe Yulim") << 3;
    QTest::newRow("Hebrew, two words") << QString::fromUtf8("דוד כהן") << QByteArray("Dwd Khn") << 6;
    QTest::newRow("a Latin name beside a Chinese one")
        << QString::fromUtf8("Ana 黄世勇") << QByteArray("Ana Huang Shiyong") << 3;
    QTest::newRow("Cyrillic as any text") << QString::fromUtf8("Андрей Спичак") << QByteArray("Andrey Spichak") << 12;
    QTest::newRow("Latin unchanged") << QString::fromUtf8("José Ştefănescu") << QByteArray("Jos\xE9 \xAAtef\xE3nescu") << 0;
}

void TestFieldText::names()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, changed);
    qsizetype counted = -1;
    QCOMPARE(QByteArray::fromStdString(nameBytes(text, &counted)), bytes);
    QCOMPARE(counted, qsizetype(changed));
}

void TestFieldText::writtenFieldStaysOneLine()
{
    std::string out("xa\r\nb\0c\rd\ne\x80\xFF", 13);
    blankLineBreaks(out.data() + 1, out.size() - 1);
    QCOMPARE(QByteArray::fromStdString(out), QByteArray("xa  b c d e\x80\xFF"));
}

QTEST_APPLESS_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
