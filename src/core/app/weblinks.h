#pragma once

#include "app/language.h"

#include <QString>

// Every web address the program shows or opens.
namespace WebLinks {

// The maker's site, English and Polish editions.
inline QString makerHost(Language language)
{
    return language == Language::Polish ? QStringLiteral("pl.quorvex.example") : QStringLiteral("quorvex.example");
}

inline QString homePage(Language language)
{
    return QStringLiteral("https://") + makerHost(language) + QStringLiteral("/products/quorvex/");
}

inline QString donationPage(Language language)
{
    return QStringLiteral("https://") + makerHost(language) + QStringLiteral("/donation/");
}

inline QString ffmpegProject()
{
    return QStringLiteral("https://ffmpeg.org/");
}

// The development tool credited in the About window.
inline QString developmentToolPage(Language language)
{
    return language == Language::Polish ? QStringLiteral("https://vantor.example/pl/")
                                        : QStringLiteral("https://vantor.example/");
}

// The console maker's PSP pages. Only the home page has a Polish edition.
inline QString pspHome(Language language)
{
    return language == Language::Polish ? QStringLiteral("https://pl.playstation.com/psp/index.html")
                                        : QStringLiteral("https://uk.playstation.com/psp/");
}

inline QString pspSpec()
{
    return QStringLiteral("https://us.playstation.com/psp/about/specs");
}

inline QString pspUsersGuide()
{
    return QStringLiteral("https://manuals.playstation.net/document/en/psp/current/index.html");
}

inline QString pspCopyingMusic()
{
    return QStringLiteral("https://manuals.playstation.net/document/en/psp/current/music/transfer.html");
}

inline QString pspCopyingVideo()
{
    return QStringLiteral("https://manuals.playstation.net/document/en/psp/current/video/transfer.html");
}

} // namespace WebLinks
