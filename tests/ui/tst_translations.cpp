#include "formabout.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "testhome.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Every whole text of the translation file with a Polish text that differs from the English one.
struct TextTables
{
    QSet<QString> english;
    QSet<QString> polish;
};

TextTables readTables()
{
    TextTables tables;
    QFile file(QStringLiteral(QUORVEX_SOURCE_DIR "/translations/quorvex_pl.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return tables;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString translation = xml.readElementText();
            // Templates are filled in before they are shown; they never appear as they are.
            if (!translation.isEmpty() && translation != source && !source.contains(QLatin1Char('%'))) {
                tables.english.insert(source);
                tables.polish.insert(translation);
            }
        }
    }
    // A text that is English in one place and Polish in another tells nothing.
    const QSet<QString> both = QSet<QString>(tables.english).intersect(tables.polish);
    tables.english.subtract(both);
    tables.polish.subtract(both);
    return tables;
}

// Where a widget shows text: "where: text".
void collect(QWidget *w, QList<QPair<QString, QString>> &out)
{
    const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    auto add = [&](const QString &what, const QString &text) {
        if (!text.isEmpty())
            out.append({where + QLatin1Char(' ') + what, text});
    };
    if (w->isWindow())
        add(QStringLiteral("title"), w->windowTitle());
    add(QStringLiteral("tooltip"), w->toolTip());
    if (auto *label = qobject_cast<QLabel *>(w))
        add(QStringLiteral("label"), label->text());
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        add(QStringLiteral("button"), button->text());
    if (auto *box = qobject_cast<QGroupBox *>(w))
        add(QStringLiteral("group"), box->title());
    if (auto *menu = qobject_cast<QMenu *>(w))
        add(QStringLiteral("menu"), menu->title());
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            add(QStringLiteral("item %1").arg(i), combo->itemText(i));
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            add(QStringLiteral("column %1").arg(c), view->model()->headerData(c, Qt::Horizontal).toString());
    }
    for (QAction *a : w->actions()) {
        add(QStringLiteral("action ") + a->objectName(), a->text());
        add(QStringLiteral("action tip ") + a->objectName(), a->toolTip());
        if (a->menu())
            add(QStringLiteral("menu ") + a->objectName(), a->menu()->title());
    }
}

QList<QPair<QString, QString>> everyText()
{
    QList<QPair<QString, QString>> texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        collect(top, texts);
        for (QWidget *child : top->findChildren<QWidget *>())
            collect(child, texts);
    }
    return texts;
}

QStringList offending(const QSet<QString> &wrongLanguage)
{
    QStringList found;
    for (const auto &[where, text] : everyText()) {
        if (wrongLanguage.contains(text))
            found << where + QStringLiteral(": \"") + text + QLatin1Char('"');
    }
    found.removeDuplicates();
    return found;
}

} // namespace

// Walks every window of the program and finds texts left in the other language.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWindowFollowsTheLanguage()
    {
        const TextTables tables = readTables();
        QVERIFY(tables.english.contains(QStringLiteral("On the Desktop")));

        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        params.FFmpegExe = home.filePath(QStringLiteral("no-ffmpeg")); // nothing starts the encoder
        Translators translators;
        TFormMain main(params, translators);
        auto *options = new TFormOptions(params, translators, &main);
        auto *about = new TFormAbout(params, &main);
        auto *fileInfo = new TFormFileInfo(&main);
        TToolWindows tools = main.toolWindows();
        tools.options = options;
        tools.about = about;
        tools.fileInfo = fileInfo;
        main.setToolWindows(tools);
        main.show();
        options->show();
        about->show();
        fileInfo->show();
        QCoreApplication::processEvents();

        QStringList wrong = offending(tables.polish);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("Polish in English:\n") + wrong.join(u'\n')));

        options->rbLangPolish->click();
        QCoreApplication::processEvents();
        wrong = offending(tables.english);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("English in Polish:\n") + wrong.join(u'\n')));
        // The walk does reach the windows: their Polish texts are seen.
        const QStringList polishSeen = offending(tables.polish);
        for (const char *text : {"Skrót na Pulpicie", "WSPARCIE", "Właściwości pliku video", "Dodaj pliki"}) {
            const QString expected = QString::fromUtf8(text);
            QVERIFY2(std::any_of(polishSeen.cbegin(), polishSeen.cend(),
                                 [&](const QString &s) { return s.endsWith(QLatin1Char('"') + expected + QLatin1Char('"')); }),
                     text);
        }

        options->rbLangEnglish->click();
        QCoreApplication::processEvents();
        wrong = offending(tables.polish);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("Polish after switching back:\n") + wrong.join(u'\n')));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
