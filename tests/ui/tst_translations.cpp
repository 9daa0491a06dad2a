#include "formabout.h"
#include "formcmdline.h"
#include "formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "formprogress.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "findchild.h"
#include "testhome.h"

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
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QSystemTrayIcon>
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

} // namespace

// Walks every window of the program and finds texts left in the other language.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablesAreRead()
    {
        const TextTables tables = readTables();
        QVERIFY(tables.polishOnly.contains(QStringLiteral("Skrót na Pulpicie")));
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
        main.show();
        for (QWidget *w : std::initializer_list<QWidget *>{tools.about, tools.progress, tools.options,
                                                           tools.fileInfo, tools.errors, tools.cmdLine})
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
        for (const char *text : {"Skrót na Pulpicie", "WSPARCIE", "Właściwości pliku wideo", "Dodaj pliki",
                                 "Wyjście kodera :", "Wyczyść log", "Minimalizuj do zasobnika"})
            QVERIFY2(shows(QString::fromUtf8(text)), text);

        child<QRadioButton>(*tools.options, "rbLangEnglish")->click();
        QCoreApplication::processEvents();
        wrong = polishOnly(tables);
        QVERIFY2(logged(wrong, "Polish after switching back"), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
