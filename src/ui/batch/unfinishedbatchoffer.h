#pragma once

#include "batch/batchjournal.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class QWidget;
class Dialogs;

// At start: a batch that the program did not finish (killed, crashed, power failure) is offered
// for continuing. A yes hands its record over, as the journal holds it after the question; a no,
// or a journal that cannot be read or continued, removes it. A question that the program's end
// (SIGTERM, SIGHUP) left unanswered removes nothing.
class UnfinishedBatchOffer
{
    Q_DECLARE_TR_FUNCTIONS(UnfinishedBatchOffer)

public:
    UnfinishedBatchOffer(Dialogs &dialogs, QWidget *parent) : m_dialogs(dialogs), m_parent(parent) {}

    std::optional<BatchRecord> ask(const QString &journalPath);

private:
    Dialogs &m_dialogs;
    QWidget *m_parent;
};
