/*
 * Checks how one row's FFmpeg command line is put together from the format's option pieces, the
 * row's rules and what the probe found in the input. Each data row names either a refusal text or
 * the extra options expected for the row, and the test builds the full command around them.
 */
#include "engine/argumentbuilder.h"
#include "engine/mediaprobe.h"
#include "engine/rowarguments.h"

#include <QTest>

// QFETCH passes values through QVariant, which needs these types declared. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(RowRules)
Q_DECLARE_METATYPE(TMediaInfo)

namespace {

// What the probe learns about an input's streams.
TMediaInfo probed(int video, int audio, int pictures = 0)
{
    TMediaInfo info;
    info.VideoStreams = video;
    info.AudioStreams = audio;
    info.AttachedPictures = pictures;
    info.StreamCount = video + audio + pictures;
    // Audio streams are numbered after the video ones: with one video and two audio streams the
    // tracks are #0:1 and #0:2.
    for (int track = 1; track <= audio; ++track)
        info.AudioTracks << QStringLiteral("Stream #0:%1: Audio: aac").arg(video + track - 1);
    return info;
}

// The silent source is the second input, hence 1:a:0. The capital V leaves out attached pictures,
// and -shortest is needed because the silence has no end of its own.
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
        // The first flag marks a format that needs both picture and sound, the second drops the
        // input's sound, and the number picks an audio track counted from 1, with 0 for no choice.
        const RowRules psp{true, false, 0};
        const RowRules pspDropped{true, true, 0};
        const RowRules pspTrack2{true, false, 2};
        const RowRules mp3Track2{false, false, 2};
        const TMediaInfo unknown;
        const TMediaInfo withSound = probed(1, 1);
        const TMediaInfo silent = probed(1, 0);
        const TMediaInfo twoTracks = probed(1, 2);

        QTest::newRow("picture and sound: FFmpeg's choice") << psp << withSound << "" << QStringList();
        QTest::newRow("not probed: as with sound") << psp << unknown << "" << QStringList();
        QTest::newRow("silent video gets a silent track") << psp << silent << "" << silence;
        QTest::newRow("dropped sound gets a silent track") << pspDropped << withSound << "" << silence;
        QTest::newRow("dropped sound, not probed") << pspDropped << unknown << "" << silence;
        QTest::newRow("sound only is refused") << psp << probed(0, 1) << "no picture to convert" << QStringList();
        QTest::newRow("cover art is no picture")
            << psp << probed(0, 1, 1) << "no picture to convert" << QStringList();
        QTest::newRow("video with cover art") << psp << probed(1, 1, 1) << ""
                                              << QStringList();
        // Track 2 becomes 0:a:1, since FFmpeg counts from zero. Once one stream is mapped FFmpeg
        // chooses no others, so the picture has to be mapped as well.
        QTest::newRow("second track chosen")
            << pspTrack2 << twoTracks << "" << QStringList{"-map", "0:V:0", "-map", "0:a:1"};
        QTest::newRow("chosen track missing: FFmpeg's choice") << pspTrack2 << withSound << "" << QStringList();
        QTest::newRow("chosen track of a silent video: silence") << pspTrack2 << silent << "" << silence;
        QTest::newRow("audio format takes the chosen track")
            << mp3Track2 << twoTracks << "" << QStringList{"-map", "0:a:1"};
        QTest::newRow("audio format without a choice") << RowRules{false, false, 0} << probed(0, 1) << ""
                                                       << QStringList();
    }
    void rows()
    {
        QFETCH(RowRules, rules);
        QFETCH(TMediaInfo, probe);
        QFETCH(QString, refusal);
        QFETCH(QStringList, rowOptions);
        // Some pieces are left empty on purpose: they must add no empty argument to the command.
        const ArgumentPieces pieces{"-vcodec mpeg4 -f psp", "-b 500k -r 25", "", "-ab 96k", "", ""};
        const RowArguments row = MakeRowArguments(pieces, rules, probe, "/v/in.mkv", "/v/in.mp4");
        QCOMPARE(row.refusal, refusal);
        QCOMPARE(row.rowOptions, rowOptions);
        // A refused row must carry no arguments at all, so there is no command left to compare.
        if (row.refused()) {
            QVERIFY(row.arguments.isEmpty());
            return;
        }
        // The row's own options stand between the input and the pieces.
        const QStringList expected = QStringList({"-y", "-i", "/v/in.mkv"}) + rowOptions
            + QStringList({"-vcodec", "mpeg4", "-f", "psp", "-b", "500k", "-r", "25", "-ab", "96k", "/v/in.mp4"});
        QCOMPARE(row.arguments, expected);
    }
};

QTEST_GUILESS_MAIN(TestRowArguments)
#include "tst_rowarguments.moc"
