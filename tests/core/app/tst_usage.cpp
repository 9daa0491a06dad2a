/*
 * Runs the two built programs, command line and window, as child processes and holds what they
 * print and return against the tables of namespace Usage. Small helpers flatten those tables into
 * lists of words, the _data functions put the lists into rows, and the tests look for them in a
 * program's output or in a manual page's source. One test goes the other way too: it reads the
 * options back out of a command's printed help and compares both lists. The TestHome is created
 * before the first row runs and lives as long as the test object.
 */
#include "testhome.h"

#include "app/usage.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using Usage::Program;

namespace {

// What one finished child process left behind. The exit code starts at -1, which matches neither
// the 0 nor the 2 the tests expect.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(Program program, const QStringList &args)
{
    QProcess process;
    // The window's checks that need QApplication run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // insert() replaces a value inherited from the caller's environment, so the platform is the
    // same on every machine.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program == Program::Window ? QStringLiteral(QUORVEX_GUI_PATH) : QStringLiteral(QUORVEX_CLI_PATH),
                  args);
    if (!process.waitForFinished(60000))
        process.kill();
    // After a crash QProcess has no meaningful exit code, so -1 takes its place and a comparison
    // with 0 or 2 fails.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A manual page's words as a reader sees them: without font changes and with plain hyphens.
QString manPageText(const QString &path)
{
    QFile file(path);
    // An unreadable page gives an empty text, which documentsNameEverything() reports as a failure
    // before it looks for words.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The pattern matches a backslash, an f and one font letter. Together with the replacement
    // below, "\fB\-\-to\fR" becomes "--to".
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    text.remove(font);
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    return text;
}

// Flattens all names of all options into one list as they are typed: a name of one letter gets one
// hyphen, a longer one two, so the names "o" and "output" give "-o" and "--output".
QStringList optionSpellings(const QList<Usage::Option> &options)
{
    QStringList spellings;
    for (const Usage::Option &option : options) {
        for (const QString &name : option.names)
            spellings << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    return spellings;
}

QStringList everyOption(Program program)
{
    QList<Usage::Option> options;
    // The grouping only matters for how the options are presented; the tests need one flat list.
    for (const Usage::OptionGroup &group : Usage::optionGroups(program))
        options += group.options;
    return optionSpellings(options);
}

QStringList everyKey()
{
    QStringList keys;
    // The same key may occur in several sections, so a key is looked up with its section, as
    // "section/key".
    for (const Usage::ProfileKey &key : Usage::profileKeys())
        keys << key.section + QLatin1Char('/') + key.key;
    return keys;
}

QStringList manPageWords(Program program)
{
    // The page's roff source is searched, not a formatted page, hence the ".SH" macros and the
    // space before "(1)". Each program's page must refer to the other program, so the name asked
    // for is the opposite of the one passed in.
    QStringList words{QStringLiteral(".SH ENVIRONMENT"), QStringLiteral(".SH FILES"), QStringLiteral(".SH \"SEE ALSO\""),
                      QStringLiteral("ffmpeg (1)"), QStringLiteral("ffprobe (1)"),
                      (program == Program::Window ? QStringLiteral("quorvex-cli") : QStringLiteral("quorvex"))
                          + QStringLiteral(" (1)"),
                      QStringLiteral("QUORVEX_HOME"), QStringLiteral("QUORVEX_HOSTS"), QStringLiteral("XDG_CONFIG_HOME"),
                      QStringLiteral("Tarnell.ini"), QStringLiteral("unfinished-batch.json"),
                      QStringLiteral("Copyright")};
    for (const Usage::EnvironmentVariable &variable : Usage::environment(program))
        words << variable.name;
    return words;
}

// The option names a command's own --help shows, as its parser knows them.
QStringList parserOptions(const QString &help)
{
    static const QRegularExpression optionLine(QStringLiteral("^  (-[^ ,]+(?:, -[^ ,]+)*)"),
                                               QRegularExpression::MultilineOption);
    QStringList names;
    for (const QRegularExpressionMatch &match : optionLine.globalMatch(help))
        names += match.captured(1).split(QStringLiteral(", "));
    return names;
}

} // namespace

class TestUsage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Created here rather than with the test object, so m_home is null until QtTest calls this,
    // before the first row of the first test.
    void initTestCase() { m_home = std::make_unique<TestHome>(); }

    // The help and the manual pages name every option and every profile key of the one list.
    void documentsNameEverything_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("words");
        // A name listed twice in commands() stays twice in here, which does no harm: the words are
        // only searched for.
        const QStringList commandNames = [] {
            QStringList names;
            for (const Usage::Command &command : Usage::commands())
                names << command.name;
            return names;
        }();
        const QString man = QStringLiteral(QUORVEX_MAN_DIR "/");
        // The first column is either one of two marker texts, for which the test runs a program,
        // or the path of a manual page, for which it reads the file. The plus signs bind tighter
        // than <<, so each row receives one joined list.
        QTest::newRow("quorvex-cli --help") << QStringLiteral("cli help")
                                            << everyOption(Program::Cli) + everyKey() + commandNames;
        QTest::newRow("quorvex-cli.1") << man + QStringLiteral("quorvex-cli.1")
                                       << everyOption(Program::Cli) + everyKey() + commandNames
                                              + manPageWords(Program::Cli);
        // Only the options are required here: the window's profile keys are asked for in its
        // manual page, not in its --help.
        QTest::newRow("quorvex --help") << QStringLiteral("window help") << everyOption(Program::Window);
        QTest::newRow("quorvex.1") << man + QStringLiteral("quorvex.1")
                                   << everyOption(Program::Window) + everyKey() + manPageWords(Program::Window);
    }
    void documentsNameEverything()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, words);
        QString text;
        if (document == QLatin1String("cli help") || document == QLatin1String("window help")) {
            const Run run = runProgram(document == QLatin1String("cli help") ? Program::Cli : Program::Window,
                                       {QStringLiteral("--help")});
            QCOMPARE(run.exitCode, 0);
            text = run.out;
        } else {
#ifndef QUORVEX_HAVE_MAN_PAGES
            // QSKIP leaves the function, so without manual pages these rows are skipped while the
            // two --help rows still run.
            QSKIP("help2man is not installed: no manual pages");
#endif
            text = manPageText(document);
        }
        QVERIFY(!text.isEmpty());
        // Collected instead of failing at the first one, so that one run names everything the
        // document lacks.
        QStringList missing;
        // Words such as "ffmpeg (1)" or "Tarnell.ini" hold characters with a meaning in a pattern;
        // escape() makes them match literally.
        for (const QString &word : std::as_const(words)) {
            // A whole word: --to must not pass for --to-psp.
            const QRegularExpression whole(QStringLiteral("(^|[^-\\w])%1($|[^-\\w])")
                                               .arg(QRegularExpression::escape(word)));
            if (!whole.match(text).hasMatch())
                missing << word;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(document + QStringLiteral(" lacks ") + missing.join(QLatin1Char(' '))));
    }

    // Each command's parser takes exactly the options the list gives it.
    void commandsTakeTheListedOptions_data()
    {
        QTest::addColumn<QString>("command");
        QStringList names;
        // commands() may hold several entries of one name, but the help is asked for by name, so
        // each name gets one row.
        for (const Usage::Command &command : Usage::commands()) {
            if (!names.contains(command.name))
                names << command.name;
        }
        for (const QString &name : std::as_const(names))
            QTest::newRow(qPrintable(name)) << name;
    }
    void commandsTakeTheListedOptions()
    {
        QFETCH(QString, command);
        const Run run = runProgram(Program::Cli, {command, QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QStringList taken = parserOptions(run.out);
        QStringList listed = optionSpellings(Usage::commandOptions(command));
        // Sorted because the help's order need not be the table's. Duplicates still count: an
        // option that one side names twice and the other once makes the lists differ.
        taken.sort();
        listed.sort();
        QCOMPARE(taken, listed);
    }

    void version_data()
    {
        // The enum travels as an int, a type QtTest can store without further declaration, and is
        // cast back in the test.
        QTest::addColumn<int>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("quorvex-cli") << int(Program::Cli) << QStringList{"--version"};
        QTest::newRow("quorvex") << int(Program::Window) << QStringList{"--version"};
        // Qt's own options come before ours.
        QTest::newRow("quorvex after Qt's options")
            << int(Program::Window) << QStringList{"-platform", "offscreen", "-style", "Fusion", "--version"};
    }
    void version()
    {
        QFETCH(int, program);
        QFETCH(QStringList, args);
        const Run run = runProgram(Program(program), args);
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), Usage::programName(Program(program)) + QStringLiteral(" " QUORVEX_PROJECT_VERSION));
        QVERIFY2(lines.contains(QStringLiteral("Copyright (C) 2008-2026 The Quorvex developers")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("GNU GPL version 3 or later")), qPrintable(run.out));
    }

    // An option nobody knows gets one line that says so and a pointer to the help, not the help.
    void unknownOption_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("quorvex-cli --bogus") << int(Program::Cli) << QStringList{"--bogus"}
                                             << "quorvex-cli: unknown option '--bogus'";
        // The unknown option stands before a command word, and the message must still be about the
        // option.
        QTest::newRow("quorvex-cli -x") << int(Program::Cli) << QStringList{"-x", "convert"}
                                        << "quorvex-cli: unknown option '-x'";
        QTest::newRow("quorvex-cli unknown command") << int(Program::Cli) << QStringList{"transcode", "A"}
                                                     << "quorvex-cli: unknown command 'transcode'";
        QTest::newRow("quorvex --bogus") << int(Program::Window) << QStringList{"--bogus"}
                                         << "quorvex: unknown option '--bogus'";
        QTest::newRow("quorvex --bogus after Qt's options")
            << int(Program::Window) << QStringList{"-platform", "offscreen", "--bogus", "clip.avi"}
            << "quorvex: unknown option '--bogus'";
    }
    void unknownOption()
    {
        QFETCH(int, program);
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const Run run = runProgram(Program(program), args);
        // Code 2 sets a wrong command line apart from success. The message belongs on standard
        // error, so standard output has to stay empty.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        // Only the end of standard error is compared, so lines written before it, by Qt for
        // instance, do not matter. The expected end is the error line, the pointer to the help and
        // a final line break.
        QVERIFY2(run.err.endsWith(error + QLatin1Char('\n') + Usage::tryHelpText(Program(program)) + QLatin1Char('\n')),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1String("Usage:")), qPrintable(run.err));
    }

private:
    std::unique_ptr<TestHome> m_home;
};

// A QCoreApplication is enough here, since the window program runs in a process of its own.
QTEST_GUILESS_MAIN(TestUsage)
#include "tst_usage.moc"
