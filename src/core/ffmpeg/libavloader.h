#pragma once

// The system's libavformat, libavcodec and libavutil, opened on first use rather than linked:
// a program that never probes a file never maps them (with their hundred-odd dependencies), and
// a machine without them still starts. The headers give the structures, constants and inline
// helpers; every library function goes through the table below.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

#include <QString>

// Every library function the program calls; a new call is one more line here.
#define QUORVEX_LIBAV_FUNCTIONS(X)                                                                                     \
    X(av_channel_layout_default)                                                                                       \
    X(av_channel_layout_uninit)                                                                                        \
    X(av_dict_free)                                                                                                    \
    X(av_dict_get)                                                                                                     \
    X(av_dict_set)                                                                                                     \
    X(av_disposition_to_string)                                                                                        \
    X(av_find_best_stream)                                                                                             \
    X(av_free)                                                                                                         \
    X(av_freep)                                                                                                        \
    X(av_log_set_level)                                                                                                \
    X(av_malloc)                                                                                                       \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_unref)                                                                                                 \
    X(av_parse_time)                                                                                                   \
    X(av_pix_fmt_desc_get)                                                                                             \
    X(av_probe_input_buffer2)                                                                                          \
    X(av_read_frame)                                                                                                   \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_descriptor_get)                                                                                          \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_parameters_to_context)                                                                                   \
    X(avcodec_string)                                                                                                  \
    X(avformat_alloc_context)                                                                                          \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_open_input)                                                                                             \
    X(avio_alloc_context)                                                                                              \
    X(avio_close)                                                                                                      \
    X(avio_context_free)

// The loaded functions, each named and typed as the library declares it.
struct LibAv
{
#define QUORVEX_LIBAV_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVEX_LIBAV_FUNCTIONS(QUORVEX_LIBAV_MEMBER)
#undef QUORVEX_LIBAV_MEMBER
};

// The Debian package that installs the libraries the loader opens, with those it needs ("libavformat59").
QString LibAvPackage();

// Loads the libraries by the sonames of the headers compiled against, once, on the first call
// from any thread; later calls give the same table. nullptr when a library or one of its
// functions is missing. Where QUORVEX_LIBAV_DIR is set, the libraries are taken from that folder
// instead of the system's search path.
const LibAv *LoadLibAv();
