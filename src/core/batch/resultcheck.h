#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct BatchState;

// Whether a run that ended without error left a usable result: something written, as long as
// the batch's time limits ask (a result cut at the size limit is what was asked for too).
class ResultCheck
{
public:
    // The limits are read from `state` at each check; `sizeLimit` is the file size limit in bytes
    // at which the encoder stops writing (none when off, or when the whole video is fitted).
    ResultCheck(const BatchState &state, std::optional<qint64> sizeLimit);

    // Why the result at `workPath`, of which the encoder reported `written` seconds (-1 unknown),
    // is not usable for an input `inputLength` seconds long; empty when it is (`note` then says
    // what the user should know of it, if anything); nothing when only the written file's own
    // length can tell: the length it must have is then in `expected`.
    std::optional<QString> problem(const QString &workPath, double inputLength, qint64 written, double &expected,
                                   QString &note) const;
    // Why a result `written` seconds long is not the `expected` length; empty when it is.
    static QString lengthProblem(double written, double expected);

private:
    const BatchState &m_state;
    std::optional<qint64> m_sizeLimit;
};
