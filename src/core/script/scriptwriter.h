#pragma once

#include "ffmpeg/argumentbuilder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Collects a batch's encoder calls and writes them as a script instead of running them: a
// Windows batch file for a name ending in ".bat" (any case), a POSIX shell script for any other.
//
// In both forms the pieces are held in variables (ffmpeg, VCodec, VParams, ACodec, AParams,
// AdvParams, AddParams) that expand to separate options. In the shell script every call gets the
// same arguments as the conversion run itself: a piece that sh would split differently (double
// quotes grouping words in AddParams) is written out word by word instead of as a variable.
// File names never split: in the shell script they are single-quoted, so blanks, quotes, "$", "%"
// and backticks reach the encoder unchanged; in the batch file "%" is doubled, and a name the
// command interpreter cannot hold between double quotes (one with a double quote or a line
// break) is refused.
//
// The GNU parallel form is a shell script that hands the same calls to GNU parallel, one job per
// conversion with its thumbnail: on this machine one job per core, or, when the environment
// variable QUORVEX_HOSTS names a GNU parallel sshlogin file at run time, on the machines listed
// there, each input sent over and its results brought back beside where the other forms write
// them. File names are quoted as in the shell script and reach parallel NUL-separated.
//
// Each form is written in a file of its own: batchscript.cpp, shellscript.cpp, parallelscript.cpp.
class ScriptWriter
{
public:
    enum class Kind { Batch, Shell, Parallel };

    // What is at the name a script is to be written to.
    enum class Target {
        Writable, // nothing, or a script written here
        Input,    // one of the files the script converts, however spelled
        Foreign,  // anything else: never replaced without being told to
    };
    static Target checkTarget(const QString &fileName, const QStringList &inputs);
    // True when `fileName` is a regular file that starts as the scripts written here do.
    static bool isScript(const QString &fileName);

    // Batch for a name ending in ".bat" (any case), Shell otherwise.
    static Kind kindFor(const QString &fileName);

    void setEncoder(const QString &path) { m_encoder = path; }
    void setPieces(const ArgumentPieces &pieces) { m_pieces = pieces; }
    // A folder the script makes before its first call (the outputs' folder, which may not exist
    // until the script runs); none when empty.
    void setOutputFolder(const QString &folder) { m_outputFolder = folder; }

    // One encoder call: "-y -i INPUT <row options> <pieces> OUTPUT"; the row options are the
    // row's own (RowArguments::rowOptions): program-made words without file names, but with the
    // output's title, which may hold any text and is quoted like a file name. With `fitOptions`
    // (a fitted bitrate, program-made words) the call is two passes that share a pass log in the
    // temporary folder, removed after the second.
    // `pieces` are the row's own where they differ from the batch's (a deinterlacer, padding).
    void addConversion(const QString &input, const QString &output, const QStringList &rowOptions = {},
                       const QStringList &fitOptions = {}, const std::optional<ArgumentPieces> &pieces = {});
    // One thumbnail call: "-y -i INPUT THUMBPARAMS THUMBNAIL", THUMBPARAMS being the
    // thumbnail's encoder parameters (program-made options, no file names).
    void addThumbnail(const QString &input, const QString &thumbParams, const QString &thumbnail);

    // The script's bytes. Fails (returns false with a message in `error`) only for a batch file
    // that cannot name one of the files safely.
    bool content(Kind kind, QByteArray &bytes, QString *error = nullptr) const;

    // Writes the script of `kind`, replacing the file; a shell script (either form) is made
    // executable. On failure returns false with the reason in `error`, leaving any old file as it was.
    // One of the files the script converts is never replaced.
    bool write(const QString &fileName, Kind kind, QString *error = nullptr) const;
    // The same for `fileName`'s kind.
    bool write(const QString &fileName, QString *error = nullptr) const
    {
        return write(fileName, kindFor(fileName), error);
    }

private:
    struct Call
    {
        QString input;
        QString params; // thumbnail parameters; empty for a conversion
        QStringList rowOptions; // a conversion's own options
        QString output;
        bool thumbnail;
        QStringList fitOptions; // two passes with these after the pieces; one pass when empty
        std::optional<ArgumentPieces> pieces; // the batch's when not set
    };

    // One piece of the conversion options: a variable when sh splits it into the conversion's
    // words, else those words.
    struct Piece
    {
        QString name;
        QString text;
        QStringList words;
        bool variable;
    };
    QList<Piece> shellPieces() const;

    const ArgumentPieces &piecesOf(const Call &call) const { return call.pieces ? *call.pieces : m_pieces; }
    // A conversion's pieces in a batch file: the variable where the call has the batch's piece.
    bool batchPieces(const Call &call, QString &text, QString *error) const;
    // The same in a shell script.
    QString shellPieceWords(const Call &call, const QList<Piece> &pieces) const;
    bool batchContent(QByteArray &bytes, QString *error) const;
    QByteArray shellContent() const;
    QByteArray parallelContent() const;

    QString m_encoder;
    QString m_outputFolder;
    ArgumentPieces m_pieces;
    QList<Call> m_calls;
};
