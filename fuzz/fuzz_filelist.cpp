// The .lst reader on arbitrary file content.

#include "fuzzcheck.h"
#include "persistence/filelists.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The size is given, so zero bytes in the input reach the reader instead of ending it; an
    // empty result passes.
    const QStringList paths = ParseFileList(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &path : paths)
        FUZZ_CHECK(!path.contains(u'\r') && !path.contains(u'\n'));
    return 0;
}
