/*
 * Checks the text an error log builds up, how its entries are numbered and how it is saved. An
 * entry is an optional numbered heading, a date line, the message split into lines and a closing
 * rule of dashes. The tests give the log a fixed clock and a fixed locale, so whole entries can be
 * compared as plain text. Saving is compared byte by byte, and a failed save has to leave the log
 * as it was.
 */
#include "app/translators.h"
#include "batch/errorlog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 69 dashes end an entry; the line under its heading has 10, so the two cannot be mixed up.
const QString Closing = QString(69, QLatin1Char('-'));

QDateTime fixedMoment()
{
    // UTC keeps the expected time the same in whatever time zone the test runs.
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
}

ErrorLog makeLog()
{
    return ErrorLog(QLocale(QLocale::English, QLocale::UnitedStates), &fixedMoment);
}

} // namespace

class TestErrorLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryLayout_data()
    {
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString date = QStringLiteral("Date & Time: 3/5/24 / 2:07:09 PM UTC");
        // The message ends in a line break, which leaves an empty line before the closing rule.
        QTest::newRow("failed run") << 1 << "ExitCode: 1\r\nInput #0, avi\r\nPSP mode need one video\r\n"
                                    << QStringList{"Error # 1", "----------", date, "ExitCode: 1", "Input #0, avi",
                                                   "PSP mode need one video", "", Closing};
        // Number 0 leaves out the heading and its underline, so the entry starts with the date.
        QTest::newRow("number 0") << 0 << "Something" << QStringList{date, "Something", Closing};
        // A lone \n or \r breaks a line just as \r\n does. The underline stays 10 dashes long
        // under a heading of 9 or 10 characters.
        QTest::newRow("lone line breaks") << 12 << "a\nb\rc"
                                          << QStringList{"Error # 12", "----------", date, "a", "b", "c", Closing};
    }
    void entryLayout()
    {
        QFETCH(qint32, number);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        ErrorLog log = makeLog();
        log.AddToErrorLog(text, number);
        QCOMPARE(log.lines(), lines);
        // AddToErrorLog() prints the number it is given and does not count: after number 12 the
        // count is still 0. The counting is done by addFailure().
        QCOMPARE(log.ErrorCount(), 0);
    }

    void dateAndTimeFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("line");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << "Date & Time: 3/5/24 / 2:07:09 PM UTC";
        QTest::newRow("pl_PL") << QLocale(QLocale::Polish, QLocale::Poland) << "Date & Time: 5.03.2024 / 14:07:09 UTC";
    }
    void dateAndTimeFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, line);
        ErrorLog log(locale, &fixedMoment);
        // With number 0 the date line is the first line of the log, where the check below looks
        // for it.
        log.AddToErrorLog(QStringLiteral("x"), 0);
        QCOMPARE(log.lines().first(), line);
    }

    void numbering()
    {
        ErrorLog log = makeLog();
        log.addFailure(QStringLiteral("first"));
        log.addFailure(QStringLiteral("second"));
        QCOMPARE(log.ErrorCount(), 2);
        QCOMPARE(log.lines().filter(QStringLiteral("Error # ")), (QStringList{"Error # 1", "Error # 2"}));

        // Clearing empties the log, but the batch's numbering goes on.
        log.clear();
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(log.ErrorCount(), 2);
        log.addFailure(QStringLiteral("third"));
        QCOMPARE(log.lines().first(), QStringLiteral("Error # 3"));

        // A new batch starts again at 1 with an empty log.
        log.ResetErrorLog();
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(log.ErrorCount(), 0);
        log.addFailure(QStringLiteral("again"));
        QCOMPARE(log.lines().first(), QStringLiteral("Error # 1"));
        // Five lines are one entry: heading, underline, date, message and closing rule. Nothing
        // from before the reset is left.
        QCOMPARE(log.lines().size(), 5);
    }

    void failureText()
    {
        QCOMPARE(ErrorLog::failureText(1, QStringLiteral("a\r\nb\r\n")), QStringLiteral("ExitCode: 1\r\na\r\nb\r\n"));
        // The exit code is printed as an unsigned number, so the largest 32-bit value does not
        // turn into -1. Empty output leaves the ExitCode line alone.
        QCOMPARE(ErrorLog::failureText(4294967295u, QString()), QStringLiteral("ExitCode: 4294967295\r\n"));
    }

    void saveWritesCrLfAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnell_Errors.log"));
        {
            // The inner block closes the old file before the log is saved over it. Its 5000 bytes
            // are far more than the new text, so a save that did not cut the file would leave x's
            // at the end and fail the comparison.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(5000, 'x'));
        }
        ErrorLog log = makeLog();
        log.addFailure(ErrorLog::failureText(1, QStringLiteral("Błąd zapisu\r\n")));
        QString error;
        QVERIFY2(log.save(path, &error), qPrintable(error));

        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file is read without the Text flag, so the CR LF pairs are compared as stored. The
        // text is UTF-8 with no byte order mark, and the message's own last line break makes the
        // empty line before the rule.
        const QByteArray expected = "Error # 1\r\n----------\r\nDate & Time: 3/5/24 / 2:07:09 PM UTC\r\nExitCode: 1\r\n"
                                    + QStringLiteral("Błąd zapisu").toUtf8() + "\r\n\r\n" + Closing.toLatin1()
                                    + "\r\n";
        QCOMPARE(saved.readAll(), expected);
    }

    void saveFailureKeepsTheLog()
    {
        QTemporaryDir dir;
        // Neither folder on this path exists, and save() has to report that, not create them.
        const QString path = dir.filePath(QStringLiteral("missing/folder/errors.log"));
        ErrorLog log = makeLog();
        log.addFailure(QStringLiteral("x"));
        const QStringList before = log.lines();
        QString error;
        QVERIFY(!log.save(path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)), qPrintable(error));
        // The message must go on after the fixed part, so that the user also gets a reason.
        QVERIFY(error.size() > QStringLiteral("Cannot create file \"%1\". ").arg(path).size());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(log.lines(), before);
    }

    void caption_data()
    {
        QTest::addColumn<bool>("polish");
        QTest::addColumn<qint32>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English, none") << false << 0 << "Errors";
        // The number is added only when there are errors: 0 gives the bare word, 2 gives "(2)".
        QTest::newRow("English, two") << false << 2 << "Errors (2)";
        QTest::newRow("Polish, none") << true << 0 << "Błędy";
        QTest::newRow("Polish, two") << true << 2 << "Błędy (2)";
    }
    void caption()
    {
        QFETCH(bool, polish);
        QFETCH(qint32, count);
        QFETCH(QString, caption);
        Translators translators;
        translators.apply(polish ? Language::Polish : Language::English);
        QCOMPARE(ErrorLog::caption(count), caption);
    }
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
