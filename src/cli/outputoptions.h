#pragma once

#include "settingsoptions.h"

#include "app/encodersettings.h"
#include "script/scriptwriter.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// What convert and script were told on the command line, besides the settings' own options.
struct BatchCommandLine
{
    SettingsOptions settings;
    TOutputOptions output;
    QString ffmpeg;
    QString scriptFile;
    // --force: replace a --to file that is not a script of ours.
    bool replaceScriptTarget = false;
    // Files converted at the same time (convert only); 0: one per core.
    int jobs = 1;
    std::optional<ScriptWriter::Kind> scriptKind; // --for; by the script's name when unset
    // The --list files in their order, and the files named on the command line.
    QStringList lists;
    QStringList files;
};

// The output options of convert and script; --to only for script.
class OutputOptions
{
public:
    explicit OutputOptions(bool script) : m_script(script) {}

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOption(m_outDir);
        parser.addOption(m_ifExists);
        parser.addOption(m_ffmpeg);
        parser.addOption(m_list);
        if (m_script) {
            parser.addOption(m_to);
            parser.addOption(m_for);
            parser.addOption(m_force);
        } else {
            parser.addOption(m_jobs);
        }
    }

    // Takes the output options into `line`. False with `error` for a refused value.
    bool read(const QCommandLineParser &parser, BatchCommandLine &line, QString &error) const;

private:
    bool m_script;
    QCommandLineOption m_outDir{QStringLiteral("out-dir"),
                                QStringLiteral("Write the output files into DIR instead of beside their inputs."),
                                QStringLiteral("DIR")};
    QCommandLineOption m_ifExists{QStringLiteral("if-exists"),
                                  QStringLiteral("What to do with an output file that exists already."),
                                  QStringLiteral("rename|overwrite|skip")};
    QCommandLineOption m_ffmpeg{QStringLiteral("ffmpeg"), QStringLiteral("The FFmpeg program to run."),
                                QStringLiteral("PATH")};
    QCommandLineOption m_list{QStringLiteral("list"),
                              QStringLiteral("Add the files of a saved file list (repeatable)."),
                              QStringLiteral("F.lst")};
    QCommandLineOption m_jobs{QStringLiteral("jobs"),
                              QStringLiteral("Convert N files at the same time; 0 for one per processor core (default 1)."),
                              QStringLiteral("N")};
    QCommandLineOption m_to{QStringLiteral("to"), QStringLiteral("The script to write: .bat for Windows, else a shell script."),
                            QStringLiteral("FILE.bat|FILE.sh")};
    QCommandLineOption m_for{QStringLiteral("for"),
                             QStringLiteral("The script's form: a Windows batch file, a shell script, or a shell script "
                                            "that runs the conversions through GNU parallel, on the machines listed "
                                            "in the sshlogin file named by $QUORVEX_HOSTS when set. By default the "
                                            "name of the --to file decides between bat and sh."),
                             QStringLiteral("bat|sh|parallel")};
    QCommandLineOption m_force{QStringLiteral("force"),
                               QStringLiteral("Replace the --to file even when it is not a script written by this "
                                              "program; never one of the files to convert.")};
};
