// The file-level runs of jpeg_compare.sh, in a program of their own: a process that loads
// only what the codec needs, as cjpeg and djpeg do, so that the start of the benchmark
// library is not counted against the codec.
//   jpeg_file --encode IN.ppm OUT.jpg     (quality 80, as cjpeg -quality 80 -optimize)
//   jpeg_file --decode IN.jpg SCALE       (SCALE 1, 2, 4 or 8; the picture is discarded)
#include "FileMode.h"
#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "formats/PixelHelpers.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One file-level run as the reference tools do it: read a PPM and write a JPEG, or
// decode a JPEG (at 1/scale). The PPM is mapped and each row copied into the bitmap with
// its red and blue swapped in the same pass (FileMode.h), so that the reading costs no more
// than theirs.
int Encode(const char *in, const char *out)
{
    TPxBitmap b;
    if (!benchfile::ReadPpm(in, b))
        return 1;
    TPxFileStream s(out, TPxFileMode::Create);
    TIOParams p;
    p.JPEGQuality = 80;
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    WriteJPEGImage(s, b, p, pr);
    return abort ? 1 : 0;
}

int Decode(const char *in, int scale)
{
    TPxFileStream s(in, TPxFileMode::OpenRead);
    TIOParams p;
    p.JPEGScale = uint8_t(scale == 8 ? 4 : scale == 4 ? 3 : scale == 2 ? 2 : 1);
    TPxBitmap b;
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    JPEGReadStream(s, b, p, false, pr);
    return abort ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--encode") == 0)
        return Encode(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--decode") == 0)
        return Decode(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: jpeg_file --encode IN.ppm OUT.jpg | --decode IN.jpg SCALE\n");
    return 2;
}
