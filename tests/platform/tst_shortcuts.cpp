/*
 * Exercises the shortcut functions against a throwaway home, config and data tree. init() resets
 * that tree to a lone home folder before every test row, and places() aims the folder lookup at
 * it; a test then adds what its case needs, such as user-dirs.dirs or the data folder. Entries
 * written by CreateShortcut() are read back through readAll(), keyValue() and parseExec(), and
 * validate() hands them to desktop-file-validate. The last two tests hold the announced MIME types
 * against the accepted extensions and the installed entry.
 */
#include "platform/shortcuts.h"

#include "app/appparams.h"
#include "model/filelistmodel.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Undoes the string escapes, then the quoting of the first argument of an Exec value, then the
// %% field code, as a launcher does; returns the program path and the rest of the line.
QPair<QString, QString> parseExec(const QString &value)
{
    // First pass: \s becomes a blank and any other escaped character stands for itself, so four
    // backslashes in the file become two here and one after the unquoting below.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == QLatin1Char('s') ? QChar(' ') : n;
        } else {
            unescaped += value[i];
        }
    }
    // An unquoted value gives two empty strings, which cannot equal a target path, so the
    // comparing test fails.
    if (!unescaped.startsWith(QLatin1Char('"')))
        return {};
    QString arg;
    int i = 1;
    // A backslash makes the next character literal, so \" does not end the argument. The loop
    // leaves `i` on the closing quote, which is where the rest of the line is cut off.
    for (; i < unescaped.size() && unescaped[i] != QLatin1Char('"'); ++i) {
        if (unescaped[i] == QLatin1Char('\\'))
            ++i;
        arg += unescaped[i];
    }
    // Comes after the unquoting and touches the program path alone: 100%%F becomes 100%F, while a
    // %F behind the closing quote stays a field code in the second value.
    arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return {arg, unescaped.mid(i + 1)};
}

QString keyValue(const QString &text, const QString &key)
{
    // The '=' is part of the match, so asking for Exec does not hit a longer key that begins the
    // same. The first match wins whatever its group, and a missing key looks like an empty value.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestShortcuts : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run; because init() empties it, tests can reuse fixed names
    // beneath it.
    QTemporaryDir m_dir;
    ShortcutPlaces places(bool useProgram = false) const
    {
        // userDirProgram keeps its default only when a test asks for it; cleared, the desktop
        // lookup is left to user-dirs.dirs and the fallback folder.
        ShortcutPlaces p;
        p.home = m_dir.filePath(QStringLiteral("home"));
        p.xdgConfigHome = m_dir.filePath(QStringLiteral("config"));
        p.xdgDataHome = m_dir.filePath(QStringLiteral("data"));
        if (!useProgram)
            p.userDirProgram.clear();
        return p;
    }
    void writeUserDirs(const QByteArray &content)
    {
        // init() has removed the config folder, and opening a file for writing does not create its
        // parent.
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        QFile f(m_dir.filePath(QStringLiteral("config/user-dirs.dirs")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString validate(const QString &path)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("desktop-file-validate"), {path});
        // A missing tool, a run beyond 10 seconds and a non-zero exit code all give a text
        // starting with "failed: ". Warnings with exit code 0 come back as text too, so a caller
        // that expects an empty string accepts neither.
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return QStringLiteral("failed: ") + QString::fromUtf8(p.readAll());
        return QString::fromUtf8(p.readAll()).trimmed();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // This removes the temporary folder itself as well; the mkpath() below brings it back
        // together with home. Nothing else is made, so a test can see which folders the tested
        // code creates.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
    }

    void desktopFolder_data()
    {
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<bool>("useProgram");
        QTest::addColumn<QString>("expected"); // relative to the temporary folder

        // An empty QByteArray tells desktopFolder() to write no user-dirs.dirs at all.
        QTest::newRow("no file, program") << QByteArray() << true << "home/Desktop";
        QTest::newRow("no file, no program") << QByteArray() << false << "home/Desktop";
        const QByteArray file = "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n";
        // The same file must lead to the same folder with and without the program; $HOME stands
        // for the test's home, so $HOME/Pulpit is expected as home/Pulpit.
        QTest::newRow("file, program") << file << true << "home/Pulpit";
        QTest::newRow("file, no program") << file << false << "home/Pulpit";
        QTest::newRow("file without desktop") << QByteArray("XDG_MUSIC_DIR=\"$HOME/M\"\n") << false
                                              << "home/Desktop";
    }

    void desktopFolder()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(bool, useProgram);
        QFETCH(QString, expected);
        // QSKIP ends just the current row, so the rows without the program still run.
        if (useProgram && QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir")).isEmpty())
            QSKIP("xdg-user-dir is not installed");
        if (!userDirs.isEmpty())
            writeUserDirs(userDirs);
        QCOMPARE(places(useProgram).folder(QStringLiteral("Desktop")), m_dir.filePath(expected));
    }

    void absoluteDesktopInFile()
    {
        // A value without $HOME must come back as it stands, not placed under home.
        writeUserDirs("XDG_DESKTOP_DIR=\"" + m_dir.filePath(QStringLiteral("elsewhere")).toUtf8() + "\"\n");
        QCOMPARE(places().folder(QStringLiteral("Desktop")), m_dir.filePath(QStringLiteral("elsewhere")));
    }

    void menuFolder()
    {
        ShortcutPlaces p = places();
        QCOMPARE(p.folder(QStringLiteral("Start Menu")), m_dir.filePath(QStringLiteral("data/applications")));
        p.xdgDataHome.clear();
        QCOMPARE(p.folder(QStringLiteral("Start Menu")),
                 m_dir.filePath(QStringLiteral("home/.local/share/applications")));
    }

    void unknownPlace()
    {
        QVERIFY(places().folder(QStringLiteral("Favorites")).isEmpty());
        CreateShortcut(QStringLiteral("x"), QStringLiteral("/usr/bin/true"), QStringLiteral("Favorites"),
                       ShortcutFileName, places());
        QVERIFY(!ShortcutExists(QStringLiteral("Favorites"), ShortcutFileName, places()));
        // The home made by init() must be the sole entry left: an unknown place may not leave a
        // stray file or folder behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("home")});
    }

    void createDetectDelete_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("folder");
        QTest::newRow("desktop") << "Desktop" << "home/Desktop";
        QTest::newRow("menu") << "Start Menu" << "data/applications";
    }

    void createDetectDelete()
    {
        QFETCH(QString, place);
        QFETCH(QString, folder);
        const ShortcutPlaces p = places();
        const QString file = m_dir.filePath(folder + QLatin1Char('/') + ShortcutFileName);
        QVERIFY(!ShortcutExists(place, ShortcutFileName, p));

        // The folder is missing: it is created (one level).
        if (place == QLatin1String("Start Menu"))
            QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
        CreateShortcut(QStringLiteral("Converts videos for the PSP"), QStringLiteral(QUORVEX_GUI_PATH), place,
                       ShortcutFileName, p);
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(ShortcutExists(place, ShortcutFileName, p));
        QVERIFY(QFileInfo(file).isExecutable());
        QCOMPARE(validate(file), QString());
        const QString text = readAll(file);
        QCOMPARE(parseExec(keyValue(text, QStringLiteral("Exec"))).first, QStringLiteral(QUORVEX_GUI_PATH));
        QCOMPARE(keyValue(text, QStringLiteral("Comment")), QStringLiteral("Converts videos for the PSP"));

        // Created again over an existing file: still one valid entry.
        CreateShortcut(QStringLiteral("Converts videos for the PSP"), QStringLiteral(QUORVEX_GUI_PATH), place,
                       ShortcutFileName, p);
        // Text appended to the old entry would repeat its group, which the validator reports.
        QCOMPARE(validate(file), QString());

        DeleteShortcut(place, ShortcutFileName, p);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!ShortcutExists(place, ShortcutFileName, p));
        DeleteShortcut(place, ShortcutFileName, p); // nothing to delete: silent
    }

    void onlyOneLevelIsCreated()
    {
        // XDG_DATA_HOME itself is missing: the menu folder cannot be made in one step.
        CreateShortcut(QStringLiteral("d"), QStringLiteral(QUORVEX_GUI_PATH), QStringLiteral("Start Menu"),
                       ShortcutFileName, places());
        // data/applications would need two new levels, and the first of them must not be left
        // behind either.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("data"))));
        QVERIFY(!ShortcutExists(QStringLiteral("Start Menu"), ShortcutFileName, places()));
    }

    void unwritableFolderIsSilent()
    {
        const QString desktop = m_dir.filePath(QStringLiteral("home/Desktop"));
        QVERIFY(QDir().mkpath(desktop));
        // The owner may still list and enter the folder but not create files in it.
        QFile::setPermissions(desktop, QFile::ReadOwner | QFile::ExeOwner);
        CreateShortcut(QStringLiteral("d"), QStringLiteral(QUORVEX_GUI_PATH), QStringLiteral("Desktop"),
                       ShortcutFileName, places());
        // Read while the folder is still locked. The rights are given back before anything can
        // leave the function, since init() must be able to empty the folder for the next test.
        const bool written = ShortcutExists(QStringLiteral("Desktop"), ShortcutFileName, places());
        QFile::setPermissions(desktop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (written)
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!written);
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my programs/quorvex app";
        QTest::newRow("double quote") << "say \"hi\"/quorvex";
        QTest::newRow("single quote") << "it's/quorvex";
        QTest::newRow("dollar and backtick") << "$HOME `x`/quorvex";
        // The C++ literal holds a single backslash, the hardest case: it has to survive both the
        // string escape and the argument quoting.
        QTest::newRow("backslash") << "back\\slash/quorvex";
        QTest::newRow("percent") << "100%F/quorvex";
        QTest::newRow("non-ASCII") << "Wideo ąęł/quorvex";
    }

    void execQuoting()
    {
        QFETCH(QString, name);
        const QString target = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        // QFile::copy() does not overwrite, so this relies on init() having emptied the folder
        // before the row.
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), target));
        // The lambda runs at once and makes the data folder first, because CreateShortcut() adds
        // just the applications level.
        CreateShortcut(QStringLiteral("Video converter"), target, QStringLiteral("Start Menu"), ShortcutFileName,
                       [&] { ShortcutPlaces p = places(); QDir().mkpath(p.xdgDataHome); return p; }());
        const QString file = m_dir.filePath(QStringLiteral("data/applications/") + ShortcutFileName);
        QCOMPARE(validate(file), QString());
        const auto exec = parseExec(keyValue(readAll(file), QStringLiteral("Exec")));
        QCOMPARE(exec.first, target);
        // The field code must follow outside the quotes, with its blank, for a launcher to replace
        // it by the chosen files.
        QCOMPARE(exec.second, QStringLiteral(" %F"));
    }

    void relativeTargetIsMadeAbsolute()
    {
        // The expected text is built from the path resolved against the current directory;
        // comparing whole files also shows that CreateShortcut() writes exactly what
        // DesktopEntryText() returns.
        const QString text = DesktopEntryText(QStringLiteral("d"), QFileInfo(QStringLiteral("quorvex")).absoluteFilePath());
        QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
        CreateShortcut(QStringLiteral("d"), QStringLiteral("quorvex"), QStringLiteral("Start Menu"),
                       ShortcutFileName, places());
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("data/applications/")) + ShortcutFileName), text);
    }

    void mimeTypesCoverTheAcceptedFiles()
    {
        QMimeDatabase db;
        const QStringList &types = DesktopEntryMimeTypes();
        for (const QString &type : types)
            QVERIFY2(db.mimeTypeForName(type).isValid(), qPrintable(type));
        // Extensions the shared MIME database knows no type for cannot be announced.
        QStringList uncovered;
        for (const QString &ext : FileListModel::SupportedExtensions()) {
            bool covered = false;
            // One name can match several types, and the announced list may hold an alias instead
            // of the main name, so a hit on either counts.
            for (const QMimeType &m : db.mimeTypesForFileName(QStringLiteral("x.") + ext.toLower())) {
                for (const QString &name : QStringList(m.name()) + m.aliases())
                    covered = covered || types.contains(name);
            }
            if (!covered)
                uncovered << ext;
        }
        // An exact list in the order of SupportedExtensions(): a newly uncovered extension fails
        // the test, and so does one that becomes covered.
        QCOMPARE(uncovered.join(QLatin1Char(' ')), QStringLiteral("XVID MPV M2V DAT MPA"));
    }

    void installedEntry()
    {
        const QString path = QStringLiteral(QUORVEX_SOURCE_DIR "/resources/quorvex.desktop");
        QCOMPARE(validate(path), QString());
        const QString text = readAll(path);
        // Same types, same order, each closed by a semicolon: a/b and c/d give "a/b;c/d;". A
        // change to DesktopEntryMimeTypes() therefore needs the same change in the installed file.
        QCOMPARE(keyValue(text, QStringLiteral("MimeType")),
                 DesktopEntryMimeTypes().join(QLatin1Char(';')) + QLatin1Char(';'));
        QCOMPARE(keyValue(text, QStringLiteral("Icon")), QStringLiteral("quorvex"));
    }
};

QTEST_GUILESS_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
