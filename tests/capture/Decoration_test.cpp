// The capture road's decoration: the caption band, the caption question, the automatic
// edge effects with their watermark file, and the two settings dialogs.
#include "TestSettingsFolders.h"
#include "capture/CaptionBand.h"
#include "capture/ClipRegions.h"
#include "capture/CommentSettings.h"
#include "capture/MultilineInput.h"
#include "editor/EdgeSettings.h"
#include "editor/effects/EdgeEffects.h"
#include "editor/EditUpDown.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QGroupBox>

#include <gtest/gtest.h>

namespace {

const TRGB kRed = PxRGB(255, 0, 0);
const TRGB kWhite = PxRGB(255, 255, 255);

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(c);
    return b;
}

QFont CaptionFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(14);
    f.setBold(true);
    return f;
}

QImage Probe()
{
    QImage img(1, 1, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

class Decoration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        Panel = std::make_unique<TMainPanel>();
        S = Panel->Settings();
    }
    void TearDown() override { Panel.reset(); }

    // Answers the caption question: the memo's text, then OK (or Cancel).
    void Answer(const QString &text, bool ok, bool keep = false)
    {
        Panel->CaptionInputHook = [=](TMyMultilineInput &dlg) {
            QTimer::singleShot(0, &dlg, [&dlg, text, ok, keep] {
                dlg.CaptionText->setPlainText(text);
                dlg.ChkKeepCaption->setChecked(keep);
                (ok ? dlg.BntOK : dlg.BntCancel)->click();
            });
        };
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    TProgramSettings *S = nullptr;
};

} // namespace

TEST(CaptionBand, NothingWhenBothTextsAreEmpty)
{
    TPxBitmap b = Solid(100, 50, kRed);
    DrawCaptionBand(b, {}, {}, Qt::red, Qt::white, 3, 10, true, CaptionFont(), Qt::blue, DT_LEFT);
    EXPECT_EQ(b.Width(), 100);
    EXPECT_EQ(b.Height(), 50);
}

TEST(CaptionBand, NarrowPictureCentredOn250)
{
    TPxBitmap b = Solid(100, 50, kRed);
    DrawCaptionBand(b, {}, QStringLiteral("abc"), Qt::green, Qt::white, 3, 0, false, CaptionFont(), Qt::blue,
                    DT_LEFT);
    ASSERT_EQ(b.Width(), 250);
    const int bandH = b.Height() - 50;
    EXPECT_EQ(b.GetPixel(75, bandH), kRed);
    EXPECT_EQ(b.GetPixel(174, b.Height() - 1), kRed);
    EXPECT_EQ(b.GetPixel(74, bandH + 10), kWhite);
    EXPECT_EQ(b.GetPixel(175, bandH + 10), kWhite);
    EXPECT_EQ(b.GetPixel(0, 0), PxRGB(0, 255, 0)); // the border across the full width
    EXPECT_EQ(b.GetPixel(249, 0), PxRGB(0, 255, 0));
}

TEST(CaptionBand, GapBelowWithoutBorder)
{
    TPxBitmap b = Solid(300, 40, kRed);
    const QImage probe = Probe();
    QImage dev = probe;
    const TCaptionBandLayout l = LayoutCaptionBand(300, true, {}, QStringLiteral("x"), CaptionFont(), 0, &dev);
    DrawCaptionBand(b, {}, QStringLiteral("x"), Qt::green, QColor(1, 2, 3), 0, 20, true, CaptionFont(), Qt::blue,
                    DT_LEFT);
    ASSERT_EQ(b.Height(), 40 + 20 + l.BandH);
    EXPECT_EQ(b.GetPixel(5, 39), kRed);
    EXPECT_EQ(b.GetPixel(5, 40), kWhite);
    EXPECT_EQ(b.GetPixel(5, 59), kWhite);
    EXPECT_EQ(b.GetPixel(0, 60), PxRGB(1, 2, 3)); // no border: the background from the edge
    EXPECT_EQ(b.GetPixel(299, b.Height() - 1), PxRGB(1, 2, 3));
}

TEST(CaptionBand, InformationLineOnly)
{
    QImage dev = Probe();
    const QString info = QStringLiteral("host  ,  user");
    const TCaptionBandLayout l = LayoutCaptionBand(300, true, info, {}, CaptionFont(), 4, &dev);
    EXPECT_EQ(l.TextH, 0);
    EXPECT_GT(l.InfoH, 0);
    EXPECT_EQ(l.BandH, 2 * (4 + 3) + l.InfoH);
    TPxBitmap b = Solid(300, 30, kRed);
    DrawCaptionBand(b, info, {}, Qt::green, Qt::white, 4, 0, false, CaptionFont(), Qt::blue, DT_LEFT);
    ASSERT_EQ(b.Height(), 30 + l.BandH);
    // Text only inside the border plus 3 pixels.
    auto dark = [&](int x, int y) { return b.GetPixel(x, y).r < 128; };
    bool inside = false;
    for (int y = 0; y < l.BandH; ++y)
        for (int x = 0; x < 300; ++x) {
            if (!dark(x, y) || b.GetPixel(x, y) == PxRGB(0, 255, 0))
                continue;
            EXPECT_GE(x, 7);
            EXPECT_GE(y, 7);
            inside = true;
        }
    EXPECT_TRUE(inside);
}

TEST(CaptionBand, LineBreaksKeptAndLongWordsElided)
{
    QImage dev = Probe();
    const TCaptionBandLayout two =
        LayoutCaptionBand(300, true, {}, QStringLiteral("first\r\nsecond\r\n"), CaptionFont(), 3, &dev);
    ASSERT_EQ(two.Lines.size(), 2);
    EXPECT_EQ(two.Lines[0], QStringLiteral("first"));
    EXPECT_EQ(two.Lines[1], QStringLiteral("second"));
    EXPECT_EQ(two.BandH, 2 * 6 + two.TextH + 10);
    const QString word(80, QLatin1Char('W'));
    const TCaptionBandLayout longWord = LayoutCaptionBand(300, true, {}, word, CaptionFont(), 3, &dev);
    ASSERT_EQ(longWord.Lines.size(), 1);
    EXPECT_TRUE(longWord.Lines[0].endsWith(QChar(0x2026))) << longWord.Lines[0].toStdString();
    const TCaptionBandLayout wrapped =
        LayoutCaptionBand(300, true, {}, QStringLiteral("one two three four five six seven eight nine ten"),
                          CaptionFont(), 3, &dev);
    EXPECT_GT(wrapped.Lines.size(), 1);
}

// The date and time of the information line follow the program's (Chinese) locale, as
// short date and long time without the zone Qt's long format names.
TEST(CaptionBand, InformationLineDateIsChinese)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QDateTime when(QDate(2026, 12, 28), QTime(3, 30, 15));
    const QString line = CaptionInfoLine(false, false, true, when);
    QLocale::setDefault(before);
    EXPECT_EQ(line, QStringLiteral("2026/12/28 03:30:15"));
}

TEST_F(Decoration, AcceptedEmptyCaptionStampsTheInformationLineOnly)
{
    S->UseCaption = true;
    S->CaptionDateTime = true;
    Answer({}, true);
    Panel->AskCaptionText(false, false, false);
    EXPECT_TRUE(Panel->HasCaptionAnswer());
    EXPECT_TRUE(Panel->CaptionText.isEmpty());
    TPxBitmap b = Solid(300, 40, kRed);
    Panel->StampCaption(b, false);
    QImage dev = Probe();
    const QString info = CaptionInfoLine(false, false, true, QDateTime::currentDateTime());
    const TCaptionBandLayout l = LayoutCaptionBand(300, true, info, {}, CaptionSettingsFont(*S), 3, &dev);
    EXPECT_EQ(b.Height(), 40 + l.BandH);
    EXPECT_EQ(Panel->CaptionBand.HeightBefore, 40);
    EXPECT_EQ(Panel->CaptionBand.HeightAfter, b.Height());
}

TEST_F(Decoration, CancelStampsNoBandAndATildeStaysATilde)
{
    S->UseCaption = true;
    Answer(QStringLiteral("typed"), false);
    Panel->AskCaptionText(false, false, false);
    EXPECT_FALSE(Panel->HasCaptionAnswer());
    TPxBitmap b = Solid(300, 40, kRed);
    Panel->StampCaption(b, false);
    EXPECT_EQ(b.Height(), 40);

    Answer(QStringLiteral("~"), true);
    Panel->AskCaptionText(false, false, false);
    EXPECT_EQ(Panel->CaptionText, QStringLiteral("~\r\n"));
    Panel->StampCaption(b, false);
    EXPECT_GT(b.Height(), 40);
    EXPECT_EQ(Panel->CaptionBand.Text, QStringLiteral("~\r\n"));
}

TEST_F(Decoration, NotAskingStampsTheInformationLineWithoutADialog)
{
    S->UseCaption = true;
    S->NotAskForInput = true;
    bool shown = false;
    Panel->CaptionInputHook = [&](TMyMultilineInput &) { shown = true; };
    Panel->AskCaptionText(false, false, false);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Panel->CaptionAcceptedEmpty);
}

TEST_F(Decoration, KeptCaptionAndUncheckingClearsIt)
{
    S->UseCaption = true;
    Answer(QStringLiteral("kept text"), true, true);
    Panel->AskCaptionText(false, false, false);
    EXPECT_TRUE(S->CaptionKeepIt);
    EXPECT_EQ(S->CaptionText, QStringLiteral("kept text"));
    // The next question opens with it; unchecking clears it even on Cancel.
    QString offered;
    Panel->CaptionInputHook = [&](TMyMultilineInput &dlg) {
        QTimer::singleShot(0, &dlg, [&dlg, &offered] {
            offered = dlg.CaptionText->toPlainText();
            dlg.ChkKeepCaption->setChecked(false);
            dlg.BntCancel->click();
        });
    };
    Panel->AskCaptionText(false, false, false);
    EXPECT_EQ(offered, QStringLiteral("kept text"));
    EXPECT_FALSE(S->CaptionKeepIt);
    EXPECT_TRUE(S->CaptionText.isEmpty());
}

TEST_F(Decoration, AutoEffectsOnlyWhenSwitchedOnAndTornEdgesByArgument)
{
    S->UseEffects = false;
    S->UseFrame = true;
    S->UseDropShadow = false;
    S->FrameWidth = 4;
    TPxBitmap b = Solid(60, 60, kRed);
    Panel->ApplyAutoEffects(b, false);
    EXPECT_EQ(b.Width(), 60);
    Panel->ApplyAutoEffects(b, true);
    EXPECT_EQ(b.Width(), 68);

    S->UseEffects = true;
    S->UseFrame = false;
    S->UseTornEdge = true;
    S->TornEdgeSize = 10;
    S->TornEdgeBorder = 5;
    TPxBitmap torn = Solid(60, 60, kRed);
    Panel->ApplyAutoEffects(torn, false, true);
    EXPECT_EQ(torn.Width(), 60) << "torn edges left out by the argument";
    EXPECT_TRUE(S->UseTornEdge);
    Panel->ApplyAutoEffects(torn, false);
    EXPECT_EQ(torn.Width(), 67);
}

TEST_F(Decoration, BrokenWatermarkFileLeavesTheOtherEffects)
{
    const QString bad = Home.filePath("broken.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\nthis is not a picture");
    f.close();
    EXPECT_TRUE(LoadWatermarkImage(bad).Empty());
    S->UseEffects = true;
    S->UseDropShadow = false;
    S->UseFrame = true;
    S->FrameWidth = 2;
    S->UseWatermark = true;
    S->WatermarkFile = bad;
    S->WatermarkTrans = 10;
    TPxBitmap b = Solid(40, 40, kRed);
    Panel->ApplyAutoEffects(b, false);
    EXPECT_EQ(b.Width(), 44);
    EXPECT_EQ(b.GetPixel(20, 20), kRed);
}

TEST_F(Decoration, WatermarkFilesFromImageMagickArriveUprightWithTransparency)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    const QString png = Home.filePath("wm.png"), jpg = Home.filePath("wm.jpg");
    // A 20 x 10 PNG: left half opaque green, right half fully transparent.
    ASSERT_EQ(QProcess::execute(convert, {QStringLiteral("-size"), QStringLiteral("20x10"), QStringLiteral("xc:none"),
                                          QStringLiteral("-fill"), QStringLiteral("#00ff00"), QStringLiteral("-draw"),
                                          QStringLiteral("rectangle 0,0 9,9"), png}),
              0);
    // A 30 x 10 JPEG stored sideways: an EXIF orientation of 6 turns it to 10 x 30.
    ASSERT_EQ(QProcess::execute(convert, {QStringLiteral("-size"), QStringLiteral("30x10"), QStringLiteral("xc:white"),
                                          jpg}),
              0);
    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray data = f.readAll();
        f.close();
        const char exif[] = "\xFF\xE1\x00\x22"
                            "Exif\0\0"
                            "II*\0\x08\0\0\0"
                            "\x01\0"
                            "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                            "\0\0\0\0";
        data.insert(2, QByteArray(exif, sizeof(exif) - 1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    QProcess id;
    id.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[orientation]"), jpg});
    id.waitForFinished();
    ASSERT_EQ(id.readAllStandardOutput(), QByteArray("RightTop"));
    const TPxBitmap p = LoadWatermarkImage(png);
    ASSERT_EQ(p.Width(), 20);
    ASSERT_TRUE(p.HasAlphaChannel());
    EXPECT_EQ(p.AlphaChannelPtr()->At(2, 2), 255);
    EXPECT_EQ(p.AlphaChannelPtr()->At(15, 2), 0);
    const TPxBitmap j = LoadWatermarkImage(jpg);
    EXPECT_EQ(j.Width(), 10);
    EXPECT_EQ(j.Height(), 30);

    // Through the engine: the transparent half leaves the picture as it was.
    TPxBitmap b = Solid(50, 40, kRed);
    ApplyEdgeEffects(b, 0, 0, 8, 0, 0, false, 0, 0, PxRGB(17, 77, 177), false, png, 0, 0, 0, 10, 0, kRed);
    EXPECT_EQ(b.GetPixel(2, 2), PxRGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(15, 2), kRed);
}

TEST_F(Decoration, CaptionSettingsRepairsParsesAndResets)
{
    S->CaptionSp = 250;
    S->CaptionBorderSize = 11;
    S->UseCaption = true;
    TCommentSettings dlg(*Panel);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(S->CaptionSp, 0);
    EXPECT_EQ(S->CaptionBorderSize, 3);
    EXPECT_TRUE(dlg.Ready);
    dlg.BorderSize->Edit->setText(QStringLiteral("abc"));
    dlg.Gap->Edit->setText(QStringLiteral("500"));
    dlg.PosBott->setChecked(true);
    dlg.AlignRight->setChecked(true);
    dlg.BntOKClick();
    EXPECT_EQ(S->CaptionBorderSize, 3);
    EXPECT_EQ(S->CaptionSp, 100);
    EXPECT_TRUE(S->CaptionBottom);
    EXPECT_EQ(S->CaptionAlign, 2);

    TCommentSettings again(*Panel);
    again.show();
    QCoreApplication::processEvents();
    again.BntResetClick();
    EXPECT_FALSE(again.ChkComputerName->isChecked());
    EXPECT_TRUE(again.ChkDateTime->isChecked());
    EXPECT_EQ(again.BorderColor(), QColor(Qt::red));
    EXPECT_EQ(again.FontColor(), QColor(Qt::blue));
    EXPECT_TRUE(again.PosTop->isChecked());
    EXPECT_EQ(again.BorderSize->Edit->text(), QStringLiteral("3"));
    EXPECT_EQ(again.FontLabel->text(), QStringLiteral("Arial , 14 ，粗体"));
    again.reject();
}

TEST(CaptionSettings, FontLabelTexts)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(9);
    EXPECT_EQ(CaptionFontLabelText(f), QStringLiteral("Tahoma , 9"));
    f.setItalic(true);
    f.setUnderline(true);
    f.setStrikeOut(true);
    f.setBold(true);
    EXPECT_EQ(CaptionFontLabelText(f), QStringLiteral("Tahoma , 9 ，粗体 ，斜体 ，下划线 ，删除线"));
}

TEST_F(Decoration, CaptionPreviewDrawsNoGapStripWithoutBorder)
{
    S->UseCaption = true;
    S->CaptionBottom = true;
    S->CaptionBorderSize = 0;
    S->CaptionSp = 20;
    TCommentSettings dlg(*Panel);
    dlg.show();
    QCoreApplication::processEvents();
    const QImage &img = dlg.PreviewImage;
    ASSERT_FALSE(img.isNull());
    // Just above the band the hatch goes on (its lines are not white everywhere).
    int band = img.height() - 1;
    while (band > 0 && img.pixelColor(img.width() / 2, band) == QColor(Qt::white))
        --band;
    bool hatch = false;
    for (int y = band - 18; y < band; ++y)
        for (int x = 0; x < img.width(); ++x)
            hatch |= img.pixelColor(x, y) == QColor(240, 240, 240);
    EXPECT_TRUE(hatch);
    dlg.reject();
}

TEST_F(Decoration, EdgeSettingsRepairsOnOpening)
{
    struct Case {
        int TProgramSettings::*field;
        int stored, repaired;
    };
    const Case cases[] = {{&TProgramSettings::DropShadowDark, 11, 7},  {&TProgramSettings::DropShadowSize, 0, 3},
                          {&TProgramSettings::FadeEdgeSize, 12, 10},   {&TProgramSettings::WatermarkTrans, 11, 9},
                          {&TProgramSettings::TornEdgeBorder, 16, 5},  {&TProgramSettings::FadeEdgeBorder, -1, 5},
                          {&TProgramSettings::FrameWidth, 16, 3},      {&TProgramSettings::TornEdgeSize, 31, 10},
                          {&TProgramSettings::WatermarkPos, 7, 6},     {&TProgramSettings::WatermarkX, 1001, 0},
                          {&TProgramSettings::WatermarkTrans, 0, 0}};
    for (const Case &c : cases) {
        S->*c.field = c.stored;
        TEdgeSettings dlg(*S);
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(S->*c.field, c.repaired) << c.stored;
        dlg.reject();
    }
}

TEST_F(Decoration, EdgeSettingsOkDefaultsAndApplyEffects)
{
    S->UseDropShadow = S->UseFrame = S->UseTornEdge = S->UseFadeEdge = S->UseWatermark = false;
    TEdgeSettings dlg(*S);
    dlg.show();
    QCoreApplication::processEvents();
    dlg.UseEffects->setChecked(true);
    dlg.FrameWidth->Edit->setText(QStringLiteral("x"));
    dlg.DropShadowDark->Edit->setText(QStringLiteral("x"));
    dlg.ChkTornTop->setChecked(true);
    dlg.ChkTornBottom->setChecked(false);
    dlg.BntOKClick();
    EXPECT_FALSE(dlg.ApplyEffects);
    EXPECT_TRUE(S->UseEffects);
    EXPECT_EQ(S->FrameWidth, 10);
    EXPECT_EQ(S->DropShadowDark, 8);
    EXPECT_EQ(S->TornEdgeBorder, 2 | 4);

    TEdgeSettings two(*S);
    two.show();
    QCoreApplication::processEvents();
    two.UseFrame->click();
    two.BntOKClick();
    EXPECT_TRUE(two.ApplyEffects);
}

TEST_F(Decoration, EdgeSettingsPreviewSizes)
{
    S->UseEffects = true;
    S->UseDropShadow = S->UseFrame = S->UseTornEdge = S->UseFadeEdge = S->UseWatermark = false;
    TEdgeSettings dlg(*S);
    dlg.show();
    QCoreApplication::processEvents();
    const QSize view = dlg.PreviewViewSize();
    EXPECT_EQ(dlg.PreviewPicture().Width(), view.width() - 10);
    EXPECT_EQ(dlg.PreviewPicture().Height(), view.height() - 10);
    EXPECT_EQ(dlg.PreviewPicture().GetPixel(5, 5), PxRGB(0, 0, 255));
    dlg.UseDropShadow->click();
    dlg.UseFrame->click();
    dlg.DropShadowSize->Edit->setText(QStringLiteral("10"));
    dlg.DropShadowBlur->Edit->setText(QStringLiteral("10"));
    dlg.FrameWidth->Edit->setText(QStringLiteral("15"));
    // The sample was 100 smaller; shadow and frame grow it back by the same.
    EXPECT_EQ(dlg.PreviewPicture().Width(), view.width() - 10);
    EXPECT_EQ(dlg.PreviewPicture().GetPixel(view.width() / 2, view.height() / 2), PxRGB(0, 0, 255));
    dlg.reject();
}

TEST_F(Decoration, EdgeSettingsDragAndNewPosition)
{
    const QString png = Home.filePath("wm.png");
    QImage wm(40, 20, QImage::Format_ARGB32);
    wm.fill(Qt::green);
    ASSERT_TRUE(wm.save(png));
    S->UseEffects = true;
    S->UseWatermark = true;
    S->WatermarkFile = png;
    S->WatermarkPos = 6;
    S->WatermarkX = -35;
    S->WatermarkY = -35;
    TEdgeSettings dlg(*S);
    dlg.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg.WatermarkLayerShown());
    const QPoint at = dlg.WatermarkLayerPos();
    const QSize v = dlg.PreviewViewSize();
    EXPECT_EQ(at, QPoint(v.width() - 40 - 10 - 35, v.height() - 20 - 10 - 35));
    dlg.LayerMoved(at + QPoint(20, 0));
    EXPECT_EQ(dlg.WatermarkX, -15);
    EXPECT_EQ(dlg.WatermarkY, -35);
    EXPECT_EQ(dlg.Label34->text(), QStringLiteral("(X, Y= -15, -35)"));
    dlg.WatermarkPos->setCurrentIndex(0);
    EXPECT_EQ(dlg.WatermarkX, 0);
    EXPECT_EQ(dlg.WatermarkLayerPos(), QPoint(0, 0));
    dlg.BntOKClick();
    EXPECT_EQ(S->WatermarkPos, 0);
    EXPECT_EQ(S->WatermarkX, 0);
}

TEST_F(Decoration, EdgeSettingsEditorVariants)
{
    struct Case {
        bool expand;
        const char *ok;
    };
    for (const Case &c : {Case{false, "应用"}, Case{true, "确定"}}) {
        TEdgeSettings dlg(*S);
        dlg.FromEditor = true;
        dlg.FromExpandCanvas = c.expand;
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.BntOK->text(), QString::fromUtf8(c.ok));
        EXPECT_FALSE(dlg.UseEffects->isVisible());
        EXPECT_TRUE(dlg.GroupBox1->isVisible());
        dlg.reject();
    }
}

// With their switches off the two settings dialogs still show every control, greyed out,
// and turning a switch on brings its controls to life; each preview lies inside its
// group below the group's title, and the groups clear the buttons.
TEST_F(Decoration, SettingsDialogsShowEveryControlWithTheirSwitchesOff)
{
    S->UseCaption = false;
    S->UseEffects = false;
    S->UseDropShadow = S->UseFrame = S->UseTornEdge = S->UseFadeEdge = S->UseWatermark = false;
    TCommentSettings caption(*Panel, Panel.get());
    TEdgeSettings edge(*S, Panel.get());
    // The edge dialog's preview view, the one widget of its group.
    QWidget *edgeView = edge.GroupBox2->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(edgeView, nullptr);
    const struct {
        const char *What;
        QDialog *Dialog;
        QCheckBox *Master;
        QGroupBox *Options, *Preview;
        QWidget *View, *Ok;
        std::vector<QWidget *> Governed; // greyed while the master switch is off
    } cases[] = {
        {"caption", &caption, caption.ChkUseCaption, caption.GroupBox1, caption.GroupBox2, caption.Preview,
         caption.BntOK, {caption.ChkNoUserInput, caption.GroupBox1, caption.GroupBox2, caption.BntReset}},
        {"edge and watermark", &edge, edge.UseEffects, edge.GroupBox1, edge.GroupBox2, edgeView, edge.BntOK,
         {edge.GroupBox1, edge.GroupBox2, edge.BntReset}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        c.Dialog->show();
        QCoreApplication::processEvents();
        for (QWidget *w : c.Options->findChildren<QWidget *>()) {
            if (w->parentWidget() == c.Options && w != caption.FontColorCover) { // covers a greyed swatch only
                EXPECT_TRUE(w->isVisibleTo(c.Dialog)) << w->metaObject()->className();
            }
        }
        for (QWidget *w : c.Governed) {
            EXPECT_TRUE(w->isVisibleTo(c.Dialog));
            EXPECT_FALSE(w->isEnabled());
        }
        c.Master->click();
        for (QWidget *w : c.Governed)
            EXPECT_TRUE(w->isEnabled());
        const QRect inside = c.Preview->contentsRect();
        EXPECT_GE(c.View->y(), inside.top()) << "the preview covers its group's title";
        EXPECT_LE(c.View->geometry().bottom(), inside.bottom());
        EXPECT_LT(c.Preview->geometry().bottom(), c.Ok->y());
        c.Dialog->reject();
    }
    // An effect's own controls are there, greyed, until it is switched on.
    EXPECT_TRUE(edge.DropShadowSize->Edit->isVisibleTo(&edge));
    EXPECT_FALSE(edge.DropShadowSize->Edit->isEnabled());
    edge.show();
    edge.UseDropShadow->click();
    EXPECT_TRUE(edge.DropShadowSize->Edit->isEnabled());
    EXPECT_FALSE(edge.FrameColor->isEnabled());
    edge.reject();
}

TEST_F(Decoration, PanelItemsOpenTheTwoDialogs)
{
    EXPECT_TRUE(Panel->CaptionMenu->isEnabled());
    EXPECT_TRUE(Panel->EffectsMenu->isEnabled());
    std::unique_ptr<QDialog> c(Panel->MakeCaptionSettings(Panel.get()));
    std::unique_ptr<QDialog> e(Panel->MakeEdgeSettings(Panel.get()));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("标题"));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("边缘/水印"));
}

TEST_F(Decoration, InputDialogOffersTheLastBandAndUpdatesIt)
{
    TMainWin editor(*S);
    editor.show();
    QCoreApplication::processEvents();
    editor.EditorFrame->Pic->SetBitmap(Solid(80, 100, kRed));
    Panel->EditorWin = &editor;
    Panel->CaptionBand = {QStringLiteral("old caption\r\n"), 60, 100, true};
    struct Case {
        int height;
        const char *ok;
    };
    for (const Case &c : {Case{100, "更新"}, Case{90, "添加"}}) {
        editor.EditorFrame->Pic->SetBitmap(Solid(80, c.height, kRed));
        TMyMultilineInput dlg(*Panel);
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.BntOK->text(), QString::fromUtf8(c.ok)) << c.height;
        EXPECT_EQ(dlg.CaptionText->toPlainText(), QStringLiteral("old caption"));
        dlg.reject();
    }
    Panel->EditorWin = nullptr;
}

TEST(EdgeEffectsShape, ClipRegionsMarkTheOutsideAgainOnlyWhileTheyMatch)
{
    // Right half inside the shape; the left half was painted white by a fade.
    TClipRegions regions;
    regions.Push(TPxRegion::FromRect({30, 0, 60, 60}));
    regions.Bounds = {0, 0, 60, 60};
    TPxBitmap src = Solid(60, 60, kRed);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            src.SetPixel(x, y, PxRGB(17, 77, 177));
    TPxBitmap shaped = src, stale = src;
    ApplyEdgeEffects(shaped, 3, 2, 10, 0, 0, true, 1, esTop, PxRGB(17, 77, 177), false, {}, 0, 0, 0, 0, 0, kRed,
                     &regions);
    regions.Bounds = {0, 0, 61, 60}; // the picture no longer has the regions' size
    ApplyEdgeEffects(stale, 3, 2, 10, 0, 0, true, 1, esTop, PxRGB(17, 77, 177), false, {}, 0, 0, 0, 0, 0, kRed,
                     &regions);
    const int m = 8; // (2 x 3 + 10) / 2
    EXPECT_EQ(shaped.GetPixel(m + 15, m + 61), kWhite);
    EXPECT_LT(stale.GetPixel(m + 15, m + 61).r, 200);
}
