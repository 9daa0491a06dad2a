#pragma once

#include <QCoreApplication>
#include <QString>

// The texts of one batch, chosen in the interface language when it starts. A row's outcome is
// one of them, and the list shows it as it is.
struct BatchTexts
{
    QString converting = QCoreApplication::translate("BatchDriver", "Converting");
    QString convertingPercent = QCoreApplication::translate("BatchDriver", "Converting %1 %");
    QString fileTimes = QCoreApplication::translate("BatchDriver", "%1 elapsed, %2 left");
    QString batchTimes = QCoreApplication::translate("BatchDriver", "%1 elapsed, %2 left of the batch");
    QString unknown = QCoreApplication::translate("BatchDriver", "?");
    QString done = QCoreApplication::translate("BatchDriver", "Done");
    QString renamed = QCoreApplication::translate("BatchDriver", "OK - Renamed");
    QString overwritten = QCoreApplication::translate("BatchDriver", "OK - Overwritten");
    QString skipped = QCoreApplication::translate("BatchDriver", "Skipped");
    QString error = QCoreApplication::translate("BatchDriver", "Error");
    QString aborted = QCoreApplication::translate("BatchDriver", "Aborted");
    QString pleaseWait = QCoreApplication::translate("BatchDriver", "Please wait...");
    QString abort = QCoreApplication::translate("BatchDriver", "Abort");
    QString close = QCoreApplication::translate("BatchDriver", "Close");
};
