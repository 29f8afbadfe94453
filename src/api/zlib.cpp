// The ZLIB_ exports: one-call compression (RFC 1950 at the default level) and
// decompression through zlib's deflate and inflate streams.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "err/memory.hpp"
#include "quelvor.h"

namespace quelvor {

namespace {

std::int32_t map_zlib_result(int z, uLongf length) {
    switch (z) {
        case Z_OK: return static_cast<std::int32_t>(length);
        case Z_BUF_ERROR: return -SHORT_BUF_ERROR;
        case Z_MEM_ERROR: return -MEMORY_ERROR;
        case Z_DATA_ERROR: return -CORRUPT_DATA_CODE;
        default: return -MISC_ERROR;
    }
}

// zlib's own buffers (the window, the hash chains) hold copies of the data:
// allocate them with a size header so that they can be wiped when zlib frees them.
voidpf wiping_alloc(voidpf, uInt items, uInt size) {
    const std::size_t n = static_cast<std::size_t>(items) * size;
    auto* p = static_cast<std::size_t*>(std::malloc(n + sizeof(std::max_align_t)));
    if (!p) return Z_NULL;
    *p = n;
    return reinterpret_cast<unsigned char*>(p) + sizeof(std::max_align_t);
}

void wiping_free(voidpf, voidpf address) {
    if (!address) return;
    unsigned char* base = static_cast<unsigned char*>(address) - sizeof(std::max_align_t);
    const std::size_t n = *reinterpret_cast<std::size_t*>(base);
    wipe_bytes(base, n + sizeof(std::max_align_t));
    std::free(base);
}

z_stream wiping_stream() {
    z_stream s{};
    s.zalloc = wiping_alloc;
    s.zfree = wiping_free;
    return s;
}

// compress() at the default level into exactly output_size bytes.
std::int32_t deflate_into(unsigned char* output, std::size_t output_size, const unsigned char* input,
                          std::size_t n) {
    z_stream s = wiping_stream();
    int z = deflateInit(&s, Z_DEFAULT_COMPRESSION);
    if (z != Z_OK) return map_zlib_result(z, 0);
    s.next_in = const_cast<Bytef*>(input);
    s.avail_in = static_cast<uInt>(n);  // n < 2^31
    s.next_out = output;
    s.avail_out = static_cast<uInt>(output_size);
    z = deflate(&s, Z_FINISH);
    const uLong total = s.total_out;
    deflateEnd(&s);
    if (z != Z_STREAM_END) return map_zlib_result(z == Z_OK ? Z_BUF_ERROR : z, 0);
    return map_zlib_result(Z_OK, total);
}

// The length compress() writes for this input, counted by running the same
// deflate (default level, zlib wrapper) through a small window that is wiped
// afterwards, so no buffer of the whole compressed size is needed. deflate's
// output depends on its input and flushes only, not on how the output space is
// handed to it, so the count equals what compress() stores.
std::int32_t deflate_length(const unsigned char* input, std::size_t n) {
    z_stream s = wiping_stream();
    int z = deflateInit(&s, Z_DEFAULT_COMPRESSION);
    if (z != Z_OK) return map_zlib_result(z, 0);
    SecureBuffer window(16384);
    s.next_in = const_cast<Bytef*>(input);
    s.avail_in = static_cast<uInt>(n);  // n < 2^31
    do {
        s.next_out = window.data();
        s.avail_out = static_cast<uInt>(window.size());
        z = deflate(&s, Z_FINISH);
    } while (z == Z_OK);
    const uLong total = s.total_out;
    deflateEnd(&s);
    if (z != Z_STREAM_END) return map_zlib_result(z == Z_BUF_ERROR ? Z_STREAM_ERROR : z, 0);
    if (total > INT32_MAX) return -MISC_ERROR;
    return static_cast<std::int32_t>(total);
}

// One inflate into exactly output_size bytes, with the results of the classic
// uncompress(): a stream that ends early (all input used, output not full)
// is corrupt, not a short buffer, and a size of 0 is a size of 0 rather than
// a scratch byte of zlib's own.
std::int32_t inflate_into(unsigned char* output, std::size_t output_size, const unsigned char* input,
                          std::size_t input_length) {
    z_stream s = wiping_stream();
    s.next_in = const_cast<Bytef*>(input);
    s.avail_in = static_cast<uInt>(input_length);  // < 2^31
    s.next_out = output;
    s.avail_out = static_cast<uInt>(output_size);
    int z = inflateInit(&s);
    if (z != Z_OK) return map_zlib_result(z, 0);
    z = inflate(&s, Z_FINISH);
    const uLong total = s.total_out;
    const uInt left_in = s.avail_in;
    inflateEnd(&s);
    if (z == Z_STREAM_END) return map_zlib_result(Z_OK, total);
    if (z == Z_NEED_DICT || (z == Z_BUF_ERROR && left_in == 0)) return map_zlib_result(Z_DATA_ERROR, 0);
    return map_zlib_result(z, 0);
}

}  // namespace

}  // namespace quelvor

using namespace quelvor;

extern "C" {

QV_API std::int32_t ZLIB_Deflate(unsigned char* output, std::int32_t output_size, const unsigned char* input,
                                 std::int32_t input_length) noexcept {
    if (!input) return -NULL_ERROR;
    if (input_length < 0) return -BAD_PARAM_ERROR;
    if (!output || output_size == 0) return deflate_length(input, static_cast<std::size_t>(input_length));
    if (output_size < 0) return -BAD_PARAM_ERROR;
    return deflate_into(output, static_cast<std::size_t>(output_size), input, static_cast<std::size_t>(input_length));
}

QV_API std::int32_t ZLIB_Inflate(unsigned char* output, std::int32_t output_size, const unsigned char* input,
                                 std::int32_t input_length) noexcept {
    if (!output || !input) return -NULL_ERROR;
    if (input_length < 0 || output_size < 0) return -BAD_PARAM_ERROR;
    return inflate_into(output, static_cast<std::size_t>(output_size), input, static_cast<std::size_t>(input_length));
}

}  // extern "C"
