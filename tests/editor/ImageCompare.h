#pragma once
// Runs ImageMagick on a picture and compares its answer with ours.

#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/qt/PxBitmapQt.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

// `convert in.png ARGS out.png`; a null image when the tool failed.
inline QImage RunConvert(const TPxBitmap &in, const QStringList &args)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("in.png")), dst = dir.filePath(QStringLiteral("out.png"));
    if (!PxToQImage(in).convertToFormat(QImage::Format_RGB32).save(src))
        return {};
    QProcess p;
    p.start(QStringLiteral("convert"), QStringList{src} + args + QStringList{QStringLiteral("PNG24:") + dst});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(dst).convertToFormat(QImage::Format_RGB32);
}

// Peak signal-to-noise ratio in dB of two pictures of one size; infinity when equal,
// 0 when the sizes differ.
inline double Psnr(const QImage &a0, const QImage &b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull())
        return 0;
    double se = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d[3] = {qRed(pa[x]) - qRed(pb[x]), qGreen(pa[x]) - qGreen(pb[x]), qBlue(pa[x]) - qBlue(pb[x])};
            se += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    if (se == 0)
        return std::numeric_limits<double>::infinity();
    const double mse = se / (3.0 * a.width() * a.height());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// The middle w x h of a picture.
inline QImage Centre(const QImage &img, int w, int h)
{
    return img.copy((img.width() - w) / 2, (img.height() - h) / 2, w, h);
}
