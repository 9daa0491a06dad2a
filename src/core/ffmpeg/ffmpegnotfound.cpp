/*
 * Looks the warning up in the installed translation first and fills in the web address for the
 * given language afterwards, so %1 must survive in every translated text.
 */
#include "ffmpeg/ffmpegnotfound.h"

#include "app/weblinks.h"

#include <QCoreApplication>

QString FFmpegNotFoundText(Language language)
{
    return QCoreApplication::translate("FFmpegNotFound",
                                       "Could not find FFmpeg encoder!\r\n\r\n"
                                       "Remember to extract all files from the original ZIP archive "
                                       "(Quorvex_Setup.zip). Especially all EXE files.\r\n\r\n"
                                       "You can download the latest version of Quorvex from %1.")
        .arg(WebLinks::makerHost(language));
}
