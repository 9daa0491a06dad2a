/*
 * Collects encoder calls in the order they are added, turns them into one of three script forms
 * and puts the text in a file. write() refuses a name that is one of the inputs, builds the whole
 * text, replaces the file and then makes the two shell forms executable. It does not look for a
 * foreign file at the name; checkTarget() tells the caller about that beforehand. Recognising an
 * earlier script rests on ScriptOpenings, so those constants and the first lines the forms write
 * must change together.
 */
#include "script/scriptwriter.h"

#include "script/scriptforms.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

// Checks one line per entry of BatchOpening and then steps past its line break. Only the start of
// a line counts, so any value may follow "set VCodec=". A file that ends before the last of these
// line breaks does not match.
bool hasBatchOpening(QByteArrayView bytes)
{
    for (const char *start : ScriptOpenings::BatchOpening) {
        const qsizetype end = bytes.indexOf("\r\n");
        if (end < 0 || !bytes.first(end).startsWith(start))
            return false;
        bytes = bytes.sliced(end + 2);
    }
    return true;
}

QString cannotCreate(const QString &fileName, const QString &reason)
{
    return QCoreApplication::translate("ScriptWriter", "Cannot create file \"%1\". %2").arg(fileName, reason);
}

// Executable for whoever may read it.
bool makeExecutable(const QString &fileName, QString *error)
{
    QFile file(fileName);
    QFileDevice::Permissions permissions = file.permissions();
    // Execute permission follows read permission class by class: 0644 becomes 0755, and 0640
    // becomes 0750.
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    if (file.setPermissions(permissions))
        return true;
    if (error)
        *error = cannotCreate(fileName, file.errorString());
    return false;
}

} // namespace

// Does not yield Parallel for any name; that form has to be passed to write() as a kind.
ScriptWriter::Kind ScriptWriter::kindFor(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ? Kind::Batch : Kind::Shell;
}

void ScriptWriter::addConversion(const QString &input, const QString &output, const QStringList &rowOptions,
                                 const QStringList &fitOptions, const std::optional<ArgumentPieces> &pieces)
{
    // The values follow the field order of Call. Several fields are plain strings, so a swap would
    // still compile.
    m_calls.append({input, QString(), rowOptions, output, false, fitOptions, pieces});
}



void ScriptWriter::addThumbnail(const QString &input, const QString &thumbParams, const QString &thumbnail)
{
    // Add a thumbnail right after the conversion of the same input: parallelContent() attaches it
    // to the last job only if the inputs match and that job has none yet. The other two forms
    // write it wherever it stands.
    m_calls.append({input, thumbParams, QStringList(), thumbnail, true, {}, {}});
}





bool ScriptWriter::content(Kind kind, QByteArray &bytes, QString *error) const
{
    switch (kind) {
    case Kind::Batch:
        return batchContent(bytes, error);
    case Kind::Shell:
        bytes = shellContent();
        return true;
    case Kind::Parallel:
        bytes = parallelContent();
        return true;
    }
    return false;
}

bool ScriptWriter::isScript(const QString &fileName)
{
    if (!IsRegularFile(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 65536 bytes, so a large foreign file is not loaded whole.
    const QByteArray bytes = file.read(ScriptOpenings::OpeningBytesMax);
    return bytes.startsWith(QByteArray(ScriptOpenings::ShellOpening) + "\nffmpeg=")
           || bytes.startsWith(QByteArray(ScriptOpenings::ParallelOpening) + '\n') || hasBatchOpening(bytes);
}

// Inputs are tested first, so a file to convert is reported as Input even if it would also pass
// for a script.
ScriptWriter::Target ScriptWriter::checkTarget(const QString &fileName, const QStringList &inputs)
{
    for (const QString &input : inputs) {
        if (SameFile(fileName, input))
            return Target::Input;
    }
    return !PathTaken(fileName) || isScript(fileName) ? Target::Writable : Target::Foreign;
}

bool ScriptWriter::write(const QString &fileName, Kind kind, QString *error) const
{
    for (const Call &call : m_calls) {
        if (SameFile(fileName, call.input)) {
            if (error) {
                *error = cannotCreate(
                    fileName, QCoreApplication::translate("ScriptWriter", "It is one of the files to convert."));
            }
            return false;
        }
    }
    // Built before the file is opened, so a name that a batch file cannot hold leaves the target
    // untouched.
    QByteArray bytes;
    if (!content(kind, bytes, error))
        return false;

    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly)) {
        // The result needs no check here: after a failed write commit() returns false, and the
        // reason is taken from `file` below.
        file.write(bytes);
        if (file.commit()) {
            if (kind != Kind::Batch && !makeExecutable(fileName, error))
                return false;
            return true;
        }
    }
    if (error) {
        *error = cannotCreate(fileName, file.errorString());
    }
    return false;
}
