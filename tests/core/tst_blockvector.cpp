// The row container: records in blocks that are rings, against a plain
// std::vector doing the same edits. Blocks of 8 records put every block edge
// within reach of a small fixture.
#include "../common.h"
#include "core/blockvector.h"

#include <QTest>
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

using namespace carnetix;
using carnetix::test::Record;

namespace {

constexpr std::size_t B = 8;
using Small = BlockVector<Record, B>;
// Big enough that a vector only appended to holds less than one block.
using Wider = BlockVector<Record, 64>;

Record rec(int key)
{
    return Record{key, char('a' + key % 26)};
}

// Both containers with records 0 .. n - 1.
template <typename V>
void fill(V &v, std::vector<Record> &oracle, int n)
{
    for (int k = 0; k < n; ++k) {
        v.push_back(rec(k));
        oracle.push_back(rec(k));
    }
}

// The records by index, by iterator and by runs, and the blocks every
// record needs and no more.
template <typename V>
bool same(const V &v, const std::vector<Record> &oracle)
{
    if (v.size() != oracle.size() || v.blockCount() != (oracle.size() + V::Block - 1) / V::Block)
        return false;
    for (std::size_t i = 0; i < oracle.size(); ++i) {
        if (!(v[i] == oracle[i]))
            return false;
    }
    if (!std::equal(v.begin(), v.end(), oracle.begin(), oracle.end()))
        return false;
    std::vector<Record> runs;
    std::size_t expected = 0;
    bool ordered = true;
    v.visitRuns(0, v.size(), [&](std::size_t first, const Record *records, std::size_t n) {
        ordered = ordered && first == expected && n > 0;
        expected = first + n;
        runs.insert(runs.end(), records, records + n);
    });
    return ordered && runs == oracle;
}

enum class Op { Insert, Erase, Move, InsertMany, EraseMany };

// Random edits of every kind, checked against the oracle as they go.
template <typename V>
void randomEdits(int start, unsigned seed)
{
    std::mt19937 random(seed);
    V v;
    std::vector<Record> oracle;
    fill(v, oracle, start);
    int next = start;
    for (int step = 0; step < 20000; ++step) {
        const std::size_t n = oracle.size();
        const unsigned kind = random() % 12;
        if (kind < 3 || n == 0) {
            const std::size_t at = random() % (n + 1);
            v.insert(at, rec(next));
            oracle.insert(oracle.begin() + std::ptrdiff_t(at), rec(next));
            ++next;
        } else if (kind < 6) {
            const std::size_t at = random() % n;
            v.erase(at);
            oracle.erase(oracle.begin() + std::ptrdiff_t(at));
        } else if (kind < 9) {
            const std::size_t from = random() % n;
            const std::size_t to = random() % n;
            v.move(from, to);
            const Record moving = oracle[from];
            oracle.erase(oracle.begin() + std::ptrdiff_t(from));
            oracle.insert(oracle.begin() + std::ptrdiff_t(to), moving);
        } else if (kind < 10) {
            v.push_back(rec(next));
            oracle.push_back(rec(next));
            ++next;
        } else if (kind < 11) {
            const std::size_t at = random() % n;
            const std::size_t count = random() % std::min<std::size_t>(n - at, 40) + 1;
            v.erase(at, count);
            oracle.erase(oracle.begin() + std::ptrdiff_t(at), oracle.begin() + std::ptrdiff_t(at + count));
        } else {
            V more;
            const std::size_t at = random() % (n + 1);
            const int count = int(random() % 30);
            for (int k = 0; k < count; ++k) {
                more.push_back(rec(next));
                oracle.insert(oracle.begin() + std::ptrdiff_t(at) + k, rec(next));
                ++next;
            }
            v.insert(at, more);
        }
        if (step % 97 == 0)
            QVERIFY2(same(v, oracle), qPrintable(QStringLiteral("after step %1").arg(step)));
    }
    QVERIFY(same(v, oracle));
}

} // namespace

class TestBlockVector : public QObject {
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
    void randomEditsMatchStdVector_data();
    void randomEditsMatchStdVector();
    void appendedOnlyThenEdited();
    void runsOfAPart();
    void valueFromItself();
    void copiesAndClear();
};

void TestBlockVector::edits_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");

    // Insert and erase at and beside the block edges, with the list ending
    // inside a block and at one's end (a new block, a block given back).
    for (int size : {0, 1, 7, 8, 9, 24, 29}) {
        for (int at : {0, 1, 6, 7, 8, 9, 15, 16, 17, size - 1, size}) {
            if (at < 0 || at > size)
                continue;
            QTest::addRow("insert %d into %d", at, size) << size << int(Op::Insert) << at << 0;
            if (at < size)
                QTest::addRow("erase %d of %d", at, size) << size << int(Op::Erase) << at << 0;
        }
    }
    // Moves within a block, to a neighbour and across many, both ways,
    // to and from the ends.
    const int moves[][2] = {{0, 7}, {7, 0}, {3, 4}, {4, 3}, {7, 8}, {8, 7}, {0, 28}, {28, 0},
                            {5, 21}, {21, 5}, {16, 23}, {23, 16}, {10, 10}, {27, 28}, {1, 26}};
    for (const auto &m : moves)
        QTest::addRow("move %d to %d of 29", m[0], m[1]) << 29 << int(Op::Move) << m[0] << m[1];
    for (const auto &m : moves) {
        if (m[0] < 24 && m[1] < 24)
            QTest::addRow("move %d to %d of 24", m[0], m[1]) << 24 << int(Op::Move) << m[0] << m[1];
    }
    // Several records at once: few go one by one, many with one pass.
    const int many[][3] = {{29, 0, 3}, {29, 5, 3}, {29, 8, 8}, {29, 3, 20}, {29, 20, 9},
                           {29, 29, 11}, {29, 0, 40}, {200, 100, 2}, {200, 5, 150}, {0, 0, 17}};
    for (const auto &m : many) {
        QTest::addRow("insert %d at %d into %d", m[2], m[1], m[0]) << m[0] << int(Op::InsertMany) << m[1] << m[2];
        if (m[1] + m[2] <= m[0])
            QTest::addRow("erase %d at %d of %d", m[2], m[1], m[0]) << m[0] << int(Op::EraseMany) << m[1] << m[2];
    }
}

void TestBlockVector::edits()
{
    QFETCH(int, size);
    QFETCH(int, op);
    QFETCH(int, a);
    QFETCH(int, b);
    Small v;
    std::vector<Record> oracle;
    fill(v, oracle, size);

    switch (Op(op)) {
    case Op::Insert:
        v.insert(std::size_t(a), rec(-1));
        oracle.insert(oracle.begin() + a, rec(-1));
        break;
    case Op::Erase:
        v.erase(std::size_t(a));
        oracle.erase(oracle.begin() + a);
        break;
    case Op::Move: {
        v.move(std::size_t(a), std::size_t(b));
        const Record moving = oracle[std::size_t(a)];
        oracle.erase(oracle.begin() + a);
        oracle.insert(oracle.begin() + b, moving);
        break;
    }
    case Op::InsertMany: {
        Small more;
        for (int k = 0; k < b; ++k) {
            more.push_back(rec(1000 + k));
            oracle.insert(oracle.begin() + a + k, rec(1000 + k));
        }
        v.insert(std::size_t(a), more);
        break;
    }
    case Op::EraseMany:
        v.erase(std::size_t(a), std::size_t(b));
        oracle.erase(oracle.begin() + a, oracle.begin() + a + b);
        break;
    }
    QVERIFY(same(v, oracle));
    // The blocks still take edits at both ends after the change.
    v.insert(0, rec(-2));
    v.push_back(rec(-3));
    oracle.insert(oracle.begin(), rec(-2));
    oracle.push_back(rec(-3));
    QVERIFY(same(v, oracle));
}

void TestBlockVector::randomEditsMatchStdVector_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("start");
    // Rings turn many times over: heads end up anywhere in their blocks.
    QTest::newRow("blocks of 8, 100 records") << 8 << 100;
    QTest::newRow("blocks of 8, empty") << 8 << 0;
    // Starting within the one block that grows as appended to.
    QTest::newRow("blocks of 64, 3 records") << 64 << 3;
    QTest::newRow("blocks of 64, 500 records") << 64 << 500;
}

void TestBlockVector::randomEditsMatchStdVector()
{
    QFETCH(int, block);
    QFETCH(int, start);
    if (block == 8)
        randomEdits<Small>(start, 7);
    else
        randomEdits<Wider>(start, 11);
}

void TestBlockVector::runsOfAPart()
{
    Small v;
    std::vector<Record> oracle;
    fill(v, oracle, 40);
    for (int k = 0; k < 13; ++k)
        v.move(39, 0);  // turns every ring
    std::rotate(oracle.begin(), oracle.end() - 13, oracle.end());
    for (auto [from, to] : {std::pair{0, 40}, {3, 5}, {7, 9}, {8, 16}, {15, 33}, {20, 20}, {39, 40}}) {
        std::vector<Record> seen;
        std::size_t expected = std::size_t(from);
        v.visitRuns(std::size_t(from), std::size_t(to), [&](std::size_t first, const Record *records, std::size_t n) {
            QCOMPARE(first, expected);
            QVERIFY(n > 0 && n <= B);
            expected += n;
            seen.insert(seen.end(), records, records + n);
        });
        QCOMPARE(int(expected), to);
        QVERIFY(seen == std::vector<Record>(oracle.begin() + from, oracle.begin() + to));
    }
    // A visit that says no ends the pass there.
    std::vector<std::size_t> firsts;
    v.visitRuns(0, v.size(), [&](std::size_t first, const Record *, std::size_t) {
        firsts.push_back(first);
        return first < 8;
    });
    QCOMPARE(firsts.back(), std::size_t(8));
    QVERIFY(std::all_of(firsts.begin(), firsts.end() - 1, [](std::size_t f) { return f < 8; }));
}

void TestBlockVector::appendedOnlyThenEdited()
{
    // A few records, then each kind of edit that turns the one block into a
    // ring: at the front, moved, taken out, and grown past a block.
    for (int kind = 0; kind < 4; ++kind) {
        Wider v;
        std::vector<Record> oracle;
        fill(v, oracle, 5);
        switch (kind) {
        case 0:
            v.insert(0, rec(-1));
            oracle.insert(oracle.begin(), rec(-1));
            break;
        case 1:
            v.move(0, 4);
            std::rotate(oracle.begin(), oracle.begin() + 1, oracle.end());
            break;
        case 2:
            v.erase(1);
            oracle.erase(oracle.begin() + 1);
            break;
        case 3:
            for (int k = 0; k < 70; ++k) {
                v.insert(1, rec(100 + k));
                oracle.insert(oracle.begin() + 1, rec(100 + k));
            }
            break;
        }
        QVERIFY2(same(v, oracle), qPrintable(QStringLiteral("kind %1").arg(kind)));
        for (int k = 0; k < 130; ++k) {
            v.push_back(rec(k));
            oracle.push_back(rec(k));
        }
        v.erase(0, 3);
        oracle.erase(oracle.begin(), oracle.begin() + 3);
        QVERIFY2(same(v, oracle), qPrintable(QStringLiteral("kind %1, grown").arg(kind)));
    }
}

void TestBlockVector::valueFromItself()
{
    Small v;
    std::vector<Record> oracle;
    fill(v, oracle, 16);
    // A full last block: the push and the insert each make a new block
    // before they copy the record they were handed.
    v.push_back(v[3]);
    oracle.push_back(oracle[3]);
    for (int k = 0; k < 7; ++k) {
        v.push_back(v[0]);
        oracle.push_back(oracle[0]);
    }
    v.insert(2, v[23]);
    oracle.insert(oracle.begin() + 2, Record(oracle[23]));
    QVERIFY(same(v, oracle));
}

void TestBlockVector::copiesAndClear()
{
    Small v;
    std::vector<Record> oracle;
    fill(v, oracle, 30);
    v.move(0, 29);
    std::rotate(oracle.begin(), oracle.begin() + 1, oracle.end());
    const Small copy = v;
    Small moved = std::move(v);
    QVERIFY(same(copy, oracle));
    QVERIFY(same(moved, oracle));
    QCOMPARE(v.size(), std::size_t(0));
    moved.clear();
    QVERIFY(same(moved, {}));
    moved.push_back(rec(5));
    QVERIFY(same(moved, {rec(5)}));
    Small appended;
    appended.append(copy);
    appended.append(copy);
    oracle.insert(oracle.end(), oracle.begin(), oracle.end());
    QVERIFY(same(appended, oracle));
}

QTEST_APPLESS_MAIN(TestBlockVector)
#include "tst_blockvector.moc"
