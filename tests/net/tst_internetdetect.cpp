// The connection detector: ticks, edges and the remote-access answers.
#include "net/internetdetect.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace carnetix;

namespace {

// Answers the detector's two questions from the test's own state.
struct FakeAccess : RemoteAccess {
    // The detector takes ownership of the FakeAccess, so the answers live in this separate block.
    // The test keeps a second shared pointer to it and can change answers or read counters after
    // the handover.
    struct State {
        bool listFails = false;
        QList<RemoteAccessConnection> connections;
        std::optional<QString> address;  // nullopt: the query fails
        // Lets a test prove that no address was asked for when the list was empty.
        int addressQueries = 0;
        RemoteAccessConnection asked;
    };
    explicit FakeAccess(std::shared_ptr<State> s) : state(std::move(s)) {}
    std::optional<QList<RemoteAccessConnection>> activeConnections() override
    {
        // The failure flag wins over the list, so a row can hold a usable connection and still get
        // nullopt.
        if (state->listFails)
            return std::nullopt;
        return state->connections;
    }
    std::optional<QString> ipv4Address(const RemoteAccessConnection &c) override
    {
        ++state->addressQueries;
        state->asked = c;
        return state->address;
    }
    std::shared_ptr<State> state;
};

} // namespace

class TestInternetDetect : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAccess::State> state;
    std::unique_ptr<TInternetDetect> detect;
    std::unique_ptr<QSignalSpy> connects;
    std::unique_ptr<QSignalSpy> disconnects;

    // Needs state to be set first, because the fake copies the pointer. The spies attach after
    // construction and record only signals emitted from then on.
    void make()
    {
        detect = std::make_unique<TInternetDetect>(nullptr, std::make_unique<FakeAccess>(state));
        connects = std::make_unique<QSignalSpy>(detect.get(), &TInternetDetect::OnConnect);
        disconnects = std::make_unique<QSignalSpy>(detect.get(), &TInternetDetect::OnDisconnect);
    }
    // Runs one check at once, without the event loop, so tests need not wait a second per step. It
    // passes the detector's own timer, which upAndDown() expects back as the signal argument.
    void tick() { detect->CheckConnection(detect->timer()); }
    // Only changes what the fake will answer; the detector learns of it at its next check.
    void up(const QString &ip)
    {
        state->connections = {{QStringLiteral("ppp0"), 7}};
        state->address = ip;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no answer, counter or
    // signal carries over from one row to the next.
    void init()
    {
        state = std::make_shared<FakeAccess::State>();
        make();
    }
    void cleanup()
    {
        // The spies watch the detector, so they go before it.
        connects.reset();
        disconnects.reset();
        detect.reset();
    }

    void startsDisconnected()
    {
        up(QStringLiteral("10.0.0.5"));
        QCOMPARE(detect->Connected(), false);
        QCOMPARE(detect->IP(), QStringLiteral("127.0.0.1"));
        QCOMPARE(detect->CheckInterval(), 1000);
        QCOMPARE(detect->timer()->interval(), 1000);
        QVERIFY(detect->timer()->isActive());
    }

    // The first real tick comes about a second after construction.
    void firstTickAfterASecond()
    {
        up(QStringLiteral("10.0.0.5"));
        QElapsedTimer clock;
        clock.start();
        // This wait spins the event loop, so the check comes from the detector's own timer and not
        // from tick().
        QTRY_VERIFY_WITH_TIMEOUT(connects->size() == 1, 5000);
        // The bound is 900 and not 1000 because the clock starts slightly after the timer, and
        // Qt's coarse timers may fire a few percent early.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(connects->first().first().value<QObject *>(), detect->timer());
        QCOMPARE(detect->IP(), QStringLiteral("10.0.0.5"));
    }

    void noConnection()
    {
        tick();
        QCOMPARE(detect->Connected(), false);
        QCOMPARE(detect->IP(), QString());
        QCOMPARE(connects->size(), 0);
        QCOMPARE(disconnects->size(), 0);
        QCOMPARE(state->addressQueries, 0);
    }

    // Each state is ticked twice: the first tick crosses the edge and signals, the second must
    // stay silent. Four ticks thus give one connect and one disconnect.
    void upAndDown()
    {
        up(QStringLiteral("10.0.0.5"));
        tick();
        tick();
        QCOMPARE(detect->Connected(), true);
        QCOMPARE(detect->IP(), QStringLiteral("10.0.0.5"));
        QCOMPARE(connects->size(), 1);
        QCOMPARE(connects->first().first().value<QObject *>(), detect->timer());
        state->connections.clear();
        tick();
        tick();
        QCOMPARE(detect->Connected(), false);
        QCOMPARE(detect->IP(), QString());
        QCOMPARE(connects->size(), 1);
        QCOMPARE(disconnects->size(), 1);
        QCOMPARE(disconnects->first().first().value<QObject *>(), detect->timer());
    }

    // Only a usable address counts as connected. A rejected one, such as loopback or a single
    // space, is still reported unchanged by IP(), while a failed query gives an empty string.
    void addresses_data()
    {
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("ip");
        const auto some = [](const char *s) { return std::optional<QString>(QString::fromLatin1(s)); };
        QTest::newRow("loopback") << false << 1 << some("127.0.0.1") << false << "127.0.0.1";
        QTest::newRow("blank") << false << 1 << some(" ") << false << " ";
        QTest::newRow("empty") << false << 1 << some("") << false << "";
        QTest::newRow("projection fails") << false << 1 << std::optional<QString>() << false << "";
        // The connection and address are good here, so only the failed listing can keep the
        // detector disconnected.
        QTest::newRow("listing fails") << true << 1 << some("10.0.0.5") << false << "";
        QTest::newRow("one") << false << 1 << some("10.0.0.5") << true << "10.0.0.5";
        QTest::newRow("three connections") << false << 3 << some("10.8.0.2") << true << "10.8.0.2";
    }
    void addresses()
    {
        QFETCH(bool, listFails);
        QFETCH(int, count);
        QFETCH(std::optional<QString>, address);
        QFETCH(bool, connected);
        QFETCH(QString, ip);
        state->listFails = listFails;
        // Three connections become tun0 with handle 10, tun1 with 11 and tun2 with 12, so handle
        // 10 identifies the first one.
        for (int i = 0; i < count; ++i)
            state->connections.append({QStringLiteral("tun%1").arg(i), 10 + i});
        state->address = address;
        tick();
        QCOMPARE(detect->Connected(), connected);
        QCOMPARE(detect->IP(), ip);
        QCOMPARE(connects->size(), connected ? 1 : 0);
        // After a failed listing no address is queried and the recorded connection keeps its
        // default value, so there is nothing to compare.
        if (!listFails)
            QCOMPARE(state->asked.handle, 10);  // the first connection is asked
    }

    // A projection that fails while the link is set up: connected once it answers.
    void projectionLater()
    {
        // The address is left at nullopt from the fresh state, so the first tick finds a
        // connection but no address.
        state->connections = {{QStringLiteral("ppp0"), 1}};
        tick();
        QCOMPARE(detect->Connected(), false);
        state->address = QStringLiteral("192.168.5.1");
        tick();
        QCOMPARE(detect->Connected(), true);
        QCOMPARE(connects->size(), 1);
    }

    // Written values last until the next tick, which measures its edge from them.
    void writesReplaced()
    {
        // The fake has no connections, so the tick finds the link down. Measured from the written
        // true this is a falling edge, which gives one disconnect signal although no link was ever
        // up.
        detect->setConnected(true);
        detect->setIP(QStringLiteral("1.2.3.4"));
        QCOMPARE(detect->Connected(), true);
        tick();
        QCOMPARE(detect->Connected(), false);
        QCOMPARE(detect->IP(), QString());
        QCOMPARE(disconnects->size(), 1);
    }

    void intervalNotApplied_data()
    {
        QTest::addColumn<int>("interval");
        QTest::newRow("0") << 0;
        QTest::newRow("5000") << 5000;
    }
    // The property keeps the written value while the timer stays at 1000 ms. If 5000 were applied,
    // the 3000 ms waits would run out; if 0 were applied, the final interval check would catch it.
    void intervalNotApplied()
    {
        QFETCH(int, interval);
        detect->setCheckInterval(interval);
        QCOMPARE(detect->CheckInterval(), interval);
        // Reads through the meta-object as well, so the property must stay declared under exactly
        // this name.
        QCOMPARE(detect->property("CheckInterval").toInt(), interval);
        up(QStringLiteral("10.0.0.5"));
        QTRY_COMPARE_WITH_TIMEOUT(connects->size(), 1, 3000);
        state->connections.clear();
        QTRY_COMPARE_WITH_TIMEOUT(disconnects->size(), 1, 3000);
        QCOMPARE(detect->timer()->interval(), 1000);
    }

    // The real interfaces: whatever this machine has, the answer is consistent.
    void interfaces()
    {
        InterfaceRemoteAccess access;
        const auto list = access.activeConnections();
        QVERIFY(list.has_value());
        // The list may be empty on a machine without a network; the loop then checks nothing and
        // the test still passes.
        for (const RemoteAccessConnection &c : *list) {
            QVERIFY(!c.name.startsWith(QLatin1String("lo")));
            const auto ip = access.ipv4Address(c);
            QVERIFY(ip.has_value());
            // QHostAddress is null for text it cannot parse, so this checks that the answer is a
            // real address.
            QVERIFY(!QHostAddress(*ip).isNull());
        }
        // An interface that does not exist must give nullopt, not an empty address.
        QVERIFY(!access.ipv4Address({QStringLiteral("no-such-if"), 99999}).has_value());
    }
};

QTEST_GUILESS_MAIN(TestInternetDetect)
#include "tst_internetdetect.moc"
