#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How an argument that could go bare is written.
enum class Quoting {
    WhereNeeded, // bare
    Always,      // quoted all the same, as file names in the scripts are
};

// An argument written for a POSIX shell so that it hands it over unchanged: bare when no
// character means anything to sh, in double quotes when nothing in it expands there (no "$",
// backquote, backslash or double quote; no "!", which an interactive bash expands), in single
// quotes otherwise, a single quote in it closed, escaped and reopened. With Quoting::Always
// always in single quotes.
QString shellArgument(const QString &argument, Quoting quoting = Quoting::WhereNeeded);
// The arguments joined by one blank, each as shellArgument writes it.
QString shellLine(const QStringList &arguments);

// An argument for a Windows batch file: bare when the command interpreter passes it on unchanged
// (or with Quoting::Always), else in double quotes; "%" doubled either way, since a batch file
// expands %NAME% even between quotes. Nothing when the interpreter cannot hold it (a double quote
// or a line break in it).
std::optional<QString> batchArgument(const QString &argument, Quoting quoting = Quoting::WhereNeeded);
