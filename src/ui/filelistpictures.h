#pragma once

#include "thumbnailmemory.h"

#include <QIcon>
#include <QObject>

#include <functional>

class FileListModel;
class FileListView;
class RowDetailsLoader;
struct RowDetails;

// Brings the list's rows their details and pictures: starts the background reading, tells it
// which rows the view shows, and gives the model the pictures (or an icon for sound only and
// for files that cannot be read).
class FileListPictures : public QObject
{
    Q_OBJECT

public:
    // `ffmpegPath` gives the encoder that makes missing pictures.
    FileListPictures(FileListModel &model, FileListView &view, std::function<QString()> ffmpegPath,
                     QObject *parent = nullptr);

    RowDetailsLoader &loader() { return *m_loader; }
    ThumbnailMemory &memory() { return m_memory; }

private:
    QVariant picture(const RowDetails &details);

    RowDetailsLoader *m_loader;
    ThumbnailMemory m_memory;
    const FileListView &m_view;
    // Drawn in the list's text colour, so that it shows on a dark list as on a light one.
    QIcon m_soundIcon;
    QRgb m_soundColor = 0;
    QIcon m_failedIcon;
};
