// The restart program: waits, then starts what it was given.
#include "process.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestLaunchLater : public QObject
{
    Q_OBJECT

private slots:
    void startsTheProgram()
    {
        // The first argument is the wait, then the program and its arguments; the marker is polled
        // for up to 10 s because it need not exist when execute returns.
        QTemporaryDir dir;
        const QString marker = dir.filePath("started");
        QCOMPARE(QProcess::execute(
                     LAUNCHLATER_PATH, { "100", "/bin/sh", "-c", "echo ok > '" + marker + "'" }),
            0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    }

    void refusals_data()
    {
        // Exit code 2 for missing arguments, a non-number or a negative wait, and 1 when the
        // program cannot be started.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("nothing") << QStringList() << 2;
        QTest::newRow("no program") << QStringList({ "500" }) << 2;
        QTest::newRow("time not a number") << QStringList({ "soon", "/bin/true" }) << 2;
        QTest::newRow("negative time") << QStringList({ "-5", "/bin/true" }) << 2;
        QTest::newRow("missing program") << QStringList({ "0", "/no/such/program" }) << 1;
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QCOMPARE(QProcess::execute(LAUNCHLATER_PATH, args), code);
    }

    // A bare name is found beside the running program first, as on Windows.
    void bareNameBesideTheProgram()
    {
        // a name of this run's own: copies of the suite run at once
        const QString name
            = QStringLiteral("vemo-test-helper-%1.sh").arg(QCoreApplication::applicationPid());
        const QString beside = QCoreApplication::applicationDirPath() + '/' + name;
        // Removes the script beside the program however the test ends, since a failing check
        // returns early.
        const auto removed = qScopeGuard([&beside] { QFile::remove(beside); });
        QTemporaryDir dir;
        const QString marker = dir.filePath("ran");
        QFile script(beside);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho ok > \"$1\"\n");
        script.close();
        // The owner gets execute permission, so the script can be run.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(startDetachedProgram(name, { marker }));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        // The name of the restart program as the process helpers give it.
        QCOMPARE(restartProgramName(), QStringLiteral("LaunchLater"));
    }
};

QTEST_MAIN(TestLaunchLater)
#include "tst_launchlater.moc"
