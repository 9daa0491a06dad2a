<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_US">
<context>
    <name>FileListModel</name>
    <message>
        <source>Audio tracks</source>
        <translation>Ścieżki audio</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Obraz</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Czas trwania</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Miniatura</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Oczekuje</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nr</translation>
    </message>
    <message>
        <source>Video File</source>
        <translation>Plik wideo</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Katalog</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Rozmiar</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>ValueLists</name>
    <message>
        <source>Copy to the PSP</source>
        <translation>Skopiuj do PSP</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Własne</translation>
    </message>
    <message>
        <source>FFmpeg&apos;s choice</source>
        <translation>Wybór FFmpeg</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>Zmień nazwę</translation>
    </message>
    <message>
        <source>Overwrite it</source>
        <translation>Nadpisz</translation>
    </message>
    <message>
        <source>Skip file</source>
        <translation>Pomiń plik</translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation>Nic nie rób</translation>
    </message>
    <message>
        <source>Close application</source>
        <translation>Zamknij program</translation>
    </message>
    <message>
        <source>Power off the computer</source>
        <translation>Wyłącz komputer</translation>
    </message>
</context>
<context>
    <name>RowArguments</name>
    <message>
        <source>a still picture, not a video</source>
        <translation>nieruchomy obraz, nie film</translation>
    </message>
    <message>
        <source>the size limit leaves %1 kbit/s for its %2 of picture; at least %3 kbit/s are needed</source>
        <translation>limit wielkości zostawia %1 kbit/s na %2 obrazu; potrzeba co najmniej %3 kbit/s</translation>
    </message>
    <message>
        <source>its length is unknown, so it cannot be fitted into the size limit</source>
        <translation>jego długość jest nieznana, więc nie można go zmieścić w limicie wielkości</translation>
    </message>
    <message>
        <source>no picture to convert</source>
        <translation>brak obrazu do konwersji</translation>
    </message>
</context>
<context>
    <name>ArgumentBuilder</name>
    <message>
        <source>Resolution: %1 x %2&#xd;&#xa;The PSP plays H.264 up to level 3.0, which is too small for this size at %3 frames/s, so %4 x %5 (the same shape) is used.</source>
        <translation>Rozdzielczość: %1 x %2&#xd;&#xa;PSP odtwarza H.264 do poziomu 3.0, który jest za mały dla tego rozmiaru przy %3 klatkach/s, więc zostanie użyty rozmiar %4 x %5 (o tych samych proporcjach).</translation>
    </message>
    <message>
        <source>Video bitrate: %1&#xd;&#xa;Bitrate must be an integer value!</source>
        <translation>Bitrate wideo musi być liczbą całkowitą!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Video FPS: %1&#xd;&#xa;FPS must be a float value!</source>
        <translation>FPS musi być liczbą rzeczywistą!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Audio bitrate: %1&#xd;&#xa;Bitrate must be a real number!</source>
        <translation>Bitrate audio musi być liczbą rzeczywistą!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Audio sampling frequency: %1&#xd;&#xa;Frequency must be an integer value!</source>
        <translation>Częstotliwość próbkowania dźwięku musi być liczbą całkowitą!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Video bitrate: %1&#xd;&#xa;Bitrate must be from %2 to %3 kbit/s!</source>
        <translation>Bitrate wideo musi wynosić od %2 do %3 kbit/s!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Video FPS: %1&#xd;&#xa;FPS must be from %2 to %3!</source>
        <translation>FPS musi wynosić od %2 do %3!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Audio bitrate: %1 kbit/s&#xd;&#xa;WMA needs at least %2 kbit/s, so %2 kbit/s is used.</source>
        <translation>Format WMA wymaga co najmniej %2 kbit/s, więc użyto %2 kbit/s.&#xd;&#xa;Wybrano: %1 kbit/s</translation>
    </message>
    <message>
        <source>File size limit: %1&#xd;&#xa;The limit must be from %2 KB to %3 MB!</source>
        <translation>Limit rozmiaru pliku musi wynosić od %2 KB do %3 MB!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Resolution: %1&#xd;&#xa;The entry must begin with a width and a height from %2 to %3, as in 480 x 272!</source>
        <translation>Wpis rozdzielczości musi zaczynać się od szerokości i wysokości od %2 do %3, np. 480 x 272!&#xd;&#xa;Podano: %1</translation>
    </message>
    <message>
        <source>Resolution: %1 x %2&#xd;&#xa;H.264 needs an even width and height!</source>
        <translation>H.264 wymaga parzystej szerokości i wysokości!&#xd;&#xa;Podano: %1 x %2</translation>
    </message>
</context>
<context>
    <name>CmdLinePreview</name>
    <message>
        <source>bitrate for the size limit</source>
        <translation>przepływność dla limitu wielkości</translation>
    </message>
    <message>
        <source>FFmpeg command-line parameters</source>
        <translation>Parametry, które zostaną przekazane do kodera FFmpeg</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Nie można zapisać do pliku %1</translation>
    </message>
</context>
<context>
    <name>FileLists</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Nie można otworzyć pliku &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Nie można utworzyć pliku &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot read file list &quot;%1&quot;: it is not a regular file.</source>
        <translation>Nie można wczytać listy plików &quot;%1&quot;: to nie jest zwykły plik.</translation>
    </message>
    <message>
        <source>Cannot read file list &quot;%1&quot;: it is larger than %2 MiB.</source>
        <translation>Nie można wczytać listy plików &quot;%1&quot;: jest większa niż %2 MiB.</translation>
    </message>
</context>
<context>
    <name>FileAdmission</name>
    <message>
        <source>file name is not valid UTF-8: %1</source>
        <translation>nazwa pliku nie jest poprawnym tekstem UTF-8: %1</translation>
    </message>
    <message>
        <source>no such file: %1</source>
        <translation>nie ma takiego pliku: %1</translation>
    </message>
    <message>
        <source>a folder, not a video file: %1</source>
        <translation>katalog, a nie plik wideo: %1</translation>
    </message>
    <message>
        <source>not a supported video file: %1</source>
        <translation>nieobsługiwany typ pliku: %1</translation>
    </message>
</context>
<context>
    <name>CliConvert</name>
    <message>
        <source>--to-psp: %1 PSPs found; name the mount point of one:
%2</source>
        <translation>--to-psp: znaleziono %1 PSP; podaj punkt montowania jednego z nich:
%2</translation>
    </message>
    <message>
        <source>--to-psp: no PSP found (a mounted FAT volume with a PSP folder at its root); connect it in USB mode, or name its mount point</source>
        <translation>--to-psp: nie znaleziono PSP (zamontowanego woluminu FAT z folderem PSP w katalogu głównym); podłącz je w trybie USB albo podaj jego punkt montowania</translation>
    </message>
    <message>
        <source>--to %1: it is one of the files to convert</source>
        <translation>--to %1: to jeden z plików do konwersji</translation>
    </message>
    <message>
        <source>--to %1: the file exists and is not a script written by this program; --force replaces it</source>
        <translation>--to %1: plik istnieje i nie jest skryptem zapisanym przez ten program; --force go zastępuje</translation>
    </message>
    <message>
        <source>stopped by %1; continue the batch with: quorvex-cli convert --resume</source>
        <translation>zatrzymano sygnałem %1; wznów konwersję poleceniem: quorvex-cli convert --resume</translation>
    </message>
    <message>
        <source>stopped by %1</source>
        <translation>zatrzymano sygnałem %1</translation>
    </message>
    <message>
        <source>no file left to convert</source>
        <translation>nie został żaden plik do konwersji</translation>
    </message>
    <message>
        <source>there is no unfinished batch to continue</source>
        <translation>nie ma niedokończonej serii do kontynuowania</translation>
    </message>
    <message>
        <source>the unfinished batch is still running in another program</source>
        <translation>niedokończona seria wciąż trwa w innym programie</translation>
    </message>
    <message>
        <source>the journal of the unfinished batch is damaged (%1); it is ignored</source>
        <translation>dziennik niedokończonej serii jest uszkodzony (%1); zostaje pominięty</translation>
    </message>
    <message>
        <source>the unfinished batch names a file type that is not accepted</source>
        <translation>niedokończona seria zawiera nieobsługiwany typ pliku</translation>
    </message>
    <message>
        <source>Continuing the unfinished batch: %1 of %2 done</source>
        <translation>Kontynuacja niedokończonej serii: gotowe %1 z %2</translation>
    </message>
    <message>
        <source>the unfinished batch cannot be continued: %1; it is ignored</source>
        <translation>niedokończonej serii nie można kontynuować: %1; zostaje pominięta</translation>
    </message>
    <message>
        <source>the unfinished batch has nothing left to do</source>
        <translation>w niedokończonej serii nie zostało nic do zrobienia</translation>
    </message>
    <message>
        <source>the unfinished batch copies to the PSP at %1, which is not there (%2); connect it and continue the batch again</source>
        <translation>niedokończona seria kopiuje do PSP w %1, którego nie ma (%2); podłącz je i wznów serię ponownie</translation>
    </message>
</context>
<context>
    <name>OutputMonitor</name>
    <message>
        <source>Seeking start position...</source>
        <translation>Wyszukiwanie pozycji startowej...</translation>
    </message>
    <message>
        <source>Converting file: %1 / %2  ::::  Complete: %3 %</source>
        <translation>Konwertowanie pliku: %1 / %2  ::::  Zakończono: %3 %</translation>
    </message>
    <message>
        <source>Converting file: %1 / %2  ::::  Speed: %3 frames/sec  ::::  Frame %4 / ~%5  ::::  Complete: %6 %</source>
        <translation>Konwertowanie pliku: %1 / %2  ::::  Szybkość: %3 klatek/sek  ::::  Klatka %4 / ~%5  ::::  Zakończono: %6 %</translation>
    </message>
    <message numerus="yes">
        <source>... (%n earlier lines not kept)</source>
        <translation>
            <numerusform>... (pominięto %n wcześniejszy wiersz)</numerusform>
            <numerusform>... (pominięto %n wcześniejsze wiersze)</numerusform>
            <numerusform>... (pominięto %n wcześniejszych wierszy)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ErrorLog</name>
    <message>
        <source>Errors</source>
        <translation>Błędy</translation>
    </message>
    <message>
        <source>Errors (%1)</source>
        <translation>Błędy (%1)</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Nie można utworzyć pliku &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Error # %1</source>
        <translation>Błąd nr %1</translation>
    </message>
    <message>
        <source>Date &amp; Time: </source>
        <translation>Data i godzina: </translation>
    </message>
    <message>
        <source>ExitCode: %1</source>
        <translation>Kod zakończenia: %1</translation>
    </message>
</context>
<context>
    <name>SizeText</name>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 bajt</numerusform>
            <numerusform>%1 bajty</numerusform>
            <numerusform>%1 bajtów</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScriptWriter</name>
    <message>
        <source>It is one of the files to convert.</source>
        <translation>To jeden z plików do konwersji.</translation>
    </message>
    <message>
        <source>A batch file cannot name this file: %1</source>
        <translation>Plik wsadowy nie może zawierać nazwy tego pliku: %1</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Nie można utworzyć pliku &quot;%1&quot;. %2</translation>
    </message>
</context>
<context>
    <name>ConsoleRunner</name>
    <message>
        <source>Cannot start %1: %2</source>
        <translation>Nie można uruchomić %1: %2</translation>
    </message>
    <message>
        <source>Quorvex's helper libexec/quorvex/encoder-watch is missing; install Quorvex again</source>
        <translation>Brak programu pomocniczego Quorvex libexec/quorvex/encoder-watch; zainstaluj Quorvex ponownie</translation>
    </message>
</context>
<context>
    <name>FFmpegNotFound</name>
    <message>
        <source>Could not find FFmpeg encoder!&#xd;&#xa;&#xd;&#xa;Remember to extract all files from the original ZIP archive (Quorvex_Setup.zip). Especially all EXE files.&#xd;&#xa;&#xd;&#xa;You can download the latest version of Quorvex from %1.</source>
        <translation>Nie można odnaleźć kodera FFmpeg!&#xd;&#xa;&#xd;&#xa;Przed rozpoczęciem korzystania z programu Quorvex należy wypakować WSZYSTKIE pliki z dystrybucyjnego archiwum Quorvex_Setup.zip (a w szczególności wszystkie pliki EXE).&#xd;&#xa;&#xd;&#xa;Jeśli przez przypadek usunąłeś potrzebne pliki, możesz pobrać najnowszą wersję programu ze strony %1.</translation>
    </message>
</context>
<context>
    <name>BatchSummary</name>
    <message>
        <source>Summary: %1, %2, %3, %4, %5 in %6</source>
        <translation>Podsumowanie: %1, %2, %3, %4, %5 w %6</translation>
    </message>
    <message numerus="yes">
        <source>%n not started</source>
        <translation>
            <numerusform>%n nierozpoczęty</numerusform>
            <numerusform>%n nierozpoczęte</numerusform>
            <numerusform>%n nierozpoczętych</numerusform>
        </translation>
    </message>
    <message>
        <source>Summary: %1, %2, %3, %4 in %5</source>
        <translation>Podsumowanie: %1, %2, %3, %4 w %5</translation>
    </message>
    <message numerus="yes">
        <source>%n done</source>
        <translation>
            <numerusform>%n gotowy</numerusform>
            <numerusform>%n gotowe</numerusform>
            <numerusform>%n gotowych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n nieudany</numerusform>
            <numerusform>%n nieudane</numerusform>
            <numerusform>%n nieudanych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n skipped</source>
        <translation>
            <numerusform>%n pominięty</numerusform>
            <numerusform>%n pominięte</numerusform>
            <numerusform>%n pominiętych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n aborted</source>
        <translation>
            <numerusform>%n przerwany</numerusform>
            <numerusform>%n przerwane</numerusform>
            <numerusform>%n przerwanych</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BatchDriver</name>
    <message>
        <source>These files cannot be fitted whole into the file size limit:</source>
        <translation>Tych plików nie można w całości zmieścić w limicie wielkości pliku:</translation>
    </message>
    <message>
        <source>The thumbnail %1 exists and was kept.</source>
        <translation>Miniatura %1 istnieje i została zachowana.</translation>
    </message>
    <message>
        <source>The thumbnail is %1, as its name was taken.</source>
        <translation>Miniatura to %1, ponieważ jej nazwa była zajęta.</translation>
    </message>
    <message>
        <source>%1 elapsed, %2 left</source>
        <translation>minęło %1, pozostało %2</translation>
    </message>
    <message>
        <source>%1 elapsed, %2 left of the batch</source>
        <translation>minęło %1, do końca zadania %2</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Converting %1 %</source>
        <translation>Konwertowanie %1 %</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Konwertowanie</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Zrobiono</translation>
    </message>
    <message>
        <source>OK - Renamed</source>
        <translation>OK - Zmieniono nazwę</translation>
    </message>
    <message>
        <source>OK - Overwritten</source>
        <translation>OK - Nadpisano</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Pominięto</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>Przerwano</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Proszę czekać...</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Przerwij</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>File size limit must be a number!</source>
        <translation>Limit wielkości pliku wynikowego musi być liczbą!</translation>
    </message>
    <message>
        <source>Couldn&apos;t create directory &quot;%1&quot; !</source>
        <translation>Nie można utworzyć katalogu &quot;%1&quot; !</translation>
    </message>
    <message>
        <source>%1 is not a regular file (a folder, a pipe or a device); it was not read.</source>
        <translation>%1 nie jest zwykłym plikiem (to folder, potok lub urządzenie); nie został odczytany.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 nie istnieje.</translation>
    </message>
    <message>
        <source>%1 is a folder; it cannot be overwritten.</source>
        <translation>%1 jest folderem; nie można go nadpisać.</translation>
    </message>
    <message>
        <source>Cannot write a file in the folder of %1: %2</source>
        <translation>Nie można zapisać pliku w folderze %1: %2</translation>
    </message>
    <message>
        <source>The encoder ended without error but wrote nothing.</source>
        <translation>Koder zakończył pracę bez błędu, ale niczego nie zapisał.</translation>
    </message>
    <message>
        <source>The start offset lies past the end of the input (%1).</source>
        <translation>Początek wycinka leży za końcem pliku wejściowego (%1).</translation>
    </message>
    <message>
        <source>The output is %1 long, expected %2.</source>
        <translation>Plik wynikowy trwa %1, oczekiwano %2.</translation>
    </message>
    <message>
        <source>cut at the size limit at %1 of %2</source>
        <translation>przycięto na limicie rozmiaru w %1 z %2</translation>
    </message>
    <message>
        <source>Cannot name the result %1: %2</source>
        <translation>Nie można nadać wynikowi nazwy %1: %2</translation>
    </message>
    <message>
        <source>The thumbnail %1 came out empty.</source>
        <translation>Miniatura %1 wyszła pusta.</translation>
    </message>
</context>
<context>
    <name>TFormOptions</name>
    <message>
        <source>No PSP found. Connect it in USB mode:
it appears as a memory stick with a PSP folder.</source>
        <translation>Nie znaleziono PSP. Podłącz je w trybie USB:
pojawi się jako karta pamięci z folderem PSP.</translation>
    </message>
    <message>
        <source>PSP memory stick</source>
        <translation>Karta pamięci PSP</translation>
    </message>
    <message>
        <source>Conversion</source>
        <translation>Konwersja</translation>
    </message>
    <message>
        <source>&amp;Simultaneous conversions:</source>
        <translation>&amp;Jednoczesne konwersje:</translation>
    </message>
    <message>
        <source>All cores</source>
        <translation>Wszystkie rdzenie</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opcje</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Skróty</translation>
    </message>
    <message>
        <source>On the &amp;Desktop</source>
        <translation>Skrót na Pulpi&amp;cie</translation>
    </message>
    <message>
        <source>In the &amp;applications menu</source>
        <translation>Skrót w &amp;menu aplikacji</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Język</translation>
    </message>
    <message>
        <source>Converts video files for the PSP</source>
        <translation>Konwertuje pliki wideo dla PSP</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Wersja %1</translation>
    </message>
    <message>
        <source>September 13, 2008</source>
        <translation>13 września 2008</translation>
    </message>
    <message>
        <source>DONATION</source>
        <translation>WSPARCIE</translation>
    </message>
    <message>
        <source>Free software under the GNU GPL, version 3 or later</source>
        <translation>Wolne oprogramowanie na licencji GNU GPL w wersji 3 lub późniejszej</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nie znaleziono</translation>
    </message>
</context>
<context>
    <name>TFormFileInfo</name>
    <message>
        <source>The streams as the encoder describes them</source>
        <translation>Strumienie tak, jak opisuje je koder</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>Szczegó&amp;ły</translation>
    </message>
    <message>
        <source>Video file properties</source>
        <translation>Właściwości pliku wideo</translation>
    </message>
    <message>
        <source>Audio track %1</source>
        <translation>Ścieżka dźwiękowa %1</translation>
    </message>
    <message>
        <source>Stream</source>
        <translation>Strumień</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Szczegóły</translation>
    </message>
    <message>
        <source>Audio &amp;&amp; video s&amp;treams :</source>
        <translation>&amp;Strumienie audio i wideo :</translation>
    </message>
    <message>
        <source>File name :</source>
        <translation>Nazwa pliku :</translation>
    </message>
    <message>
        <source>Directory :</source>
        <translation>Katalog :</translation>
    </message>
    <message>
        <source>File size :</source>
        <translation>Rozmiar :</translation>
    </message>
    <message>
        <source>Duration :</source>
        <translation>Czas :</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Za&amp;mknij</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Zapisz...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Pliki tekstowe (*.txt)</translation>
    </message>
    <message>
        <source>Stream %1</source>
        <translation>Strumień %1</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Wideo</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Napisy</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Dane</translation>
    </message>
    <message>
        <source>Attachment</source>
        <translation>Załącznik</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Could not open %1.
No program to open it was found.</source>
        <translation>Nie można otworzyć %1.
Nie znaleziono programu, który mógłby to otworzyć.</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Preview</source>
        <translation>Podgląd</translation>
    </message>
    <message>
        <source>&amp;Preview selected file...</source>
        <translation>&amp;Podgląd zaznaczonego pliku...</translation>
    </message>
    <message>
        <source>Eject the PSP after copying</source>
        <translation>Wysuń PSP po skopiowaniu</translation>
    </message>
    <message>
        <source>Remove s&amp;elected files from list</source>
        <translation>&amp;Usuń z listy wybrane pliki</translation>
    </message>
    <message>
        <source>A conversion is running. Stop it and quit?</source>
        <translation>Trwa konwersja. Przerwać ją i zakończyć program?</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Plik</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Widok</translation>
    </message>
    <message>
        <source>File &amp;list</source>
        <translation>&amp;Lista plików</translation>
    </message>
    <message>
        <source>&amp;Encoder</source>
        <translation>&amp;Koder</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>P&amp;omoc</translation>
    </message>
    <message>
        <source>&amp;PSP</source>
        <translation>P&amp;SP</translation>
    </message>
    <message>
        <source>&amp;Convert checked files</source>
        <translation>&amp;Konwertuj zaznaczone pliki</translation>
    </message>
    <message>
        <source>Some of the checked files have been converted already. Convert them again, or only the rest?</source>
        <translation>Niektóre z zaznaczonych plików zostały już przekonwertowane. Przekonwertować je ponownie czy tylko pozostałe?</translation>
    </message>
    <message>
        <source>Convert them again</source>
        <translation>Przekonwertuj je ponownie</translation>
    </message>
    <message>
        <source>Only the rest</source>
        <translation>Tylko pozostałe</translation>
    </message>
    <message>
        <source>&amp;Minimize to system tray</source>
        <translation>&amp;Minimalizuj do zasobnika</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Zamknij</translation>
    </message>
    <message>
        <source>&amp;Load encoder settings...</source>
        <translation>&amp;Wczytaj ustawienia kodera...</translation>
    </message>
    <message>
        <source>&amp;Save encoder settings...</source>
        <translation>&amp;Zapisz ustawienia kodera...</translation>
    </message>
    <message>
        <source>&amp;Add files to list...</source>
        <translation>&amp;Dodaj pliki do listy...</translation>
    </message>
    <message>
        <source>&amp;Remove checked files from list</source>
        <translation>Usuń z listy &amp;zaznaczone pliki</translation>
    </message>
    <message>
        <source>&amp;Load file list...</source>
        <translation>Wczytaj &amp;listę plików...</translation>
    </message>
    <message>
        <source>&amp;Save file list...</source>
        <translation>Zapi&amp;sz listę plików...</translation>
    </message>
    <message>
        <source>C&amp;heck all</source>
        <translation>Zaznacz wszys&amp;tko</translation>
    </message>
    <message>
        <source>&amp;Invert selection</source>
        <translation>Odwróć zaz&amp;naczenie</translation>
    </message>
    <message>
        <source>&amp;Home page</source>
        <translation>&amp;Strona programu</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;O programie...</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Opcje...</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Przeglądaj...</translation>
    </message>
    <message>
        <source>Save &amp;script...</source>
        <translation>Zapisz &amp;skrypt...</translation>
    </message>
    <message>
        <source>Default encoder settings</source>
        <translation>Domyślne ustawienia kodera</translation>
    </message>
    <message>
        <source>&amp;Default encoder settings</source>
        <translation>&amp;Domyślne ustawienia kodera</translation>
    </message>
    <message>
        <source>Show / hide &amp;error log</source>
        <translation>Pokaż / ukryj &amp;komunikaty błędów</translation>
    </message>
    <message>
        <source>Show / hide video &amp;file properties</source>
        <translation>Pokaż / ukryj &amp;właściwości pliku wideo</translation>
    </message>
    <message>
        <source>Show / hide &amp;bottom panel</source>
        <translation>Pokaż / ukryj &amp;panel z ustawieniami audio i wideo</translation>
    </message>
    <message>
        <source>Show &amp;progress window</source>
        <translation>Pokaż &amp;okno konwersji</translation>
    </message>
    <message>
        <source>&lt;- Load</source>
        <translation>&lt;- Wczytaj</translation>
    </message>
    <message>
        <source>PSP - &amp;Home page</source>
        <translation>PSP - &amp;Strona domowa</translation>
    </message>
    <message>
        <source>PSP - &amp;Technical specification</source>
        <translation>PSP - Specyfikacja &amp;techniczna (EN)</translation>
    </message>
    <message>
        <source>PSP &amp;User&apos;s Guide</source>
        <translation>&amp;Podręcznik Użytkownika PSP (EN)</translation>
    </message>
    <message>
        <source>How to copy &amp;music files to PSP?</source>
        <translation>Jak skopiować pliki &amp;muzyczne do PSP? (EN)</translation>
    </message>
    <message>
        <source>How to copy &amp;video files to PSP?</source>
        <translation>Jak skopiować pliki &amp;wideo do PSP? (EN)</translation>
    </message>
    <message>
        <source>FFmpeg &amp;command-line parameters...</source>
        <translation>&amp;Parametry przekazywane do kodera FFmpeg...</translation>
    </message>
    <message>
        <source>Explore...</source>
        <translation>Eksploruj...</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Dodaj pliki</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>CONVERT</source>
        <translation> KONWERTUJ </translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opcje</translation>
    </message>
    <message>
        <source>Home page</source>
        <comment>toolbar</comment>
        <translation>WWW</translation>
    </message>
    <message>
        <source>About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>If output file e&amp;xists :</source>
        <translation>Jeśli plik j&amp;uż istnieje :</translation>
    </message>
    <message>
        <source>After &amp;conversion :</source>
        <translation>Po ko&amp;nwersji :</translation>
    </message>
    <message>
        <source>Output directory</source>
        <translation>Katalog docelowy</translation>
    </message>
    <message>
        <source>Output director&amp;y = Input directory</source>
        <translation>K&amp;atalog docelowy = katalog źródłowy</translation>
    </message>
    <message>
        <source>P&amp;rofile :</source>
        <translation>Pro&amp;fil :</translation>
    </message>
    <message>
        <source>The last session settings</source>
        <translation>Ustawienia z ostatniej sesji programu</translation>
    </message>
    <message>
        <source>Encoder default settings</source>
        <translation>Domyślne ustawienia kodera</translation>
    </message>
    <message>
        <source>&amp;Open directory</source>
        <translation>&amp;Otwórz katalog</translation>
    </message>
    <message>
        <source>&amp;Minimize to tray</source>
        <translation>&amp;Minimalizuj do zasobnika</translation>
    </message>
    <message>
        <source>&amp;Show main window</source>
        <translation>&amp;Pokaż okno główne</translation>
    </message>
    <message>
        <source>Close application?</source>
        <translation>Czy chcesz zakończyć program?</translation>
    </message>
    <message>
        <source>All supported files</source>
        <translation>Wszystkie obsługiwane pliki</translation>
    </message>
    <message>
        <source>Mobile phone video (*.3gp, *.3gpp, *.3g2, *.3gp2)</source>
        <translation>Filmy z telefonów kom. (*.3gp, *.3gpp, *.3g2, *.3gp2)</translation>
    </message>
    <message>
        <source>File list (*.LST)|*.lst</source>
        <translation>Lista plików (*.LST)|*.lst</translation>
    </message>
    <message>
        <source>Ini files (*.INI)|*.ini</source>
        <translation>Pliki ini (*.INI)|*.ini</translation>
    </message>
    <message>
        <source>Batch files (*.BAT)|*.bat</source>
        <translation>Pliki wsadowe (*.BAT)|*.bat</translation>
    </message>
</context>
<context>
    <name>SettingsPanels</name>
    <message>
        <source>Fit the &amp;whole video into this size</source>
        <translation>Zmieść ca&amp;łe wideo w tym rozmiarze</translation>
    </message>
    <message>
        <source>Output file format / Video settings</source>
        <translation>Format wyjściowy / Ustawienia wideo</translation>
    </message>
    <message>
        <source>O&amp;utput format</source>
        <translation>Format wy&amp;jściowy</translation>
    </message>
    <message>
        <source>Video options</source>
        <translation>Ustawienia wideo</translation>
    </message>
    <message>
        <source>Audio settings</source>
        <translation>Ustawienia audio</translation>
    </message>
    <message>
        <source>Sampling fre&amp;q. :</source>
        <translation>Częs&amp;t. próbk. :</translation>
    </message>
    <message>
        <source>V&amp;olume :</source>
        <translation>&amp;Głośność :</translation>
    </message>
    <message>
        <source>&amp;Do not copy audio stream</source>
        <translation>Nie kopiuj strumienia audio</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Ustawienia zaawansowane</translation>
    </message>
    <message>
        <source>Resolutio&amp;n</source>
        <translation>&amp;Rozdzielczość</translation>
    </message>
    <message>
        <source>Fit to the PSP screen</source>
        <translation>Dopasuj do ekranu PSP</translation>
    </message>
    <message>
        <source>MP4 formats: the picture is made to fit the PSP screen (480 x 272) or the chosen size, keeping its shape, with black bars where needed</source>
        <translation>Formaty MP4: obraz zostaje dopasowany do ekranu PSP (480 x 272) lub do wybranego rozmiaru z zachowaniem proporcji, w razie potrzeby z czarnymi pasami</translation>
    </message>
    <message>
        <source>Audio trac&amp;k :</source>
        <translation>Ścieżka dźwiękowa :</translation>
    </message>
    <message>
        <source>Width :</source>
        <translation>Szerokość :</translation>
    </message>
    <message>
        <source>Height :</source>
        <translation>Wysokość :</translation>
    </message>
    <message>
        <source>Croppin&amp;g</source>
        <translation>Ob&amp;cinanie obrazu</translation>
    </message>
    <message>
        <source>Top :</source>
        <translation>Od góry :</translation>
    </message>
    <message>
        <source>Bottom :</source>
        <translation>Od dołu :</translation>
    </message>
    <message>
        <source>Left :</source>
        <translation>Z lewej :</translation>
    </message>
    <message>
        <source>Right :</source>
        <translation>Z prawej :</translation>
    </message>
    <message>
        <source>Output file si&amp;ze limit :</source>
        <translation>L&amp;imit wielkości pliku :</translation>
    </message>
    <message>
        <source>&amp;Time limits</source>
        <translation>Limit&amp;y czasowe</translation>
    </message>
    <message>
        <source>Duration :</source>
        <translation>Czas trwania :</translation>
    </message>
    <message>
        <source>Hours :</source>
        <translation>Godziny :</translation>
    </message>
    <message>
        <source>Min. :</source>
        <translation>Min. :</translation>
    </message>
    <message>
        <source>Sec. :</source>
        <translation>Sek. :</translation>
    </message>
    <message>
        <source>Start time offset :</source>
        <translation>Pozycja startowa :</translation>
    </message>
    <message>
        <source>Thu&amp;mbnails</source>
        <translation>&amp;Miniatury</translation>
    </message>
    <message>
        <source>Create thumbnail after conversion</source>
        <translation>Utwórz miniaturkę po zakończeniu konwersji</translation>
    </message>
    <message>
        <source>Frame position</source>
        <translation>Pozycja klatki :</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>sek</translation>
    </message>
    <message>
        <source>Original size</source>
        <translation>Rozmiar oryginalny</translation>
    </message>
    <message>
        <source>&amp;Additional FFmpeg command-line parameters :</source>
        <translation>&amp;Dodatkowe parametry linii poleceń kodera FFmpeg :</translation>
    </message>
</context>
<context>
    <name>TFormProgress</name>
    <message>
        <source>Batch :</source>
        <translation>Zadanie :</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Plik</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Postęp</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Szybkość</translation>
    </message>
    <message>
        <source>Time left</source>
        <translation>Pozostało</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Wynik</translation>
    </message>
    <message>
        <source>Output file</source>
        <translation>Plik docelowy</translation>
    </message>
    <message>
        <source>Open output &amp;folder</source>
        <translation>Otwórz &amp;folder docelowy</translation>
    </message>
    <message>
        <source>Files converting at once: %1</source>
        <translation>Konwertowane jednocześnie: %1</translation>
    </message>
    <message>
        <source>Conversion</source>
        <translation>Konwersja</translation>
    </message>
    <message>
        <source>&amp;Encoder output :</source>
        <translation>&amp;Wyjście kodera :</translation>
    </message>
    <message>
        <source>Status :</source>
        <translation>Status :</translation>
    </message>
    <message>
        <source>Input file :</source>
        <translation>Plik źródłowy :</translation>
    </message>
    <message>
        <source>Output file :</source>
        <translation>Plik docelowy :</translation>
    </message>
    <message>
        <source>Progress :</source>
        <translation>Postęp :</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Przerwij</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
</context>
<context>
    <name>TFormErrors</name>
    <message>
        <source>&amp;Close</source>
        <translation>Za&amp;mknij</translation>
    </message>
    <message>
        <source>&amp;Save log...</source>
        <translation>&amp;Zapisz log...</translation>
    </message>
    <message>
        <source>C&amp;lear log</source>
        <translation>&amp;Wyczyść log</translation>
    </message>
    <message>
        <source>Log file (*.LOG)|*.log</source>
        <translation>Pliki LOG|*.log</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Shell scripts (*.sh)|*.sh</source>
        <translation>Skrypty powłoki (*.sh)|*.sh</translation>
    </message>
    <message>
        <source>These files were not added to the list:</source>
        <translation>Tych plików nie dodano do listy:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... i jeszcze %1</translation>
    </message>
</context>
<context>
    <name>SettingsPanels</name>
    <message>
        <source>B&amp;itrate :</source>
        <translation>&amp;Bitrate :</translation>
    </message>
    <message>
        <source>&amp;Bitrate :</source>
        <translation>Bitrat&amp;e :</translation>
    </message>
    <message>
        <source>kbit/s</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>FPS :</source>
        <translation>FPS :</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Format :</source>
        <translation>Format :</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>INFO</source>
        <translation>INFO</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>TFormFileInfo</name>
    <message>
        <source>FPS :</source>
        <translation>FPS :</translation>
    </message>
</context>
<context>
    <name>TFormOptions</name>
    <message>
        <source>&amp;English</source>
        <translation>&amp;English</translation>
    </message>
    <message>
        <source>&amp;Polski</source>
        <translation>&amp;Polski</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>The Quorvex developers</source>
        <translation>Twórcy programu Quorvex</translation>
    </message>
    <message>
        <source>Created with </source>
        <translation>Utworzono przy użyciu </translation>
    </message>
</context>
<context>
    <name>BatchJournal</name>
    <message>
        <source>%1 is a symbolic link</source>
        <translation>%1 jest dowiązaniem symbolicznym</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 nie jest zwykłym plikiem</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MB</source>
        <translation>%1 jest większy niż %2 MB</translation>
    </message>
    <message>
        <source>a row line is damaged</source>
        <translation>wiersz pozycji jest uszkodzony</translation>
    </message>
    <message>
        <source>%1 was replaced while it was written</source>
        <translation>%1 został podmieniony podczas zapisu</translation>
    </message>
    <message>
        <source>The journal of this batch cannot be written (%1). The batch goes on, but if it is interrupted it cannot be continued where it stopped.</source>
        <translation>Nie można zapisać dziennika tej konwersji (%1). Konwersja trwa dalej, ale jeśli zostanie przerwana, nie będzie można jej wznowić od miejsca przerwania.</translation>
    </message>
    <message>
        <source>unknown version</source>
        <translation>nieznana wersja</translation>
    </message>
    <message>
        <source>incomplete</source>
        <translation>niekompletny</translation>
    </message>
    <message>
        <source>a row is incomplete</source>
        <translation>niekompletny wiersz</translation>
    </message>
    <message>
        <source>a converted row is incomplete</source>
        <translation>niekompletny wiersz przekonwertowanego pliku</translation>
    </message>
    <message>
        <source>it names %1 relative to the folder it was started from, which it does not record</source>
        <translation>podaje %1 względem folderu, w którym ją uruchomiono, a tego folderu nie zapisuje</translation>
    </message>
</context>
<context>
    <name>UnfinishedBatchOffer</name>
    <message>
        <source>The journal of an unfinished batch is damaged (%1); it is ignored.</source>
        <translation>Dziennik niedokończonej serii jest uszkodzony (%1); zostaje pominięty.</translation>
    </message>
    <message>
        <source>Continue the unfinished batch? %1 of %2 done</source>
        <translation>Kontynuować niedokończoną serię? Gotowe %1 z %2</translation>
    </message>
    <message>
        <source>The unfinished batch cannot be continued: %1. It is ignored.</source>
        <translation>Niedokończonej serii nie można kontynuować: %1. Zostaje pominięta.</translation>
    </message>
    <message>
        <source>The unfinished batch was finished by another run meanwhile.</source>
        <translation>Niedokończona seria została w międzyczasie dokończona przez inne uruchomienie programu.</translation>
    </message>
    <message>
        <source>The unfinished batch is being continued by another run.</source>
        <translation>Niedokończoną serię kontynuuje teraz inne uruchomienie programu.</translation>
    </message>
</context>
<context>
    <name>SleepInhibitor</name>
    <message>
        <source>Quorvex is converting videos</source>
        <translation>Quorvex konwertuje filmy</translation>
    </message>
</context>
<context>
    <name>BatchController</name>
    <message>
        <source>Several PSPs are connected. Copy to:</source>
        <translation>Podłączono kilka PSP. Skopiuj do:</translation>
    </message>
    <message>
        <source>No PSP found. Connect it in USB mode (it appears as a memory stick with a PSP folder), or choose another action after conversion.</source>
        <translation>Nie znaleziono PSP. Podłącz je w trybie USB (pojawi się jako karta pamięci z folderem PSP) albo wybierz inne działanie po konwersji.</translation>
    </message>
    <message>
        <source>The unfinished batch copies to the PSP at %1, which is not connected. Connect it in USB mode and start Quorvex again to continue the batch.</source>
        <translation>Niedokończona seria kopiuje do PSP w %1, które nie jest podłączone. Podłącz je w trybie USB i uruchom Quorvex ponownie, aby kontynuować serię.</translation>
    </message>
    <message>
        <source>Quorvex: converting %1 %
%2</source>
        <translation>Quorvex: konwertowanie %1 %
%2</translation>
    </message>
</context>
<context>
    <name>WorkFile</name>
    <message>
        <source>The name %1 is %2 bytes long; a file name may have at most %3.</source>
        <translation>Nazwa %1 ma %2 bajtów; nazwa pliku może mieć najwyżej %3.</translation>
    </message>
    <message>
        <source>The extension of %1 is too long for a work file beside it.</source>
        <translation>Rozszerzenie %1 jest za długie, by obok utworzyć plik roboczy.</translation>
    </message>
</context>
<context>
    <name>PspSpace</name>
    <message>
        <source>The converted files will not fit on the PSP (%1): they need about %2 MB, the memory stick has %3 MB free.</source>
        <translation>Przekonwertowane pliki nie zmieszczą się na PSP (%1): potrzebują około %2 MB, a na karcie pamięci jest wolnych %3 MB.</translation>
    </message>
</context>
<context>
    <name>PspStick</name>
    <message>
        <source>%1 has no PSP folder at its root.</source>
        <translation>%1 nie ma folderu PSP w katalogu głównym.</translation>
    </message>
    <message>
        <source>%1 is mounted read-only.</source>
        <translation>%1 jest zamontowany tylko do odczytu.</translation>
    </message>
    <message>
        <source>%1 is not a FAT volume.</source>
        <translation>%1 nie jest woluminem FAT.</translation>
    </message>
    <message>
        <source>%1 is not where a volume is mounted.</source>
        <translation>%1 nie jest punktem montowania woluminu.</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 nie jest folderem.</translation>
    </message>
    <message>
        <source>%1 (%2), %3 MB free</source>
        <translation>%1 (%2), wolne %3 MB</translation>
    </message>
</context>
<context>
    <name>PspCopier</name>
    <message>
        <source>the copy was stopped</source>
        <translation>kopiowanie zostało zatrzymane</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Nie można zapisać %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Nie można odczytać %1: %2</translation>
    </message>
    <message>
        <source>%1 was taken meanwhile.</source>
        <translation>%1 został w międzyczasie zajęty.</translation>
    </message>
    <message>
        <source>%1 is a folder; it cannot be overwritten.</source>
        <translation>%1 jest folderem; nie można go zastąpić.</translation>
    </message>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Nie można utworzyć folderu %1.</translation>
    </message>
</context>
<context>
    <name>PspCopyStep</name>
    <message>
        <source>The PSP was not ejected: %1</source>
        <translation>PSP nie zostało wysunięte: %1</translation>
    </message>
    <message>
        <source>The PSP was ejected; it can be unplugged.</source>
        <translation>PSP zostało wysunięte; można je odłączyć.</translation>
    </message>
    <message>
        <source>The PSP was unmounted; it can be unplugged.</source>
        <translation>PSP zostało odmontowane; można je odłączyć.</translation>
    </message>
    <message>
        <source>Ejecting the PSP...</source>
        <translation>Wysuwanie PSP...</translation>
    </message>
    <message>
        <source>Some files were not copied to the PSP.</source>
        <translation>Niektórych plików nie skopiowano do PSP.</translation>
    </message>
    <message>
        <source>Copied to the PSP.</source>
        <translation>Skopiowano do PSP.</translation>
    </message>
    <message>
        <source>Copying to the PSP: %1 (%2 %)</source>
        <translation>Kopiowanie do PSP: %1 (%2 %)</translation>
    </message>
    <message>
        <source>Copying to the PSP...</source>
        <translation>Kopiowanie do PSP...</translation>
    </message>
    <message>
        <source>Not copied to the PSP: %1 (%2)</source>
        <translation>Nie skopiowano do PSP: %1 (%2)</translation>
    </message>
    <message>
        <source>Thumbnail copied to the PSP: %1 -&gt; %2</source>
        <translation>Skopiowano miniaturę do PSP: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>Thumbnail not copied to the PSP: %1 (%2)</source>
        <translation>Nie skopiowano miniatury do PSP: %1 (%2)</translation>
    </message>
    <message>
        <source>Not copied to the PSP, the copy was stopped: %1</source>
        <translation>Nie skopiowano do PSP, kopiowanie zostało zatrzymane: %1</translation>
    </message>
    <message>
        <source>Not copied to the PSP, the name is taken there: %1</source>
        <translation>Nie skopiowano do PSP, nazwa jest tam zajęta: %1</translation>
    </message>
    <message>
        <source>Copied to the PSP over the file there: %1 -&gt; %2</source>
        <translation>Skopiowano do PSP w miejsce istniejącego pliku: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>Copied to the PSP under a new name: %1 -&gt; %2</source>
        <translation>Skopiowano do PSP pod nową nazwą: %1 -&gt; %2</translation>
    </message>
    <message>
        <source>Copied to the PSP: %1 -&gt; %2</source>
        <translation>Skopiowano do PSP: %1 -&gt; %2</translation>
    </message>
</context>
<context>
    <name>UDisksSticks</name>
    <message>
        <source>udisks2 could not unmount the PSP, so it stays mounted: %1</source>
        <translation>udisks2 nie mógł odmontować PSP, więc pozostaje ono zamontowane: %1</translation>
    </message>
    <message>
        <source>The PSP is unmounted and can be unplugged, but udisks2 could not eject it: %1</source>
        <translation>PSP jest odmontowane i można je odłączyć, ale udisks2 nie mógł go wysunąć: %1</translation>
    </message>
    <message>
        <source>udisks2 does not know the volume at %1, so it stays mounted.</source>
        <translation>udisks2 nie zna woluminu %1, więc pozostaje on zamontowany.</translation>
    </message>
    <message>
        <source>udisks2 is not available, so the PSP stays mounted; unmount it before you unplug it.</source>
        <translation>udisks2 jest niedostępny, więc PSP pozostaje zamontowane; odmontuj je przed odłączeniem.</translation>
    </message>
</context>
<context>
    <name>FileListView</name>
    <message>
        <source>Drop videos here, or press Add files</source>
        <translation>Upuść tu filmy albo naciśnij Dodaj pliki</translation>
    </message>
</context>
<context>
    <name>StreamText</name>
    <message numerus="yes">
        <source>%n channels</source>
        <translation>
            <numerusform>%n kanał</numerusform>
            <numerusform>%n kanały</numerusform>
            <numerusform>%n kanałów</numerusform>
        </translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>koreański</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>chiński</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>japoński</translation>
    </message>
    <message>
        <source>Czech</source>
        <translation>czeski</translation>
    </message>
    <message>
        <source>Ukrainian</source>
        <translation>ukraiński</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>rosyjski</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>portugalski</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>włoski</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>hiszpański</translation>
    </message>
    <message>
        <source>French</source>
        <translation>francuski</translation>
    </message>
    <message>
        <source>German</source>
        <translation>niemiecki</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>polski</translation>
    </message>
    <message>
        <source>English</source>
        <translation>angielski</translation>
    </message>
    <message>
        <source>Cover picture</source>
        <translation>Okładka</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Dane</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Napisy</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Dźwięk</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Wideo</translation>
    </message>
    <message>
        <source>%1 kbit/s</source>
        <translation>%1 kbit/s</translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <source>%1-bit</source>
        <translation>%1-bitowe</translation>
    </message>
    <message>
        <source>%1 fps</source>
        <translation>%1 kl./s</translation>
    </message>
    <message>
        <source>stereo</source>
        <translation>stereo</translation>
    </message>
    <message>
        <source>mono</source>
        <translation>mono</translation>
    </message>
    <message>
        <source>unknown codec</source>
        <translation>nieznany kodek</translation>
    </message>
</context>
<context>
    <name>MediaProbe</name>
    <message>
        <source>The media probe needs %1 (FFmpeg's libraries); install it to read video details.</source>
        <translation>Odczyt informacji o plikach wymaga pakietu %1 (biblioteki FFmpeg); zainstaluj go, aby zobaczyć szczegóły wideo.</translation>
    </message>
</context>
<context>
    <name>CliSample</name>
    <message>
        <source>The whole file would be about %1.</source>
        <translation>Cały plik miałby około %1.</translation>
    </message>
    <message>
        <source>%1, %2 kbit/s, picture %3</source>
        <translation>%1, %2 kbit/s, obraz %3</translation>
    </message>
    <message>
        <source>%1: %2 from %3 of %4</source>
        <translation>%1: %2 od %3 z %4</translation>
    </message>
    <message>
        <source>the sample could not be made (FFmpeg ended with %1)</source>
        <translation>nie udało się utworzyć próbki (FFmpeg zakończył się kodem %1)</translation>
    </message>
    <message>
        <source>stopped; nothing was written</source>
        <translation>zatrzymano; nic nie zostało zapisane</translation>
    </message>
</context>
<context>
    <name>TFormPreview</name>
    <message>
        <source>unknown (the length of the source is not known)</source>
        <translation>nieznany (długość źródła jest nieznana)</translation>
    </message>
    <message>
        <source>about %1</source>
        <translation>około %1</translation>
    </message>
    <message>
        <source>%1 kbit/s</source>
        <translation>%1 kbit/s</translation>
    </message>
    <message>
        <source>No picture</source>
        <translation>Brak obrazu</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Trwa praca...</translation>
    </message>
    <message>
        <source>Aborted.</source>
        <translation>Przerwano.</translation>
    </message>
    <message>
        <source>%1 from %2 of %3, converted with the current settings.</source>
        <translation>%1 od %2 pliku %3, przekonwertowane z bieżącymi ustawieniami.</translation>
    </message>
    <message>
        <source>Measuring the result...</source>
        <translation>Pomiar wyniku...</translation>
    </message>
    <message>
        <source>Taking a frame of the source and of the result...</source>
        <translation>Pobieranie klatki źródła i wyniku...</translation>
    </message>
    <message>
        <source>Converting %1 from %2 of %3 with the current settings...</source>
        <translation>Konwersja %1 od %2 pliku %3 z bieżącymi ustawieniami...</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>Odczyt %1...</translation>
    </message>
    <message>
        <source>Preview: %1</source>
        <translation>Podgląd: %1</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Za&amp;mknij</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Przerwij</translation>
    </message>
    <message>
        <source>&amp;Open in player</source>
        <translation>&amp;Otwórz w odtwarzaczu</translation>
    </message>
    <message>
        <source>Whole file:</source>
        <translation>Cały plik:</translation>
    </message>
    <message>
        <source>Picture:</source>
        <translation>Obraz:</translation>
    </message>
    <message>
        <source>Bitrate:</source>
        <translation>Przepływność:</translation>
    </message>
    <message>
        <source>Sample size:</source>
        <translation>Rozmiar próbki:</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Wynik</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Źródło</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Podgląd</translation>
    </message>
</context>
<context>
    <name>SamplePreview</name>
    <message>
        <source>The result could not be kept in %1.</source>
        <translation>Nie można zachować wyniku w %1.</translation>
    </message>
    <message>
        <source>FFmpeg could not take a picture (it ended with %1).</source>
        <translation>FFmpeg nie pobrał klatki (zakończył z kodem %1).</translation>
    </message>
    <message>
        <source>FFmpeg could not convert the sample (it ended with %1).</source>
        <translation>FFmpeg nie przekonwertował próbki (zakończył z kodem %1).</translation>
    </message>
    <message>
        <source>FFmpeg could not be started: %1</source>
        <translation>Nie można uruchomić FFmpeg: %1</translation>
    </message>
    <message>
        <source>The chosen format holds sound only: there is no picture to compare.</source>
        <translation>Wybrany format zawiera tylko dźwięk: nie ma obrazu do porównania.</translation>
    </message>
    <message>
        <source>%1 has no moving picture to preview.</source>
        <translation>%1 nie ma ruchomego obrazu do podglądu.</translation>
    </message>
    <message>
        <source>%1 could not be read: it is no video file that FFmpeg understands.</source>
        <translation>Nie można odczytać %1: to nie jest plik wideo zrozumiały dla FFmpeg.</translation>
    </message>
    <message>
        <source>No temporary folder could be made in %1: %2</source>
        <translation>Nie można utworzyć folderu tymczasowego w %1: %2</translation>
    </message>
</context>
<context>
    <name>RowDetails</name>
    <message>
        <source>FFmpeg finds no picture or sound in this file.</source>
        <translation>FFmpeg nie znajduje w tym pliku obrazu ani dźwięku.</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>sound only</source>
        <translation>tylko dźwięk</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>nie można odczytać</translation>
    </message>
</context>
<context>
    <name>ThumbnailStore</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Nie można utworzyć folderu %1.</translation>
    </message>
    <message>
        <source>FFmpeg's picture is no PNG file.</source>
        <translation>Obraz od FFmpeg nie jest plikiem PNG.</translation>
    </message>
    <message>
        <source>The file's time of change cannot be read.</source>
        <translation>Nie można odczytać czasu modyfikacji pliku.</translation>
    </message>
</context>
<context>
    <name>FrameGrab</name>
    <message>
        <source>FFmpeg made no picture.</source>
        <translation>FFmpeg nie utworzył obrazu.</translation>
    </message>
</context>
</TS>
