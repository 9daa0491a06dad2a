#include "lavficlips.h"
#include "testhome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the dynamic loader reports (LD_DEBUG=libs) while `program` runs with `arguments`: every
// library it looks for and opens, at start or later through dlopen.
QString loaderReport(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardError());
}

} // namespace

// FFmpeg's libraries (and the hundred-odd they need) are opened by the first media probe, not
// at the start of either program.
class TestLightStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startWithoutMediaLibraries_data();
    void startWithoutMediaLibraries();
    void probeOpensThem();

private:
    TestHome m_home;
};

void TestLightStart::startWithoutMediaLibraries_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("quorvex-cli --version") << QUORVEX_CLI_PATH << QStringList{"--version"};
    QTest::newRow("quorvex-cli preview") << QUORVEX_CLI_PATH << QStringList{"preview"};
    QTest::newRow("quorvex --version") << QUORVEX_GUI_PATH << QStringList{"--version"};
}

void TestLightStart::startWithoutMediaLibraries()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QString report = loaderReport(program, arguments);
    // The report names the libraries the program does load.
    QVERIFY2(report.contains(QLatin1String("libQt6Core.so")), qPrintable(report.left(2000)));
    QVERIFY(!report.contains(QLatin1String("libavformat")));
    QVERIFY(!report.contains(QLatin1String("libavcodec")));
}

void TestLightStart::probeOpensThem()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(clip));
    const QString report = loaderReport(QStringLiteral(QUORVEX_CLI_PATH), {QStringLiteral("probe"), clip});
    QVERIFY(report.contains(QLatin1String("libavformat.so.")));
}

QTEST_GUILESS_MAIN(TestLightStart)
#include "tst_lightstart.moc"
