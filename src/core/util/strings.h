#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// 1-based position of the last occurrence of c in text; 0 when it does not occur.
int LastCharPos(const QString &text, QChar c);

// text without the blanks (U+0020) and control characters (U+0000..U+001F, U+007F..U+009F) at
// its ends; other Unicode spaces are kept.
QString Trim(const QString &text);

// text preceded by as many copies of fill as it takes to reach length; longer texts unchanged.
QString PadLeft(const QString &text, int length, QChar fill);

// Text from outside (a file name, the encoder's output) as one line that is safe to print on a
// terminal: every control character (C0, DEL, C1; line breaks and ESC among them) becomes \xHH,
// the line and paragraph separators \uHHHH, an undecodable file name byte (see decodeFileName)
// \xHH and any other lone surrogate \uHHHH. Nothing in it can move the cursor or start an escape
// sequence.
QString terminalSafeLine(QStringView text);

// Lines of text from outside, safe to print: each line as terminalSafeLine makes it, separated by
// "\n" where text had CR LF, LF or CR.
QString terminalSafeLines(QStringView text);

// "4:12" or "1:04:12" for a length in milliseconds, whole seconds rounded down.
QString elapsedText(qint64 ms);
// The same for seconds, rounded to the nearest second.
QString clockText(double seconds);
