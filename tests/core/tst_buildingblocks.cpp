// The fast building blocks under the store: the vector of plain records, the
// line scanner and the sort keys, each against a plain oracle (std::vector,
// a byte loop, a stable sort by the comparison).
#include "../common.h"
#include "core/comparetext.h"
#include "core/filterlist.h"
#include "core/linescanner.h"
#include "core/podvector.h"
#include "core/sortkey.h"

#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace carnetix;
using carnetix::test::Record;

namespace {

template <typename T>
bool same(const PodVector<T> &v, const std::vector<T> &oracle)
{
    return v.size() == oracle.size() && std::equal(v.begin(), v.end(), oracle.begin());
}

// The lines as the scanner's contract says: CR LF, CR or LF ends a line; a
// break after the last line adds no empty line.
std::vector<std::string> oracleLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

template <typename Scanner>
std::vector<std::string> linesOf(const char *text, std::size_t size)
{
    Scanner scanner(text, size);
    std::vector<std::string> lines;
    std::size_t start = 0, length = 0;
    while (scanner.next(start, length)) {
        lines.emplace_back(text + start, length);
        if (scanner.position() > size || scanner.position() < start + length)
            lines.emplace_back("(position out of the text)");
    }
    if (scanner.position() != size)
        lines.emplace_back("(position short of the end)");
    return lines;
}

std::vector<std::string> scannedLines(const std::string &text)
{
    ByteBuffer buffer;  // its slack is what the scanner may read past the end
    buffer.append(text.data(), text.size());
    return linesOf<LineScanner>(buffer.data(), buffer.size());
}

// Without slack: a block of exactly the text's size, so a read past it is
// caught by the sanitizer build.
std::vector<std::string> plainScannedLines(const std::string &text)
{
    const std::unique_ptr<char[]> exact(new char[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    return linesOf<PlainLineScanner>(exact.get(), text.size());
}

} // namespace

class TestBuildingBlocks : public QObject {
    Q_OBJECT

private slots:
    void podVectorMatchesStdVector();
    void podVectorKeepsSlackReadable();
    void podVectorValueFromItself();
    void podVectorLargeBlocks();
    void podVectorReusesFreedBlocks();
    void lines_data();
    void lines();
    void breakFinders();
    void sortKeys_data();
    void sortKeys();
    void sortKeysOfAnyBytes();
};

// Random operations on both; after each one they hold the same records.
void TestBuildingBlocks::podVectorMatchesStdVector()
{
    std::mt19937 random(42);
    PodVector<Record> v;
    std::vector<Record> oracle;
    for (int step = 0; step < 20000; ++step) {
        const Record r{int(random() % 1000), char('a' + random() % 26)};
        const std::size_t n = oracle.size();
        switch (random() % 7) {
        case 0: case 1: v.push_back(r); oracle.push_back(r); break;
        case 2: {
            const std::size_t at = n ? random() % (n + 1) : 0;
            v.insert(at, r);
            oracle.insert(oracle.begin() + std::ptrdiff_t(at), r);
            break;
        }
        case 3:
            if (n) {
                const std::size_t at = random() % n;
                v.erase(at);
                oracle.erase(oracle.begin() + std::ptrdiff_t(at));
            }
            break;
        case 4:
            if (n) {
                const std::size_t from = random() % n, to = random() % n;
                v.move(from, to);
                const Record moving = oracle[from];
                oracle.erase(oracle.begin() + std::ptrdiff_t(from));
                oracle.insert(oracle.begin() + std::ptrdiff_t(to), moving);
            }
            break;
        case 5: {
            const Record block[3] = {r, r, r};
            v.append(block, 3);
            oracle.insert(oracle.end(), block, block + 3);
            break;
        }
        case 6:
            if (random() % 50 == 0) {
                v.shrinkToFit();
                QCOMPARE(v.capacity(), v.size());
            }
            break;
        }
        if (!same(v, oracle))
            QFAIL(qPrintable(QStringLiteral("differs after step %1").arg(step)));
    }
    const PodVector<Record> copy = v;
    QVERIFY(same(copy, oracle));
    PodVector<Record> moved = std::move(v);
    QVERIFY(same(moved, oracle));
    QVERIFY(v.empty());
}

// The bytes past the end are there and zero after every growth, so a
// scanner that reads 16 at a time never leaves the block or meets old data.
// (An empty vector that never had a block has none; nothing reads it.)
void TestBuildingBlocks::podVectorKeepsSlackReadable()
{
    ByteBuffer buffer;
    for (std::size_t n : {std::size_t(1), std::size_t(15), std::size_t(16), std::size_t(4097), std::size_t(3)}) {
        buffer.clear();
        buffer.shrinkToFit();
        buffer.resizeUninitialized(n);
        std::memset(buffer.data(), 'x', n);
        for (std::size_t i = 0; i < ByteBuffer::Slack; ++i)
            QCOMPARE(buffer.data()[buffer.capacity() + i], '\0');
    }
}

// Inserting or pushing an element of the vector itself while it grows.
void TestBuildingBlocks::podVectorValueFromItself()
{
    PodVector<Record> v;
    v.push_back({7, 'a'});
    for (int i = 0; i < 100; ++i) {
        v.insert(0, v[v.size() - 1]);
        v.push_back(v[0]);
    }
    for (const Record &r : v)
        QCOMPARE(r.key, 7);
}

// Blocks of megabytes are mappings of their own: they keep their bytes as
// they grow (in place, or moved when a neighbour is in the way), shrink, and
// cross to and from malloc's blocks. On 2 MiB boundaries, or the huge pages
// would be split when the block moves.
void TestBuildingBlocks::podVectorLargeBlocks()
{
    constexpr std::size_t MiB = 1 << 20;
    const auto pattern = [](std::size_t i) { return char('a' + (i * 7 + i / 4096) % 26); };
    ByteBuffer buffer;
    ByteBuffer neighbour;
    std::size_t filled = 0;
    for (const std::size_t size : {1 * MiB, 5 * MiB, 9 * MiB, 40 * MiB, 3 * MiB, 1 * MiB, 7 * MiB, 6 * MiB}) {
        const std::size_t kept = std::min(filled, size);
        buffer.resizeUninitialized(size);
        if (size < filled)
            buffer.shrinkToFit();
        for (std::size_t i = 0; i < kept; ++i) {
            if (buffer.data()[i] != pattern(i))
                QFAIL(qPrintable(QStringLiteral("byte %1 lost at %2 MiB").arg(i).arg(size / MiB)));
        }
        for (std::size_t i = kept; i < size; ++i)
            buffer.data()[i] = pattern(i);
        filled = size;
        for (std::size_t i = 0; i < ByteBuffer::Slack; ++i)
            QCOMPARE(buffer.data()[buffer.capacity() + i], '\0');
        if (buffer.capacity() >= 4 * MiB)
            QCOMPARE(reinterpret_cast<std::uintptr_t>(buffer.data()) % (2 * MiB), std::uintptr_t(0));
        // Takes the room after the block, so that its next growth moves it.
        neighbour.resizeUninitialized(neighbour.size() + 4 * MiB);
        std::memset(neighbour.data() + neighbour.size() - 4 * MiB, 'n', 4 * MiB);
    }
    QVERIFY(std::all_of(neighbour.begin(), neighbour.end(), [](char c) { return c == 'n'; }));
}

// A large block freed is taken again by the next block of about its size
// (a sort frees what the next sort takes), but not cut down for a small one.
void TestBuildingBlocks::podVectorReusesFreedBlocks()
{
    constexpr std::size_t MiB = 1 << 20;
    const auto blockOf = [](std::size_t size) {
        ByteBuffer buffer;
        buffer.resizeUninitialized(size);
        std::memset(buffer.data(), 'x', size);
        return buffer;
    };
    ByteBuffer big = blockOf(40 * MiB);
    const char *const bigAt = big.data();
    big.release();
    ByteBuffer small = blockOf(8 * MiB);
    QVERIFY(small.data() != bigAt);
    ByteBuffer again = blockOf(38 * MiB);
    QCOMPARE(again.data(), bigAt);
    QVERIFY(std::all_of(again.begin(), again.end(), [](char c) { return c == 'x'; }));
    QCOMPARE(again.data()[again.capacity()], '\0');
}

void TestBuildingBlocks::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one line, no break") << QByteArray("abc");
    QTest::newRow("CR LF, CR, LF") << QByteArray("a\r\nb\rc\nd");
    QTest::newRow("break at the end adds no line") << QByteArray("a\r\n");
    QTest::newRow("empty lines") << QByteArray("\n\r\n\r\r\n\n");
    QTest::newRow("CR LF split at 16 bytes") << QByteArray("0123456789abcde\r\nx");
    QTest::newRow("break as the 16th and 17th byte") << QByteArray("0123456789abcdef\n0123456789abcde\n");
    QTest::newRow("long line") << QByteArray(1000, 'q') + "\r\n" + QByteArray(37, 'w');
    QTest::newRow("NUL and high bytes stay in the line") << QByteArray("a\0b\xFF\r\nc", 7);
}

void TestBuildingBlocks::lines()
{
    QFETCH(QByteArray, text);
    const std::string s = text.toStdString();
    QCOMPARE(scannedLines(s), oracleLines(s));
    QCOMPARE(plainScannedLines(s), oracleLines(s));
}

// Both ways of finding a break, at every start in random texts of every
// length up to 70 bytes, with the bytes after the end set to breaks that
// must not be seen.
void TestBuildingBlocks::breakFinders()
{
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', 'c', 'd', 'e', 'f'};
    for (std::size_t size = 0; size < 70; ++size) {
        for (int round = 0; round < 20; ++round) {
            std::string text(size + LineScanner::ReadsPast, '\n');
            for (std::size_t i = 0; i < size; ++i)
                text[i] = alphabet[random() % (round % 2 ? 8 : 2)];  // half the texts without breaks
            for (std::size_t from = 0; from <= size; ++from) {
                const std::size_t plain = linescan::breakPlain(text.data(), from, size);
                const std::size_t expected = std::min(text.find_first_of("\r\n", from), size);
                QCOMPARE(plain, expected);
#if defined(__SSE2__)
                QCOMPARE(linescan::breakSse2(text.data(), from, size), expected);
#endif
            }
        }
    }
}

void TestBuildingBlocks::sortKeys_data()
{
    QTest::addColumn<bool>("locale");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("varied");
    QTest::newRow("CompareText") << false << 3000 << false;
    QTest::newRow("filter pane's order") << true << 3000 << false;
    // Large enough to be split between two threads.
    QTest::newRow("CompareText, two cores") << false << 100000 << false;
    QTest::newRow("filter pane's order, two cores") << true << 100000 << false;
    // Many first letters: the keys spread over many buckets, shared between the cores.
    QTest::newRow("varied beginnings, two cores") << false << 100000 << true;
    QTest::newRow("varied beginnings, filter pane's order") << true << 100000 << true;
}

// Texts from a few letters that differ only in case or accent (a A \xE3 ă,
// \xC3 Ă), with long common beginnings, so that keys tie past one window
// and levels past the first decide; the sort must give the comparison's
// own stable order. Varied texts begin with one of many letters first.
void TestBuildingBlocks::sortKeys()
{
    QFETCH(bool, locale);
    QFETCH(int, count);
    QFETCH(bool, varied);
    const SortWeights &weights = locale ? collationWeights() : compareTextWeights();
    const auto compare = [&](const std::string &a, const std::string &b) {
        return locale ? localeCompare(a, b) : CompareText(a, b);
    };
    std::mt19937 random(11);
    const char letters[] = {'a', 'A', '\xE3', '\xC3', 'b', ' '};
    const std::string stem(23, 'a');
    std::vector<std::string> texts;
    const std::string beginnings = "abcdefgmnxyzABCMXZ\xE3\xC3\xAA\xBA\xFE\xDE" "019 -";
    for (int i = 0; i < count; ++i) {
        std::string t = varied ? std::string(1, beginnings[random() % beginnings.size()]) : std::string();
        t += random() % 2 ? stem.substr(0, random() % stem.size()) : std::string();
        const std::size_t tail = random() % 60;
        for (std::size_t k = 0; k < tail; ++k)
            t += letters[random() % (k < 40 ? 2 : 6)];
        texts.push_back(t);
    }
    texts.push_back({});
    texts.push_back(texts[5]);  // equal texts keep their order
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(compareByWeights(weights, texts[i], texts[i + 1]) < 0, compare(texts[i], texts[i + 1]) < 0);
    // As in the store, a text's bytes are followed by other bytes, never read.
    std::string joined;
    std::vector<std::size_t> at;
    for (const std::string &t : texts) {
        at.push_back(joined.size());
        joined += t + "zz";
    }
    const PodVector<int> sorted = sortedRows(
        texts.size(), [&](std::size_t r) { return std::string_view(joined).substr(at[r], texts[r].size()); },
        weights);
    const std::vector<std::size_t> expected = test::stableOrder(texts, compare);
    for (std::size_t i = 0; i < texts.size(); ++i)
        QCOMPARE(std::size_t(sorted[i]), expected[i]);
}

// The list's order weighs eight bytes at once: every byte value, at every
// place of a word and next to every other, must weigh as CompareText has it.
void TestBuildingBlocks::sortKeysOfAnyBytes()
{
    const SortWeights &weights = compareTextWeights();
    for (unsigned a = 0; a < 256; ++a) {
        const std::uint64_t word = 0x0101010101010101u * a;
        const std::uint64_t folded = SortWeights::foldAscii(word);
        QCOMPARE(folded, 0x0101010101010101u * (folded & 0xFF));  // each byte alike
        for (unsigned b = 0; b < 256; ++b) {
            const char x = static_cast<char>(a);
            const char y = static_cast<char>(b);
            const int byWeight = SortWeights::foldAscii(a) < SortWeights::foldAscii(b)    ? -1
                                 : SortWeights::foldAscii(a) == SortWeights::foldAscii(b) ? 0
                                                                                           : 1;
            QCOMPARE(std::clamp(CompareText({&x, 1}, {&y, 1}), -1, 1), byWeight);
        }
    }
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::string t(random() % 40, '\0');
        for (char &c : t)
            c = static_cast<char>(random() % 6 ? 0x5B + random() % 0x25 : random() % 256);  // often near 'a'..'z'
        texts.push_back(t);
    }
    const PodVector<int> sorted = sortedRows(
        texts.size(), [&](std::size_t r) { return std::string_view(texts[r]); }, weights);
    const std::vector<std::size_t> expected =
        test::stableOrder(texts, [](const std::string &a, const std::string &b) { return CompareText(a, b); });
    for (std::size_t i = 0; i < texts.size(); ++i)
        QCOMPARE(std::size_t(sorted[i]), expected[i]);
}

QTEST_APPLESS_MAIN(TestBuildingBlocks)
#include "tst_buildingblocks.moc"
