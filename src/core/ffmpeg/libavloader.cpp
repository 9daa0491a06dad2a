/*
 * Opens the FFmpeg libraries at run time and gathers their functions in one static table. The
 * first LoadLibAv call runs load(), which opens each library by soname, then looks up every listed
 * function in the open handles. Callers get the table only when nothing is missing, so they must
 * check for nullptr.
 */
#include "ffmpeg/libavloader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <array>
#include <mutex>

#include <dlfcn.h>

namespace {

// Each library after those it needs.
const std::array<const char *, 3> Sonames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

QByteArray libraryPath(const char *soname)
{
    const QByteArray folder = qgetenv("QUORVEX_LIBAV_DIR");
    if (folder.isEmpty())
        return soname;
    return QFile::encodeName(QDir(QFile::decodeName(folder)).filePath(QString::fromLatin1(soname)));
}

const LibAv *load()
{
    // The libraries stay loaded until the program ends: their functions are kept in the table.
    static LibAv functions;
    std::array<void *, Sonames.size()> handles{};
    // Dependencies come first, so a later library finds those it needs already loaded under their
    // sonames, even when they come from the override folder.
    for (size_t i = 0; i < Sonames.size(); ++i) {
        // RTLD_NOW makes an unresolved symbol fail here instead of at some later call.
        handles[i] = dlopen(libraryPath(Sonames[i]).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
            return nullptr;
    }
    const auto resolve = [&handles](const char *name) -> void * {
        for (void *handle : handles) {
            if (void *symbol = dlsym(handle, name))
                return symbol;
        }
        return nullptr;
    };
    bool missing = false;
#define QUORVEX_LIBAV_RESOLVE(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(functions.name)>(resolve(#name));                                      \
    missing = missing || !functions.name;
    QUORVEX_LIBAV_FUNCTIONS(QUORVEX_LIBAV_RESOLVE)
#undef QUORVEX_LIBAV_RESOLVE
    // A library built from another version under the same soname lacks one.
    return missing ? nullptr : &functions;
}

} // namespace

QString LibAvPackage()
{
    return QStringLiteral("libavformat" AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
}

const LibAv *LoadLibAv()
{
    static std::once_flag once;
    static const LibAv *loaded = nullptr;
    // A failure is kept as well: nullptr is returned until the program ends, without another try.
    std::call_once(once, [] { loaded = load(); });
    return loaded;
}
