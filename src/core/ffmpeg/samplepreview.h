#pragma once

#include "app/encodersettings.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/rowarguments.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ConsoleProcess;
class MediaProbeTask;
class RunFolder;
class WorkFile;

// The settings a sample is converted with: the limits that cut the whole file do not apply to a
// stretch of it, a bitrate fitted to the whole file does.
TEncoderSettings SampleSettings(TEncoderSettings settings);

// What a sample conversion needs of the settings, built once by the caller (whose message sink
// has reported any bad value by then).
struct SampleJob
{
    ArgumentPieces pieces;
    RowRules rules;
    QString extension; // of the output format, with its dot: ".mp4"
    bool audioOnly = false;
};

// The job for a builder made with SampleSettings; nothing when a piece fails (the builder's sink
// has said why).
std::optional<SampleJob> MakeSampleJob(const ArgumentBuilder &builder);

// What the sample came out as. The files lie in the preview's temporary folder.
struct SampleResult
{
    QString sampleFile;  // the converted stretch
    QString sourceFrame; // PNG: a frame of the input from the middle of the stretch
    QString resultFrame; // PNG: the same moment of the sample
    quint64 bytes = 0;
    qint64 kbits = 0;     // the sample's whole bitrate, kbit/s
    QSize picture;        // the sample's picture as stored
    double start = 0;     // where in the input the stretch begins, seconds
    double seconds = 0;   // the sample's length
    double inputSeconds = 0; // 0 when the input does not say
    quint64 estimatedBytes = 0; // the whole file converted the same way; 0 when unknown
};

// Converts SampleSeconds from the middle of one input with the given settings, the way a batch
// would convert the row, into a temporary folder of its own; then takes a frame of the input and
// the same moment of the sample as pictures, and measures the sample. Runs on the event loop
// (the probes on threads, FFmpeg as a child that dies with the program) and never waits for it.
//
// The temporary folder goes away when the run fails or is aborted, and otherwise with the object
// or the next start(): until then the sample can be opened in a player. One that a killed program
// left behind is removed by removeStaleFolders().
class SamplePreview : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Probing, Converting, Picturing, Measuring, Done, Failed, Aborted };
    Q_ENUM(State)

    explicit SamplePreview(QObject *parent = nullptr);
    // A child still running is killed; the temporary folder is removed.
    ~SamplePreview() override;

    // Removes the temporary folders of previews whose program is gone (killed, crashed).
    static void removeStaleFolders();

    // Starts a run; not while one is running.
    void start(const QString &input, const SampleJob &job, const QString &ffmpegPath);
    // Ends a run: the child gets stopped and the run ends as Aborted once it is gone.
    void stop();

    State state() const { return m_state; }
    bool isRunning() const;
    const SampleResult &result() const { return m_result; }
    // Why the run failed (in the interface language); empty otherwise.
    QString error() const { return m_error; }
    // What FFmpeg said during the last step it ran, the latest lines; text only.
    const QStringList &encoderOutput() const { return m_output; }

Q_SIGNALS:
    void stateChanged(SamplePreview::State state);
    // How far the conversion is, 0..100.
    void progressed(int percent);
    // The run has ended: Done, Failed or Aborted.
    void finished(SamplePreview::State state);

private:
    enum class Step { Sample, SourceFrame, ResultFrame };

    void probed(const TMediaInfo &info);
    void measured(const TMediaInfo &info);
    void convert();
    // Runs FFmpeg for one step; its output goes to the work file of m_work, named after finalName(step).
    // False when it could not start (the run has failed then).
    bool runEncoder(Step step, const QStringList &arguments);
    void encoderEnded(quint32 exitCode);
    void lineRead(const QString &line);
    // Announced after the step has begun, so that a listener may stop the run right away.
    void setState(State state);
    void fail(const QString &message);
    void end(State state);
    QStringList pictureArguments(const QString &input, double seconds, const QString &output) const;
    QString finalName(Step step) const;

    State m_state = State::Idle;
    Step m_step = Step::Sample;
    bool m_stopping = false;
    QString m_input;
    QString m_ffmpeg;
    SampleJob m_job;
    TMediaInfo m_probe;
    SampleArguments m_sample;
    SampleResult m_result;
    QString m_error;
    QStringList m_output;
    int m_percent = 0;
    std::unique_ptr<RunFolder> m_dir;
    std::unique_ptr<WorkFile> m_work;
    MediaProbeTask *m_probeTask = nullptr;
    ConsoleProcess *m_process = nullptr;
};
