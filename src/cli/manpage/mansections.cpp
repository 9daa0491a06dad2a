// Writes what the manual page of quorvex or quorvex-cli adds to its --help, for help2man's
// --include: quorvex-man-sections PROGRAM FILE
#include "app/usage.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Both flags need exactly two arguments after the program's name, so a wrong count and an
    // unknown program name end in the same usage message.
    const bool window = args.size() == 3 && args.at(1) == Usage::programName(Usage::Program::Window);
    const bool cli = args.size() == 3 && args.at(1) == Usage::programName(Usage::Program::Cli);
    if (!window && !cli) {
        std::fputs("usage: quorvex-man-sections quorvex|quorvex-cli FILE\n", stderr);
        return 2;
    }
    QFile file(args.at(2));
    const QByteArray text = Usage::manPageSections(window ? Usage::Program::Window : Usage::Program::Cli).toUtf8();
    // The flush belongs to the check: QFile buffers writes, so a full disk may show only here.
    // Status 1 means the file could not be written, 2 bad usage.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
        std::fprintf(stderr, "quorvex-man-sections: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
