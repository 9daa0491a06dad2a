/*
 * Takes a preview from the list's first selected row to an open window: it finds ffmpeg, builds
 * the sample job from the current settings, then starts a TFormPreview on the file. A step that
 * fails ends the attempt before the earlier window is touched.
 */
#include "previewcommand.h"

#include "widgets/dialogs.h"
#include "filelistview.h"
#include "formpreview.h"
#include "settings/settingsbinding.h"

#include "app/ffmpegpath.h"
#include "ffmpeg/ffmpegnotfound.h"
#include "ffmpeg/numbercheck.h"
#include "ffmpeg/samplepreview.h"
#include "model/filelistmodel.h"

PreviewCommand::PreviewCommand(TAppParams &params, SettingsBinding &settings, FileListModel &model,
                               FileListView &view, Dialogs &dialogs, MessageSink &messages, QWidget &window)
    : QObject(&window)
    , m_params(params)
    , m_settings(settings)
    , m_model(model)
    , m_view(view)
    , m_dialogs(dialogs)
    , m_messages(messages)
    , m_window(window)
{
}

void PreviewCommand::actPreviewExecute()
{
    const int row = m_view.firstSelectedRow();
    if (row < 0)
        return;
    const QString ffmpeg = GetFFmpegPath(m_params);
    if (ffmpeg.isEmpty()) {
        m_dialogs.warning(&m_window, FFmpegNotFoundText(m_params.language));
        return;
    }
    const ArgumentBuilder builder(SampleSettings(m_settings.encoderSettings()), m_settings.resolutions(), m_messages,
                                  systemDecimalSeparator());
    const std::optional<SampleJob> job = MakeSampleJob(builder);
    if (!job) {
        Q_EMIT settingsRefused();
        return;
    }
    // Closing waits until nothing more can be refused, so a failed attempt leaves the earlier
    // preview open. It must come before m_form is reassigned, because that drops the pointer to
    // the old window.
    closeWindow();
    m_form = new TFormPreview(m_dialogs, &m_window);
    m_form->start(m_model.fullPath(row), *job, ffmpeg);
}

TFormPreview *PreviewCommand::window() const
{
    return m_form;
}

void PreviewCommand::closeWindow()
{
    if (m_form)
        m_form->close();
}
