#include "formabout.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "formpreview.h"
#include "batch/formprogress.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "batch/errorlog.h"
#include "fakedialogs.h"
#include "ffmpeg/mediaprobe.h"
#include "findchild.h"
#include "testhome.h"
#include "util/sizetext.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Texts that read the same in every language and have no entry in the translation file.
// Keep this short: a text a translator could translate belongs in the translation file,
// with a translation equal to its source when both languages say the same.
const QSet<QString> &languageNeutral()
{
    static const QSet<QString> texts = {
        QStringLiteral("Quorvex"),     // product name: tray tip
        QStringLiteral("Quorvex " QUORVEX_PROJECT_VERSION), // product name and version: main window title
        QStringLiteral("FFmpeg"),      // product name
        QStringLiteral("Qt"),          // product name: the About window's link to the toolkit
        QStringLiteral("PSP"),         // console name: menu
        QStringLiteral("KB"),          // units of the size limit
        QStringLiteral("MB"),
        QStringLiteral("JPG"),         // thumbnail formats
        QStringLiteral("THM"),
        QStringLiteral("PNG"),
        QStringLiteral("BMP"),
    };
    return texts;
}

// Language-neutral by their kind rather than by their wording.
bool neutralByKind(const QString &text)
{
    // Output formats name the container and its codecs: "MP4 (MPEG-4 / AAC)", "MP3 - audio".
    static const QRegularExpression format(QStringLiteral("^[A-Z0-9]+ (\\([A-Za-z0-9 ./+-]+\\)|- audio)$"));
    // Entries of the user's resolution file: "640 x 480 - VGA".
    static const QRegularExpression resolution(QStringLiteral("^\\d+ x \\d+ - [A-Za-z0-9]+$"));
    // Web addresses, also inside a link label.
    static const QRegularExpression web(QStringLiteral("https?://|\\bwww\\.[a-z]"));
    // Folders and files shown from data, such as the output folder.
    const bool path = QDir::isAbsolutePath(text) && QFileInfo::exists(text);
    return path || format.match(text).hasMatch() || resolution.match(text).hasMatch() || web.match(text).hasMatch();
}

// Everything the translation file says: whole texts and templates filled in before they are shown.
struct TextTables
{
    QSet<QString> sources;
    QSet<QString> translations;
    // What Qt shows as the tip of an action without one of its own: the text without "&" and "...".
    QSet<QString> derivedTips;
    // Polish texts that are not an English text anywhere: seeing one in English is a fault.
    QSet<QString> polishOnly;
    QList<QRegularExpression> translatedTemplates;
    QList<QRegularExpression> polishOnlyTemplates;
};

// "Błędy (%1)" -> ^Błędy \((.+)\)$. Only templates with words of their own: "%1 %2" would pass anything.
std::optional<QRegularExpression> templatePattern(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%(?:\\d+|n)"));
    if (!text.contains(marker))
        return std::nullopt;
    QString fixed = text;
    fixed.remove(marker);
    if (!fixed.contains(QRegularExpression(QStringLiteral("\\p{L}{2}"))))
        return std::nullopt;
    QString pattern;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += QRegularExpression::escape(text.mid(from, m.capturedStart() - from)) + QStringLiteral("(.+)");
        from = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(from));
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                              QRegularExpression::DotMatchesEverythingOption);
}

QString derivedTip(QString text)
{
    static const QRegularExpression accelerator(QStringLiteral("&(.)"));
    text.replace(accelerator, QStringLiteral("\\1"));
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

TextTables readTables()
{
    TextTables tables;
    QFile file(QStringLiteral(QUORVEX_SOURCE_DIR "/translations/quorvex_pl.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return tables;
    QXmlStreamReader xml(&file);
    QList<QPair<QString, QString>> pairs;
    QString source;
    bool plural = false;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("message"))
            plural = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        // A plural message has one form per kind of number inside its translation.
        else if ((xml.name() == QLatin1String("translation") && !plural) || xml.name() == QLatin1String("numerusform"))
            pairs.append({source, xml.readElementText()});
    }
    for (const auto &[english, polish] : pairs) {
        tables.sources.insert(english);
        if (polish.isEmpty())
            continue;
        tables.translations.insert(polish);
        tables.derivedTips.insert(derivedTip(polish));
        if (auto pattern = templatePattern(polish))
            tables.translatedTemplates.append(*pattern);
    }
    for (const auto &[english, polish] : pairs) {
        if (polish.isEmpty() || polish == english || tables.sources.contains(polish))
            continue;
        tables.polishOnly.insert(polish);
        if (auto pattern = templatePattern(polish))
            tables.polishOnlyTemplates.append(*pattern);
    }
    return tables;
}

bool matchesAny(const QList<QRegularExpression> &patterns, const QString &text)
{
    return std::any_of(patterns.cbegin(), patterns.cend(),
                       [&](const QRegularExpression &p) { return p.match(text).hasMatch(); });
}

using Texts = QList<QPair<QString, QString>>; // where it is shown, the text

void collectAction(const QString &where, QAction *a, Texts &out);

void collectMenu(const QString &where, QMenu *menu, Texts &out)
{
    out.append({where + QStringLiteral(" title"), menu->title()});
    for (QAction *a : menu->actions())
        collectAction(where, a, out);
}

void collectAction(const QString &where, QAction *a, Texts &out)
{
    if (a->isSeparator())
        return;
    const QString name = where + QStringLiteral(" action ") + a->objectName();
    out.append({name, a->text()});
    out.append({name + QStringLiteral(" tip"), a->toolTip()});
    out.append({name + QStringLiteral(" status tip"), a->statusTip()});
    if (QMenu *sub = a->menu<QMenu *>())
        collectMenu(name + QStringLiteral(" menu"), sub, out);
}

// Every text a widget shows, hidden or not: a hidden part of a window shows its texts later.
void collect(QWidget *w, Texts &out)
{
    const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    auto add = [&](const QString &what, const QString &text) { out.append({where + QLatin1Char(' ') + what, text}); };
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
        collectMenu(where, menu, out);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        add(QStringLiteral("edit"), edit->text());
        add(QStringLiteral("placeholder"), edit->placeholderText());
    }
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
        add(QStringLiteral("text"), edit->toPlainText());
        add(QStringLiteral("placeholder"), edit->placeholderText());
    }
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        add(QStringLiteral("prefix"), spin->prefix());
        add(QStringLiteral("suffix"), spin->suffix());
        add(QStringLiteral("special"), spin->specialValueText());
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            add(QStringLiteral("item %1").arg(i), combo->itemText(i));
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            add(QStringLiteral("column %1").arg(c), model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                add(QStringLiteral("cell %1,%2").arg(r).arg(c), index.data(Qt::DisplayRole).toString());
                add(QStringLiteral("cell tip %1,%2").arg(r).arg(c), index.data(Qt::ToolTipRole).toString());
            }
        }
    }
    for (QAction *a : w->actions())
        collectAction(where, a, out);
}

Texts everyText()
{
    Texts texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        collect(top, texts);
        for (QWidget *child : top->findChildren<QWidget *>())
            collect(child, texts);
        for (QSystemTrayIcon *tray : top->findChildren<QSystemTrayIcon *>()) {
            texts.append({QStringLiteral("tray tooltip"), tray->toolTip()});
            if (tray->contextMenu())
                collectMenu(QStringLiteral("tray menu"), tray->contextMenu(), texts);
        }
    }
    // Actions of no widget (shortcuts only) still show their texts in menus they may join.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QAction *a : top->findChildren<QAction *>())
            collectAction(QStringLiteral("owned by ") + top->metaObject()->className(), a, texts);
    }
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const auto &t) { return t.second.isEmpty(); }),
                texts.end());
    return texts;
}

// Failure messages are cut short; the whole list goes to the log.
bool logged(const QStringList &wrong, const char *what)
{
    for (const QString &line : wrong)
        qInfo("%s: %s", what, qPrintable(line));
    return wrong.isEmpty();
}

QString describe(const QString &where, const QString &text)
{
    return where + QStringLiteral(": \"") + text + QLatin1Char('"');
}

bool isPolish(const TextTables &tables, const QString &where, const QString &text)
{
    // A caption followed by a blank and a quoted folder: "Otwórz katalog "/home/ala"".
    static const QRegularExpression withFolder(QStringLiteral("^(.+) \"[^\"]*\"$"));
    if (tables.translations.contains(text) || matchesAny(tables.translatedTemplates, text))
        return true;
    const bool tip = where.endsWith(QLatin1String("tip"));
    if (tip && tables.derivedTips.contains(text))
        return true;
    const QRegularExpressionMatch m = withFolder.match(text);
    return m.hasMatch()
        && (tables.translations.contains(m.captured(1)) || (tip && tables.derivedTips.contains(m.captured(1))));
}

// Texts with letters that are no Polish text of the translation file and not language-neutral.
QStringList notPolish(const TextTables &tables)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    QStringList found;
    for (const auto &[where, text] : everyText()) {
        if (!text.contains(letter) || languageNeutral().contains(text) || neutralByKind(text)
            || isPolish(tables, where, text))
            continue;
        found << describe(where, text);
    }
    found.removeDuplicates();
    return found;
}

QStringList polishOnly(const TextTables &tables)
{
    QStringList found;
    for (const auto &[where, text] : everyText()) {
        if (tables.polishOnly.contains(text)
            || (!tables.sources.contains(text) && matchesAny(tables.polishOnlyTemplates, text)))
            found << describe(where, text);
    }
    found.removeDuplicates();
    return found;
}

bool shows(const QString &text)
{
    const Texts texts = everyText();
    return std::any_of(texts.cbegin(), texts.cend(), [&](const auto &t) { return t.second == text; });
}

// The letter after a lone "&" ("&&" is a plain "&"), lower case; null without one.
QChar mnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return {};
}

// The Alt letters a window answers to, by where they are: its labels, buttons, group titles and
// menu bar titles (a menu's items answer only while it is open).
QList<QPair<QString, QChar>> altLetters(QWidget *window, QStringList &labelsWithoutBuddy)
{
    QList<QPair<QString, QChar>> letters;
    const auto add = [&](QWidget *w, const QString &text) {
        const QChar letter = mnemonic(text);
        if (!letter.isNull())
            letters.append({w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"'), letter});
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        if (w->window() != window)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            add(w, label->text());
            // Without a buddy a label shows its "&" as it is.
            if (!mnemonic(label->text()).isNull() && !label->buddy())
                labelsWithoutBuddy << label->objectName();
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(w, button->text());
        if (auto *box = qobject_cast<QGroupBox *>(w))
            add(w, box->title());
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *menu : bar->actions()) {
                const QChar letter = mnemonic(menu->text());
                if (!letter.isNull() && menu->menu())
                    letters.append({menu->menu()->objectName() + QStringLiteral(" \"") + menu->text() + QLatin1Char('"'),
                                    letter});
            }
        }
    }
    return letters;
}

} // namespace

// Walks every window of the program and finds texts left in the other language.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablesAreRead()
    {
        const TextTables tables = readTables();
        QVERIFY(tables.polishOnly.contains(QStringLiteral("Skrót na Pulpi&cie")));
        QVERIFY(tables.translations.contains(QStringLiteral("Status :"))); // same in both languages
        QVERIFY(!tables.polishOnly.contains(QStringLiteral("Status :")));
        QVERIFY(matchesAny(tables.translatedTemplates, QString::fromUtf8("Błędy (3)")));
        QVERIFY(!matchesAny(tables.translatedTemplates, QStringLiteral("Errors (3)")));
    }

    void everyWindowFollowsTheLanguage()
    {
        const TextTables tables = readTables();
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        params.FFmpegExe = home.filePath(QStringLiteral("no-ffmpeg")); // nothing starts the encoder
        Translators translators;
        TFormMain main(params, translators);
        // As the program builds them at start.
        ToolWindows tools;
        tools.about = new TFormAbout(params, &main);
        tools.progress = new TFormProgress(&main);
        tools.options = new TFormOptions(params, translators, &main);
        tools.fileInfo = new TFormFileInfo(&main);
        tools.errors = new TFormErrors(&main);
        tools.cmdLine = new TFormCmdLine(&main);
        main.setToolWindows(tools);
        // Made when a preview starts; its texts are those of the form.
        FakeDialogs::State dialogsState;
        FakeDialogs dialogs(dialogsState);
        auto *preview = new TFormPreview(dialogs, &main);
        main.show();
        for (QWidget *w : std::initializer_list<QWidget *>{tools.about, tools.progress, tools.options,
                                                           tools.fileInfo, tools.errors, tools.cmdLine, preview})
            w->show();
        QCoreApplication::processEvents();

        QStringList wrong = polishOnly(tables);
        QVERIFY2(logged(wrong, "Polish in English"), qPrintable(wrong.join(u'\n')));

        child<QRadioButton>(*tools.options, "rbLangPolish")->click();
        QCoreApplication::processEvents();
        wrong = notPolish(tables);
        // The About window writes these two once, in English, whatever the language.
        QVERIFY2(logged(wrong, "Not Polish"), qPrintable(wrong.join(u'\n')));
        // The walk does reach every window.
        for (const char *text : {"Skrót na Pulpi&cie", "WSPARCIE", "Właściwości pliku wideo", "Dodaj pliki",
                                 "&Wyjście kodera :", "&Wyczyść log", "Minimalizuj do zasobnika", "Cały plik:"})
            QVERIFY2(shows(QString::fromUtf8(text)), text);

        // Polish writes "wideo".
        static const QRegularExpression video(QStringLiteral("\\bvideo\\b"), QRegularExpression::CaseInsensitiveOption);
        for (const auto &[where, text] : everyText()) {
            if (text.contains(video) && !neutralByKind(text))
                wrong << describe(where, text);
        }
        QVERIFY2(logged(wrong, "video in Polish"), qPrintable(wrong.join(u'\n')));

        child<QRadioButton>(*tools.options, "rbLangEnglish")->click();
        QCoreApplication::processEvents();
        wrong = polishOnly(tables);
        QVERIFY2(logged(wrong, "Polish after switching back"), qPrintable(wrong.join(u'\n')));
    }

    void altLettersUniquePerWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("polish");
        // The fields each window's keyboard reaches by letter: the main window's settings and each
        // group of the bottom panel, whose letter goes to its first field.
        QTest::addColumn<QStringList>("lettered");
        const QList<std::pair<const char *, QStringList>> windows = {
            {"FormMain",
             {"mnuFile", "lblIfOutputExists", "lblAfterConversion", "rbOutDirIsInDir", "lblProfile", "gbOutputFormat",
              "lblAviVideoBitrate", "chSizeLimit", "lblAudioBitrate", "lblAudioSampling", "lblAudioVolumeInfo",
              "gbParams", "gbResolution", "gbCropping", "gbThumbs", "gbTimeLimits"}},
            {"FormOptions",
             {"lblSimultaneous", "chShortcutDesktop", "chShortcutStartMenu", "rbLangEnglish", "rbLangPolish"}},
            {"FormFileInfo", {"lblStreams", "BitBtn1", "BitBtn2"}},
            {"FormErrors", {"btnClear", "btnSave", "btnClose"}},
            {"FormProgress", {"lblEncoderOutput"}},
            {"FormAbout", {}},
            {"FormCmdLine", {}},
            {"FormPreview", {}},
        };
        for (const auto &[window, lettered] : windows) {
            for (const bool polish : {false, true}) {
                QTest::addRow("%s, %s", window, polish ? "Polish" : "English")
                    << QString::fromLatin1(window) << polish << lettered;
            }
        }
    }
    // No two Alt letters of a window are the same, in either language, and a label with one
    // has the field it stands for.
    void altLettersUniquePerWindow()
    {
        QFETCH(QString, window);
        QFETCH(bool, polish);
        QFETCH(QStringList, lettered);
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        params.FFmpegExe = home.filePath(QStringLiteral("no-ffmpeg"));
        Translators translators;
        TFormMain main(params, translators);
        ToolWindows tools;
        tools.about = new TFormAbout(params, &main);
        tools.progress = new TFormProgress(&main);
        tools.options = new TFormOptions(params, translators, &main);
        tools.fileInfo = new TFormFileInfo(&main);
        tools.errors = new TFormErrors(&main);
        tools.cmdLine = new TFormCmdLine(&main);
        main.setToolWindows(tools);
        FakeDialogs::State dialogsState;
        FakeDialogs dialogs(dialogsState);
        auto *preview = new TFormPreview(dialogs, &main);
        child<QRadioButton>(*tools.options, polish ? "rbLangPolish" : "rbLangEnglish")->click();
        QCoreApplication::processEvents();

        QWidget *shown = nullptr;
        for (QWidget *w : std::initializer_list<QWidget *>{&main, tools.about, tools.progress, tools.options,
                                                           tools.fileInfo, tools.errors, tools.cmdLine, preview}) {
            if (w->objectName() == window)
                shown = w;
        }
        QVERIFY(shown);
        QStringList clashes;
        QStringList withoutBuddy;
        QSet<QString> found;
        QHash<QChar, QString> seen;
        for (const auto &[where, letter] : altLetters(shown, withoutBuddy)) {
            found.insert(where.section(QLatin1Char(' '), 0, 0));
            if (seen.contains(letter))
                clashes << seen.value(letter) + QStringLiteral(" and ") + where;
            seen.insert(letter, where);
        }
        child<QRadioButton>(*tools.options, "rbLangEnglish")->click();
        QCoreApplication::processEvents();
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
        QVERIFY2(withoutBuddy.isEmpty(), qPrintable(withoutBuddy.join(u' ')));
        for (const QString &name : std::as_const(lettered))
            QVERIFY2(found.contains(name), qPrintable(name));
    }

    // What the program writes from data, in Polish: the error log's entries, the sizes of small
    // files and the streams of the file properties keep no English word.
    void dataTextsInPolish()
    {
        const QStringList english = {QStringLiteral("Error #"),   QStringLiteral("Date & Time"),
                                     QStringLiteral("ExitCode"),  QStringLiteral("bytes"),
                                     QStringLiteral("Stream #0"), QStringLiteral("Stream"),
                                     QStringLiteral("Audio & Video")};
        static const QRegularExpression video(QStringLiteral("\\bvideo\\b"), QRegularExpression::CaseInsensitiveOption);
        Translators translators;
        translators.apply(Language::Polish);
        QCoreApplication::processEvents();

        QStringList texts;
        ErrorLog log(QLocale(QLocale::Polish));
        log.addFailure(ErrorLog::failureText(1, QStringLiteral("out\r\n")));
        texts << log.lines();
        for (const quint64 bytes : {quint64(1), quint64(3), quint64(5), quint64(1023)})
            texts << GetFileSizeStr(bytes);
        TFormFileInfo info;
        TMediaInfo media;
        media.FileName = QStringLiteral("/videos/a.avi");
        media.FileSize = 5;
        media.Streams[0] = {true, QStringLiteral("Stream #0:0: Video: mpeg4, yuv420p, 160x120")};
        media.Streams[1] = {true, QStringLiteral("Stream #0:1(pol): Audio: mp3, 44100 Hz, stereo")};
        info.UpdateList(media);
        for (QLabel *label : info.findChildren<QLabel *>())
            texts << label->text();
        const auto *table = child<QTableWidget>(info, "val");
        QCOMPARE(table->rowCount(), 2);
        for (int r = 0; r < table->rowCount(); ++r)
            texts << table->item(r, 0)->text() << table->item(r, 1)->text();
        translators.apply(Language::English);

        QStringList wrong;
        for (const QString &text : std::as_const(texts)) {
            const bool word = std::any_of(english.cbegin(), english.cend(),
                                          [&](const QString &w) { return text.contains(w); });
            if (word || text.contains(video))
                wrong << text;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        QVERIFY2(texts.contains(QStringLiteral(" 5 bajtów")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral(" 1 bajt")));
        QVERIFY(texts.contains(QStringLiteral(" 3 bajty")));
        QVERIFY(texts.contains(QStringLiteral("Strumień 0:1(pol)")));
        QVERIFY(texts.contains(QStringLiteral("Wideo: mpeg4, yuv420p, 160x120")));
        QVERIFY(texts.contains(QStringLiteral("Błąd nr 1")));
        QVERIFY(texts.contains(QStringLiteral("Kod zakończenia: 1")));
    }

    // The About window's date names its month in the genitive, as a Polish date does.
    void aboutDateInTheGenitive()
    {
        const QLocale polish(QLocale::Polish);
        const QString genitive = polish.monthName(9, QLocale::LongFormat);
        const QString nominative = polish.standaloneMonthName(9, QLocale::LongFormat);
        QVERIFY2(genitive != nominative, qPrintable(genitive));
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        Translators translators;
        translators.apply(Language::Polish);
        params.language = Language::Polish;
        TFormAbout about(params);
        QCoreApplication::processEvents();
        const QString date = child<QLabel>(about, "lblDate")->text();
        translators.apply(Language::English);
        QCOMPARE(date, QStringLiteral("13 %1 2008").arg(genitive));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
