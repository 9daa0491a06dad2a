#include "engine/libavloader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <array>
#include <mutex>

#include <dlfcn.h>

namespace {

struct Library
{
    const char *soname;  // as the dynamic linker finds it
    const char *package; // the Debian package that installs it
};

// Each library after those it needs, so that a missing one is named rather than its dependant.
const std::array<Library, 3> Libraries = {{
    {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), "libavutil" AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)},
    {"libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), "libavcodec" AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)},
    {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
     "libavformat" AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)},
}};

QByteArray libraryPath(const char *soname)
{
    const QByteArray folder = qgetenv("QUORVEX_LIBAV_DIR");
    if (folder.isEmpty())
        return soname;
    return QFile::encodeName(QDir(QFile::decodeName(folder)).filePath(QString::fromLatin1(soname)));
}

LibAvLoad load()
{
    // The libraries stay loaded until the program ends: their functions are kept in the table.
    static LibAv functions;
    LibAvLoad outcome;
    std::array<void *, Libraries.size()> handles{};
    for (size_t i = 0; i < Libraries.size(); ++i) {
        handles[i] = dlopen(libraryPath(Libraries[i].soname).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            outcome.missingPackage = QString::fromLatin1(Libraries[i].package);
            outcome.reason = QString::fromLocal8Bit(dlerror());
            return outcome;
        }
    }
    const auto resolve = [&handles](const char *name) -> void * {
        for (void *handle : handles) {
            if (void *symbol = dlsym(handle, name))
                return symbol;
        }
        return nullptr;
    };
    const char *missing = nullptr;
#define QUORVEX_LIBAV_RESOLVE(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(functions.name)>(resolve(#name));                                      \
    if (!functions.name && !missing)                                                                                   \
        missing = #name;
    QUORVEX_LIBAV_FUNCTIONS(QUORVEX_LIBAV_RESOLVE)
#undef QUORVEX_LIBAV_RESOLVE
    if (missing) {
        // A build of another version under the same sonames: the packages of the right one are missing.
        outcome.missingPackage = QString::fromLatin1(Libraries.back().package);
        outcome.reason = QStringLiteral("%1 not found").arg(QLatin1String(missing));
        return outcome;
    }
    outcome.functions = &functions;
    return outcome;
}

} // namespace

const LibAvLoad &LoadLibAv()
{
    static std::once_flag once;
    static LibAvLoad outcome;
    std::call_once(once, [] { outcome = load(); });
    return outcome;
}
