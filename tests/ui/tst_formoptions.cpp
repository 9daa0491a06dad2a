#include "formoptions.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "platform/shortcuts.h"
#include "testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

class TestFormOptions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ShortcutPlaces places() const
    {
        ShortcutPlaces p;
        p.home = m_dir.filePath(QStringLiteral("home"));
        p.xdgConfigHome = m_dir.filePath(QStringLiteral("config"));
        p.xdgDataHome = m_dir.filePath(QStringLiteral("data"));
        p.userDirProgram.clear();
        return p;
    }
    QString desktopFile() const { return m_dir.filePath(QStringLiteral("home/Desktop/") + ShortcutFileName); }
    QString menuFile() const { return m_dir.filePath(QStringLiteral("data/applications/") + ShortcutFileName); }

private Q_SLOTS:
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
        QVERIFY(!options.chShortcutDesktop->isChecked());
        QVERIFY(!options.chShortcutStartMenu->isChecked());

        // check, uncheck, check: create, delete, create
        options.chShortcutDesktop->click();
        QVERIFY(QFileInfo::exists(desktopFile()));
        options.chShortcutDesktop->click();
        QVERIFY(!QFileInfo::exists(desktopFile()));
        options.chShortcutDesktop->click();
        QVERIFY(QFileInfo::exists(desktopFile()));
        QVERIFY(!QFileInfo::exists(menuFile()));

        options.chShortcutStartMenu->click();
        QVERIFY(QFileInfo::exists(menuFile()));
        QFile entry(menuFile());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains(QCoreApplication::applicationFilePath().toUtf8()));
        options.chShortcutStartMenu->click();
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
        QVERIFY(!options.chShortcutStartMenu->isChecked());

        // Created outside the program while the window is open.
        CreateShortcut(QStringLiteral("d"), QCoreApplication::applicationFilePath(), QStringLiteral("Start Menu"),
                       ShortcutFileName, places());
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&options, &activate);
        QVERIFY(options.chShortcutStartMenu->isChecked());

        // Deleted outside the program.
        QFile::remove(menuFile());
        QCoreApplication::sendEvent(&options, &activate);
        QVERIFY(!options.chShortcutStartMenu->isChecked());

        // Hidden and shown again: refreshed as well.
        options.hide();
        CreateShortcut(QStringLiteral("d"), QCoreApplication::applicationFilePath(), QStringLiteral("Desktop"),
                       ShortcutFileName, places());
        options.show();
        QVERIFY(options.chShortcutDesktop->isChecked());
    }

    void languageSwitch()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        Translators translators;
        TFormOptions options(params, translators);
        QSignalSpy changed(&options, &TFormOptions::languageChanged);
        options.show();
        QVERIFY(options.rbLangEnglish->isChecked());
        QCOMPARE(options.windowTitle(), QStringLiteral("Options"));

        options.rbLangPolish->click();
        QCOMPARE(params.language, Language::Polish);
        QCOMPARE(translators.current(), Language::Polish);
        QCOMPARE(changed.count(), 1);
        // This window is rewritten at once, before the posted events reach the others.
        QCOMPARE(options.windowTitle(), QStringLiteral("Opcje"));
        QCOMPARE(options.gbShortcuts->title(), QStringLiteral("Skróty"));
        QCOMPARE(options.chShortcutDesktop->text(), QStringLiteral("Skrót na Pulpicie"));
        QCOMPARE(options.chShortcutStartMenu->text(), QStringLiteral("Skrót w menu aplikacji"));
        QCOMPARE(options.gbLanguage->title(), QStringLiteral("Język"));
        QCOMPARE(options.rbLangEnglish->text(), QStringLiteral("English"));

        options.rbLangEnglish->click();
        QCoreApplication::processEvents();
        QCOMPARE(params.language, Language::English);
        QCOMPARE(options.windowTitle(), QStringLiteral("Options"));
        QCOMPARE(options.chShortcutDesktop->text(), QStringLiteral("On the Desktop"));
        QCOMPARE(changed.count(), 2);
    }

    void startsWithTheCurrentLanguage()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        params.language = Language::Polish;
        Translators translators;
        translators.apply(Language::Polish);
        TFormOptions options(params, translators);
        QVERIFY(options.rbLangPolish->isChecked());
        QCOMPARE(options.windowTitle(), QStringLiteral("Opcje"));
    }

    // The box shows the program's value when the window opens and sets it as it changes; 0 reads
    // "All cores".
    void simultaneousConversions()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        params.SimultaneousConversions = 3;
        Translators translators;
        TFormOptions options(params, translators);
        options.setShortcutPlaces(places());
        options.show();
        QCOMPARE(options.udSimultaneous->value(), 3);
        options.udSimultaneous->setValue(0);
        QCOMPARE(params.SimultaneousConversions, 0);
        QCOMPARE(options.udSimultaneous->text(), QStringLiteral("All cores"));
        options.hide();
        params.SimultaneousConversions = 2;
        options.show();
        QCOMPARE(options.udSimultaneous->value(), 2);
    }

    void keysOpenAndClose()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        Translators translators;
        TFormOptions options(params, translators);
        options.setShortcutPlaces(places());
        options.setCloseShortcut(QKeySequence(Qt::Key_F12));
        options.toggle();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        QTest::keyClick(&options, Qt::Key_F12);
        QVERIFY(!options.isVisible());
        options.toggle();
        QVERIFY(options.isVisible());
        options.toggle();
        QVERIFY(!options.isVisible());
        options.toggle();
        QTest::keyClick(&options, Qt::Key_Escape);
        QVERIFY(!options.isVisible());
    }
};

QTEST_MAIN(TestFormOptions)
#include "tst_formoptions.moc"
