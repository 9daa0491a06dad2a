/*
 * Compares the message for a missing FFmpeg encoder word for word in English and in Polish, line
 * breaks included. FFmpegNotFoundText() gets the language as an argument, but the Polish test also
 * applies that language through a Translators object first.
 */
#include "app/translators.h"
#include "ffmpeg/ffmpegnotfound.h"

#include <QtTest>

class TestFFmpegNotFound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void english();
    void polish();
};

void TestFFmpegNotFound::english()
{
    QCOMPARE(FFmpegNotFoundText(Language::English),
             QStringLiteral("Could not find FFmpeg encoder!\r\n\r\n"
                            "Remember to extract all files from the original ZIP archive (Quorvex_Setup.zip). "
                            "Especially all EXE files.\r\n\r\n"
                            "You can download the latest version of Quorvex from quorvex.example."));
}

void TestFFmpegNotFound::polish()
{
    // Qt Test runs the slots in their declared order, so english() is done before this object
    // applies Polish. It stays alive until the comparison below is finished.
    Translators translators;
    translators.apply(Language::Polish);
    QCOMPARE(FFmpegNotFoundText(Language::Polish),
             QStringLiteral(u"Nie można odnaleźć kodera FFmpeg!\r\n\r\n"
                            u"Przed rozpoczęciem korzystania z programu Quorvex należy wypakować WSZYSTKIE pliki z "
                            u"dystrybucyjnego archiwum Quorvex_Setup.zip (a w szczególności wszystkie pliki EXE).\r\n\r\n"
                            u"Jeśli przez przypadek usunąłeś potrzebne pliki, możesz pobrać najnowszą wersję programu "
                            u"ze strony pl.quorvex.example."));
}

QTEST_GUILESS_MAIN(TestFFmpegNotFound)
#include "tst_ffmpegnotfound.moc"
