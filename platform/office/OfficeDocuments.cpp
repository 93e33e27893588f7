#include "platform/office/OfficeDocuments.h"

#include <QString>
#include <algorithm>

namespace office {

namespace {

constexpr double kCmPerInch = 2.54;

// A4 with 2 cm margins: the text area a pasted picture is shrunk to, as a word processor does.
constexpr double kPageWidthCm = 21.0, kPageHeightCm = 29.7, kPageMarginCm = 2.0;
// The suite's 16:9 slide with its title placeholder; the picture goes below the title.
constexpr double kSlideWidthCm = 28.0, kSlideHeightCm = 15.75;
constexpr double kTitleX = 1.4, kTitleY = 0.628, kTitleW = 25.2, kTitleH = 2.629;
constexpr double kPictureTop = 3.6, kPictureBottomMargin = 0.8;

QByteArray Cm(double v)
{
    return QByteArray::number(v, 'f', 3) + "cm";
}

const char kNamespaces[] =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

QByteArray PageLayout(const char *name, double w, double h, double margin)
{
    return QByteArray("<style:page-layout style:name=\"") + name +
           "\"><style:page-layout-properties fo:page-width=\"" + Cm(w) + "\" fo:page-height=\"" + Cm(h) +
           "\" fo:margin-top=\"" + Cm(margin) + "\" fo:margin-bottom=\"" + Cm(margin) +
           "\" fo:margin-left=\"" + Cm(margin) + "\" fo:margin-right=\"" + Cm(margin) +
           "\" style:print-orientation=\"" + (w > h ? "landscape" : "portrait") +
           "\"/></style:page-layout>";
}

QByteArray ImageElement(const TOfficePicture &pic)
{
    return "<draw:image><office:binary-data>" + pic.Png.toBase64() +
           "</office:binary-data></draw:image>";
}

} // namespace

QSizeF FittedSizeCm(const TOfficePicture &pic, const QSizeF &box)
{
    const double dx = pic.DpiX > 0 ? pic.DpiX : 96, dy = pic.DpiY > 0 ? pic.DpiY : 96;
    QSizeF s(std::max(pic.Width, 1) / dx * kCmPerInch, std::max(pic.Height, 1) / dy * kCmPerInch);
    const double k = std::min({1.0, box.width() / s.width(), box.height() / s.height()});
    return s * k;
}

QByteArray MakeFlatTextDocument(const TOfficePicture &pic)
{
    const QSizeF s = FittedSizeCm(
        pic, QSizeF(kPageWidthCm - 2 * kPageMarginCm, kPageHeightCm - 2 * kPageMarginCm));
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document";
    x += kNamespaces;
    x += " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">";
    x += "<office:automatic-styles>" + PageLayout("pm1", kPageWidthCm, kPageHeightCm, kPageMarginCm) +
         "</office:automatic-styles>";
    x += "<office:master-styles><style:master-page style:name=\"Standard\" "
         "style:page-layout-name=\"pm1\"/></office:master-styles>";
    x += "<office:body><office:text><text:p>";
    x += "<draw:frame draw:name=\"Picture 1\" text:anchor-type=\"as-char\" svg:width=\"" + Cm(s.width()) +
         "\" svg:height=\"" + Cm(s.height()) + "\" draw:z-index=\"0\">" + ImageElement(pic) + "</draw:frame>";
    x += "</text:p></office:text></office:body></office:document>\n";
    return x;
}

QByteArray MakeFlatPresentation(const TOfficePicture &pic)
{
    const double boxW = kTitleW, boxH = kSlideHeightCm - kPictureTop - kPictureBottomMargin;
    const QSizeF s = FittedSizeCm(pic, QSizeF(boxW, boxH));
    const double x0 = (kSlideWidthCm - s.width()) / 2, y0 = kPictureTop + (boxH - s.height()) / 2;

    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document";
    x += kNamespaces;
    x += " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">";
    // The title-only slide layout.
    x += "<office:styles><style:presentation-page-layout style:name=\"AL1T19\">"
         "<presentation:placeholder presentation:object=\"title\" svg:x=\"" + Cm(kTitleX) + "\" svg:y=\"" +
         Cm(kTitleY) + "\" svg:width=\"" + Cm(kTitleW) + "\" svg:height=\"" + Cm(kTitleH) +
         "\"/></style:presentation-page-layout></office:styles>";
    x += "<office:automatic-styles>" + PageLayout("PM1", kSlideWidthCm, kSlideHeightCm, 0) +
         "</office:automatic-styles>";
    x += "<office:master-styles><style:master-page style:name=\"Default\" "
         "style:page-layout-name=\"PM1\"/></office:master-styles>";
    x += "<office:body><office:presentation><draw:page draw:name=\"page1\" draw:master-page-name=\"Default\" "
         "presentation:presentation-page-layout-name=\"AL1T19\">";
    x += "<draw:frame presentation:class=\"title\" presentation:placeholder=\"true\" svg:x=\"" + Cm(kTitleX) +
         "\" svg:y=\"" + Cm(kTitleY) + "\" svg:width=\"" + Cm(kTitleW) + "\" svg:height=\"" + Cm(kTitleH) +
         "\"><draw:text-box/></draw:frame>";
    x += "<draw:frame draw:name=\"Picture 1\" svg:x=\"" + Cm(x0) + "\" svg:y=\"" + Cm(y0) + "\" svg:width=\"" +
         Cm(s.width()) + "\" svg:height=\"" + Cm(s.height()) + "\">" + ImageElement(pic) + "</draw:frame>";
    x += "</draw:page></office:presentation></office:body></office:document>\n";
    return x;
}

} // namespace office
