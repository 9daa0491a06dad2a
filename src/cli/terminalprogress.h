#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QTextStream;

// The live block a batch shows on a terminal: one line per running file (its share done, the
// encoder's speed and the time it still needs) and a line for the whole batch, redrawn in place.
class TerminalProgress
{
public:
    // `width`: the terminal's columns; lines are cut to fewer columns, so that none wraps and the
    // block can be redrawn in place. File names are shown on one line, made safe to print.
    explicit TerminalProgress(QTextStream &out, int width = 80);

    void setFile(int fileNo, const QString &name, int percent, double speed, double elapsed, double left);
    void removeFile(int fileNo);
    void setBatch(int percent, const QString &times);

    // The block as it reads now.
    QStringList lines() const;
    // Replaces the block shown last with the current one.
    void draw();
    // Removes the block, leaving the cursor where it began; the next draw() starts afresh.
    void clear();

private:
    struct File
    {
        QString name;
        int percent = 0;
        double speed = -1;
        double elapsed = 0;
        double left = -1;
    };

    QTextStream &m_out;
    int m_width;
    QMap<int, File> m_files;
    QString m_batch;
    // What the terminal shows, m_shown lines of it.
    QStringList m_drawn;
    int m_shown = 0;
};
