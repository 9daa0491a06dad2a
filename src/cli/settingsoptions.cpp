/*
 * Builds the encoder settings in layers: the --profile file is loaded into an IniFile in memory,
 * the --set assignments are written over it, and LoadProfile() turns the result into the settings
 * record. This gives --set the last word wherever it stands on the command line. A refused value
 * ends read() before `settings` is touched, though `language` may already have changed.
 * StreamMessageSink is independent of this and prints messages for the terminal, counting the
 * warnings.
 */
#include "settingsoptions.h"

#include "app/appparams.h"
#include "app/usage.h"
#include "app/valuelists.h"
#include "ffmpeg/numbercheck.h"
#include "persistence/inifile.h"
#include "persistence/profiles.h"
#include "util/strings.h"

#include <QFileInfo>

namespace {

// A choice key takes only the position of an entry of its list.
bool isValidChoice(const QString &section, const QString &key, const QString &value, int resolutionCount,
                   QString &error)
{
    // Looks for the key among the choice keys, ignoring case. A key that is not in that list
    // passes unchecked with true. With a count of 5, "4" is accepted, while "5", "-1" and "abc"
    // are refused.
    for (const ProfileChoice &choice : profileChoices(resolutionCount)) {
        if (section.compare(choice.section, Qt::CaseInsensitive) != 0
            || key.compare(choice.key, Qt::CaseInsensitive) != 0)
            continue;
        int index = -1;
        if (IsIntStr(value.trimmed(), index) && index >= 0 && index < choice.count)
            return true;
        error = QStringLiteral("%1/%2: %3 is not a valid choice (0..%4)")
                    .arg(section, key, value)
                    .arg(choice.count - 1);
        return false;
    }
    return true;
}

bool applySet(IniFile &ini, const QString &assignment, int resolutionCount, QString &error)
{
    // Splits at the first slash and the first equals sign after it, so the value may contain both
    // characters. "A/b=c=d" has slash 1 and equals 3, which gives section "A", key "b" and value
    // "c=d".
    const qsizetype slash = assignment.indexOf(QLatin1Char('/'));
    const qsizetype equals = assignment.indexOf(QLatin1Char('='), slash + 1);
    // Refuses a missing slash, an empty section, a missing equals sign and an empty key as in
    // "A/=x". An empty value is allowed.
    if (slash <= 0 || equals < 0 || equals == slash + 1) {
        error = QStringLiteral("--set expects SECTION/Key=VALUE, got '%1'").arg(assignment);
        return false;
    }
    const QString section = assignment.left(slash);
    const QString key = assignment.mid(slash + 1, equals - slash - 1);
    if (!Usage::isProfileKey(section, key)) {
        error = QStringLiteral("--set: '%1/%2' is not a profile key").arg(section, key);
        return false;
    }
    const QString value = assignment.mid(equals + 1);
    if (!isValidChoice(section, key, value, resolutionCount, error))
        return false;
    ini.writeString(section, key, value);
    return true;
}

} // namespace

SettingsOptions::SettingsOptions()
    : m_profile(QStringLiteral("profile"), QStringLiteral("Load an encoder profile over the defaults."),
                QStringLiteral("FILE")),
      m_set(QStringLiteral("set"),
            QStringLiteral("Set one profile key (repeatable, applied after --profile)."),
            QStringLiteral("SECTION/Key=VALUE")),
      m_lang(QStringLiteral("lang"), QStringLiteral("Language of messages: en or pl."), QStringLiteral("en|pl"))
{
}

void SettingsOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOption(m_profile);
    parser.addOption(m_set);
    parser.addOption(m_lang);
}

bool SettingsOptions::read(const QCommandLineParser &parser, QString &error)
{
    const QStringList profiles = parser.values(m_profile);
    if (profiles.size() > 1) {
        error = QStringLiteral("--profile may be given once");
        return false;
    }
    // Every --lang is checked and the last one wins; without any, `language` keeps its value.
    for (const QString &value : parser.values(m_lang)) {
        if (value == QLatin1String("en")) {
            language = Language::English;
        } else if (value == QLatin1String("pl")) {
            language = Language::Polish;
        } else {
            error = QStringLiteral("--lang expects en or pl, got '%1'").arg(value);
            return false;
        }
    }

    IniFile ini;
    if (!profiles.isEmpty()) {
        const QString &profile = profiles.first();
        // Tested before loading so that a missing file, or a directory, gets its own message.
        if (!QFileInfo(profile).isFile()) {
            error = QStringLiteral("--profile: no profile file '%1'").arg(profile);
            return false;
        }
        if (!ini.load(profile)) {
            error = QStringLiteral("--profile: cannot read '%1'").arg(profile);
            return false;
        }
    }
    // Fetched once, so the --set checks and LoadProfile() work with the same count even if the
    // resolutions file changes meanwhile.
    const int resolutionCount = int(cliResolutionList().size());
    for (const QString &assignment : parser.values(m_set)) {
        if (!applySet(ini, assignment, resolutionCount, error))
            return false;
    }
    // Starts again from a default record, so nothing from an earlier read() survives.
    settings = TEncoderSettings();
    LoadProfile(ini, settings, resolutionCount);
    return true;
}

QStringList cliResolutionList()
{
    // The file is looked up anew on each call, and create() also makes the data folder if it does
    // not exist yet.
    return ValueLists::LoadResolutionList(TAppParams::create().ResolutionsFile);
}

void StreamMessageSink::warning(const QString &text)
{
    note(text);
    ++m_count;
}

void StreamMessageSink::note(const QString &text)
{
    m_stream << terminalSafeLines(text) << Qt::endl;
}
