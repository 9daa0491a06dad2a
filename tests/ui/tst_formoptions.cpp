/*
 * Drives the options window through its own widgets and checks the effect outside it: shortcut
 * files on disk, the parameter object, the translators and the window's texts. Each test builds a
 * fresh window on local parameters and translators. The shortcut tests redirect the window to
 * folders under one temporary directory, which init() empties before each test, so files left by
 * one test can't tick a box in the next. Widgets are looked up by object name, so renaming one in
 * the form breaks the lookups here.
 */
#include "formoptions.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "findchild.h"
#include "platform/shortcuts.h"
#include "testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

class TestFormOptions : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests; its path stays the same while init() deletes and rebuilds what is
    // inside.
    QTemporaryDir m_dir;
    // Folders handed both to the window and to the direct CreateShortcut calls, so the two sides
    // agree on where a shortcut lives. setShortcutPlaces(places()) has to come before show(),
    // because showing the window reads the files.
    ShortcutPlaces places() const
    {
        ShortcutPlaces p;
        p.home = m_dir.filePath(QStringLiteral("home"));
        p.xdgConfigHome = m_dir.filePath(QStringLiteral("config"));
        p.xdgDataHome = m_dir.filePath(QStringLiteral("data"));
        p.userDirProgram.clear();
        return p;
    }
    // Relies on places(): the desktop is expected at Desktop under the home folder, and menu
    // entries in applications under the data folder.
    QString desktopFile() const { return m_dir.filePath(QStringLiteral("home/Desktop/") + ShortcutFileName); }
    QString menuFile() const { return m_dir.filePath(QStringLiteral("data/applications/") + ShortcutFileName); }

private Q_SLOTS:
    // Qt Test runs this before each test function. Only home and data are made again: Desktop and
    // applications are missing, so creating a shortcut has to make its folder too.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
    }

    void boxesCreateAndDeleteShortcuts()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        Translators translators;
        TFormOptions options(params, translators);
        options.setShortcutPlaces(places());
        options.show();
        auto *desktop = child<QCheckBox>(options, "chShortcutDesktop");
        auto *menu = child<QCheckBox>(options, "chShortcutStartMenu");
        // Both boxes start clear because init() has just emptied the folders they reflect.
        QVERIFY(!desktop->isChecked());
        QVERIFY(!menu->isChecked());

        // check, uncheck, check: create, delete, create
        desktop->click();
        // click() runs the connected slots before it returns, so the file can be checked at once
        // without an event loop.
        QVERIFY(QFileInfo::exists(desktopFile()));
        desktop->click();
        QVERIFY(!QFileInfo::exists(desktopFile()));
        desktop->click();
        QVERIFY(QFileInfo::exists(desktopFile()));
        // The two boxes are independent: after three clicks on the desktop one there is still no
        // menu entry.
        QVERIFY(!QFileInfo::exists(menuFile()));

        menu->click();
        QVERIFY(QFileInfo::exists(menuFile()));
        QFile entry(menuFile());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The entry must start the running program, here the test binary itself, with its path
        // written as UTF-8.
        QVERIFY(entry.readAll().contains(QCoreApplication::applicationFilePath().toUtf8()));
        menu->click();
        QVERIFY(!QFileInfo::exists(menuFile()));
    }

    void boxesFollowTheFilesAtActivation()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        Translators translators;
        TFormOptions options(params, translators);
        options.setShortcutPlaces(places());
        options.show();
        auto *menu = child<QCheckBox>(options, "chShortcutStartMenu");
        QVERIFY(!menu->isChecked());

        // Created outside the program while the window is open.
        CreateShortcut(QStringLiteral("d"), QCoreApplication::applicationFilePath(), QStringLiteral("Start Menu"),
                       ShortcutFileName, places());
        // Sent by hand so the test doesn't depend on a window manager. sendEvent delivers at once
        // and leaves ownership with the caller, so the same stack object serves again after the
        // file is removed.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&options, &activate);
        QVERIFY(menu->isChecked());

        // Deleted outside the program.
        QFile::remove(menuFile());
        QCoreApplication::sendEvent(&options, &activate);
        QVERIFY(!menu->isChecked());

        // Hidden and shown again: refreshed as well.
        options.hide();
        // Made while the window is hidden and with no activation event sent by the test, so the
        // refresh has to come with show().
        CreateShortcut(QStringLiteral("d"), QCoreApplication::applicationFilePath(), QStringLiteral("Desktop"),
                       ShortcutFileName, places());
        options.show();
        QVERIFY(child<QCheckBox>(options, "chShortcutDesktop")->isChecked());
    }

    void languageSwitch()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        Translators translators;
        TFormOptions options(params, translators);
        QSignalSpy changed(&options, &TFormOptions::languageChanged);
        options.show();
        // English is the language of parameters made for a new data folder.
        QVERIFY(child<QRadioButton>(options, "rbLangEnglish")->isChecked());
        QCOMPARE(options.windowTitle(), QStringLiteral("Options"));

        // The window works on the test's own params and translators, so one click must show in
        // both objects as well as in the signal.
        child<QRadioButton>(options, "rbLangPolish")->click();
        QCOMPARE(params.language, Language::Polish);
        QCOMPARE(translators.current(), Language::Polish);
        // One switch toggles two radio buttons, Polish on and English off, yet must be announced
        // once; reacting to both toggles would give 2 here.
        QCOMPARE(changed.count(), 1);
        // This window is rewritten at once, before the posted events reach the others.
        QCOMPARE(options.windowTitle(), QStringLiteral("Opcje"));
        QCOMPARE(child<QGroupBox>(options, "gbShortcuts")->title(), QStringLiteral("Skróty"));
        QCOMPARE(child<QCheckBox>(options, "chShortcutDesktop")->text(), QStringLiteral("Skrót na Pulpi&cie"));
        QCOMPARE(child<QCheckBox>(options, "chShortcutStartMenu")->text(), QStringLiteral("Skrót w &menu aplikacji"));
        QCOMPARE(child<QGroupBox>(options, "gbLanguage")->title(), QStringLiteral("Język"));
        // Language names stay in their own language, so a user who can't read the current one
        // still finds theirs.
        QCOMPARE(child<QRadioButton>(options, "rbLangEnglish")->text(), QStringLiteral("&English"));
        QCOMPARE(child<QRadioButton>(options, "rbLangPolish")->text(), QStringLiteral("&Polski"));
        QCOMPARE(child<QGroupBox>(options, "gbConversion")->title(), QStringLiteral("Konwersja"));
        QCOMPARE(child<QLabel>(options, "lblSimultaneous")->text(), QStringLiteral("&Jednoczesne konwersje:"));
        QCOMPARE(child<QSpinBox>(options, "udSimultaneous")->specialValueText(), QStringLiteral("Wszystkie rdzenie"));
        QCOMPARE(child<QPushButton>(options, "btnOK")->text(), QStringLiteral("OK"));

        child<QRadioButton>(options, "rbLangEnglish")->click();
        // Delivers events still queued by the switch; the window must still read in English after
        // them.
        QCoreApplication::processEvents();
        QCOMPARE(params.language, Language::English);
        QCOMPARE(options.windowTitle(), QStringLiteral("Options"));
        QCOMPARE(child<QCheckBox>(options, "chShortcutDesktop")->text(), QStringLiteral("On the &Desktop"));
        QCOMPARE(changed.count(), 2);
    }

    void startsWithTheCurrentLanguage()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        // Parameters and translators are set separately, and both before the window is built,
        // since it must come up right from its constructor: the button and title are checked
        // without show().
        params.language = Language::Polish;
        Translators translators;
        translators.apply(Language::Polish);
        TFormOptions options(params, translators);
        QVERIFY(child<QRadioButton>(options, "rbLangPolish")->isChecked());
        QCOMPARE(options.windowTitle(), QStringLiteral("Opcje"));
    }

    // The box shows the program's value when the window opens and sets it as it changes; 0 reads
    // "All cores".
    void simultaneousConversions()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        // Set before the window exists, so the 3 read below comes from the parameters and not from
        // a default of the box.
        params.SimultaneousConversions = 3;
        Translators translators;
        TFormOptions options(params, translators);
        options.setShortcutPlaces(places());
        options.show();
        auto *box = child<QSpinBox>(options, "udSimultaneous");
        QCOMPARE(box->value(), 3);
        // The parameter follows at once, with no OK button pressed. A spin box shows its special
        // text only at its minimum, so "All cores" also proves that the range starts at 0.
        box->setValue(0);
        QCOMPARE(params.SimultaneousConversions, 0);
        QCOMPARE(box->text(), QStringLiteral("All cores"));
        options.hide();
        // Changed behind the hidden window: the box still holds 0 and must read 2 after the next
        // show().
        params.SimultaneousConversions = 2;
        options.show();
        QCOMPARE(box->value(), 2);
    }

    void keysOpenAndClose()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        Translators translators;
        TFormOptions options(params, translators);
        options.setShortcutPlaces(places());
        // F12 is an arbitrary choice of the test; the window takes whatever key it is given.
        options.setCloseShortcut(QKeySequence(Qt::Key_F12));
        options.toggle();
        // The key press needs a window that is really on screen, so wait for it before sending
        // one.
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        QTest::keyClick(&options, Qt::Key_F12);
        QVERIFY(!options.isVisible());
        // The window is a local object and closing only hides it, so the same one can be toggled
        // open again.
        options.toggle();
        QVERIFY(options.isVisible());
        options.toggle();
        QVERIFY(!options.isVisible());
        options.toggle();
        // Escape closes it too, whatever key was set as the close shortcut.
        QTest::keyClick(&options, Qt::Key_Escape);
        QVERIFY(!options.isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots above in the
// order they are declared.
QTEST_MAIN(TestFormOptions)
#include "tst_formoptions.moc"
