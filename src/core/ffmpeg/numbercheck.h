#pragma once

#include <QChar>
#include <QString>

// Checks for the numbers the user types. Both answer only "is this a number";
// callers keep the text as typed.

// Decimal separator of the user's regional settings (the system locale).
QChar systemDecimalSeparator();

// True for an optional run of leading blanks, an optional "+" or "-" and decimal digits
// whose value fits a signed 32-bit integer. Trailing blanks, separators, hexadecimal
// prefixes and any other character are refused.
bool IsIntStr(const QString &text);

// The same check, returning the value through `value` when the text is accepted.
bool IsIntStr(const QString &text, int &value);

// True for optional blanks, an optional sign, digits with at most one `decimalSeparator`,
// an optional exponent ("E" or "e", optional sign, digits) and optional blanks, with at
// least one digit before the exponent. The other decimal mark, thousands separators and a
// value too large for a double are refused.
bool IsFloatStr(const QString &text, QChar decimalSeparator);

// The same check, returning the value through `value` when the text is accepted.
bool IsFloatStr(const QString &text, QChar decimalSeparator, double &value);
