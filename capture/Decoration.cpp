// The decoration routines of the utility unit: the edge effects with their watermark and
// shape pass, and the caption band.

#include "capture/CaptionBand.h"
#include "capture/ClipRegions.h"
#include "capture/ShapedCapture.h"
#include "editor/effects/EdgeEffects.h"
#include "formats/PicIO.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/Geometry.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// Shows the busy cursor until the scope ends, on every road.
struct TBusyCursor {
    bool On = false;
    TBusyCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            On = true;
        }
    }
    ~TBusyCursor()
    {
        if (On)
            QApplication::restoreOverrideCursor();
    }
};

void MarkOutsideOfShape(TPxBitmap &work, const TClipRegions &shape)
{
    if (!shape.Matches(work.Width(), work.Height()))
        return;
    TPxBitmap scratch(work.Width(), work.Height(), px24bit);
    scratch.Fill(kEffectKeyColor);
    const TRGB ref = scratch.GetPixel(0, 0);
    TPxBitmap colour = work;
    colour.RemoveAlphaChannel();
    if (!shape.DrawThrough(colour, scratch))
        return;
    TPxMask &a = work.AlphaChannel(255);
    for (int y = 0; y < work.Height(); ++y) {
        const TRGB *s = scratch.Row24(y);
        uint8_t *ar = a.Row(y);
        for (int x = 0; x < work.Width(); ++x)
            if (s[x] == ref)
                ar[x] = 0;
    }
    a.SyncFull();
}

} // namespace

TPxBitmap LoadWatermarkImage(const QString &fileName)
{
    TPxBitmap wm;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return wm;
    try {
        TPicIO io(&wm);
        io.Params.TIFFApplyOrientation = true;
        io.Params.JPEGApplyOrientation = true;
        io.Aborting = false;
        io.LoadFromFile(QFile::encodeName(fileName).toStdString());
        if (io.Aborting)
            wm.Free();
        else if (!wm.Empty())
            wm.ConvertTo24Bit(); // the alpha channel stays
    } catch (...) {
        wm.Free();
    }
    return wm;
}

void ApplyEdgeEffects(TPxBitmap &bitmap, int shadowOffset, int shadowBlur, int shadowDark, int tornSize,
                      int tornSides, bool reapplyShape, int fadeSize, int fadeSides, TRGB keyColor, bool randomTear,
                      const QString &watermarkFile, int watermarkPos, int watermarkX, int watermarkY,
                      int watermarkTrans, int frameWidth, TRGB frameColor, const TClipRegions *shape)
{
    if (bitmap.Empty())
        return;
    TBusyCursor cursor;
    TEdgeEffects e;
    e.ShadowOffset = shadowOffset;
    e.ShadowBlur = shadowBlur;
    e.ShadowDark = shadowDark;
    e.TornSize = tornSize;
    e.TornSides = tornSides;
    e.ReapplyShape = reapplyShape && shape;
    e.FadeSize = fadeSize;
    e.FadeSides = fadeSides;
    e.KeyColor = keyColor;
    e.RandomTear = randomTear;
    e.TearSeed = uint32_t(QDateTime::currentMSecsSinceEpoch());
    TPxBitmap wm;
    if (!watermarkFile.isEmpty() && watermarkTrans >= 1 && watermarkTrans <= 10)
        wm = LoadWatermarkImage(watermarkFile);
    e.Watermark = &wm;
    e.WatermarkPos = watermarkPos;
    e.WatermarkX = watermarkX;
    e.WatermarkY = watermarkY;
    e.WatermarkTrans = watermarkTrans;
    e.FrameWidth = frameWidth;
    e.FrameColor = frameColor;
    if (shape)
        e.MarkOutsideOfShape = [shape](TPxBitmap &work) { MarkOutsideOfShape(work, *shape); };
    TPxBitmap out = EdgeEffectsApplied(bitmap, e);
    if (!out.Empty())
        bitmap = std::move(out);
}

// ---- Caption band ------------------------------------------------------------------

QFont CaptionSettingsFont(const TProgramSettings &s)
{
    QFont f(s.CaptionFontName);
    f.setPointSize(std::max(1, s.CaptionFontSize));
    f.setBold(s.CaptionFontStyle & fsBold);
    f.setItalic(s.CaptionFontStyle & fsItalic);
    f.setUnderline(s.CaptionFontStyle & fsUnderline);
    f.setStrikeOut(s.CaptionFontStyle & fsStrikeOut);
    SetFontAntialiased(f);
    return f;
}

QFont CaptionInfoFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    f.setBold(true);
    SetFontAntialiased(f);
    return f;
}

QString CaptionInfoLine(bool computerName, bool userName, bool dateTime, const QDateTime &when)
{
    QStringList parts;
    if (computerName)
        parts << GetComputerNameText();
    if (userName)
        parts << GetUserNameText();
    if (dateTime) {
        // Short date and long time; Qt's long time also names the time zone, which the
        // caption leaves out.
        const QLocale l;
        QString time = l.timeFormat(QLocale::LongFormat);
        time.remove(QLatin1Char('t'));
        parts << l.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') + l.toString(when.time(), time.trimmed());
    }
    return parts.join(QStringLiteral("  ,  "));
}

namespace {

// The caption's lines at `width`: typed line breaks kept, each paragraph wrapped at word
// boundaries, a line still too wide (one long word) cut with an ellipsis.
QStringList WrapCaption(const QString &text, const QFont &font, int width, QPaintDevice *device)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    const QFontMetrics fm(font, device);
    QStringList lines;
    const int w = std::max(1, width);
    for (const QString &para : t.split(QLatin1Char('\n'))) {
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(para, font, device);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(w);
            QString s = para.mid(line.textStart(), line.textLength());
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            if (fm.horizontalAdvance(s) > w)
                s = fm.elidedText(s, Qt::ElideRight, w);
            lines << s;
        }
        layout.endLayout();
    }
    return lines;
}

int LineHeight(const QFont &font, QPaintDevice *device) { return QFontMetrics(font, device).height(); }

} // namespace

TCaptionBandLayout LayoutCaptionBand(int width, bool widen, const QString &infoLine, const QString &caption,
                                     const QFont &captionFont, int borderSize, QPaintDevice *device)
{
    TCaptionBandLayout l;
    const int b = std::max(0, borderSize);
    l.Width = width;
    if (!infoLine.isEmpty()) {
        const QFont f = CaptionInfoFont();
        l.InfoH = LineHeight(f, device);
        if (widen)
            l.Width = std::max(l.Width, QFontMetrics(f, device).horizontalAdvance(infoLine) + 2 * (b + 3));
    }
    if (widen)
        l.Width = std::max(l.Width, 250);
    if (!caption.isEmpty()) {
        l.Lines = WrapCaption(caption, captionFont, l.Width - 2 * (b + 3), device);
        l.TextH = int(l.Lines.size()) * LineHeight(captionFont, device);
    }
    l.BandH = 2 * (b + 3) + l.InfoH + l.TextH + (l.TextH > 0 ? 10 : 0);
    return l;
}

void PaintCaptionBand(QPainter &p, const TCaptionBandLayout &l, int bandTop, int borderSize,
                      const QColor &borderColor, const QColor &bkColor, const QString &infoLine,
                      const QFont &captionFont, const QColor &fontColor, int alignFlags)
{
    const int b = std::max(0, borderSize), W = l.Width;
    if (b > 0)
        p.fillRect(QRect(0, bandTop, W, l.BandH), borderColor);
    p.fillRect(QRect(b, bandTop + b, W - 2 * b, l.BandH - 2 * b), bkColor);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (l.InfoH > 0) {
        p.setFont(CaptionInfoFont());
        p.setPen(Qt::black);
        p.drawText(QRect(b + 3, bandTop + b + 3, W - 2 * (b + 3), l.InfoH), Qt::AlignLeft | Qt::AlignTop,
                   infoLine);
    }
    if (l.TextH > 0) {
        QFont f = captionFont;
        SetFontAntialiased(f);
        p.setFont(f);
        p.setPen(fontColor);
        const Qt::Alignment h = alignFlags == DT_CENTER  ? Qt::AlignHCenter
                                : alignFlags == DT_RIGHT ? Qt::AlignRight
                                                         : Qt::AlignLeft;
        const int lh = l.TextH / std::max<int>(1, int(l.Lines.size()));
        int y = bandTop + b + 8 + l.InfoH;
        for (const QString &s : l.Lines) {
            p.drawText(QRect(b + 3, y, W - 2 * (b + 3), lh), h | Qt::AlignTop, s);
            y += lh;
        }
    }
}

void DrawCaptionBand(TPxBitmap &bitmap, const QString &infoLine, const QString &caption, const QColor &borderColor,
                     const QColor &bkColor, int borderSize, int gap, bool atBottom, const QFont &captionFont,
                     const QColor &fontColor, int alignFlags)
{
    if ((infoLine.isEmpty() && caption.isEmpty()) || bitmap.Empty())
        return;
    gap = std::clamp(gap, 0, 100);
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780); // 96 dpi, so point sizes give the usual pixels
    probe.setDotsPerMeterY(3780);
    const TCaptionBandLayout l =
        LayoutCaptionBand(bitmap.Width(), true, infoLine, caption, captionFont, borderSize, &probe);
    TPxBitmap work = bitmap;
    work.ConvertTo24Bit();
    if (!ImageResize(work, l.Width, work.Height() + l.BandH + gap, {1, atBottom ? 0 : 2}, PxRGB(255, 255, 255)))
        throw std::bad_alloc();
    QImage img = PxToQImage(work);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    {
        QPainter p(&img);
        const int bandTop = atBottom ? img.height() - l.BandH : 0;
        PaintCaptionBand(p, l, bandTop, borderSize, borderColor, bkColor, infoLine, captionFont, fontColor,
                         alignFlags);
    }
    TPxBitmap out = PxFromQImage(img);
    if (!work.HasAlphaChannel())
        out.RemoveAlphaChannel();
    bitmap = std::move(out);
}
