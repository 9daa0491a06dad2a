// The resolution list file and the entries it gives, as the argument builder reads them.

#include "app/valuelists.h"
#include "ffmpeg/argumentbuilder.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QSize>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList entries = ValueLists::ParseResolutionList(bytes);
    for (const QString &entry : entries) {
        FUZZ_CHECK(!entry.isEmpty() && !entry.startsWith(QLatin1String("//")));
        FUZZ_CHECK(!entry.contains(u'\r') && !entry.contains(u'\n'));
        ParseResolution(entry);
    }
    // An entry can also come from a profile's Custom text, so the whole input is one too.
    ParseResolution(QString::fromUtf8(bytes));
    return 0;
}
