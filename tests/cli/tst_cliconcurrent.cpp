// Two programs converting into the same folder at once.

#include "lavficlips.h"
#include "testhome.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCliConcurrent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoRunsNeverShareAnOutput()
    {
        TestHome home;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString clip = dir.filePath(QStringLiteral("clip.avi"));
        QVERIFY(LavfiClips::make(clip, 2));
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));

        // Both find clip.mp4 free when they start; each must end with a whole file of its own.
        QProcess first;
        QProcess second;
        for (QProcess *cli : {&first, &second}) {
            cli->setProcessChannelMode(QProcess::MergedChannels);
            cli->start(QStringLiteral(QUORVEX_CLI_PATH),
                       {QStringLiteral("convert"), QStringLiteral("--if-exists"), QStringLiteral("rename"),
                        QStringLiteral("--out-dir"), out, clip});
        }
        for (QProcess *cli : {&first, &second}) {
            QVERIFY(cli->waitForFinished(120000));
            QCOMPARE(cli->exitCode(), 0);
        }
        const QString said = QString::fromUtf8(first.readAll() + second.readAll());
        QVERIFY2(said.contains(QStringLiteral("clip.mp4: Done")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("clip_001.mp4: OK - Renamed")), qPrintable(said));

        for (const QString &name : {QStringLiteral("clip.mp4"), QStringLiteral("clip_001.mp4")}) {
            const QString path = out + QLatin1Char('/') + name;
            QCOMPARE(LavfiClips::head(path, 12).mid(8, 4), QByteArray("MSNV"));
            QCOMPARE(LavfiClips::probe(path, QStringLiteral("v"), QStringLiteral("codec_name")),
                     QStringLiteral("mpeg4"));
        }
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral("clip.mp4"), QStringLiteral("clip.thm"), QStringLiteral("clip_001.mp4"),
                              QStringLiteral("clip_001.thm")}));
    }
};

QTEST_GUILESS_MAIN(TestCliConcurrent)
#include "tst_cliconcurrent.moc"
