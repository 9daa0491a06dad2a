#include "testhome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// The window program's own options, run as the desktop or a user in a terminal would.
class TestGuiCommandLine : public QObject
{
    Q_OBJECT

private:
    struct Run
    {
        bool finished = false;
        int code = -1;
        QString out;
        QString err;
    };

    // Runs the program where no display can be reached: an option that needs no window must
    // not try to open one.
    static Run run(const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORVEX_GUI_PATH), args);
        Run result;
        result.finished = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.code = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private Q_SLOTS:
    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: quorvex [QT-OPTIONS] [FILE...]";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: quorvex [QT-OPTIONS] [FILE...]";
        QTest::newRow("--version") << QStringList{"--version"} << "quorvex " QUORVEX_PROJECT_VERSION;
        QTest::newRow("--help after a file") << QStringList{"/tmp/a.avi", "--help"} << "Usage: quorvex [QT-OPTIONS] [FILE...]";
    }
    // Print, end with status 0 and open no window: no file of the program is written either.
    void helpAndVersion()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, firstLine);
        TestHome home;
        const Run result = run(args);
        QVERIFY2(result.finished, qPrintable(result.err));
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out.section(QLatin1Char('\n'), 0, 0), firstLine);
        QCOMPARE(result.err, QString());
        if (firstLine.startsWith(QLatin1String("Usage")))
            QVERIFY(result.out.contains(QStringLiteral("--version")));
        QVERIFY(QDir(home.path()).isEmpty());
    }

    // An option the program does not know is refused as quorvex-cli refuses one, not taken for a
    // file, also among Qt's own options and without a display.
    void unknownOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("alone") << QStringList{"--frobnicate"};
        QTest::newRow("after Qt's options") << QStringList{"-platform", "xcb", "-style=Fusion", "-reverse", "--frobnicate"};
    }
    void unknownOption()
    {
        QFETCH(QStringList, args);
        TestHome home;
        const Run result = run(args);
        QVERIFY(result.finished);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.startsWith(QStringLiteral("quorvex: unknown option '--frobnicate'")), qPrintable(result.err));
        QVERIFY2(result.err.endsWith(QStringLiteral("Try 'quorvex --help' for more information.\n")), qPrintable(result.err));
        QCOMPARE(result.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestGuiCommandLine)
#include "tst_guicommandline.moc"
