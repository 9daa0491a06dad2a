#pragma once

#include <QCoreApplication>
#include <QString>

// The texts of one batch, chosen in the interface language when it starts. A row's outcome is
// worded apart, where it is shown (RowOutcome).
struct BatchTexts
{
    QString converting = QCoreApplication::translate("BatchDriver", "Converting");
    QString convertingPercent = QCoreApplication::translate("BatchDriver", "Converting %1 %");
    QString fileTimes = QCoreApplication::translate("BatchDriver", "%1 elapsed, %2 left");
    QString batchTimes = QCoreApplication::translate("BatchDriver", "%1 elapsed, %2 left of the batch");
    QString unknown = QCoreApplication::translate("BatchDriver", "?");
    QString pleaseWait = QCoreApplication::translate("BatchDriver", "Please wait...");
    QString abort = QCoreApplication::translate("BatchDriver", "Abort");
    QString close = QCoreApplication::translate("BatchDriver", "Close");
};
