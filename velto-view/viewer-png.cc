// SPDX-License-Identifier: MIT
/* velto-view: a fast PNG writer for the pictures of a batch.  cairo's own
 * writer tries every row filter at zlib's default level, which costs more
 * than laying out and drawing a label; here rows are stored unfiltered and
 * deflated for speed.  The pixels are cairo's writer's: RGB when every
 * pixel is opaque, else RGBA with the colours unpremultiplied as cairo
 * does it. */
#include "viewer.h"

#include <errno.h>

#include <vector>

#include <zlib.h>

namespace {

void put_be32(std::vector<unsigned char> &out, guint32 v)
{
    unsigned char b[4] = {(unsigned char) (v >> 24), (unsigned char) (v >> 16),
                          (unsigned char) (v >> 8), (unsigned char) v};
    out.insert(out.end(), b, b + 4);
}

void put_chunk(std::vector<unsigned char> &out, const char *type, const unsigned char *data,
               size_t length)
{
    put_be32(out, (guint32) length);
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    uLong crc = crc32(0L, out.data() + start, (uInt) (out.size() - start));
    put_be32(out, (guint32) crc);
}

} // namespace

int png_write_argb32(FILE *stream, const unsigned char *data, int width, int height, int stride)
{
    gboolean opaque = TRUE;
    for (int y = 0; y < height && opaque; y++) {
        const guint32 *row = (const guint32 *) (const void *) (data + (size_t) y * stride);
        for (int x = 0; x < width; x++)
            if ((row[x] >> 24) != 0xff) {
                opaque = FALSE;
                break;
            }
    }
    const int channels = opaque ? 3 : 4;
    const size_t row_bytes = 1 + (size_t) width * channels;

    z_stream z = {};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return ENOMEM;
    std::vector<unsigned char> row(row_bytes);
    std::vector<unsigned char> compressed(deflateBound(&z, (uLong) (row_bytes * height)));
    z.next_out = compressed.data();
    z.avail_out = (uInt) compressed.size();
    for (int y = 0; y < height; y++) {
        const guint32 *pixels = (const guint32 *) (const void *) (data + (size_t) y * stride);
        unsigned char *p = row.data();
        *p++ = 0; /* no filter */
        for (int x = 0; x < width; x++) {
            guint32 pixel = pixels[x];
            guint32 alpha = pixel >> 24;
            guint32 r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            if (!opaque) {
                if (alpha == 0) {
                    r = g = b = 0;
                } else {
                    r = (r * 255 + alpha / 2) / alpha;
                    g = (g * 255 + alpha / 2) / alpha;
                    b = (b * 255 + alpha / 2) / alpha;
                }
            }
            *p++ = (unsigned char) r;
            *p++ = (unsigned char) g;
            *p++ = (unsigned char) b;
            if (!opaque)
                *p++ = (unsigned char) alpha;
        }
        z.next_in = row.data();
        z.avail_in = (uInt) row_bytes;
        if (deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR) {
            deflateEnd(&z);
            return EIO;
        }
    }
    if (height == 0)
        deflate(&z, Z_FINISH);
    size_t compressed_size = compressed.size() - z.avail_out;
    deflateEnd(&z);

    std::vector<unsigned char> out;
    out.reserve(compressed_size + 64);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<unsigned char> header;
    put_be32(header, (guint32) width);
    put_be32(header, (guint32) height);
    header.push_back(8);                    /* bits per channel */
    header.push_back(opaque ? 2 : 6);       /* RGB or RGBA */
    header.insert(header.end(), {0, 0, 0}); /* deflate, adaptive filtering, not interlaced */
    put_chunk(out, "IHDR", header.data(), header.size());
    put_chunk(out, "IDAT", compressed.data(), compressed_size);
    put_chunk(out, "IEND", NULL, 0);

    errno = 0;
    if (fwrite(out.data(), 1, out.size(), stream) != out.size())
        return errno ? errno : EIO;
    return 0;
}
