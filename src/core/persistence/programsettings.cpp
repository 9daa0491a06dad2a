/*
 * Moves the program's settings to and from the section "MAIN" of an INI document, with a path
 * version around each direction. Loading checks list positions, the window's corner, the job count
 * and folders, and what fails falls back to a default or to the value already in force. Enums
 * other than the language travel as list positions, through storedChoice on the way out and a
 * matching converter on the way in. The caller's ProgramSettings supplies many starting values, so
 * it must be filled before loading.
 */
#include "persistence/programsettings.h"

#include "app/appparams.h"
#include "app/settingsmodel.h"
#include "app/valuelists.h"
#include "persistence/inifile.h"

#include <QFileInfo>


namespace {

const QString Main = QStringLiteral("MAIN");
const QString HiddenColumnsKey = QStringLiteral("lvHiddenColumns");

// Keys count from 1: index 0 is "lvColumn1" and index 8 is "lvColumn9".
QString columnKey(std::size_t index)
{
    return QStringLiteral("lvColumn%1").arg(index + 1);
}

} // namespace

void LoadSettingsFromIni(const IniFile &ini, ProgramSettings &s, const QRect &screen)
{
    s.language = ini.readString(Main, QStringLiteral("Language"), QStringLiteral("EN")) == QLatin1String("PL")
                     ? Language::Polish
                     : Language::English;

    // A relative name is taken from the current folder, as the original check did; anything that
    // names no file falls back to the plain name, which is then looked for beside the program and
    // on PATH.
    const QString exe = ini.readString(Main, QStringLiteral("ffmpeg"), s.FFmpegExe);
    s.FFmpegExe = QFileInfo(exe).isFile() ? exe : TAppParams().FFmpegExe;

    s.OutputFormat = outputFormat(
        choiceOrDefault(ini.readInteger(Main, QStringLiteral("OutputFormat"), storedChoice(s.OutputFormat)),
                        ValueLists::OutputFormatCount, storedChoice(ProgramSettings().OutputFormat)));

    // On a screen 1920 wide, -1920 to 1920 is kept and 2000 becomes 0. The top edge has no such
    // room on the negative side, where -1 already becomes 0.
    int left = ini.readInteger(Main, QStringLiteral("Left"), s.WindowBounds.left());
    if (left > screen.width() || left < -screen.width())
        left = 0;
    int top = ini.readInteger(Main, QStringLiteral("Top"), s.WindowBounds.top());
    if (top < 0 || top > screen.height())
        top = 0;
    const int width = ini.readInteger(Main, QStringLiteral("Width"), s.WindowBounds.width());
    const int height = ini.readInteger(Main, QStringLiteral("Height"), s.WindowBounds.height());
    s.WindowBounds = QRect(left, top, width, height);
    s.Maximized = ini.readBool(Main, QStringLiteral("Maximized"), s.Maximized);

    // Out of range gives 1, not the nearest bound: 65 becomes 1 rather than 64. 0 is in range and
    // stays, meaning as many as there are cores.
    const int jobs = ini.readInteger(Main, QStringLiteral("SimultaneousConversions"), s.SimultaneousConversions);
    s.SimultaneousConversions = jobs >= 0 && jobs <= MaxSimultaneousConversions ? jobs : 1;

    // A fresh object, so that an index naming no entry goes back to the built-in choice and not to
    // the one currently in s.
    const TOutputOptions defaults;
    s.Output.OutputExists = outputExistsRule(
        choiceOrDefault(ini.readInteger(Main, QStringLiteral("cbOutputExists"), storedChoice(s.Output.OutputExists)),
                        int(ValueLists::outputExistsList().size()), storedChoice(defaults.OutputExists)));
    s.Output.AfterConversion = afterConversionAction(choiceOrDefault(
        ini.readInteger(Main, QStringLiteral("cbAfterConversion"), storedChoice(s.Output.AfterConversion)),
        int(ValueLists::afterConversionList().size()), storedChoice(defaults.AfterConversion)));
    s.Output.EjectPsp = ini.readBool(Main, QStringLiteral("EjectPsp"), s.Output.EjectPsp);
    s.Output.OutIn = ini.readBool(Main, QStringLiteral("OutIn"), s.Output.OutIn);
    s.Output.OutDir = ini.readString(Main, QStringLiteral("OutDir"), s.Output.OutDir);

    for (std::size_t i = 0; i < s.ListColumns.size(); ++i)
        s.ListColumns[i] = ini.readInteger(Main, columnKey(i), s.ListColumns[i]);
    // A key present with no value means no column is hidden and empties the list; a missing key
    // leaves it as it was.
    if (ini.hasKey(Main, HiddenColumnsKey)) {
        s.HiddenListColumns.clear();
        const QStringList hidden =
            ini.readString(Main, HiddenColumnsKey, QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &text : hidden) {
            bool ok = false;
            const int column = text.trimmed().toInt(&ok);
            // With 9 columns, "2, 5,x,5,12" gives 2 and 5: x is not a number, the second 5 is a
            // duplicate, and 12 names no column.
            if (ok && column >= 0 && column < int(s.ListColumns.size()) && !s.HiddenListColumns.contains(column))
                s.HiddenListColumns.append(column);
        }
    }
    s.GridLines = ini.readBool(Main, QStringLiteral("GridLines"), s.GridLines);

    const QString lastDir = ini.readString(Main, QStringLiteral("LastDir"), s.LastDir);
    if (!lastDir.isEmpty() && QFileInfo(lastDir).isDir())
        s.LastDir = lastDir;

    s.BottomPanelVisible = ini.readBool(Main, QStringLiteral("BottomPanelVisible"), true);
}

bool LoadSettingsFromIni(const QString &path, ProgramSettings &settings, const QRect &screen)
{
    // Without this check a missing file would load as an empty document, and the keys with fixed
    // defaults would reset the language and show the bottom panel.
    if (!QFileInfo(path).isFile())
        return false;
    IniFile ini;
    ini.load(path);
    LoadSettingsFromIni(ini, settings, screen);
    return true;
}

void SaveSettingsToIni(const ProgramSettings &s, IniFile &ini)
{
    ini.writeString(Main, QStringLiteral("Language"),
                    s.language == Language::Polish ? QStringLiteral("PL") : QStringLiteral("EN"));
    ini.writeString(Main, QStringLiteral("ffmpeg"), s.FFmpegExe);
    ini.writeBool(Main, QStringLiteral("Maximized"), s.Maximized);
    // While maximised, the four lines from an earlier save stay in the document, and loading reads
    // them even when Maximized is on.
    if (!s.Maximized) {
        ini.writeInteger(Main, QStringLiteral("Left"), s.WindowBounds.left());
        ini.writeInteger(Main, QStringLiteral("Top"), s.WindowBounds.top());
        ini.writeInteger(Main, QStringLiteral("Width"), s.WindowBounds.width());
        ini.writeInteger(Main, QStringLiteral("Height"), s.WindowBounds.height());
    }
    ini.writeInteger(Main, QStringLiteral("OutputFormat"), storedChoice(s.OutputFormat));
    ini.writeBool(Main, QStringLiteral("BottomPanelVisible"), s.BottomPanelVisible);
    ini.writeInteger(Main, QStringLiteral("SimultaneousConversions"), s.SimultaneousConversions);
    ini.writeInteger(Main, QStringLiteral("cbOutputExists"), storedChoice(s.Output.OutputExists));
    ini.writeInteger(Main, QStringLiteral("cbAfterConversion"), storedChoice(s.Output.AfterConversion));
    ini.writeBool(Main, QStringLiteral("EjectPsp"), s.Output.EjectPsp);
    ini.writeBool(Main, QStringLiteral("OutIn"), s.Output.OutIn);
    ini.writeString(Main, QStringLiteral("OutDir"), s.Output.OutDir);
    for (std::size_t i = 0; i < s.ListColumns.size(); ++i)
        ini.writeInteger(Main, columnKey(i), s.ListColumns[i]);
    QStringList hidden;
    for (const int column : s.HiddenListColumns)
        hidden << QString::number(column);
    // Written even when empty, so that showing the last hidden column again replaces the old list
    // in the file. {2, 5} is stored as "2,5".
    ini.writeString(Main, HiddenColumnsKey, hidden.join(QLatin1Char(',')));
    ini.writeBool(Main, QStringLiteral("GridLines"), s.GridLines);
    ini.writeString(Main, QStringLiteral("LastDir"), s.LastDir);
}

bool SaveSettingsToIni(const ProgramSettings &settings, const QString &path, QString *error)
{
    IniFile ini;
    // Loading first keeps the lines that hold no setting. A missing file passes as an empty
    // document; an unreadable one stops here, so its content is not overwritten.
    if (!ini.load(path)) {
        if (error)
            *error = IniFile::unableToWriteText(path);
        return false;
    }
    SaveSettingsToIni(settings, ini);
    return ini.save(path, error);
}
