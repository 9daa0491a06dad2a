/*
 * Rewords stored row texts by finding the known text they came from, since the rows hold finished
 * words and not codes. Fixed statuses are tried first, then the running percentage; sizes are
 * handled on their own. The new wording comes from QCoreApplication::translate, so the new
 * language must be installed before these functions are called.
 */
#include "rowtexts.h"

#include "app/translators.h"
#include "model/filelistmodel.h"
#include "util/sizetext.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

namespace {

struct StatusText
{
    const char *context;
    const char *source;
};

constexpr StatusText Statuses[] = {
    {"FileListModel", "Ready"},         {"BatchDriver", "Converting"}, {"BatchDriver", "Done"},
    {"BatchDriver", "OK - Renamed"},    {"BatchDriver", "OK - Overwritten"},
    {"BatchDriver", "Skipped"},         {"BatchDriver", "Aborted"},    {"BatchDriver", "Error"},
};

constexpr Language Languages[] = {Language::English, Language::Polish};

// "Converting 45 %" in either language as the same in the interface language.
QString retranslatedPercent(const QString &status)
{
    for (const Language language : Languages) {
        const QString pattern = Translators::text(language, "BatchDriver", "Converting %1 %");
        const qsizetype at = pattern.indexOf(QLatin1String("%1"));
        const QString before = pattern.left(at);
        const QString after = pattern.mid(at + 2);
        if (at < 0 || !status.startsWith(before) || !status.endsWith(after))
            continue;
        bool number = false;
        // For "Converting 45 %" the parts around the number are "Converting " and " %", which
        // leaves 15 - 11 - 2 = 2 characters, "45". For "Converting %" the length is -1, so mid()
        // returns the rest, "%", and toInt() rejects it.
        const QString percent = status.mid(before.size(), status.size() - before.size() - after.size());
        percent.toInt(&number);
        if (number)
            return QCoreApplication::translate("BatchDriver", "Converting %1 %").arg(percent);
    }
    return {};
}

} // namespace

QString retranslatedStatus(const QString &status)
{
    for (const StatusText &known : Statuses) {
        const QString now = QCoreApplication::translate(known.context, known.source);
        for (const Language language : Languages) {
            // The text as it reads in the language being tried; whatever follows it in brackets is
            // carried over unchanged.
            const QString said = Translators::text(language, known.context, known.source);
            if (status == said)
                return now;
            // An error with the encoder's exit code: "Error (255)".
            if (status.startsWith(said + QStringLiteral(" (")) && status.endsWith(QLatin1Char(')')))
                return now + status.mid(said.size());
        }
    }
    return retranslatedPercent(status);
}

void retranslateRows(FileListModel &model)
{
    // Below one kilobyte the size is a count of bytes with the unit as a word.
    static const QRegularExpression bytes(QStringLiteral("^ *(\\d+) \\D+$"));
    // "12 KB" also fits the pattern for bytes, so sizes with these units have to be ruled out
    // separately.
    static const QRegularExpression unit(QStringLiteral(" [KMG]B$"));
    for (int i = 0; i < model.count(); ++i) {
        const TLiRec &row = model.row(i);
        const QString status = retranslatedStatus(row.Status);
        // An empty result means the status was not recognised, and the row then keeps its text.
        if (!status.isEmpty() && status != row.Status)
            model.setStatus(i, status);
        const QRegularExpressionMatch m = bytes.match(row.SizeText);
        if (m.hasMatch() && !row.SizeText.contains(unit))
            model.setSizeText(i, GetFileSizeStr(m.captured(1).toULongLong()));
    }
}
