// The drawing board's property pages: one page per tool, loaded from and stored to the
// board's tool settings, copied into the layer's next-object template, written into the
// one selected object and read back from it.

#include "capture/ColorPicker.h"
#include "drawboard/board/ColorPanel.h"
#include "drawboard/board/ShadowSettings.h"
#include "drawboard/board/TextBoard.h"
#include "drawboard/board/TextOptions.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "editor/ImgFrame.h"
#include "formats/FileTypes.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MainPanel.h"
#include "shell/MySpinEdit.h"
#include "shell/TextBoardSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char *const kPageCaptions[13] = {
    "就绪",
    "文本（提示：双击文本对象可以编辑其内容）",
    "铅笔（提示：同时按下 Ctrl 键可绘制水平线）",
    "直线",
    "矩形（仅边框）",
    "矩形",
    "椭圆（仅边框）",
    "椭圆",
    "矩形荧光笔",
    "水印",
    "线形荧光笔（提示：同时按下 Ctrl 键可绘制水平线）",
    "选择画布",
    "填充颜色",
};

// A row of controls placed left to right on a page.
struct TRow {
    QWidget *Page;
    int X = 8;
    QLabel *Label(const QString &text, int w = 0)
    {
        auto *l = new QLabel(text, Page);
        l->adjustSize();
        l->move(X, 12);
        X += (w ? w : l->width()) + 4;
        return l;
    }
    TColorPanel *Color(const QString &name, const QString &hint)
    {
        auto *c = new TColorPanel(Page);
        c->setObjectName(name);
        c->setToolTip(hint);
        c->setGeometry(X, 8, 30, 24);
        X += 36;
        return c;
    }
    TMySpinEdit *Spin(const QString &name, int lo)
    {
        auto *s = new TMySpinEdit(Page);
        s->setObjectName(name);
        s->SetMinValue(lo);
        s->SetMaxValue(60);
        s->setGeometry(X, 9, 50, 22);
        X += 58;
        return s;
    }
    QCheckBox *Check(const QString &name, const QString &text)
    {
        auto *c = new QCheckBox(text, Page);
        c->setObjectName(name);
        c->adjustSize();
        c->move(X, 11);
        X += c->width() + 10;
        return c;
    }
    TKorvexTrackBar *Slider(const QString &name)
    {
        auto *s = new TKorvexTrackBar(Page);
        s->setObjectName(name);
        s->setRange(0, 100);
        s->setGeometry(X, 8, 130, 24);
        X += 140;
        return s;
    }
    QToolButton *Dots(const QString &name)
    {
        auto *b = new QToolButton(Page);
        b->setObjectName(name);
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("阴影设置"));
        b->setGeometry(X, 8, 24, 24);
        X += 30;
        return b;
    }
};

TPxVSoftShadow ShadowOf(const TShadowParams &p, bool enabled)
{
    TPxVSoftShadow s;
    s.Enabled = enabled;
    s.Radius = p.Blur;
    s.OffsetX = p.HorzDepth;
    s.OffsetY = p.VertDepth;
    s.Intensity = p.Intensity;
    return s;
}

TShadowParams ParamsOf(const TPxVSoftShadow &s)
{
    TShadowParams p;
    p.Blur = int(std::nearbyint(s.Radius));
    p.HorzDepth = s.OffsetX;
    p.VertDepth = s.OffsetY;
    p.Intensity = s.Intensity;
    return p;
}

// The settings each control loads from and stores to.
template <class C, class V> struct TBind {
    C *TTextBoard::*Control;
    V TTextBoardSettings::*Property;
};
const TBind<TColorPanel, TColor> kColors[] = {
    {&TTextBoard::TextBorderColor, &TTextBoardSettings::TextBorderColor},
    {&TTextBoard::TextBackgroundColor, &TTextBoardSettings::Text2BackgroundColor},
    {&TTextBoard::FreeHandColor, &TTextBoardSettings::FreeHandColor},
    {&TTextBoard::SLineColor, &TTextBoardSettings::SLineColor},
    {&TTextBoard::RectColor, &TTextBoardSettings::RectColor},
    {&TTextBoard::Rect2FColor, &TTextBoardSettings::Rect2FColor},
    {&TTextBoard::Rect2BColor, &TTextBoardSettings::Rect2BColor},
    {&TTextBoard::EllipseColor, &TTextBoardSettings::EllipseColor},
    {&TTextBoard::Ellipse2FColor, &TTextBoardSettings::Ellipse2FColor},
    {&TTextBoard::Ellipse2BColor, &TTextBoardSettings::Ellipse2BColor},
    {&TTextBoard::MarkerColor, &TTextBoardSettings::MarkerColor},
    {&TTextBoard::FreeHand2Color, &TTextBoardSettings::FreeHand2Color},
    {&TTextBoard::FillWithColor, &TTextBoardSettings::FillWithColor},
};
const TBind<TMySpinEdit, int32_t> kSpins[] = {
    {&TTextBoard::TextWeight, &TTextBoardSettings::Text2Weight},
    {&TTextBoard::TextSpace, &TTextBoardSettings::TextSpace},
    {&TTextBoard::FreeHandWeight, &TTextBoardSettings::FreeHandWeight},
    {&TTextBoard::SLineWeight, &TTextBoardSettings::SLineWeight},
    {&TTextBoard::RectWeight, &TTextBoardSettings::RectWeight},
    {&TTextBoard::Rect2Weight, &TTextBoardSettings::Rect2Weight},
    {&TTextBoard::EllipseWeight, &TTextBoardSettings::EllipseWeight},
    {&TTextBoard::Ellipse2Weight, &TTextBoardSettings::Ellipse2Weight},
    {&TTextBoard::FreeHand2Weight, &TTextBoardSettings::FreeHand2Weight},
};
const TBind<TKorvexTrackBar, int32_t> kSliders[] = {
    {&TTextBoard::TextTrans, &TTextBoardSettings::TextTrans},
    {&TTextBoard::FreeHandTrans, &TTextBoardSettings::FreeHandTrans},
    {&TTextBoard::SLineTrans, &TTextBoardSettings::SLineTrans},
    {&TTextBoard::RectTrans, &TTextBoardSettings::RectTrans},
    {&TTextBoard::Rect2Trans, &TTextBoardSettings::Rect2Trans},
    {&TTextBoard::EllipseTrans, &TTextBoardSettings::EllipseTrans},
    {&TTextBoard::Ellipse2Trans, &TTextBoardSettings::Ellipse2Trans},
    {&TTextBoard::MarkerTrans, &TTextBoardSettings::MarkerTrans},
    {&TTextBoard::WatermarkTrans, &TTextBoardSettings::WatermarkTrans},
    {&TTextBoard::FreeHand2Trans, &TTextBoardSettings::FreeHand2Trans},
};
const TBind<QCheckBox, bool> kChecks[] = {
    {&TTextBoard::ChkTextBackground, &TTextBoardSettings::TextChkBackground},
    {&TTextBoard::TextRoundCorner, &TTextBoardSettings::TextRoundCorner},
    {&TTextBoard::TextShadow, &TTextBoardSettings::TextShadow},
    {&TTextBoard::FreeHandShadow, &TTextBoardSettings::FreeHandShadow},
    {&TTextBoard::SLineArrow, &TTextBoardSettings::SLineArrow},
    {&TTextBoard::SLineShadow, &TTextBoardSettings::SLineShadow},
    {&TTextBoard::RectRoundCorner, &TTextBoardSettings::RectRoundCorner},
    {&TTextBoard::RectShadow, &TTextBoardSettings::RectShadow},
    {&TTextBoard::Rect2RoundCorner, &TTextBoardSettings::Rect2RoundCorner},
    {&TTextBoard::Rect2Shadow, &TTextBoardSettings::Rect2Shadow},
    {&TTextBoard::EllipseShadow, &TTextBoardSettings::EllipseShadow},
    {&TTextBoard::Ellipse2Shadow, &TTextBoardSettings::Ellipse2Shadow},
    {&TTextBoard::MarkerBlur, &TTextBoardSettings::MarkerBlur},
    {&TTextBoard::MarkerShadow, &TTextBoardSettings::MarkerShadow},
    {&TTextBoard::WatermarkBackground, &TTextBoardSettings::WatermarkBackground},
    {&TTextBoard::WatermarkShadow, &TTextBoardSettings::WatermarkShadow},
    {&TTextBoard::Freehand2Blur, &TTextBoardSettings::Freehand2Blur},
    {&TTextBoard::FreeHand2Shadow, &TTextBoardSettings::FreeHand2Shadow},
};
// The shadow text of each page 1..10.
QString TTextBoardSettings::*const kShadowTexts[11] = {
    nullptr,
    &TTextBoardSettings::TextShadowValue,
    &TTextBoardSettings::FreehandShadowValue,
    &TTextBoardSettings::SlineShadowValue,
    &TTextBoardSettings::RectShadowValue,
    &TTextBoardSettings::Rect2ShadowValue,
    &TTextBoardSettings::EllipseShadowValue,
    &TTextBoardSettings::Ellipse2ShadowValue,
    &TTextBoardSettings::MarkerShadowValue,
    &TTextBoardSettings::WatermarkShadowValue,
    &TTextBoardSettings::Freehand2ShadowValue,
};

struct TLoadingGuard {
    bool &Flag;
    explicit TLoadingGuard(bool &f) : Flag(f) { Flag = true; }
    ~TLoadingGuard() { Flag = false; }
};
} // namespace

// ---- Building --------------------------------------------------------------------------

void TTextBoard::BuildPages()
{
    PagesPanel = new QWidget(this);
    PagesPanel->setObjectName(QStringLiteral("PagesPanel"));
    auto *box = new QVBoxLayout(PagesPanel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    PageTab = new QTabBar(PagesPanel);
    PageTab->setObjectName(QStringLiteral("PageTab"));
    PageTab->setDrawBase(true);
    PageTab->addTab(QString());
    PageTab->setFocusPolicy(Qt::NoFocus);
    Pages = new QStackedWidget(PagesPanel);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setFrameShape(QFrame::StyledPanel);
    box->addWidget(PageTab, 0, Qt::AlignLeft);
    box->addWidget(Pages, 1);
    for (int i = 0; i < 13; ++i) {
        Page[size_t(i)] = new QWidget(Pages);
        Page[size_t(i)]->setObjectName(QStringLiteral("Page%1").arg(i));
        Page[size_t(i)]->setProperty("Caption", QString::fromUtf8(kPageCaptions[i]));
        Pages->addWidget(Page[size_t(i)]);
    }
    const QString colour = QStringLiteral("颜色："), width = QStringLiteral("宽度："), border = QStringLiteral("边框："),
                  opacity = QStringLiteral("不透明度："), shadow = QStringLiteral("阴影"),
                  round = QStringLiteral("圆角"), lineColour = QStringLiteral("线条颜色"),
                  borderColour = QStringLiteral("边框颜色"), backColour = QStringLiteral("背景颜色");

    TipText = new QLabel(QStringLiteral("此工具允许您将文本、线条、矩形、椭圆形、荧光区域以及水印添加到图像"), Page[0]);
    TipText->setObjectName(QStringLiteral("TipText"));
    TipText->setGeometry(8, 12, 800, 20);
    TipText2 = new QLabel(QStringLiteral("“选择画布”模式中，允许选择部分画布并通过右键菜单执行复制、剪切、粘贴、删除操作。"),
                          Page[11]);
    TipText2->setObjectName(QStringLiteral("TipText2"));
    TipText2->setGeometry(8, 12, 800, 20);

    {
        TRow r{Page[1]};
        ChkTextBackground = r.Check(QStringLiteral("ChkTextBackground"), QStringLiteral("背景"));
        TextBorderColor = r.Color(QStringLiteral("TextBorderColor"), borderColour);
        TextBackgroundColor = r.Color(QStringLiteral("TextBackgroundColor"), backColour);
        Label24 = r.Label(border);
        TextWeight = r.Spin(QStringLiteral("TextWeight"), 0);
        TextRoundCorner = r.Check(QStringLiteral("TextRoundCorner"), round);
        Label27 = new QLabel(QStringLiteral("行距："), Page[1]);
        TextSpace = new TMySpinEdit(Page[1]);
        TextSpace->setObjectName(QStringLiteral("TextSpace"));
        TextSpace->SetMinValue(0);
        TextSpace->SetMaxValue(60);
        TextSpace->resize(50, 22);
        Label26 = new QLabel(opacity, Page[1]);
        TextTrans = new TKorvexTrackBar(Page[1]);
        TextTrans->setObjectName(QStringLiteral("TextTrans"));
        TextTrans->setRange(0, 100);
        TextTrans->resize(130, 24);
        TextShadow = new QCheckBox(shadow, Page[1]);
        TextShadow->setObjectName(QStringLiteral("TextShadow"));
        BntTextShadowSettings = new QToolButton(Page[1]);
        BntTextShadowSettings->setObjectName(QStringLiteral("BntTextShadowSettings"));
        BntTextShadowSettings->setText(QStringLiteral("..."));
        BntTextShadowSettings->setToolTip(QStringLiteral("阴影设置"));
        BntTextShadowSettings->resize(24, 24);
    }
    {
        TRow r{Page[2]};
        r.Label(colour);
        FreeHandColor = r.Color(QStringLiteral("FreeHandColor"), lineColour);
        r.Label(width);
        FreeHandWeight = r.Spin(QStringLiteral("FreeHandWeight"), 1);
        r.Label(opacity);
        FreeHandTrans = r.Slider(QStringLiteral("FreeHandTrans"));
        FreeHandShadow = r.Check(QStringLiteral("FreeHandShadow"), shadow);
        BntFreehandShadowSettings = r.Dots(QStringLiteral("BntFreehandShadowSettings"));
    }
    {
        TRow r{Page[3]};
        r.Label(colour);
        SLineColor = r.Color(QStringLiteral("SLineColor"), lineColour);
        r.Label(width);
        SLineWeight = r.Spin(QStringLiteral("SLineWeight"), 1);
        SLineArrow = r.Check(QStringLiteral("SLineArrow"), QStringLiteral("箭头"));
        r.Label(opacity);
        SLineTrans = r.Slider(QStringLiteral("SLineTrans"));
        SLineShadow = r.Check(QStringLiteral("SLineShadow"), shadow);
        BntSLineShadowSettings = r.Dots(QStringLiteral("BntSLineShadowSettings"));
    }
    {
        TRow r{Page[4]};
        r.Label(colour);
        RectColor = r.Color(QStringLiteral("RectColor"), borderColour);
        r.Label(border);
        RectWeight = r.Spin(QStringLiteral("RectWeight"), 1);
        RectRoundCorner = r.Check(QStringLiteral("RectRoundCorner"), round);
        r.Label(opacity);
        RectTrans = r.Slider(QStringLiteral("RectTrans"));
        RectShadow = r.Check(QStringLiteral("RectShadow"), shadow);
        BntRectShadowSettings = r.Dots(QStringLiteral("BntRectShadowSettings"));
    }
    {
        TRow r{Page[5]};
        r.Label(colour);
        Rect2FColor = r.Color(QStringLiteral("Rect2FColor"), borderColour);
        Rect2BColor = r.Color(QStringLiteral("Rect2BColor"), backColour);
        r.Label(border);
        Rect2Weight = r.Spin(QStringLiteral("Rect2Weight"), 0);
        Rect2RoundCorner = r.Check(QStringLiteral("Rect2RoundCorner"), round);
        r.Label(opacity);
        Rect2Trans = r.Slider(QStringLiteral("Rect2Trans"));
        Rect2Shadow = r.Check(QStringLiteral("Rect2Shadow"), shadow);
        BntRect2ShadowSettings = r.Dots(QStringLiteral("BntRect2ShadowSettings"));
    }
    {
        TRow r{Page[6]};
        r.Label(colour);
        EllipseColor = r.Color(QStringLiteral("EllipseColor"), borderColour);
        r.Label(border);
        EllipseWeight = r.Spin(QStringLiteral("EllipseWeight"), 1);
        r.Label(opacity);
        EllipseTrans = r.Slider(QStringLiteral("EllipseTrans"));
        EllipseShadow = r.Check(QStringLiteral("EllipseShadow"), shadow);
        BntEllipseShadowSettings = r.Dots(QStringLiteral("BntEllipseShadowSettings"));
    }
    {
        TRow r{Page[7]};
        r.Label(colour);
        Ellipse2FColor = r.Color(QStringLiteral("Ellipse2FColor"), borderColour);
        Ellipse2BColor = r.Color(QStringLiteral("Ellipse2BColor"), backColour);
        r.Label(border);
        Ellipse2Weight = r.Spin(QStringLiteral("Ellipse2Weight"), 0);
        r.Label(opacity);
        Ellipse2Trans = r.Slider(QStringLiteral("Ellipse2Trans"));
        Ellipse2Shadow = r.Check(QStringLiteral("Ellipse2Shadow"), shadow);
        BntEllipse2ShadowSettings = r.Dots(QStringLiteral("BntEllipse2ShadowSettings"));
    }
    {
        TRow r{Page[8]};
        r.Label(colour);
        MarkerColor = r.Color(QStringLiteral("MarkerColor"), QStringLiteral("荧光颜色"));
        r.Label(opacity);
        MarkerTrans = r.Slider(QStringLiteral("MarkerTrans"));
        MarkerBlur = r.Check(QStringLiteral("MarkerBlur"), QStringLiteral("模糊"));
        MarkerShadow = r.Check(QStringLiteral("MarkerShadow"), shadow);
        BntMarkerShadowSettings = r.Dots(QStringLiteral("BntMarkerShadowSettings"));
    }
    {
        TRow r{Page[9]};
        WatermarkBackground = r.Check(QStringLiteral("WatermarkBackground"), QStringLiteral("背景"));
        r.Label(opacity);
        WatermarkTrans = r.Slider(QStringLiteral("WatermarkTrans"));
        WatermarkShadow = r.Check(QStringLiteral("WatermarkShadow"), shadow);
        BntWatermarkShadowSettings = r.Dots(QStringLiteral("BntWatermarkShadowSettings"));
    }
    {
        TRow r{Page[10]};
        r.Label(colour);
        FreeHand2Color = r.Color(QStringLiteral("FreeHand2Color"), lineColour);
        r.Label(QStringLiteral(" 宽度："));
        FreeHand2Weight = r.Spin(QStringLiteral("FreeHand2Weight"), 1);
        r.Label(opacity);
        FreeHand2Trans = r.Slider(QStringLiteral("FreeHand2Trans"));
        Freehand2Blur = r.Check(QStringLiteral("Freehand2Blur"), QStringLiteral("模糊"));
        FreeHand2Shadow = r.Check(QStringLiteral("FreeHand2Shadow"), shadow);
        BntFreehand2ShadowSettings = r.Dots(QStringLiteral("BntFreehand2ShadowSettings"));
    }
    {
        TRow r{Page[12]};
        r.Label(colour);
        FillWithColor = r.Color(QStringLiteral("FillWithColor"), QStringLiteral("用指定颜色填充选择区域"));
        SpeedButton10 = new QToolButton(Page[12]);
        SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
        SpeedButton10->setText(QStringLiteral("⌖"));
        SpeedButton10->setToolTip(QStringLiteral("选取屏幕颜色"));
        SpeedButton10->setGeometry(r.X, 8, 24, 24);
    }

    // Handlers.
    for (TColorPanel *p : {FreeHandColor, SLineColor, RectColor, Rect2FColor, EllipseColor, Ellipse2FColor, FreeHand2Color})
        connect(p, &QToolButton::clicked, this, [this, p] { PenColorClick(p); });
    for (TColorPanel *p : {TextBackgroundColor, Rect2BColor, Ellipse2BColor, MarkerColor})
        connect(p, &QToolButton::clicked, this, [this, p] { BrushColorClick(p); });
    connect(TextBorderColor, &QToolButton::clicked, this, [this] { TextBorderColorClick(); });
    connect(FillWithColor, &QToolButton::clicked, this, [this] { FillWithColorClick(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    for (TMySpinEdit *s : {TextWeight, FreeHandWeight, SLineWeight, RectWeight, Rect2Weight, EllipseWeight, Ellipse2Weight,
                           FreeHand2Weight})
        s->OnChange = [this, s] { PenWidthChange(s); };
    TextSpace->OnChange = [this] { TextSpaceChange(); };
    for (int page = 1; page <= 10; ++page) {
        TKorvexTrackBar *s = TransSlider(page);
        connect(s, &QSlider::valueChanged, this, [this, s] { TransparencySliderChange(s); });
        QCheckBox *b = ShadowBox(page);
        connect(b, &QCheckBox::clicked, this, [this, b] { ShadowBoxClick(b); });
    }
    QToolButton *dots[11] = {nullptr,
                             BntTextShadowSettings,
                             BntFreehandShadowSettings,
                             BntSLineShadowSettings,
                             BntRectShadowSettings,
                             BntRect2ShadowSettings,
                             BntEllipseShadowSettings,
                             BntEllipse2ShadowSettings,
                             BntMarkerShadowSettings,
                             BntWatermarkShadowSettings,
                             BntFreehand2ShadowSettings};
    for (int page = 1; page <= 10; ++page)
        connect(dots[page], &QToolButton::clicked, this, [this, page] { BntShadowSettingsClick(page); });
    connect(SLineArrow, &QCheckBox::clicked, this, [this] { SLineArrowClick(); });
    for (QCheckBox *b : {TextRoundCorner, RectRoundCorner, Rect2RoundCorner})
        connect(b, &QCheckBox::clicked, this, [this, b] { RectRoundCornerClick(b); });
    for (QCheckBox *b : {MarkerBlur, Freehand2Blur})
        connect(b, &QCheckBox::clicked, this, [this, b] { MarkerBlurClick(b); });
    connect(ChkTextBackground, &QCheckBox::clicked, this, [this] { ChkTextBackgroundClick(); });
    connect(WatermarkBackground, &QCheckBox::clicked, this, [this] { WatermarkBackgroundClick(); });
}

TKorvexTrackBar *TTextBoard::TransSlider(int page) const
{
    TKorvexTrackBar *const s[11] = {nullptr,     TextTrans,   FreeHandTrans, SLineTrans,     RectTrans,     Rect2Trans,
                                    EllipseTrans, Ellipse2Trans, MarkerTrans,   WatermarkTrans, FreeHand2Trans};
    return page >= 1 && page <= 10 ? s[page] : nullptr;
}

QCheckBox *TTextBoard::ShadowBox(int page) const
{
    QCheckBox *const s[11] = {nullptr,       TextShadow,     FreeHandShadow, SLineShadow,     RectShadow,     Rect2Shadow,
                              EllipseShadow, Ellipse2Shadow, MarkerShadow,   WatermarkShadow, FreeHand2Shadow};
    return page >= 1 && page <= 10 ? s[page] : nullptr;
}

// ---- Settings --------------------------------------------------------------------------

void TTextBoard::LoadSettings()
{
    TTextBoardSettings *s = BoardSettings();
    TLoadingGuard guard(LoadingPage);
    if (TextOptions)
        TextOptions->Updating = true;
    try {
        TTextBoardSettings defaults;
        if (!s)
            s = &defaults;
        for (const auto &b : kColors)
            (this->*b.Control)->SetColor(s->*b.Property);
        for (const auto &b : kSpins)
            (this->*b.Control)->SetValue(s->*b.Property);
        for (const auto &b : kSliders) {
            (this->*b.Control)->setValue(s->*b.Property);
            (this->*b.Control)->setToolTip(QString::number((this->*b.Control)->value()));
        }
        for (const auto &b : kChecks)
            (this->*b.Control)->setChecked(s->*b.Property);
        for (int page = 1; page <= 10; ++page)
            Shadows[size_t(page)] = StrToShadowParams(s->*kShadowTexts[page]);
        if (TextOptions) {
            TextOptions->SelectFace(s->TextFontName);
            TextOptions->SetFontSizeValue(s->Text2Size);
            TextOptions->BoldButton->setChecked(s->TextBold);
            TextOptions->ItalicButton->setChecked(s->TextItalic);
            TextOptions->UnderlineButton->setChecked(s->TextUnderline);
            TextOptions->StoreStyleStates();
            // Settings: 0 left, 1 centred, 2 right, 3 justified.
            const int align = s->TextAlign == 0 ? 0 : s->TextAlign == 1 ? 2 : s->TextAlign == 2 ? 1 : 3;
            TextOptions->SetAlignment(align);
            TextOptions->ColorSelect->SetColor(s->TextColor);
        }
        LayoutTextPage();
    } catch (...) {
    }
    if (TextOptions)
        TextOptions->Updating = false;
}

void TTextBoard::StoreSettings()
{
    try {
        TTextBoardSettings *s = BoardSettings();
        if (!s)
            return;
        for (const auto &b : kColors)
            s->*b.Property = (this->*b.Control)->Color();
        for (const auto &b : kSpins)
            s->*b.Property = (this->*b.Control)->Value();
        for (const auto &b : kSliders)
            s->*b.Property = (this->*b.Control)->value();
        for (const auto &b : kChecks)
            s->*b.Property = (this->*b.Control)->isChecked();
        for (int page = 1; page <= 10; ++page)
            s->*kShadowTexts[page] = ShadowParamsToStr(Shadows[size_t(page)]);
        if (TextOptions) {
            // The face the name box stands for; one that is not installed stays as stored.
            if (TextOptions->FontName->currentIndex() >= 0)
                s->TextFontName = TextOptions->FaceName();
            s->Text2Size = TextOptions->FontSizeUpDown->Position();
            s->TextBold = TextOptions->BoldButton->isChecked();
            s->TextItalic = TextOptions->ItalicButton->isChecked();
            s->TextUnderline = TextOptions->UnderlineButton->isChecked();
            const int a = TextOptions->Alignment();
            if (a >= 0)
                s->TextAlign = a == 0 ? 0 : a == 2 ? 1 : a == 1 ? 2 : 3;
            s->TextColor = TextOptions->ColorSelect->Color();
        }
    } catch (...) {
    }
}

// ---- Template -----------------------------------------------------------------------------

void TTextBoard::ApplyShadow(int page, QCheckBox *box)
{
    if (TPxVSoftShadow *sh = PicV->Layer().GetObjectSoftShadow(kPxVTemplate))
        *sh = ShadowOf(Shadows[size_t(page)], box->isChecked());
}

void TTextBoard::ApplyToolSettings()
{
    try {
        TVectLayer &L = PicV->Layer();
        const int T = kPxVTemplate;
        auto alpha = [&](TKorvexTrackBar *s) { L.SetObjectAlpha(T, BoardAlphaOfPosition(s->value())); };
        auto round = [&](QCheckBox *b) { L.SetObjectStyleText(T, b->isChecked() ? "Round" : ""); };
        switch (CurrentTool) {
        case btText: {
            L.SetObjectHighlightLayer(T, false);
            L.SetObjectTextBorderColor(T, TextBorderColor->Color());
            L.SetObjectBrushColor(T, TextBackgroundColor->Color());
            L.SetObjectBrushStyle(T, ChkTextBackground->isChecked() ? 0 : 1);
            L.SetObjectPenWidth(T, TextWeight->Value());
            L.SetObjectTextBorderStyle(T, TextWeight->Value() != 0 ? 0 : 5);
            alpha(TextTrans);
            ApplyShadow(1, TextShadow);
            round(TextRoundCorner);
            TLogFont f;
            f.SetFaceName(TextOptions->FaceName().toStdString());
            int size = TextOptions->FontSizeUpDown->Position();
            f.Height = FontHeightOfSize(size > 0 ? size : 12);
            f.Weight = TextOptions->BoldButton->isChecked() ? 700 : 400;
            f.Italic = TextOptions->ItalicButton->isChecked();
            f.Underline = TextOptions->UnderlineButton->isChecked();
            L.SetObjectLogFont(T, f, TextOptions->ColorSelect->Color());
            const int a = TextOptions->Alignment();
            L.SetObjectTextAlignment(T, a >= 0 ? a : 3);
            L.SetObjectUniformFormat(T, false);
            L.SetObjectLineSpacing(T, TextSpace->Value());
            break;
        }
        case btLine:
            L.SetObjectHighlightLayer(T, false);
            L.SetObjectPenColor(T, SLineColor->Color());
            L.SetObjectPenWidth(T, SLineWeight->Value());
            L.SetObjectBrushStyle(T, 0);
            L.SetObjectBrushColor(T, SLineColor->Color());
            alpha(SLineTrans);
            ApplyShadow(3, SLineShadow);
            L.SetObjectLineEnds(T, SLineArrow->isChecked() ? 2 : 0);
            break;
        case btPolyline:
            L.SetObjectHighlightLayer(T, false);
            L.SetObjectPenColor(T, FreeHandColor->Color());
            L.SetObjectPenWidth(T, FreeHandWeight->Value());
            L.SetObjectPenStyle(T, 0);
            alpha(FreeHandTrans);
            ApplyShadow(2, FreeHandShadow);
            break;
        case btRectangle1:
            L.SetObjectHighlightLayer(T, false);
            L.SetObjectPenColor(T, RectColor->Color());
            L.SetObjectPenWidth(T, RectWeight->Value());
            L.SetObjectPenStyle(T, 0);
            L.SetObjectBrushStyle(T, 1);
            alpha(RectTrans);
            ApplyShadow(4, RectShadow);
            round(RectRoundCorner);
            break;
        case btRectangle2:
            L.SetObjectHighlightLayer(T, false);
            L.SetObjectPenColor(T, Rect2FColor->Color());
            L.SetObjectPenWidth(T, Rect2Weight->Value());
            L.SetObjectPenStyle(T, Rect2Weight->Value() != 0 ? 0 : 5);
            L.SetObjectBrushColor(T, Rect2BColor->Color());
            L.SetObjectBrushStyle(T, 0);
            alpha(Rect2Trans);
            ApplyShadow(5, Rect2Shadow);
            round(Rect2RoundCorner);
            break;
        case btEllipse1:
            L.SetObjectHighlightLayer(T, false);
            L.SetObjectPenColor(T, EllipseColor->Color());
            L.SetObjectPenWidth(T, EllipseWeight->Value());
            L.SetObjectPenStyle(T, 0);
            L.SetObjectBrushStyle(T, 1);
            alpha(EllipseTrans);
            ApplyShadow(6, EllipseShadow);
            break;
        case btEllipse2:
            L.SetObjectHighlightLayer(T, false);
            L.SetObjectPenColor(T, Ellipse2FColor->Color());
            L.SetObjectPenWidth(T, Ellipse2Weight->Value());
            L.SetObjectPenStyle(T, Ellipse2Weight->Value() != 0 ? 0 : 5);
            L.SetObjectBrushColor(T, Ellipse2BColor->Color());
            L.SetObjectBrushStyle(T, 0);
            alpha(Ellipse2Trans);
            ApplyShadow(7, Ellipse2Shadow);
            break;
        case btLMarker:
            L.SetObjectHighlightLayer(T, true);
            L.SetObjectPenColor(T, FreeHand2Color->Color());
            L.SetObjectPenWidth(T, FreeHand2Weight->Value());
            L.SetObjectPenStyle(T, 0);
            alpha(FreeHand2Trans);
            ApplyShadow(10, FreeHand2Shadow);
            L.SetObjectLineEnds(T, Freehand2Blur->isChecked() ? 2 : 0);
            break;
        case btMarker:
            L.SetObjectHighlightLayer(T, true);
            L.SetObjectBrushColor(T, MarkerColor->Color());
            L.SetObjectBrushStyle(T, 0);
            ApplyShadow(8, MarkerShadow);
            L.SetObjectPenWidth(T, 3);
            L.SetObjectPenColor(T, 0x0000FF);
            L.SetObjectPenStyle(T, 0);
            alpha(MarkerTrans);
            L.SetObjectLineEnds(T, MarkerBlur->isChecked() ? 2 : 0);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

// ---- Which page shows -------------------------------------------------------------------

void TTextBoard::ShowPage(int n)
{
    if (n == CurrentPage || n < 0 || n > 12)
        return;
    LockPanelRedraw(PagesPanel, true);
    Pages->setCurrentIndex(n);
    PageTab->setTabText(0, Page[size_t(n)]->property("Caption").toString());
    LockPanelRedraw(PagesPanel, false);
    PagesPanel->update();
    CurrentPage = n;
}

int TTextBoard::PageOfObject(int index) const
{
    const TVectLayer &L = PicV->Layer();
    const TPxVObject *o = L.Obj(index);
    if (!o || index < 0)
        return 0;
    const bool noFill = o->BrushStyle != 0;
    switch (o->Kind) {
    case vokMEMO: return 1;
    case vokPOLYLINE: return o->HighlightLayer ? 10 : 2;
    case vokLINE: return 3;
    case vokBOX: return o->HighlightLayer ? 8 : noFill ? 4 : 5;
    case vokELLIPSE: return noFill ? 6 : 7;
    case vokBITMAP: return 9;
    default: return 0;
    }
}

int TTextBoard::SingleSelectedObject() const
{
    const TVectLayer &L = PicV->Layer();
    return L.SelectionCount() == 1 ? L.GetSelectedObject(0) : 0;
}

int TTextBoard::SelectedObjectPage() const
{
    return PicV->Layer().SelectionCount() == 1 ? PageOfObject(SingleSelectedObject()) : 0;
}

void TTextBoard::UpdatePage()
{
    try {
        const TVectLayer &L = PicV->Layer();
        const TPxVObject *t = L.Obj(kPxVTemplate);
        const bool hl = t && t->HighlightLayer;
        const bool noFill = t && t->BrushStyle != 0;
        int n = 0;
        if (BntSelectImage->isChecked() && PicV->MouseInteract() == miSelect)
            n = 11;
        else if (BntFloodFill->isChecked() && PicV->MouseInteract() == miNone)
            n = 12;
        else {
            switch (PicV->GetVectorTool()) {
            case 128: n = SelectedObjectPage(); break;
            case 4096: n = 1; break;
            case 1024: n = hl ? 10 : 2; break;
            case 4: n = 3; break;
            case 8: n = hl ? 8 : noFill ? 4 : 5; break;
            case 16: n = noFill ? 6 : 7; break;
            case 32: n = 9; break;
            default: n = 0; break;
            }
        }
        ShowPage(n);
    } catch (...) {
    }
}

void TTextBoard::LoadPageFromObject(int page)
{
    TLoadingGuard guard(LoadingPage);
    try {
        if (page != SelectedObjectPage())
            return;
        TVectLayer &L = PicV->Layer();
        const int i = SingleSelectedObject();
        const TPxVObject *o = L.Obj(i);
        if (!o)
            return;
        auto slider = [&](TKorvexTrackBar *s) {
            s->setValue(BoardPositionOfAlpha(o->Alpha));
            s->setToolTip(QString::number(s->value()));
        };
        const bool ends = o->LineEnds == 2;
        const bool rounded = o->StyleText == "Round";
        const bool solid = o->BrushStyle == 0;
        switch (page) {
        case 1:
            TextBackgroundColor->SetColor(o->BrushColor);
            TextBorderColor->SetColor(o->TextBorderColor);
            TextWeight->SetValue(o->PenWidth);
            TextSpace->SetValue(o->LineSpacing);
            TextRoundCorner->setChecked(rounded);
            ChkTextBackground->setChecked(solid);
            LayoutTextPage();
            break;
        case 2: FreeHandColor->SetColor(o->PenColor); FreeHandWeight->SetValue(o->PenWidth); break;
        case 3:
            SLineColor->SetColor(o->PenColor);
            SLineWeight->SetValue(o->PenWidth);
            SLineArrow->setChecked(ends);
            break;
        case 4:
            RectColor->SetColor(o->PenColor);
            RectWeight->SetValue(o->PenWidth);
            RectRoundCorner->setChecked(rounded);
            break;
        case 5:
            Rect2FColor->SetColor(o->PenColor);
            Rect2BColor->SetColor(o->BrushColor);
            Rect2Weight->SetValue(o->PenWidth);
            Rect2RoundCorner->setChecked(rounded);
            break;
        case 6: EllipseColor->SetColor(o->PenColor); EllipseWeight->SetValue(o->PenWidth); break;
        case 7:
            Ellipse2FColor->SetColor(o->PenColor);
            Ellipse2BColor->SetColor(o->BrushColor);
            Ellipse2Weight->SetValue(o->PenWidth);
            break;
        case 8: MarkerColor->SetColor(o->BrushColor); MarkerBlur->setChecked(ends); break;
        case 9: WatermarkBackground->setChecked(solid); break;
        case 10:
            FreeHand2Color->SetColor(o->PenColor);
            FreeHand2Weight->SetValue(o->PenWidth);
            Freehand2Blur->setChecked(ends);
            break;
        default: return;
        }
        slider(TransSlider(page));
        ShadowBox(page)->setChecked(o->SoftShadow.Enabled);
        Shadows[size_t(page)] = ParamsOf(o->SoftShadow);
    } catch (...) {
    }
}

void TTextBoard::LayoutTextPage()
{
    const bool on = ChkTextBackground->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{TextBorderColor, TextBackgroundColor, Label24, TextWeight,
                                                       TextRoundCorner})
        w->setVisible(on);
    const struct {
        QWidget *W;
        int On, Off;
    } places[] = {{Label27, 397, 117}, {TextSpace, 460, 180}, {Label26, 529, 249},
                  {TextTrans, 574, 294}, {TextShadow, 718, 438}, {BntTextShadowSettings, 810, 530}};
    for (const auto &p : places)
        p.W->move(on ? p.On : p.Off, p.W == TextSpace ? 9 : p.W == TextTrans || p.W == BntTextShadowSettings ? 8 : 11);
}

// ---- Control handlers ----------------------------------------------------------------------

int TTextBoard::ChangeTarget() const
{
    return PicV->Layer().SelectionCount() == 1 && SelectedObjectPage() > 0 ? SingleSelectedObject() : -1;
}

void TTextBoard::ObjectChanged()
{
    PicV->Repaint();
    ObjectsChanged = true;
}

bool TTextBoard::RunColorDialog(TColorPanel *panel)
{
    QColor c = ColorOfRef(panel->Color());
    BeginChildDialog();
    const bool ok = TimgFrame::PickColor(this, c);
    EndChildDialog();
    if (ok)
        panel->SetColor(RefOfColor(c));
    return ok;
}

void TTextBoard::PenColorClick(TColorPanel *panel)
{
    try {
        if (!RunColorDialog(panel))
            return;
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int c = panel->Color();
        const int i = ChangeTarget();
        if (i >= 0 && L.GetObjectPenColor(i) != c) {
            PushUndo(false);
            L.SetObjectPenColor(i, c);
            if (panel == SLineColor)
                L.SetObjectBrushColor(i, c);
            ObjectChanged();
        }
        L.SetObjectPenColor(kPxVTemplate, c);
        if (panel == SLineColor)
            L.SetObjectBrushColor(kPxVTemplate, c);
    } catch (...) {
    }
}

void TTextBoard::BrushColorClick(TColorPanel *panel)
{
    try {
        if (!RunColorDialog(panel))
            return;
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int c = panel->Color();
        const int i = ChangeTarget();
        if (i >= 0 && L.GetObjectBrushColor(i) != c) {
            PushUndo(false);
            L.SetObjectBrushColor(i, c);
            if (panel == TextBackgroundColor)
                L.SetObjectBrushStyle(i, ChkTextBackground->isChecked() ? 0 : 1);
            else
                L.SetObjectBrushStyle(i, 0);
            ObjectChanged();
        }
        L.SetObjectBrushColor(kPxVTemplate, c);
        L.SetObjectBrushStyle(kPxVTemplate, 0);
    } catch (...) {
    }
}

void TTextBoard::TextBorderColorClick()
{
    try {
        if (!RunColorDialog(TextBorderColor))
            return;
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int c = TextBorderColor->Color();
        const int i = ChangeTarget();
        if (i >= 0 && L.GetObjectTextBorderColor(i) != c) {
            PushUndo(false);
            L.SetObjectTextBorderColor(i, c);
            ObjectChanged();
        }
        L.SetObjectTextBorderColor(kPxVTemplate, c);
    } catch (...) {
    }
}

void TTextBoard::FillWithColorClick()
{
    try {
        if (RunColorDialog(FillWithColor))
            PicV->EndTextEdit();
    } catch (...) {
    }
}

void TTextBoard::SpeedButton10Click()
{
    try {
        // The picker grabs the desktop itself and shows no result of its own.
        TColor c = 0;
        if (PickScreenColor(c))
            FillWithColor->SetColor(c); // both 0x00BBGGRR
    } catch (...) {
    }
}

void TTextBoard::PenWidthChange(TMySpinEdit *edit)
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int w = edit->Value();
        auto apply = [&](int i) {
            L.SetObjectPenWidth(i, w);
            if (edit == Rect2Weight || edit == Ellipse2Weight)
                L.SetObjectPenStyle(i, w != 0 ? 0 : 5);
            if (edit == TextWeight)
                L.SetObjectTextBorderStyle(i, w != 0 ? 0 : 5);
        };
        const int i = ChangeTarget();
        if (i >= 0) {
            PushUndo(false);
            apply(i);
            ObjectChanged();
        }
        apply(kPxVTemplate);
    } catch (...) {
    }
}

void TTextBoard::TransparencySliderChange(TKorvexTrackBar *slider)
{
    slider->setToolTip(QString::number(slider->value()));
    if (LoadingPage)
        return;
    try {
        if (slider->isVisible() && slider->underMouse())
            QToolTip::showText(QCursor::pos(), slider->toolTip(), slider);
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int a = BoardAlphaOfPosition(slider->value());
        const int i = ChangeTarget();
        if (i >= 0) {
            L.SetObjectAlpha(i, a);
            ObjectChanged();
        }
        L.SetObjectAlpha(kPxVTemplate, a);
    } catch (...) {
    }
}

void TTextBoard::ShadowBoxClick(QCheckBox *box)
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int i = ChangeTarget();
        if (i >= 0) {
            PushUndo(false);
            if (TPxVSoftShadow *sh = L.GetObjectSoftShadow(i))
                sh->Enabled = box->isChecked();
            ObjectChanged();
        }
        if (TPxVSoftShadow *sh = L.GetObjectSoftShadow(kPxVTemplate)) {
            if (!BntPolyline->isChecked() && !BntLMarker->isChecked()) {
                sh->OffsetX = 2;
                sh->OffsetY = 2;
                sh->Radius = 3.0;
            }
            sh->Enabled = box->isChecked();
        }
    } catch (...) {
    }
}

void TTextBoard::BntShadowSettingsClick(int page)
{
    try {
        if (page < 1 || page > 10)
            return;
        TShadowParams p = Shadows[size_t(page)];
        bool accepted = false;
        BeginChildDialog();
        if (ShadowDialogHook) {
            accepted = ShadowDialogHook(this, p);
        } else {
            TShadowSettings dialog(this);
            dialog.LoadShadowParams(p);
            dialog.exec();
            accepted = dialog.Accepted;
            if (accepted)
                dialog.StoreShadowParams(p);
        }
        EndChildDialog();
        if (PicV->isVisible())
            PicV->setFocus();
        if (!accepted)
            return;
        PicV->EndTextEdit();
        Shadows[size_t(page)] = p;
        TVectLayer &L = PicV->Layer();
        const int i = ChangeTarget();
        if (i >= 0) {
            TPxVSoftShadow *sh = L.GetObjectSoftShadow(i);
            const TPxVSoftShadow want = ShadowOf(p, sh ? sh->Enabled : false);
            if (sh && *sh != want) {
                PushUndo(false);
                *L.GetObjectSoftShadow(i) = want;
                ObjectChanged();
            }
        }
        if (TPxVSoftShadow *sh = L.GetObjectSoftShadow(kPxVTemplate))
            *sh = ShadowOf(p, sh->Enabled);
    } catch (...) {
    }
}

void TTextBoard::SLineArrowClick()
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int ends = SLineArrow->isChecked() ? 2 : 0;
        const int i = ChangeTarget();
        if (i >= 0 && SelectedObjectPage() == 3) {
            PushUndo(false);
            L.SetObjectLineEnds(i, ends);
            ObjectChanged();
        }
        L.SetObjectLineEnds(kPxVTemplate, ends);
    } catch (...) {
    }
}

void TTextBoard::RectRoundCornerClick(QCheckBox *box)
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const std::string style = box->isChecked() ? "Round" : "";
        const int i = ChangeTarget();
        if (i >= 0) {
            PushUndo(false);
            L.SetObjectStyleText(i, style);
            ObjectChanged();
        }
        L.SetObjectStyleText(kPxVTemplate, style);
    } catch (...) {
    }
}

void TTextBoard::MarkerBlurClick(QCheckBox *box)
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int ends = box->isChecked() ? 2 : 0;
        const int i = ChangeTarget();
        if (i >= 0) {
            PushUndo(false);
            L.SetObjectLineEnds(i, ends);
            ObjectChanged();
        }
        L.SetObjectLineEnds(kPxVTemplate, ends);
    } catch (...) {
    }
}

void TTextBoard::TextSpaceChange()
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int i = ChangeTarget();
        if (i >= 0) {
            PushUndo(false);
            L.SetObjectLineSpacing(i, TextSpace->Value());
            ObjectChanged();
        }
        L.SetObjectLineSpacing(kPxVTemplate, TextSpace->Value());
    } catch (...) {
    }
}

void TTextBoard::ChkTextBackgroundClick()
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const bool on = ChkTextBackground->isChecked();
        const int i = ChangeTarget();
        if (i >= 0) {
            PushUndo(false);
            L.SetObjectBrushStyle(i, on ? 0 : 1);
            const int w = L.GetObjectPenWidth(i);
            if (SelectedObjectPage() == 1 && w > 0) {
                L.SetObjectWidth(i, BoardTextBackgroundSize(L.GetObjectWidth(i), w, on));
                L.SetObjectHeight(i, BoardTextBackgroundSize(L.GetObjectHeight(i), w, on));
            }
            ObjectChanged();
        }
        L.SetObjectBrushStyle(kPxVTemplate, on ? 0 : 1);
        LayoutTextPage();
    } catch (...) {
    }
}

void TTextBoard::WatermarkBackgroundClick()
{
    if (LoadingPage)
        return;
    try {
        TVectLayer &L = PicV->Layer();
        const int i = ChangeTarget();
        if (i < 0 || L.GetObjectKind(i) != vokBITMAP)
            return;
        const std::string file = L.GetObjectStyleText(i);
        // Only a picture file: the style text can come from another program's clipboard block.
        if (file.empty() || !QFileInfo(QString::fromStdString(file)).isFile() || DetectFileFormat(file) == 0)
            return;
        if (!L.LoadObjectBitmapFromFile(i, file))
            return;
        const bool on = WatermarkBackground->isChecked();
        if (!on) {
            if (const TPxBitmap *b = L.GetObjectBitmap(i)) {
                TPxBitmap copy(*b);
                MakeCornerColorTransparent(copy);
                L.SetObjectBitmap(i, &copy);
            }
        }
        L.SetObjectBrushStyle(i, on ? 0 : 1);
        ObjectChanged();
    } catch (...) {
    }
}
