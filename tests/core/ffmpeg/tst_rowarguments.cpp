/*
 * Compares the FFmpeg command lines that MakeRowArguments builds with lists worked out by hand.
 * Each test is a pair: the slot ending in _data fills a table, and Qt Test then runs its partner
 * once per table row, which fetches the columns by name. A media description is put together in
 * memory by probed() and adjusted, then goes in with the argument pieces and the row rules. The
 * checks look at the refusal text, the options added for the row, the changed filter lists and the
 * final order of arguments, since FFmpeg reads options by position.
 */
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/rowarguments.h"

#include <QTest>

// These let QTest::addColumn and QFETCH carry the types. The macro specialises a template of Qt's,
// so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(RowRules)
Q_DECLARE_METATYPE(TMediaInfo)
Q_DECLARE_METATYPE(FieldOrder)

namespace {

// What the probe learns about an input's streams.
TMediaInfo probed(int video, int audio, int pictures = 0)
{
    // Title, durations and picture fields keep their defaults here; a test that depends on one
    // sets it on the returned copy.
    TMediaInfo info;
    // Cover art is counted apart from video, so probed(0, 1, 1) has two streams and still no
    // video.
    info.VideoStreams = video;
    info.AudioStreams = audio;
    info.AttachedPictures = pictures;
    info.StreamCount = video + audio + pictures;
    // Tracks count from 1 but streams from 0, with the video first: one video and two sound tracks
    // give #0:1 and #0:2.
    for (int track = 1; track <= audio; ++track)
        info.AudioTracks << QStringLiteral("Stream #0:%1: Audio: aac").arg(video + track - 1);
    return info;
}

// anullsrc is the second input, hence "1:a:0". Capital V matches video streams but not attached
// pictures. The generated silence has no end, so without -shortest the conversion would not stop
// with the picture.
const QStringList silence = {"-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=44100",
                             "-map", "0:V:0", "-map", "1:a:0", "-shortest"};
// An MP4 is titled after its input when the source has no title.
const QStringList titled = {"-metadata", "title=in"};
// send_frame gives one picture out for each one in, which keeps the frame rate; deint=interlaced
// leaves frames without the interlaced mark alone.
const QString markedFrames = QStringLiteral("bwdif=mode=send_frame:deint=interlaced");

} // namespace

// Keeps no state between tests: each one builds its own pieces, rules and probe, so they can run
// alone or in any order.
class TestRowArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        // Values are streamed into a row in the order of these columns, and each must have its
        // column's type; a plain literal is stored as a QString.
        QTest::addColumn<RowRules>("rules");
        QTest::addColumn<TMediaInfo>("probe");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("rowOptions");
        // The values are pspOutput, audioDropped and audioTrack. Tracks count from 1 and 0 means
        // no choice, so track 2 becomes "0:a:1" in FFmpeg's numbering from 0.
        const RowRules psp{true, false, 0};
        const RowRules pspDropped{true, true, 0};
        const RowRules pspTrack2{true, false, 2};
        const RowRules mp3Track2{false, false, 2};
        const TMediaInfo unknown;
        const TMediaInfo withSound = probed(1, 1);
        const TMediaInfo silent = probed(1, 0);
        const TMediaInfo twoTracks = probed(1, 2);
        // Has the same stream counts as withSound, so the flag alone must lead to the refusal.
        TMediaInfo still = probed(1, 1);
        still.StillPicture = true;

        QTest::newRow("picture and sound: FFmpeg's choice") << psp << withSound << "" << titled;
        QTest::newRow("not probed: as with sound") << psp << unknown << "" << titled;
        // The stream options come before the title, and the comparison in rows() is sensitive to
        // that order.
        QTest::newRow("silent video gets a silent track") << psp << silent << "" << silence + titled;
        QTest::newRow("dropped sound gets a silent track") << pspDropped << withSound << "" << silence + titled;
        QTest::newRow("dropped sound, not probed") << pspDropped << unknown << "" << silence + titled;
        QTest::newRow("sound only is refused") << psp << probed(0, 1) << "no picture to convert" << QStringList();
        QTest::newRow("cover art is no picture")
            << psp << probed(0, 1, 1) << "no picture to convert" << QStringList();
        QTest::newRow("still picture is refused") << psp << still << "a still picture, not a video" << QStringList();
        QTest::newRow("video with cover art") << psp << probed(1, 1, 1) << "" << titled;
        // One -map turns off FFmpeg's automatic choice of streams, so choosing a sound track means
        // mapping the picture as well.
        QTest::newRow("second track chosen")
            << pspTrack2 << twoTracks << "" << QStringList{"-map", "0:V:0", "-map", "0:a:1"} + titled;
        // Mapping "0:a:1" in a file with one sound track would make FFmpeg stop with an error, so
        // the choice is dropped here.
        QTest::newRow("chosen track missing: FFmpeg's choice") << pspTrack2 << withSound << "" << titled;
        QTest::newRow("chosen track of a silent video: silence") << pspTrack2 << silent << "" << silence + titled;
        QTest::newRow("audio format takes the chosen track")
            << mp3Track2 << twoTracks << "" << QStringList{"-map", "0:a:1"};
        QTest::newRow("audio format without a choice") << RowRules{false, false, 0} << probed(0, 1) << ""
                                                       << QStringList();
        // The same probe is refused for PSP output; with sound as the output, the missing moving
        // picture does not matter.
        QTest::newRow("audio format of a still") << RowRules{false, false, 0} << still << "" << QStringList();
    }
    void rows()
    {
        QFETCH(RowRules, rules);
        QFETCH(TMediaInfo, probe);
        QFETCH(QString, refusal);
        QFETCH(QStringList, rowOptions);
        // Each piece is split at blanks into separate arguments, and an empty piece must leave
        // nothing behind, not even an empty argument.
        const ArgumentPieces pieces{"-vcodec mpeg4 -f psp", "-b 500k -r 25", "", "-ab 96k", "", ""};
        const RowArguments row = MakeRowArguments(pieces, rules, probe, "/v/in.mkv", "/v/in.mp4");
        QCOMPARE(row.refusal, refusal);
        QCOMPARE(row.rowOptions, rowOptions);
        // A refused row must carry no arguments at all, so there is no half-built command to run
        // by mistake.
        if (row.refused()) {
            QVERIFY(row.arguments.isEmpty());
            return;
        }
        // The row's own options stand between the input and the pieces; the field order of these
        // pictures is unknown, so frames marked interlaced are deinterlaced.
        const QStringList filters = rules.pspOutput ? QStringList{"-vf", markedFrames} : QStringList();
        const QStringList expected = QStringList({"-y", "-i", "/v/in.mkv"}) + rowOptions
            + QStringList({"-vcodec", "mpeg4", "-f", "psp", "-b", "500k", "-r", "25", "-ab", "96k"}) + filters
            + QStringList{"/v/in.mp4"};
        QCOMPARE(row.arguments, expected);
    }

    // The two passes of a fitted video take the same streams with the same options, so that the
    // first sees every frame the second encodes: only the pass and the output differ.
    void fittedPassesTakeTheSameStreams_data()
    {
        QTest::addColumn<RowRules>("rules");
        QTest::addColumn<TMediaInfo>("probe");
        // The last two values, left at their defaults in the other tests, make this a fitted row
        // together with the length set below and the pass file given to MakeRowArguments.
        const RowRules fitted{true, false, 0, 1024 * 1024, 96};
        RowRules dropped = fitted;
        dropped.audioDropped = true;
        RowRules track2 = fitted;
        track2.audioTrack = 2;
        // Takes the probe by value, so the result of probed() can be given a length and handed on
        // within one table row.
        const auto lasting = [](TMediaInfo info) {
            info.DurationExact = 10;
            return info;
        };
        QTest::newRow("picture and sound") << fitted << lasting(probed(1, 1));
        QTest::newRow("silent video: a silent track") << fitted << lasting(probed(1, 0));
        QTest::newRow("sound dropped: a silent track") << dropped << lasting(probed(1, 1));
        QTest::newRow("second track chosen") << track2 << lasting(probed(1, 2));
    }
    void fittedPassesTakeTheSameStreams()
    {
        QFETCH(RowRules, rules);
        QFETCH(TMediaInfo, probe);
        const ArgumentPieces pieces{"-vcodec mpeg4 -f psp", "-b 500k -r 25", "", "-ab 96k", "", ""};
        const RowArguments row = MakeRowArguments(pieces, rules, probe, "/v/in.mkv", "/v/in.mp4", "/v/.pass");
        QVERIFY(row.fittedKbits > 0);
        // The expected first pass is derived from the second: copy it, turn the "2" after -pass
        // into "1", and swap the output for /dev/null. Any other difference between the passes
        // fails the last comparison.
        QStringList expected = row.arguments;
        const qsizetype pass = expected.indexOf(QStringLiteral("-pass"));
        QVERIFY(pass > 0 && expected.at(pass + 1) == QLatin1String("2"));
        expected[pass + 1] = QStringLiteral("1");
        // takeLast() checks the output and removes it in one step, so the next line can append the
        // other output in its place.
        QCOMPARE(expected.takeLast(), QStringLiteral("/v/in.mp4"));
        QCOMPARE(row.firstPass, expected + QStringList{"/dev/null"});
    }

    // The deinterlacer goes first into the picture's filter chain, before crop and scaling, and
    // the chain reaches FFmpeg as one "-vf" argument.
    void deinterlacing_data()
    {
        QTest::addColumn<FieldOrder>("fields");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("expected");
        // Two filters as separate entries. The crop keeps ih-8 rows starting at row 8, so it
        // counts in source rows and must come before the scaling.
        const QStringList fit = {"crop=iw-0-0:ih-8-0:0:8", "scale=480:272"};
        QTest::newRow("interlaced, every frame")
            << FieldOrder::Interlaced << fit << QStringList{"bwdif=mode=send_frame"} + fit;
        QTest::newRow("unknown, frames marked interlaced") << FieldOrder::Unknown << fit << QStringList{markedFrames} + fit;
        QTest::newRow("progressive, nothing") << FieldOrder::Progressive << fit << fit;
        QTest::newRow("no chain yet: one of its own")
            << FieldOrder::Interlaced << QStringList() << QStringList{"bwdif=mode=send_frame"};
        QTest::newRow("progressive, no chain") << FieldOrder::Progressive << QStringList() << QStringList();
    }
    void deinterlacing()
    {
        QFETCH(FieldOrder, fields);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, expected);
        TMediaInfo probe = probed(1, 1);
        probe.PictureFields = fields;
        // The fifth piece ends in "-t 5", a landmark for checking where the filter chain is put.
        ArgumentPieces pieces{"-vcodec mpeg4 -f psp", "", "", "", "-fs 1000 -t 5", ""};
        pieces.VFilters = filters;
        const RowArguments row = MakeRowArguments(pieces, RowRules{true, false, 0}, probe, "/v/in.mkv", "/v/in.mp4");
        QCOMPARE(row.pieces.VFilters, expected);
        // FFmpeg uses just the last of several -vf options, so a second one would silently drop
        // the first chain.
        QCOMPARE(row.arguments.count(QStringLiteral("-vf")), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            // chain is the index of the joined filters: chain - 1 holds "-vf", and chain - 3 and
            // chain - 2 must hold "-t" and "5".
            const qsizetype chain = row.arguments.indexOf(QStringLiteral("-vf")) + 1;
            QCOMPARE(row.arguments.mid(chain - 3, 2), (QStringList{"-t", "5"}));
            QCOMPARE(row.arguments.at(chain), expected.join(QLatin1Char(',')));
        }
        // An audio format has no picture to clean.
        const RowArguments sound = MakeRowArguments(pieces, RowRules{false, false, 0}, probe, "/v/in.mkv", "/v/in.mp3");
        // The probe may say interlaced and the pieces may hold picture filters; for a sound format
        // the pieces must come back unchanged.
        QCOMPARE(sound.pieces, pieces);
    }

    // A sound track clearly shorter than the picture is continued with silence to the picture's
    // end, after any volume change in the same chain; other tracks are left as they are.
    void padding_data()
    {
        QTest::addColumn<RowRules>("rules");
        // Lengths in seconds, one per sound track in stream order, where 0 means unknown.
        QTest::addColumn<QList<double>>("tracks");
        QTest::addColumn<double>("picture");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("expected");
        const RowRules psp{true, false, 0};
        const QStringList volume = {"volume=1.5"};
        // whole_dur is the total length to reach, not the silence to add: 1 s of sound under an 8
        // s picture gives 8.000, not 7.000.
        QTest::newRow("short sound") << psp << QList<double>{1} << 8.0 << QStringList()
                                     << QStringList{"apad=whole_dur=8.000"};
        QTest::newRow("short sound, louder") << psp << QList<double>{1} << 8.04 << volume
                                             << QStringList{"volume=1.5", "apad=whole_dur=8.040"};
        // The gap is 8.0 - 7.6 = 0.4 s, below the half second from which padding starts.
        QTest::newRow("ends within half a second") << psp << QList<double>{7.6} << 8.0 << volume << volume;
        QTest::newRow("longer sound") << psp << QList<double>{9} << 8.0 << volume << volume;
        QTest::newRow("unknown sound length") << psp << QList<double>{0} << 8.0 << volume << volume;
        QTest::newRow("unknown picture length") << psp << QList<double>{1} << 0.0 << volume << volume;
        QTest::newRow("chosen track is short") << RowRules{true, false, 2} << QList<double>{8, 1} << 8.0
                                               << QStringList() << QStringList{"apad=whole_dur=8.000"};
        QTest::newRow("chosen track is whole") << RowRules{true, false, 1} << QList<double>{8, 1} << 8.0 << volume
                                               << volume;
        // Without a choice, FFmpeg may take either track, so one short track is enough to ask for
        // padding.
        QTest::newRow("FFmpeg's choice: one track short") << psp << QList<double>{8, 1} << 8.0 << QStringList()
                                                          << QStringList{"apad=whole_dur=8.000"};
        // The replacement silence is endless and cut by -shortest, so it needs no padding.
        QTest::newRow("dropped sound: silence instead") << RowRules{true, true, 0} << QList<double>{1} << 8.0
                                                        << QStringList() << QStringList();
        QTest::newRow("audio format") << RowRules{false, false, 0} << QList<double>{1} << 8.0 << volume << volume;
    }
    void padding()
    {
        QFETCH(RowRules, rules);
        QFETCH(QList<double>, tracks);
        QFETCH(double, picture);
        QFETCH(QStringList, audio);
        QFETCH(QStringList, expected);
        TMediaInfo probe = probed(1, int(tracks.size()));
        // Keeps the deinterlacer out, so that the sound chain is the only filter in play.
        probe.PictureFields = FieldOrder::Progressive;
        probe.PictureDuration = picture;
        probe.AudioDurations = tracks;
        ArgumentPieces pieces{"-vcodec mpeg4 -f psp", "", "", "-ab 96k -ac 2", "", ""};
        pieces.AFilters = audio;
        const RowArguments row = MakeRowArguments(pieces, rules, probe, "/v/in.mkv", "/v/in.mp4");
        QCOMPARE(row.pieces.AFilters, expected);
        QCOMPARE(row.arguments.count(QStringLiteral("-af")), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            // As in deinterlacing(): the two arguments before "-af" must be the end of the sound
            // piece.
            const qsizetype chain = row.arguments.indexOf(QStringLiteral("-af")) + 1;
            QCOMPARE(row.arguments.mid(chain - 3, 2), (QStringList{"-ac", "2"}));
            QCOMPARE(row.arguments.at(chain), expected.join(QLatin1Char(',')));
        }
    }

    // The output's title: the source's, else the input's name; the user's own comes later and wins.
    void title_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");
        // Blanks and the colon need no quoting, because the title travels as one list entry and
        // not through a shell.
        QTest::newRow("source's title") << "Beach: day 1" << "/v/in.mkv" << "title=Beach: day 1";
        // Only the last suffix is removed, so a dot inside the name survives.
        QTest::newRow("name without extension") << "" << "/v/my clip.v2.mkv" << "title=my clip.v2";
        QTest::newRow("blank title: the name") << " \t" << "/v/in.mkv" << "title=in";
        QTest::newRow("on one line") << "one\ntwo\r" << "/v/in.mkv" << "title=one two";
        // A tag is cut to 1 KiB of UTF-8 after the last whole character that fits.
        const QString kib(1024, QLatin1Char('a'));
        QTest::newRow("200 KB tag") << QString(200 * 1024, QLatin1Char('a')) << "/v/in.mkv" << "title=" + kib;
        QTest::newRow("1 KiB tag: whole") << kib << "/v/in.mkv" << "title=" + kib;
        // 1024 / 2 = 512 of the 600 letters fit.
        QTest::newRow("two-byte letters") << QString(600, QChar(0x17C)) << "/v/in.mkv"
                                          << "title=" + QString(512, QChar(0x17C));
        // 1 + 511 * 2 = 1023 bytes; another letter would end at 1025, so one byte stays unused.
        QTest::newRow("two-byte letter across the end")
            << "a" + QString(600, QChar(0x17C)) << "/v/in.mkv" << "title=a" + QString(511, QChar(0x17C));
        const QString accented = QStringLiteral("e\u0301"); // 3 bytes
        // 341 * 3 = 1023 bytes. The next "e" alone would fit into the last byte, but without its
        // accent, so the pair is left out together.
        QTest::newRow("accents stay with their letter")
            << accented.repeated(400) << "/v/in.mkv" << "title=" + accented.repeated(341);
        const QString smile = QStringLiteral("\U0001F600"); // 4 bytes, a surrogate pair
        // 2 + 255 * 4 = 1022 bytes; the two left cannot hold another four-byte character.
        QTest::newRow("surrogate pairs stay whole")
            << "ab" + smile.repeated(300) << "/v/in.mkv" << "title=ab" + smile.repeated(255);
        // The cut at 1024 leaves 1020 letters and four blanks, and those blanks are then trimmed.
        QTest::newRow("blanks at the cut go") << QString(1020, QLatin1Char('a')) + QString(10, QLatin1Char(' '))
                + QString(1000, QLatin1Char('b')) << "/v/in.mkv" << "title=" + QString(1020, QLatin1Char('a'));
    }
    void title()
    {
        QFETCH(QString, tag);
        QFETCH(QString, input);
        QFETCH(QString, title);
        TMediaInfo probe = probed(1, 1);
        probe.Title = tag;
        const ArgumentPieces pieces{"-vcodec mpeg4 -f psp", "", "", "", "", "-metadata title=Mine"};
        const QStringList arguments =
            MakeRowArguments(pieces, RowRules{true, false, 0}, probe, input, "/v/out.mp4").arguments;
        // Looks for a whole argument equal to the title, so a title split at its blanks would not
        // be found.
        const qsizetype ours = arguments.indexOf(title);
        QVERIFY2(ours > 0 && arguments.at(ours - 1) == QLatin1String("-metadata"), qPrintable(arguments.join('|')));
        // When a metadata key is given twice, FFmpeg keeps the later value, so the user's title
        // has to follow this one.
        QVERIFY(arguments.indexOf(QStringLiteral("title=Mine")) > ours);
    }
};

// No window is needed, so a QCoreApplication is enough. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRowArguments)
#include "tst_rowarguments.moc"
