/*
 * Checks how a batch's running time and row outcomes end up in its one-line summary. Each test
 * takes its rows from the function of the same name ending in _data, and QFETCH reads the columns
 * by name and exact type. The time text is tested alone, then the counters that add() raises, then
 * the whole sentence in English and Polish.
 */
#include "app/translators.h"
#include "batch/batchsummary.h"
#include "util/strings.h"

#include <QTest>

class TestBatchSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elapsed_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0:00";
        // Milliseconds are cut off, not rounded: 999 ms is still 0:00.
        QTest::newRow("under a second") << qint64(999) << "0:00";
        QTest::newRow("minutes") << qint64(252000) << "4:12";
        // 3599999 ms is 59 min 59.999 s; rounding up would give 1:00:00 here.
        QTest::newRow("just under an hour") << qint64(3599999) << "59:59";
        QTest::newRow("hours") << qint64(3723000) << "1:02:03";
        // Hours do not roll over into days: 90061 s is 25 * 3600 + 61, so 25:01:01.
        QTest::newRow("over a day") << qint64(90061000) << "25:01:01";
    }
    void elapsed()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(elapsedText(ms), text);
    }

    // A row counts by what became of it: a result under a new name or over an old file is done.
    void countsByOutcome_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("exitCode"); // -1: no run failed
        QTest::addColumn<QList<int>>("counts"); // done, failed, skipped, aborted
        QTest::newRow("done") << int(RowOutcome::Kind::Done) << -1 << QList<int>{1, 0, 0, 0};
        QTest::newRow("renamed") << int(RowOutcome::Kind::Renamed) << -1 << QList<int>{1, 0, 0, 0};
        QTest::newRow("overwritten") << int(RowOutcome::Kind::Overwritten) << -1 << QList<int>{1, 0, 0, 0};
        QTest::newRow("skipped") << int(RowOutcome::Kind::Skipped) << -1 << QList<int>{0, 0, 1, 0};
        QTest::newRow("aborted") << int(RowOutcome::Kind::Aborted) << -1 << QList<int>{0, 0, 0, 1};
        QTest::newRow("failed") << int(RowOutcome::Kind::Failed) << -1 << QList<int>{0, 1, 0, 0};
        // An exit code of 0 or more makes the test go through RowOutcome::exited(), so the kind in
        // this row is not used.
        QTest::newRow("encoder failed") << int(RowOutcome::Kind::Failed) << 1 << QList<int>{0, 1, 0, 0};
    }
    void countsByOutcome()
    {
        QFETCH(int, kind);
        QFETCH(int, exitCode);
        QFETCH(QList<int>, counts);
        BatchSummary summary;
        summary.add(exitCode >= 0 ? RowOutcome::exited(quint32(exitCode)) : RowOutcome(RowOutcome::Kind(kind)));
        // The extra parentheses keep the commas of the braced list from being read as further
        // macro arguments.
        QCOMPARE((QList<int>{summary.done, summary.failed, summary.skipped, summary.aborted}), counts);
    }

    void text_data()
    {
        QTest::addColumn<bool>("polish");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << false << QList<int>{3, 1, 0, 0}
                                 << "Summary: 3 done, 1 failed, 0 skipped, 0 aborted in 4:12";
        QTest::newRow("Polish, few") << true << QList<int>{3, 1, 0, 0}
                                     << "Podsumowanie: 3 gotowe, 1 nieudany, 0 pominiętych, 0 przerwanych w 4:12";
        // Polish has three plural forms here: 1 takes the first, 22 the one for 2 to 4, while 5
        // and 12 take the third.
        QTest::newRow("Polish, one and many") << true << QList<int>{1, 5, 22, 12}
                                              << "Podsumowanie: 1 gotowy, 5 nieudanych, 22 pominięte, "
                                                 "12 przerwanych w 4:12";
        QTest::newRow("English, rows not started") << false << QList<int>{1, 0, 0, 1, 3}
                                                   << "Summary: 1 done, 0 failed, 0 skipped, 1 aborted, 3 not started "
                                                      "in 4:12";
        QTest::newRow("English, one row not started")
            << false << QList<int>{0, 0, 0, 1, 1}
            << "Summary: 0 done, 0 failed, 0 skipped, 1 aborted, 1 not started in 4:12";
    }
    void text()
    {
        QFETCH(bool, polish);
        QFETCH(QList<int>, counts);
        QFETCH(QString, text);
        Translators translators;
        translators.apply(polish ? Language::Polish : Language::English);
        // A list of four has no fifth count; value(4) then gives 0, where at(4) would be out of
        // range. With 0 rows not started, the sentence leaves that part out. 252000 ms is 252 s,
        // the 4:12 in the texts.
        const BatchSummary summary{counts.at(0), counts.at(1), counts.at(2), counts.at(3), 252000, counts.value(4)};
        QCOMPARE(summary.text(), text);
        translators.apply(Language::English);
    }
};

QTEST_GUILESS_MAIN(TestBatchSummary)
#include "tst_batchsummary.moc"
