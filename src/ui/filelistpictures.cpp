/*
 * Links the view, the background loader and the picture memory to the model. Rows that come into
 * view go to the loader, and the model asks picture() what to draw from a row's details. When the
 * memory has read a picture, the model refreshes and can ask again.
 */
#include "filelistpictures.h"

#include "filelistview.h"
#include "icons.h"

#include "model/filelistmodel.h"
#include "thumbs/rowdetailsloader.h"

#include <QStyle>

FileListPictures::FileListPictures(FileListModel &model, FileListView &view, std::function<QString()> ffmpegPath,
                                   QObject *parent)
    : QObject(parent)
    , m_loader(new RowDetailsLoader(model, std::move(ffmpegPath), this))
    , m_memory(FileListView::ThumbnailHeight)
    , m_view(view)
    , m_failedIcon(view.style()->standardIcon(QStyle::SP_MessageBoxWarning))
{
    // The lookup captures this, so the model may call it only while this object lives.
    model.setPictureLookup([this](const RowDetails &details) { return picture(details); });
    connect(&view, &FileListView::rowsShown, m_loader, &RowDetailsLoader::showRows);
    connect(&m_memory, &ThumbnailMemory::pictureRead, &model, &FileListModel::refreshPictures);
}

QVariant FileListPictures::picture(const RowDetails &details)
{
    if (details.Kind == RowDetails::State::Unreadable)
        return m_failedIcon;
    if (details.soundOnly()) {
        const QColor text = m_view.palette().color(QPalette::Text);
        // The icon is drawn again only when the text colour changes. The null test is needed for
        // the first call, since m_soundColor starts at 0, which is a colour value too.
        if (m_soundIcon.isNull() || text.rgba() != m_soundColor) {
            m_soundIcon = soundOnlyIcon(text);
            m_soundColor = text.rgba();
        }
        return m_soundIcon;
    }
    if (!details.PicturePath.isEmpty()) {
        const QImage image = m_memory.picture(details.PicturePath, details.PictureWritten);
        // A null image falls through to the last line, which shows the warning icon only if known
        // details carry a failure, and otherwise nothing.
        if (!image.isNull())
            return image;
    }
    return details.known() && !details.Failure.isEmpty() ? QVariant(m_failedIcon) : QVariant();
}
