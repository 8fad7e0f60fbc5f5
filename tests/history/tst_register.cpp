// SPDX-License-Identifier: GPL-3.0-or-later
// The team register against a real PostgreSQL cluster of the test's own: zentikctl sending, listing,
// fetching and finding; the register down while the work goes on; four homes syncing at once; the schema's
// upgrade; a hostile register; and the history window showing a colleague's version and writing it.

#include "config/ConfigFile.h"
#include "history/RegisterAddress.h"
#include "history/RegisterQueue.h"
#include "history/RegisterStore.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/HistoryWindow.h"
#include "tests/common/AppBench.h"
#include "tests/common/PgCluster.h"
#include "tests/common/ProgramBench.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/RegisterVersions.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kSimSerial = QStringLiteral("A1B2C3D4"); // the simulated controller's

QString serialOf(int c)
{
    return QStringLiteral("%1").arg(0x0C000000u + quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    return files;
}

} // namespace

class tst_register : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_cluster.stop(); }

    void address_takesLibpqStringsAndUris_data();
    void address_takesLibpqStringsAndUris();
    void oneHomeSends_anotherSeesAndFetchesByteForByte();
    void registerDownDuringTheWork_thenBack_sendsTheQueue();
    void fourHomesAtOnce_loseNothingAndStoreNothingTwice();
    void schemaUpgrade_fromTheFirstVersion();
    void hostileRegister_isRefusedAndNothingLocalChanges_data();
    void hostileRegister_isRefusedAndNothingLocalChanges();
    void historyWindow_showsAColleaguesVersion_andWritesIt();

private:
    QString newRegister() { return m_cluster.createRegister(QStringLiteral("r%1").arg(++m_registers)); }
    QString query(const QString& sql) const
    {
        QString out;
        m_cluster.sql(QStringLiteral("r%1").arg(m_registers), sql, &out);
        return out;
    }
    static Outcome ctl(const QString& home, const QStringList& args, const QString& address,
                       const QString& history = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZENTIK_REGISTER"), address);
        environment.insert(QStringLiteral("ZENTIK_HISTORY"),
                           history.isEmpty() ? QDir(home).filePath(QStringLiteral("history")) : history);
        return RunProgram(qEnvironmentVariable("ZENTIK_BIN_DIR") + QStringLiteral("/zentikctl"),
                          QStringList{QStringLiteral("--home"), home} + args, environment);
    }

    PgCluster m_cluster;
    QString m_skip; // why there is no cluster
    int m_registers = 0;
};

#define NEEDS_CLUSTER                                                                                        \
    if (!m_skip.isEmpty())                                                                                   \
    QSKIP(qPrintable(m_skip))

void tst_register::initTestCase()
{
    if (!m_cluster.start(&m_skip) && !PgCluster::binDir().isEmpty())
        QFAIL(qPrintable(m_skip));
}

void tst_register::address_takesLibpqStringsAndUris_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // key=value pairs; empty: refused
    QTest::addColumn<QString>("display");      // or the MESSAGES key of why it is refused
    QTest::newRow("pairs, a connect time-out added")
        << "host=/run/pg dbname=zentik user=tech"
        << QStringList{"host=/run/pg", "dbname=zentik", "user=tech", "connect_timeout=5"}
        << "host=/run/pg dbname=zentik user=tech";
    QTest::newRow("quoted password, own time-out, blanks around =")
        << "host = db.example port=5433 password='a b\\'c;d' sslmode=require connect_timeout=2"
        << QStringList{"host=db.example", "port=5433", "password=a b'c;d", "sslmode=require",
                       "connect_timeout=2"}
        << "host=db.example port=5433 sslmode=require";
    QTest::newRow("URI with password and parameters")
        << "postgresql://tech:s%3Bcret@db.example:5433/zentik?sslmode=verify-full"
        << QStringList{"user=tech", "password=s;cret", "host=db.example",
                       "port=5433", "dbname=zentik",   "sslmode=verify-full"}
        << "user=tech host=db.example port=5433 dbname=zentik sslmode=verify-full";
    QTest::newRow("URI of a socket folder") << "postgres://%2Fvar%2Frun%2Fpostgresql/zentik"
                                            << QStringList{"host=/var/run/postgresql", "dbname=zentik"}
                                            << "host=/var/run/postgresql dbname=zentik";
    QTest::newRow("URI of two hosts, one IPv6")
        << "postgresql://[::1]:5433,db2/z" << QStringList{"host=::1,db2", "port=5433,"}
        << "host=::1,db2 port=5433, dbname=z";
    QTest::newRow("';' in an option the driver would cut")
        << "host=x options='-c a;b'" << QStringList() << "229";
    QTest::newRow("key without value") << "host" << QStringList() << "227";
    QTest::newRow("open quote") << "password='abc" << QStringList() << "228";
}

void tst_register::address_takesLibpqStringsAndUris()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, display);
    QStringList problem;
    const std::optional<RegisterAddress> address = RegisterAddress::parse(text, &problem);
    if (expected.isEmpty()) {
        QVERIFY(!address);
        QCOMPARE(problem.value(0), display);
        return;
    }
    QVERIFY2(address, qPrintable(problem.join(' ')));
    for (const QString& pair : expected)
        QCOMPARE(address->value(pair.section(QLatin1Char('='), 0, 0)), pair.section(QLatin1Char('='), 1));
    QCOMPARE(address->display(), display);
}

void tst_register::oneHomeSends_anotherSeesAndFetchesByteForByte()
{
    NEEDS_CLUSTER;
    const QString address = newRegister();
    ProgramHome a;
    ProgramHome b;
    SimProcess sim;
    QCOMPARE(ctl(a.dir.path(), {"--port", sim.path(), "save", a.path("saved.zkt")}, address).exitCode, 0);
    QCOMPARE(ctl(a.dir.path(), {"register", "sync"}, address).exitCode, 0);
    const QStringList local = filesUnder(a.path("history/") + kSimSerial);
    QCOMPARE(local.size(), 1);

    Outcome seen = ctl(b.dir.path(), {"register", "history", kSimSerial.toLower()}, address);
    QCOMPARE(seen.exitCode, 0);
    const QStringList fields = seen.out.trimmed().split(QLatin1Char('\t'));
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields[0], QStringLiteral("1"));
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d$)"))
                 .match(fields[1])
                 .hasMatch(),
             qPrintable(fields[1]));
    QCOMPARE(fields.mid(2),
             (QStringList{"read", RegisterVersion::currentTaker(),
                          QString::fromLatin1(RegisterVersion::sha256Of(FileContent(local[0])).left(12))}));
    QVERIFY(WriteFile(b.path("fetched.zkt"), "an older file"));
    QCOMPARE(
        ctl(b.dir.path(), {"register", "history", kSimSerial, "1", "--save", b.path("fetched.zkt")}, address)
            .exitCode,
        0);
    QCOMPARE(FileContent(b.path("fetched.zkt")), FileContent(local[0]));
    seen = ctl(b.dir.path(), {"register", "find", "a1b"}, address);
    QCOMPARE(seen.exitCode, 0);
    QCOMPARE(seen.out.trimmed().split(QLatin1Char('\t')),
             (QStringList{kSimSerial, fields[1], "read", RegisterVersion::currentTaker(), "1"}));
    QVERIFY(filesUnder(b.path("history")).isEmpty());
}

void tst_register::registerDownDuringTheWork_thenBack_sendsTheQueue()
{
    NEEDS_CLUSTER;
    ProgramHome home;
    SimProcess sim;
    const QString down = QStringLiteral("host=%1 dbname=zentik").arg(home.path("no-server"));
    home.setOption("WriteChanged", QStringLiteral("0")); // the load writes what the save read
    QCOMPARE(ctl(home.dir.path(), {"--port", sim.path(), "save", home.path("a.zkt")}, down).exitCode, 0);
    QCOMPARE(ctl(home.dir.path(), {"--port", sim.path(), "load", home.path("a.zkt")}, down).exitCode, 0);
    const QString queue = RegisterQueue(home.path("history")).path();
    const QByteArray queued = FileContent(queue);
    QCOMPARE(queued.count('\n'), 3); // read, before-write, written

    Outcome o = ctl(home.dir.path(), {"register", "sync"}, down);
    QCOMPARE(o.exitCode, 69);
    QVERIFY2(o.err.contains(QStringLiteral("cannot be reached")) && o.err.contains(home.path("no-server")) &&
                 o.err.contains(QStringLiteral("waiting to be sent to the team register: 3")),
             qPrintable(o.err));
    QCOMPARE(FileContent(queue), queued);
    QCOMPARE(ctl(home.dir.path(), {"register", "status"}, down).exitCode, 69);

    const QString address = newRegister();
    o = ctl(home.dir.path(), {"register", "sync"}, address);
    QCOMPARE(o.exitCode, 0);
    QCOMPARE(o.out, QStringLiteral("Versions sent to the team register: 3\n"));
    QVERIFY(RegisterQueue(home.path("history")).entries().isEmpty());
    o = ctl(home.dir.path(), {"register", "status"}, address);
    QCOMPARE(o.exitCode, 0);
    QVERIFY2(o.out.contains(QStringLiteral("versions: 3, controllers: 1")), qPrintable(o.out));
    QCOMPARE(query(QStringLiteral("SELECT string_agg(event, ',' ORDER BY taken) FROM zentik_version")),
             QStringLiteral("read,before-write,written"));
}

void tst_register::fourHomesAtOnce_loseNothingAndStoreNothingTwice()
{
    NEEDS_CLUSTER;
    const QString address = newRegister();
    QTemporaryDir folder;
    QStringList histories;
    for (int h = 0; h < 3; ++h) {
        histories << folder.filePath(QStringLiteral("home%1").arg(h));
        QVERIFY(QueueSampleVersions(histories.last(), 40, h, serialOf, 5));
    }
    // One version a home took is also queued in another (a copied history), and the fourth sync sends the
    // first home's queue too.
    const RegisterVersion shared = RegisterQueue(histories[0]).entries().first();
    QVERIFY(WriteFile(QDir(histories[2]).filePath(shared.file),
                      FileContent(QDir(histories[0]).filePath(shared.file))));
    QVERIFY(RegisterQueue(histories[2]).add(shared));
    histories << histories[0];

    QList<std::shared_ptr<QProcess>> syncs;
    for (const QString& history : histories) {
        auto sync = std::make_shared<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZENTIK_REGISTER"), address);
        environment.insert(QStringLiteral("ZENTIK_HISTORY"), history);
        sync->setProcessEnvironment(environment);
        sync->start(qEnvironmentVariable("ZENTIK_BIN_DIR") + QStringLiteral("/zentikctl"),
                    {"--home", folder.path(), "register", "sync"});
        syncs << sync;
    }
    for (const auto& sync : syncs) {
        QVERIFY(sync->waitForFinished(60000));
        QVERIFY2(sync->exitCode() == 0, sync->readAllStandardError().constData());
    }
    for (const QString& history : histories)
        QVERIFY(RegisterQueue(history).entries().isEmpty());
    QCOMPARE(query(QStringLiteral(
                 "SELECT count(*), count(DISTINCT (serial, taken, event, sha256)) FROM zentik_version")),
             QStringLiteral("120|120"));
    QCOMPARE(query(QStringLiteral("SELECT count(*), sum(versions) FROM zentik_controller")),
             QStringLiteral("5|120"));
    QCOMPARE(query(QStringLiteral(
                 "SELECT count(*) FROM zentik_controller c JOIN zentik_version v ON v.id = c.last_id"
                 " WHERE v.taken = (SELECT max(taken) FROM zentik_version w WHERE w.serial = c.serial)")),
             QStringLiteral("5"));
}

void tst_register::schemaUpgrade_fromTheFirstVersion()
{
    NEEDS_CLUSTER;
    const QString address = newRegister();
    {
        RegisterStore first(address);
        QVERIFY(first.open(1));
    }
    QCOMPARE(
        query(QStringLiteral("SELECT version, to_regclass('zentik_controller') IS NULL FROM zentik_schema")),
        QStringLiteral("1|t"));
    // Versions as the first schema kept them: two of one controller, the newer written first.
    QVERIFY(m_cluster.sql(
        QStringLiteral("r%1").arg(m_registers),
        "INSERT INTO zentik_content VALUES (encode(sha256('a'), 'hex'), 'a');"
        " INSERT INTO zentik_version (serial, taken, event, sha256, taken_by, program) VALUES"
        " ('0C000001', '2025-02-01 10:00Z', 'written', encode(sha256('a'), 'hex'), 'ann@van', '1.0'),"
        " ('0C000001', '2025-01-01 10:00Z', 'read', encode(sha256('a'), 'hex'), 'bob@van', '1.0')"));
    RegisterStore store(address);
    QVERIFY(store.open());
    QCOMPARE(query(QStringLiteral("SELECT version FROM zentik_schema")), QStringLiteral("2"));
    const auto found = store.find(QStringLiteral("0C"));
    QVERIFY(found && found->size() == 1);
    QCOMPARE(found->first().versions, 2);
    QCOMPARE(found->first().last.takenBy, QStringLiteral("ann@van"));
    const auto versions = store.versions(QStringLiteral("0C000001"));
    QVERIFY(versions && versions->size() == 2);
    QCOMPARE(versions->first().takenBy, QStringLiteral("bob@van"));

    query(QStringLiteral("UPDATE zentik_schema SET version = 3"));
    RegisterStore older(address);
    QVERIFY(!older.open());
    QCOMPARE(older.problem().kind, RegisterProblem::Kind::NewerSchema);
}

void tst_register::hostileRegister_isRefusedAndNothingLocalChanges_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    QTest::newRow("bytes that do not match their SHA-256")
        << "ALTER TABLE zentik_content DROP CONSTRAINT zentik_content_sha256; UPDATE zentik_content SET "
           "bytes = 'x'"
        << QStringList{"register", "history", "0C000000", "1", "--save"} << "does not match its SHA-256";
    QTest::newRow("a content of 2 MB")
        << "ALTER TABLE zentik_content DROP CONSTRAINT zentik_content_sha256, DROP CONSTRAINT "
           "zentik_content_size;"
           " UPDATE zentik_content SET bytes = decode(repeat('41', 2000000), 'hex')"
        << QStringList{"register", "history", "0C000000", "1", "--save"}
        << "larger than a configuration file";
    QTest::newRow("who took it, blown up")
        << "ALTER TABLE zentik_version DROP CONSTRAINT zentik_version_taken_by;"
           " UPDATE zentik_version SET taken_by = repeat('x', 100000)"
        << QStringList{"register", "history", "0C000000"} << "holds an entry that is not valid";
    QTest::newRow("a serial number leading out of a folder")
        << "ALTER TABLE zentik_version DROP CONSTRAINT zentik_version_serial;"
           " UPDATE zentik_version SET serial = '0../../x'; UPDATE zentik_controller SET serial = '0../../x'"
        << QStringList{"register", "find", "0"} << "names a controller \"0../../x\"";
}

void tst_register::hostileRegister_isRefusedAndNothingLocalChanges()
{
    NEEDS_CLUSTER;
    QFETCH(QString, sql);
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    const QString address = newRegister();
    QTemporaryDir home;
    QVERIFY(QueueSampleVersions(home.filePath(QStringLiteral("history")), 1, 1, serialOf, 1));
    QCOMPARE(ctl(home.path(), {"register", "sync"}, address).exitCode, 0);
    QVERIFY(m_cluster.sql(QStringLiteral("r%1").arg(m_registers), sql));
    const QString target = home.filePath(QStringLiteral("target.zkt"));
    QVERIFY(WriteFile(target, "kept"));
    const QStringList before = filesUnder(home.path());
    if (args.last() == QLatin1String("--save"))
        args << target;
    const Outcome o = ctl(home.path(), args, address);
    QCOMPARE(o.exitCode, 65);
    QVERIFY2(o.err.contains(said) &&
                 o.err.contains(QStringLiteral("Nothing on this computer has been changed")),
             qPrintable(o.err));
    QCOMPARE(o.out, QString());
    QCOMPARE(FileContent(target), QByteArray("kept"));
    QCOMPARE(filesUnder(home.path()), before);
}

void tst_register::historyWindow_showsAColleaguesVersion_andWritesIt()
{
    NEEDS_CLUSTER;
    const QString address = newRegister();
    AppBench bench;
    QVERIFY(bench.options.file().writeString(Options::kSection, "Register", address));
    ControllerHistory history(bench.path(QStringLiteral("history")));
    bench.context.history = &history;
    TParameters p = SampleRecord();
    bench.sim.controller().setState(p);
    QString localPath;
    QVERIFY(history.record(p, ControllerHistory::Event::Read, nullptr, &localPath));
    // The register holds this computer's version and a colleague's, which writes another interval.
    RegisterVersion mine;
    mine.serial = p.SerialNumber;
    mine.taken = history.versions(p.SerialNumber).first().time.toUTC();
    mine.content = FileContent(localPath);
    mine.sha256 = RegisterVersion::sha256Of(mine.content);
    mine.takenBy = QStringLiteral("me@here");
    RegisterVersion theirs = mine;
    p.Interval = 9;
    QVERIFY(ConfigFile::write(bench.path(QStringLiteral("theirs.zkt")), p));
    theirs.content = FileContent(bench.path(QStringLiteral("theirs.zkt")));
    theirs.sha256 = RegisterVersion::sha256Of(theirs.content);
    theirs.taken = mine.taken.addSecs(3600);
    theirs.event = ControllerHistory::Event::Written;
    theirs.takenBy = QStringLiteral("colleague@van");
    RegisterStore store(address);
    QVERIFY(store.open() && store.store({mine, theirs}));

    QWidget parent;
    FileCommands files(bench.context, &parent, [] {});
    auto* window = new TFHistory(bench.context, files);
    QTRY_COMPARE(window->Versions->topLevelItemCount(), 2);
    QTreeWidgetItem* newest = window->Versions->topLevelItem(0);
    QCOMPARE(newest->text(3), QStringLiteral("colleague@van"));
    QCOMPARE(window->Versions->topLevelItem(1)->text(3), QString());
    window->Versions->clearSelection();
    newest->setSelected(true);
    bench.fileDialogs.saveAnswer = bench.path(QStringLiteral("saved.zkt"));
    window->BSaveAsClick();
    QTRY_COMPARE(FileContent(bench.path(QStringLiteral("saved.zkt"))), theirs.content);
    // The built-in SIM keeps no history: the simulated controller stands on an adapter's port here.
    bench.z().SetPortName(QStringLiteral("ttyUSB0"));
    QVERIFY(bench.z().ReopenPort());
    window->BWriteClick();
    QTRY_VERIFY2(bench.sim.controller().state().Interval == 9, qPrintable(bench.messages.seen.join('\n')));
    QVERIFY(bench.messages.seen.join('\n').contains(QStringLiteral("review: ")));
    QTRY_COMPARE(history.versions(p.SerialNumber).size(), 3); // the backup before the write, then the write
    delete window;
}

QTEST_MAIN(tst_register)
#include "tst_register.moc"
