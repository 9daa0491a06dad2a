/*
 * Checks how arguments are quoted for sh and for batch files, and how a whole command line is
 * joined. The sh cases are checked twice: against the expected text, and by letting a real sh read
 * that text back, so they need an sh in the PATH.
 */
#include "util/shellquote.h"

#include <QProcess>
#include <QTest>

class TestShellQuote : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // How an argument is written, and that sh hands it back unchanged.
    void shellArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "-map" << "-map";
        QTest::newRow("path") << "/v/clip.avi" << "/v/clip.avi";
        // Without quotes an empty argument would vanish from the command line.
        QTest::newRow("empty") << "" << "\"\"";
        QTest::newRow("blanks and a colon") << "/v/Trip: day 1.mkv" << "\"/v/Trip: day 1.mkv\"";
        QTest::newRow("filter with single quotes and a comma")
            << "scale=w='min(iw,480)':h=-2" << "\"scale=w='min(iw,480)':h=-2\"";
        QTest::newRow("glob and redirection") << "*.avi>x|y;z&" << "\"*.avi>x|y;z&\"";
        // Within double quotes sh would still expand $HOME, so single quotes are needed.
        QTest::newRow("dollar") << "title=$HOME" << "'title=$HOME'";
        QTest::newRow("backquote") << "a`id`" << "'a`id`'";
        QTest::newRow("backslash") << "a\\b" << "'a\\b'";
        QTest::newRow("double quote") << "say \"hi\"" << "'say \"hi\"'";
        // Interactive shells such as bash can expand "!" within double quotes too. The sh started
        // below is not interactive, so only the written form checks this.
        QTest::newRow("bang") << "wow!" << "'wow!'";
        // Nothing can be escaped within single quotes: the quote is closed after Bob, an escaped '
        // follows, and a new quote opens for the rest.
        QTest::newRow("single quote beside a dollar") << "Bob's $5" << "'Bob'\\''s $5'";
        QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
        QTest::newRow("not ASCII") << QString::fromUtf8("żółw.mp4") << QString::fromUtf8("\"żółw.mp4\"");
    }
    void shellArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(::shellArgument(argument), written);
        QProcess sh;
        // The written form becomes part of the script, so sh has to undo the quoting. The format
        // '%s' adds no line break, and the output must equal the argument exactly.
        sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + written});
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), argument);
    }

    void alwaysQuoted()
    {
        // Quoting::Always uses single quotes even where WhereNeeded leaves a path bare.
        QCOMPARE(::shellArgument(QStringLiteral("/v/a.avi"), Quoting::Always), QStringLiteral("'/v/a.avi'"));
        QCOMPARE(::shellArgument(QStringLiteral("a b"), Quoting::Always), QStringLiteral("'a b'"));
    }

    void batchArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<Quoting>("quoting");
        QTest::addColumn<QString>("written");
        // False where no batch form exists; "written" is then not compared.
        QTest::addColumn<bool>("possible");
        QTest::newRow("plain") << "-map" << Quoting::WhereNeeded << "-map" << true;
        QTest::newRow("plain, quoted anyway") << "C:/v/a.avi" << Quoting::Always << "\"C:/v/a.avi\"" << true;
        QTest::newRow("blank") << "title=My clip" << Quoting::WhereNeeded << "\"title=My clip\"" << true;
        // A batch file reads a single % as the start of a variable, so it is doubled.
        QTest::newRow("percent") << "50%" << Quoting::WhereNeeded << "\"50%%\"" << true;
        QTest::newRow("double quote") << "a\"b" << Quoting::Always << "" << false;
        QTest::newRow("line break") << "a\r\nb" << Quoting::WhereNeeded << "" << false;
    }
    void batchArgument()
    {
        QFETCH(QString, argument);
        QFETCH(Quoting, quoting);
        QFETCH(QString, written);
        QFETCH(bool, possible);
        const std::optional<QString> result = ::batchArgument(argument, quoting);
        QCOMPARE(result.has_value(), possible);
        if (possible)
            QCOMPARE(*result, written);
    }

    void shellLine()
    {
        // Each argument is quoted by its own need, and one blank separates them.
        QCOMPARE(::shellLine({QStringLiteral("-i"), QStringLiteral("/v/a b.avi"), QStringLiteral("x$")}),
                 QStringLiteral("-i \"/v/a b.avi\" 'x$'"));
    }
};

QTEST_GUILESS_MAIN(TestShellQuote)
#include "tst_shellquote.moc"
