#include "platform/bitmap/qt/PxBitmapQt.h"

#include <cstring>

QImage PxToQImage(const TPxBitmap &bmp)
{
    if (bmp.Empty())
        return QImage();
    const TPxBitmap *src = &bmp;
    TPxBitmap converted;
    if (bmp.PixelFormat() != px24bit) {
        converted = bmp;
        if (!converted.ConvertTo24Bit())
            return QImage();
        src = &converted;
    }
    const int w = src->Width(), h = src->Height();
    const TPxMask *alpha = src->AlphaChannelPtr();
    // A mask of another size cannot be read pixel for pixel; the picture goes opaque.
    if (alpha && (alpha->Width != w || alpha->Height != h || alpha->Data.size() < size_t(w) * size_t(h)))
        alpha = nullptr;
    if (!alpha) {
        QImage img(w, h, QImage::Format_BGR888);
        if (img.isNull())
            return img;
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), src->Scanline(y), size_t(w) * 3);
        return img;
    }
    QImage img(w, h, QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    for (int y = 0; y < h; ++y) {
        const TRGB *s = src->Row24(y);
        const uint8_t *a = alpha->Row(y);
        auto *d = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            d[x] = qRgba(s[x].r, s[x].g, s[x].b, a[x]);
    }
    return img;
}

TPxBitmap PxFromQImage(const QImage &image)
{
    TPxBitmap bmp;
    if (image.isNull())
        return bmp;
    const int w = image.width(), h = image.height();
    if (!bmp.Allocate(w, h, px24bit))
        return bmp;
    if (image.hasAlphaChannel()) {
        // ARGB32 is straight alpha: premultiplied sources come back un-premultiplied.
        const QImage img = image.convertToFormat(QImage::Format_ARGB32);
        TPxMask &alpha = bmp.AlphaChannel();
        for (int y = 0; y < h; ++y) {
            const auto *s = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            TRGB *d = bmp.Row24(y);
            uint8_t *a = alpha.Row(y);
            for (int x = 0; x < w; ++x) {
                d[x] = PxRGB(uint8_t(qRed(s[x])), uint8_t(qGreen(s[x])), uint8_t(qBlue(s[x])));
                a[x] = uint8_t(qAlpha(s[x]));
            }
        }
        alpha.SyncFull();
        return bmp;
    }
    const QImage img = image.format() == QImage::Format_BGR888 ? image
                                                                : image.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        std::memcpy(bmp.Scanline(y), img.constScanLine(y), size_t(w) * 3);
    return bmp;
}
