// The defaults the drawing board, the outputs and the PDF page setup rely on, against
// the settings objects' own property tables.
#include "shell/ProgramSettings.h"
#include "shell/TextBoardSettings.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

template <class T> QString ValueOf(const T &object, const char *name)
{
    for (const auto &p : T::Properties()) {
        if (QString::fromLatin1(p.Name) != QLatin1String(name))
            continue;
        return std::visit(
            [&](auto member) -> QString {
                const auto &v = object.*member;
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>)
                    return v ? QStringLiteral("true") : QStringLiteral("false");
                else if constexpr (std::is_same_v<V, QString>)
                    return v;
                else
                    return QString::number(int64_t(v));
            },
            p.Member);
    }
    return QStringLiteral("<missing>");
}

struct TDefault {
    const char *Name;
    const char *Value;
};

TEST(SettingsDefaults, ThoseTheOutputsAndTheBoardRelyOn)
{
    const TDefault program[] = {
        {"Print_Orientation", "1"}, {"Print_Position", "5"}, {"Print_NewUnit", "0"}, {"Print_NewSize", "0"},
        {"Print_NewTop", "300"}, {"Print_NewBottem", "300"}, {"Print_NewLeft", "300"}, {"Print_NewRight", "300"},
        {"Print_AspectRatio", "true"}, {"Print_CustomedWidth", "6000"}, {"Print_CustomedHeight", "4000"},
        {"Print_GammaCorrection", "1000"}, {"Print_CurrentPageOnly", "false"}, {"Print_UserName", "false"},
        {"Print_PageNumber", "false"}, {"Print_PageDate", "false"}, {"Print_PageTime", "false"},
        {"Print_HeaderAlign", "1"}, {"Print_HeaderBold", "true"}, {"Print_Top", "300"}, {"Print_Bottem", "300"},
        {"Print_Left", "300"}, {"Print_Right", "300"}, {"Print_Size", "1"}, {"Print_Unit", "0"},
        {"Print_DividedbyScreenSize", "0"}, {"ShowPrintSetup", "true"},
        {"PDF_Korvex_PageSize", "2"}, {"PDF_Korvex_Quality", "0"}, {"PDF_Korvex_Gray", "false"},
        {"PDF_Korvex_PageCentered", "true"}, {"PDF_Korvex_Top", "300"}, {"PDF_Korvex_Bottom", "300"},
        {"PDF_Korvex_Left", "300"}, {"PDF_Korvex_Right", "300"}, {"PDF_Korvex_Landscape", "true"},
        {"PDF_Korvex_ShowPageN", "false"}, {"PDF_Korvex_ShowDate", "false"}, {"PDF_Korvex_ShowTime", "false"},
        {"AutoPDF_PageSize", "2"}, {"AutoPDF_Quality", "0"}, {"AutoPDF_Gray", "false"},
        {"AutoPDF_PageCentered", "true"}, {"AutoPDF_Top", "300"}, {"AutoPDF_Bottom", "300"},
        {"AutoPDF_Left", "300"}, {"AutoPDF_Right", "300"}, {"AutoPDF_Landscape", "true"},
        {"AutoPDF_ShowPageN", "false"}, {"AutoPDF_ShowDate", "false"}, {"AutoPDF_ShowTime", "false"},
        {"EmailFormat", "3"}, {"JPEGEmailQuality", "6"}, {"EmailSubSampling", "0"}, {"GIFEmailQuality", "6"},
        {"PNGEmail16M", "true"}, {"PNGCompression", "9"},
        {"FTPServer", ""}, {"FTPFolder", ""}, {"FTPPort", "21"}, {"FTPPassive", "false"}, {"FTPUser", ""},
        {"FTPPW", ""}, {"FTPURL", ""}, {"FTPSaveCopy", "false"}, {"FTPCopyURL", "false"}, {"FTPOpenURL", "false"},
        {"AutoGray", "false"}, {"AutoSerial", "1"},
        {"ScannerID", "0"}, {"ScanFormat", "1"}, {"ScanJpegQ", "30"}, {"ScanTiffQ", "2"}, {"ScanJpeg2Q", "30"},
        {"ScanPDFQ", "2"}, {"ScanMPage", "true"}, {"ScanFN", "ScanImage"}, {"ScanStart", "1"}, {"ScanInc", "1"},
        {"ScanNum", "3"}, {"ScanSkip", "true"}, {"ScanRemember", "true"}, {"ScanOrder", "false"},
        {"ScanZoomMode", "0"}, {"ScanOpenFolder", "true"}, {"ScanWidth", "0"}, {"ScanHeight", "0"},
        {"ScanWinMax", "true"}, {"ScanFolder", ""},
        {"MSOffice", "0"}, {"ConfirmOverwrite", "true"}, {"lastSaveAsPath", ""},
    };
    const TProgramSettings s;
    for (const TDefault &d : program)
        EXPECT_EQ(ValueOf(s, d.Name), QString::fromUtf8(d.Value)) << d.Name;

    const TDefault board[] = {
        {"TextChkBackground", "true"}, {"TextBorderColor", "255"}, {"Text2BackgroundColor", "13172735"},
        {"Text2Weight", "2"}, {"TextRoundCorner", "false"}, {"TextTrans", "100"}, {"TextShadow", "true"},
        {"TextShadowValue", "2,2,3,80"}, {"TextSpace", "0"}, {"TextFontName", "Arial"}, {"Text2Size", "12"},
        {"TextBold", "true"}, {"TextItalic", "false"}, {"TextUnderline", "false"}, {"TextAlign", "0"},
        {"TextColor", "0"}, {"FreeHandColor", "255"}, {"FreeHandWeight", "3"}, {"FreeHandTrans", "100"},
        {"FreeHandShadow", "true"}, {"FreehandShadowValue", "2,2,3,100"}, {"SLineColor", "255"},
        {"SLineWeight", "3"}, {"SLineArrow", "true"}, {"SLineTrans", "100"}, {"SLineShadow", "true"},
        {"SlineShadowValue", "2,2,3,100"}, {"RectColor", "255"}, {"RectWeight", "3"}, {"RectRoundCorner", "false"},
        {"RectTrans", "100"}, {"RectShadow", "true"}, {"RectShadowValue", "2,2,3,100"}, {"Rect2FColor", "255"},
        {"Rect2BColor", "16777215"}, {"Rect2Weight", "3"}, {"Rect2RoundCorner", "false"}, {"Rect2Trans", "100"},
        {"Rect2Shadow", "true"}, {"Rect2ShadowValue", "2,2,3,80"}, {"EllipseColor", "255"},
        {"EllipseWeight", "3"}, {"EllipseTrans", "100"}, {"EllipseShadow", "true"},
        {"EllipseShadowValue", "2,2,3,100"}, {"Ellipse2FColor", "255"}, {"Ellipse2BColor", "16777215"},
        {"Ellipse2Weight", "3"}, {"Ellipse2Trans", "100"}, {"Ellipse2Shadow", "true"},
        {"Ellipse2ShadowValue", "2,2,3,80"}, {"MarkerColor", "65535"}, {"MarkerTrans", "100"},
        {"MarkerShadow", "true"}, {"MarkerShadowValue", "1,1,2,80"}, {"MarkerBlur", "false"},
        {"FreeHand2Color", "65535"}, {"FreeHand2Weight", "18"}, {"FreeHand2Trans", "100"},
        {"FreeHand2Shadow", "true"}, {"Freehand2ShadowValue", "1,1,2,80"}, {"Freehand2Blur", "false"},
        {"WatermarkBackground", "true"}, {"WatermarkTrans", "100"}, {"WatermarkShadow", "false"},
        {"WatermarkShadowValue", "2,2,3,80"}, {"WatermarkLastFN", ""}, {"FillWithColor", "16777215"},
        {"TextBackgroundColor", "16777215"}, {"TextWeight", "3"}, {"Text2RoundCorner", "true"},
        {"TextSize", "12"}, {"AntiAlias", "true"},
    };
    const TTextBoardSettings b;
    for (const TDefault &d : board)
        EXPECT_EQ(ValueOf(b, d.Name), QString::fromUtf8(d.Value)) << d.Name;
}

} // namespace
