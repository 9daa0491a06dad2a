// The encoder output monitor fed arbitrary console output line by line, as a conversion run
// feeds it. The first bytes choose the batch inputs, so the percentage and status paths are
// reached too.

#include "ffmpeg/outputmonitor.h"
#include "fuzzcheck.h"
#include "process/consolelines.h"

#include <cstring>

namespace {

template<typename T>
T take(const uint8_t *&data, size_t &size)
{
    T value{};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MonitorInputs inputs;
    const uint8_t flags = take<uint8_t>(data, size);
    inputs.Duration = take<uint16_t>(data, size);
    inputs.EstFrames = take<int16_t>(data, size);
    inputs.DurationLimit = take<int16_t>(data, size);
    inputs.LimitDuration = flags & 1;
    inputs.LimitStart = flags & 2;
    inputs.AudioOnly = flags & 4;
    inputs.FileNo = 1;
    inputs.FileCount = 3;

    OutputMonitor monitor;
    monitor.setInputs(inputs);
    ConsoleLines lines(&monitor.EncoderOutput(), [&](const QString &) {
        if (!monitor.update())
            return;
        // After an update that shows the output, every entry is clean and the memo is the output.
        FUZZ_CHECK(monitor.memoLines() == monitor.EncoderOutput());
        for (const QString &line : monitor.EncoderOutput())
            FUZZ_CHECK(!OutputMonitor::isNoise(line));
        FUZZ_CHECK(monitor.percent() >= 0 && monitor.percent() <= 100);
        FUZZ_CHECK(monitor.memoUnchangedLines() <= monitor.memoLines().size());
    });
    lines.feed(reinterpret_cast<const char *>(data), size);
    lines.finish();
    monitor.memoText();
    return 0;
}
