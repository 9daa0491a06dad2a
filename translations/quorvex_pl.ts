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
</TS>
