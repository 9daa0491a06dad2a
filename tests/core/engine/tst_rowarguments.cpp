#include "engine/argumentbuilder.h"
#include "engine/mediaprobe.h"
#include "engine/rowarguments.h"

#include <QTest>

Q_DECLARE_METATYPE(RowRules)
Q_DECLARE_METATYPE(TMediaInfo)

namespace {

// Stream lines as the encoder reports them.
const QString video = QStringLiteral(
    "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 1920x1080 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr, 1k tbn");
const QString audio = QStringLiteral("  Stream #0:%1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp (default)");
const QString coverArt = QStringLiteral(
    "  Stream #0:1: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 300x300 [SAR 1:1 DAR 1:1], "
    "90k tbr, 90k tbn (attached pic)");
const QString mp3 = QStringLiteral("  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s");

TMediaInfo probed(const QStringList &streams)
{
    TMediaInfo info;
    ParseMediaReport(QStringList{QStringLiteral("Input #0, matroska,webm, from 'x.mkv':"),
                                 QStringLiteral("  Duration: 00:00:02.00, start: 0.000000, bitrate: 100 kb/s")}
                         + streams,
                     info);
    return info;
}

const QStringList silence = {"-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=44100",
                             "-map", "0:V:0", "-map", "1:a:0", "-shortest"};

} // namespace

class TestRowArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<RowRules>("rules");
        QTest::addColumn<TMediaInfo>("probe");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("rowOptions");
        const RowRules psp{true, false, 0};
        const RowRules pspDropped{true, true, 0};
        const RowRules pspTrack2{true, false, 2};
        const RowRules mp3Track2{false, false, 2};
        const TMediaInfo unknown;
        const TMediaInfo withSound = probed({video, audio.arg(1)});
        const TMediaInfo silent = probed({video});
        const TMediaInfo twoTracks = probed({video, audio.arg(1), audio.arg(2)});

        QTest::newRow("picture and sound: FFmpeg's choice") << psp << withSound << "" << QStringList();
        QTest::newRow("not probed: as with sound") << psp << unknown << "" << QStringList();
        QTest::newRow("silent video gets a silent track") << psp << silent << "" << silence;
        QTest::newRow("dropped sound gets a silent track") << pspDropped << withSound << "" << silence;
        QTest::newRow("dropped sound, not probed") << pspDropped << unknown << "" << silence;
        QTest::newRow("sound only is refused") << psp << probed({mp3}) << "no picture to convert" << QStringList();
        QTest::newRow("cover art is no picture")
            << psp << probed({mp3, coverArt}) << "no picture to convert" << QStringList();
        QTest::newRow("video with cover art") << psp << probed({video, audio.arg(1), coverArt}) << ""
                                              << QStringList();
        QTest::newRow("second track chosen")
            << pspTrack2 << twoTracks << "" << QStringList{"-map", "0:V:0", "-map", "0:a:1"};
        QTest::newRow("chosen track missing: FFmpeg's choice") << pspTrack2 << withSound << "" << QStringList();
        QTest::newRow("chosen track of a silent video: silence") << pspTrack2 << silent << "" << silence;
        QTest::newRow("audio format takes the chosen track")
            << mp3Track2 << twoTracks << "" << QStringList{"-map", "0:a:1"};
        QTest::newRow("audio format without a choice") << RowRules{false, false, 0} << probed({mp3}) << ""
                                                       << QStringList();
    }
    void rows()
    {
        QFETCH(RowRules, rules);
        QFETCH(TMediaInfo, probe);
        QFETCH(QString, refusal);
        QFETCH(QStringList, rowOptions);
        const ArgumentPieces pieces{"-vcodec mpeg4 -f psp", "-b 500k -r 25", "", "-ab 96k", "", ""};
        const RowArguments row = MakeRowArguments(pieces, rules, probe, "/v/in.mkv", "/v/in.mp4");
        QCOMPARE(row.refusal, refusal);
        QCOMPARE(row.rowOptions, rowOptions);
        if (row.refused()) {
            QVERIFY(row.arguments.isEmpty());
            return;
        }
        // The row's own options stand between the input and the pieces.
        const QStringList expected = QStringList({"-y", "-i", "/v/in.mkv"}) + rowOptions
            + QStringList({"-vcodec", "mpeg4", "-f", "psp", "-b", "500k", "-r", "25", "-ab", "96k", "/v/in.mp4"});
        QCOMPARE(row.arguments, expected);
    }

    void probeCountsStreams()
    {
        const TMediaInfo info = probed({video, audio.arg(1), audio.arg(2), coverArt});
        QCOMPARE(info.VideoStreams, 1);
        QCOMPARE(info.AttachedPictures, 1);
        QCOMPARE(info.AudioStreams, 2);
        QCOMPARE(info.AudioTracks.size(), 2);
        QVERIFY(info.AudioTracks.at(1).startsWith(QStringLiteral("Stream #0:2(eng): Audio:")));
        // The cover art after the film does not take over the film's frame rate.
        QCOMPARE(info.Fps, 25.0);
        QCOMPARE(info.VideoCodec, QStringLiteral("h264 (High)"));
    }
};

QTEST_GUILESS_MAIN(TestRowArguments)
#include "tst_rowarguments.moc"
