<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_US">
<context>
    <name>TFormMain</name>
    <message>
        <source>Quorvex 1.1</source>
        <translation>Quorvex 1.1</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>Ready</source>
        <translation>Gotowy</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nr</translation>
    </message>
    <message>
        <source>Video File</source>
        <translation>Plik Video</translation>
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
    <name>ArgumentBuilder</name>
    <message>
        <source>Video bitrate: %1&#xd;&#xa;Bitrate must be a integer value!</source>
        <translation>Bitrate video musi być liczbą całkowitą!&#xd;&#xa;Podano: %1</translation>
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
        <source>Audio sampling frequency: %1&#xd;&#xa;Frequency must be a integer value!</source>
        <translation>Częstotliwość próbkowania dźwięku musi być liczbą całkowitą!&#xd;&#xa;Podano: %1</translation>
    </message>
</context>
<context>
    <name>CmdLinePreview</name>
    <message>
        <source>FFmpeg command-line parameters</source>
        <translation>Parametry, które zostaną przekazane do kodera FFmpeg</translation>
    </message>
</context>
</TS>
