#include "batch/resultcheck.h"

#include "batch/batchstate.h"
#include "util/sizetext.h"
#include "util/strings.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchDriver", text);
}

// How far apart the asked-for and the written length of a result may be, in seconds.
constexpr double LengthTolerance = 1.0;
// A file stopped by the size limit holds at least the limit; a fiftieth below it is allowed for
// what the muxer still buffered when the encoder checked.
constexpr qint64 SizeLimitSlackDivisor = 50;

} // namespace

ResultCheck::ResultCheck(const BatchState &state, std::optional<qint64> sizeLimit)
    : m_state(state)
    , m_sizeLimit(sizeLimit)
{
}

std::optional<QString> ResultCheck::problem(const QString &workPath, double inputLength, qint64 written,
                                            double &expected, QString &note) const
{
    if (FileSizeOf(workPath) == 0)
        return tr("The encoder ended without error but wrote nothing.");

    // Sound alone may rightly end before the picture, so only a video result must have the
    // length of its input.
    const BatchState &s = m_state;
    if (s.AudioOnly || inputLength <= 0)
        return QString();
    expected = inputLength;
    if (s.LimitStart && s.StartOffset > 0)
        expected -= double(s.StartOffset);
    if (s.LimitDuration && s.DurationLimit >= 0)
        expected = qMin(expected, double(s.DurationLimit));
    if (expected <= 0)
        return tr("The start offset lies past the end of the input (%1).").arg(clockText(inputLength));

    if (written >= 0 && qAbs(double(written) - expected) <= LengthTolerance)
        return QString();
    // The encoder stops writing once the file reaches the size limit, so a short file of about
    // that size is the cut that was asked for, not a failure.
    if (written >= 0 && m_sizeLimit
        && qint64(FileSizeOf(workPath)) >= *m_sizeLimit - *m_sizeLimit / SizeLimitSlackDivisor) {
        note = tr("cut at the size limit at %1 of %2").arg(clockText(double(written)), clockText(expected));
        return QString();
    }
    return std::nullopt;
}

QString ResultCheck::lengthProblem(double written, double expected)
{
    if (qAbs(written - expected) <= LengthTolerance)
        return {};
    return tr("The output is %1 long, expected %2.").arg(clockText(written), clockText(expected));
}
