// The probe report parser on arbitrary encoder output, split into lines as the console runner
// captures it.

#include "engine/consolelines.h"
#include "engine/mediaprobe.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList report;
    ConsoleLines lines(&report);
    lines.feed(reinterpret_cast<const char *>(data), size);
    lines.finish();

    TMediaInfo info;
    ParseMediaReport(report, info);
    FUZZ_CHECK(info.Duration >= 0);
    FUZZ_CHECK(info.DurationText.size() <= MediaShortTextMax);
    FUZZ_CHECK(info.VideoCodec.size() <= MediaShortTextMax);
    for (const TStreamInfo &stream : info.Streams)
        FUZZ_CHECK(stream.Text.size() <= MediaStreamTextMax);

    for (const QString &line : report)
        DurationToSec(line);
    return 0;
}
