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
#include <variant>
#include <vector>

namespace {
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

using S = TTextBoardSettings;
template <class C> using TMember = C *TTextBoard::*;

// One control of a page, in its row from left to right, with the label before it (if any):
// the board's member it fills, whose name is its object name, and the setting it loads from
// and stores to. An opacity slider comes after its label "不透明度：", a shadow box with
// its settings button.
struct TControl {
    enum TKind { Color, Spin, Check, Opacity, Shadow } Kind;
    const char *Label;
    std::variant<TMember<TColorPanel>, TMember<TMySpinEdit>, TMember<QCheckBox>, TMember<TKorvexTrackBar>> Member;
    const char *Name;
    int32_t S::*Number = nullptr; // a colour's, number box's or slider's setting
    bool S::*Flag = nullptr;      // a box's setting
    const char *Text = "";        // a box's text, a colour's hint
    int Min = 0;                  // a number box's least value
    TMember<QLabel> LabelMember = nullptr;
    TMember<QToolButton> Button = nullptr;
    const char *ButtonName = "";
};

TControl Color(const char *label, TMember<TColorPanel> m, const char *name, int32_t S::*s, const char *hint)
{
    return {TControl::Color, label, m, name, s, nullptr, hint};
}
TControl Spin(const char *label, TMember<TMySpinEdit> m, const char *name, int32_t S::*s, int min,
              TMember<QLabel> labelMember = nullptr)
{
    return {TControl::Spin, label, m, name, s, nullptr, "", min, labelMember};
}
TControl Check(TMember<QCheckBox> m, const char *name, bool S::*s, const char *text)
{
    return {TControl::Check, nullptr, m, name, nullptr, s, text};
}
TControl Opacity(TMember<TKorvexTrackBar> m, const char *name, int32_t S::*s, TMember<QLabel> labelMember = nullptr)
{
    return {TControl::Opacity, "不透明度：", m, name, s, nullptr, "", 0, labelMember};
}
TControl Shadow(TMember<QCheckBox> m, const char *name, bool S::*s, TMember<QToolButton> button, const char *buttonName)
{
    return {TControl::Shadow, nullptr, m, name, nullptr, s, "阴影", 0, nullptr, button, buttonName};
}

// The control in the board's member.
template <class C, class B> auto &Field(B &board, const TControl &c)
{
    return board.*std::get<TMember<C>>(c.Member);
}

struct TPage {
    const char *Caption;
    QString S::*ShadowText = nullptr; // the page's shadow, as the settings file holds it
    std::vector<TControl> Controls{};
};

const char *const kColour = "颜色：", *const kWidth = "宽度：", *const kBorder = "边框：", *const kRound = "圆角",
                  *const kLineColour = "线条颜色", *const kBorderColour = "边框颜色", *const kBackColour = "背景颜色";
// The board's member and its name; BOUND adds the setting of the same name.
#define MEMBER(m) &TTextBoard::m, #m
#define BOUND(m) MEMBER(m), &S::m
const TPage kPages[13] = {
    {"就绪"},
    {"文本（提示：双击文本对象可以编辑其内容）", &S::TextShadowValue,
     {Check(MEMBER(ChkTextBackground), &S::TextChkBackground, "背景"), Color(nullptr, BOUND(TextBorderColor), kBorderColour),
      Color(nullptr, MEMBER(TextBackgroundColor), &S::Text2BackgroundColor, kBackColour),
      Spin(kBorder, MEMBER(TextWeight), &S::Text2Weight, 0, &TTextBoard::Label24), Check(BOUND(TextRoundCorner), kRound),
      // LayoutTextPage places the rest, after the five controls of the background or in their place.
      Spin("行距：", BOUND(TextSpace), 0, &TTextBoard::Label27), Opacity(BOUND(TextTrans), &TTextBoard::Label26),
      Shadow(BOUND(TextShadow), MEMBER(BntTextShadowSettings))}},
    {"铅笔（提示：同时按下 Ctrl 键可绘制水平线）", &S::FreehandShadowValue,
     {Color(kColour, BOUND(FreeHandColor), kLineColour), Spin(kWidth, BOUND(FreeHandWeight), 1), Opacity(BOUND(FreeHandTrans)),
      Shadow(BOUND(FreeHandShadow), MEMBER(BntFreehandShadowSettings))}},
    {"直线", &S::SlineShadowValue,
     {Color(kColour, BOUND(SLineColor), kLineColour), Spin(kWidth, BOUND(SLineWeight), 1), Check(BOUND(SLineArrow), "箭头"),
      Opacity(BOUND(SLineTrans)), Shadow(BOUND(SLineShadow), MEMBER(BntSLineShadowSettings))}},
    {"矩形（仅边框）", &S::RectShadowValue,
     {Color(kColour, BOUND(RectColor), kBorderColour), Spin(kBorder, BOUND(RectWeight), 1), Check(BOUND(RectRoundCorner), kRound),
      Opacity(BOUND(RectTrans)), Shadow(BOUND(RectShadow), MEMBER(BntRectShadowSettings))}},
    {"矩形", &S::Rect2ShadowValue,
     {Color(kColour, BOUND(Rect2FColor), kBorderColour), Color(nullptr, BOUND(Rect2BColor), kBackColour),
      Spin(kBorder, BOUND(Rect2Weight), 0), Check(BOUND(Rect2RoundCorner), kRound), Opacity(BOUND(Rect2Trans)),
      Shadow(BOUND(Rect2Shadow), MEMBER(BntRect2ShadowSettings))}},
    {"椭圆（仅边框）", &S::EllipseShadowValue,
     {Color(kColour, BOUND(EllipseColor), kBorderColour), Spin(kBorder, BOUND(EllipseWeight), 1), Opacity(BOUND(EllipseTrans)),
      Shadow(BOUND(EllipseShadow), MEMBER(BntEllipseShadowSettings))}},
    {"椭圆", &S::Ellipse2ShadowValue,
     {Color(kColour, BOUND(Ellipse2FColor), kBorderColour), Color(nullptr, BOUND(Ellipse2BColor), kBackColour),
      Spin(kBorder, BOUND(Ellipse2Weight), 0), Opacity(BOUND(Ellipse2Trans)),
      Shadow(BOUND(Ellipse2Shadow), MEMBER(BntEllipse2ShadowSettings))}},
    {"矩形荧光笔", &S::MarkerShadowValue,
     {Color(kColour, BOUND(MarkerColor), "荧光颜色"), Opacity(BOUND(MarkerTrans)), Check(BOUND(MarkerBlur), "模糊"),
      Shadow(BOUND(MarkerShadow), MEMBER(BntMarkerShadowSettings))}},
    {"水印", &S::WatermarkShadowValue,
     {Check(BOUND(WatermarkBackground), "背景"), Opacity(BOUND(WatermarkTrans)),
      Shadow(BOUND(WatermarkShadow), MEMBER(BntWatermarkShadowSettings))}},
    {"线形荧光笔（提示：同时按下 Ctrl 键可绘制水平线）", &S::Freehand2ShadowValue,
     {Color(kColour, BOUND(FreeHand2Color), kLineColour), Spin(" 宽度：", BOUND(FreeHand2Weight), 1),
      Opacity(BOUND(FreeHand2Trans)), Check(BOUND(Freehand2Blur), "模糊"),
      Shadow(BOUND(FreeHand2Shadow), MEMBER(BntFreehand2ShadowSettings))}},
    {"选择画布"},
    {"填充颜色", nullptr, {Color(kColour, BOUND(FillWithColor), "用指定颜色填充选择区域")}},
};
#undef BOUND
#undef MEMBER

// The page's control of that kind, null when it has none.
const TControl *PageControl(int page, TControl::TKind kind)
{
    if (page < 0 || page >= 13)
        return nullptr;
    for (const TControl &c : kPages[page].Controls)
        if (c.Kind == kind)
            return &c;
    return nullptr;
}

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
    for (int n = 0; n < 13; ++n) {
        QWidget *page = Page[size_t(n)] = new QWidget(Pages);
        page->setObjectName(QStringLiteral("Page%1").arg(n));
        page->setProperty("Caption", QString::fromUtf8(kPages[n].Caption));
        Pages->addWidget(page);
        TRow r{page};
        for (const TControl &c : kPages[n].Controls) {
            QLabel *label = c.Label ? r.Label(QString::fromUtf8(c.Label)) : nullptr;
            if (c.LabelMember)
                this->*c.LabelMember = label;
            const QString name = QString::fromUtf8(c.Name), text = QString::fromUtf8(c.Text);
            switch (c.Kind) {
            case TControl::Color: Field<TColorPanel>(*this, c) = r.Color(name, text); break;
            case TControl::Spin: Field<TMySpinEdit>(*this, c) = r.Spin(name, c.Min); break;
            case TControl::Check: Field<QCheckBox>(*this, c) = r.Check(name, text); break;
            case TControl::Opacity: {
                TKorvexTrackBar *s = Field<TKorvexTrackBar>(*this, c) = r.Slider(name);
                connect(s, &QSlider::valueChanged, this, [this, s] { TransparencySliderChange(s); });
                break;
            }
            case TControl::Shadow: {
                QCheckBox *b = Field<QCheckBox>(*this, c) = r.Check(name, text);
                connect(b, &QCheckBox::clicked, this, [this, b] { ShadowBoxClick(b); });
                QToolButton *dots = this->*c.Button = r.Dots(QString::fromUtf8(c.ButtonName));
                connect(dots, &QToolButton::clicked, this, [this, n] { BntShadowSettingsClick(n); });
                break;
            }
            }
        }
    }
    auto tip = [](QWidget *page, const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), page);
        l->setObjectName(QString::fromUtf8(name));
        l->setGeometry(8, 12, 800, 20);
        return l;
    };
    TipText = tip(Page[0], "TipText", "此工具允许您将文本、线条、矩形、椭圆形、荧光区域以及水印添加到图像");
    TipText2 = tip(Page[11], "TipText2", "“选择画布”模式中，允许选择部分画布并通过右键菜单执行复制、剪切、粘贴、删除操作。");
    SpeedButton10 = new QToolButton(Page[12]);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setText(QStringLiteral("⌖"));
    SpeedButton10->setToolTip(QStringLiteral("选取屏幕颜色"));
    SpeedButton10->setGeometry(FillWithColor->x() + 36, 8, 24, 24); // next in the fill page's row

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
    const TControl *c = PageControl(page, TControl::Opacity);
    return c ? Field<TKorvexTrackBar>(*this, *c) : nullptr;
}

QCheckBox *TTextBoard::ShadowBox(int page) const
{
    const TControl *c = PageControl(page, TControl::Shadow);
    return c ? Field<QCheckBox>(*this, *c) : nullptr;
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
        for (size_t n = 0; n < 13; ++n) {
            for (const TControl &c : kPages[n].Controls)
                switch (c.Kind) {
                case TControl::Color: Field<TColorPanel>(*this, c)->SetColor(s->*c.Number); break;
                case TControl::Spin: Field<TMySpinEdit>(*this, c)->SetValue(s->*c.Number); break;
                case TControl::Opacity: {
                    TKorvexTrackBar *slider = Field<TKorvexTrackBar>(*this, c);
                    slider->setValue(s->*c.Number);
                    slider->setToolTip(QString::number(slider->value()));
                    break;
                }
                case TControl::Check:
                case TControl::Shadow: Field<QCheckBox>(*this, c)->setChecked(s->*c.Flag); break;
                }
            if (kPages[n].ShadowText)
                Shadows[n] = StrToShadowParams(s->*kPages[n].ShadowText);
        }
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
        for (size_t n = 0; n < 13; ++n) {
            for (const TControl &c : kPages[n].Controls)
                switch (c.Kind) {
                case TControl::Color: s->*c.Number = Field<TColorPanel>(*this, c)->Color(); break;
                case TControl::Spin: s->*c.Number = Field<TMySpinEdit>(*this, c)->Value(); break;
                case TControl::Opacity: s->*c.Number = Field<TKorvexTrackBar>(*this, c)->value(); break;
                case TControl::Check:
                case TControl::Shadow: s->*c.Flag = Field<QCheckBox>(*this, c)->isChecked(); break;
                }
            if (kPages[n].ShadowText)
                s->*kPages[n].ShadowText = ShadowParamsToStr(Shadows[n]);
        }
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
        auto pen = [&](TColorPanel *colour, TMySpinEdit *width) {
            L.SetObjectPenColor(T, colour->Color());
            L.SetObjectPenWidth(T, width->Value());
        };
        auto solid = [&](TColorPanel *colour, TMySpinEdit *width) {
            pen(colour, width);
            L.SetObjectPenStyle(T, 0);
        };
        auto fill = [&](TColorPanel *colour) {
            L.SetObjectBrushColor(T, colour->Color());
            L.SetObjectBrushStyle(T, 0);
        };
        auto outline = [&](TColorPanel *colour, TMySpinEdit *width) {
            solid(colour, width);
            L.SetObjectBrushStyle(T, 1);
        };
        // A filled shape has no border at width 0.
        auto filled = [&](TColorPanel *colour, TMySpinEdit *width, TColorPanel *brush) {
            pen(colour, width);
            L.SetObjectPenStyle(T, width->Value() != 0 ? 0 : 5);
            fill(brush);
        };
        auto round = [&](QCheckBox *b) { L.SetObjectStyleText(T, b->isChecked() ? "Round" : ""); };
        auto ends = [&](QCheckBox *b) { L.SetObjectLineEnds(T, b->isChecked() ? 2 : 0); };
        switch (CurrentTool) {
        case btText: {
            L.SetObjectTextBorderColor(T, TextBorderColor->Color());
            L.SetObjectBrushColor(T, TextBackgroundColor->Color());
            L.SetObjectBrushStyle(T, ChkTextBackground->isChecked() ? 0 : 1);
            L.SetObjectPenWidth(T, TextWeight->Value());
            L.SetObjectTextBorderStyle(T, TextWeight->Value() != 0 ? 0 : 5);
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
        case btLine: pen(SLineColor, SLineWeight); fill(SLineColor); ends(SLineArrow); break;
        case btPolyline: solid(FreeHandColor, FreeHandWeight); break;
        case btRectangle1: outline(RectColor, RectWeight); round(RectRoundCorner); break;
        case btRectangle2: filled(Rect2FColor, Rect2Weight, Rect2BColor); round(Rect2RoundCorner); break;
        case btEllipse1: outline(EllipseColor, EllipseWeight); break;
        case btEllipse2: filled(Ellipse2FColor, Ellipse2Weight, Ellipse2BColor); break;
        case btLMarker: solid(FreeHand2Color, FreeHand2Weight); ends(Freehand2Blur); break;
        case btMarker:
            // A red pen of width 3 under the highlight.
            fill(MarkerColor);
            L.SetObjectPenWidth(T, 3);
            L.SetObjectPenColor(T, 0x0000FF);
            L.SetObjectPenStyle(T, 0);
            ends(MarkerBlur);
            break;
        default:
            return;
        }
        // Every drawing tool's page has its opacity and its shadow.
        const int page = BoardToolInfo(CurrentTool).Page;
        L.SetObjectHighlightLayer(T, CurrentTool == btLMarker || CurrentTool == btMarker);
        L.SetObjectAlpha(T, BoardAlphaOfPosition(TransSlider(page)->value()));
        ApplyShadow(page, ShadowBox(page));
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

void TTextBoard::ChangeObjectAndTemplate(const std::function<void(int object)> &set,
                                         const std::function<bool(int object)> &onObject, bool step)
{
    if (LoadingPage)
        return;
    try {
        PicV->EndTextEdit();
        const int i = ChangeTarget();
        if (i >= 0 && (!onObject || onObject(i))) {
            if (step)
                PushUndo(false);
            set(i);
            ObjectChanged();
        }
        set(kPxVTemplate);
    } catch (...) {
    }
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

namespace {
// The colour dialog for a page's colour, then the colour where the object's differs.
void ChangeColour(TTextBoard &board, TColorPanel *panel, const std::function<int(int object)> &get,
                  const std::function<void(int object, int colour)> &set)
{
    bool picked = false;
    try {
        picked = board.RunColorDialog(panel);
    } catch (...) {
    }
    if (!picked)
        return;
    const int c = panel->Color();
    board.ChangeObjectAndTemplate([&](int i) { set(i, c); }, [&](int i) { return get(i) != c; });
}
} // namespace

void TTextBoard::PenColorClick(TColorPanel *panel)
{
    TVectLayer &L = PicV->Layer();
    ChangeColour(
        *this, panel, [&](int i) { return L.GetObjectPenColor(i); },
        [&](int i, int c) {
            L.SetObjectPenColor(i, c);
            if (panel == SLineColor)
                L.SetObjectBrushColor(i, c);
        });
}

void TTextBoard::BrushColorClick(TColorPanel *panel)
{
    TVectLayer &L = PicV->Layer();
    ChangeColour(
        *this, panel, [&](int i) { return L.GetObjectBrushColor(i); },
        [&](int i, int c) {
            L.SetObjectBrushColor(i, c);
            // A text keeps its background switch; everything else, the template too, is filled.
            const bool clear = i != kPxVTemplate && panel == TextBackgroundColor && !ChkTextBackground->isChecked();
            L.SetObjectBrushStyle(i, clear ? 1 : 0);
        });
}

void TTextBoard::TextBorderColorClick()
{
    TVectLayer &L = PicV->Layer();
    ChangeColour(
        *this, TextBorderColor, [&](int i) { return L.GetObjectTextBorderColor(i); },
        [&](int i, int c) { L.SetObjectTextBorderColor(i, c); });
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
    TVectLayer &L = PicV->Layer();
    const int w = edit->Value();
    ChangeObjectAndTemplate([&](int i) {
        L.SetObjectPenWidth(i, w);
        if (edit == Rect2Weight || edit == Ellipse2Weight)
            L.SetObjectPenStyle(i, w != 0 ? 0 : 5);
        if (edit == TextWeight)
            L.SetObjectTextBorderStyle(i, w != 0 ? 0 : 5);
    });
}

void TTextBoard::TransparencySliderChange(TKorvexTrackBar *slider)
{
    slider->setToolTip(QString::number(slider->value()));
    if (LoadingPage)
        return;
    if (slider->isVisible() && slider->underMouse())
        QToolTip::showText(QCursor::pos(), slider->toolTip(), slider);
    TVectLayer &L = PicV->Layer();
    const int a = BoardAlphaOfPosition(slider->value());
    // Live while the slider moves: no undo steps.
    ChangeObjectAndTemplate([&](int i) { L.SetObjectAlpha(i, a); }, {}, false);
}

void TTextBoard::ShadowBoxClick(QCheckBox *box)
{
    TVectLayer &L = PicV->Layer();
    ChangeObjectAndTemplate([&](int i) {
        TPxVSoftShadow *sh = L.GetObjectSoftShadow(i);
        if (!sh)
            return;
        // The next shape's shadow starts at 2, 2 with radius 3; the pencils keep theirs.
        if (i == kPxVTemplate && !BntPolyline->isChecked() && !BntLMarker->isChecked()) {
            sh->OffsetX = 2;
            sh->OffsetY = 2;
            sh->Radius = 3.0;
        }
        sh->Enabled = box->isChecked();
    });
}

void TTextBoard::BntShadowSettingsClick(int page)
{
    if (page < 1 || page > 10)
        return;
    TShadowParams p = Shadows[size_t(page)];
    bool accepted = false;
    try {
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
    } catch (...) {
        return;
    }
    if (!accepted)
        return;
    Shadows[size_t(page)] = p;
    TVectLayer &L = PicV->Layer();
    // The shadow's switch stays as it is on the object and the template.
    ChangeObjectAndTemplate(
        [&](int i) {
            if (TPxVSoftShadow *sh = L.GetObjectSoftShadow(i))
                *sh = ShadowOf(p, sh->Enabled);
        },
        [&](int i) {
            const TPxVSoftShadow *sh = L.GetObjectSoftShadow(i);
            return sh && *sh != ShadowOf(p, sh->Enabled);
        });
}

void TTextBoard::SLineArrowClick()
{
    TVectLayer &L = PicV->Layer();
    const int ends = SLineArrow->isChecked() ? 2 : 0;
    ChangeObjectAndTemplate([&](int i) { L.SetObjectLineEnds(i, ends); }, [&](int) { return SelectedObjectPage() == 3; });
}

void TTextBoard::RectRoundCornerClick(QCheckBox *box)
{
    TVectLayer &L = PicV->Layer();
    const std::string style = box->isChecked() ? "Round" : "";
    ChangeObjectAndTemplate([&](int i) { L.SetObjectStyleText(i, style); });
}

void TTextBoard::MarkerBlurClick(QCheckBox *box)
{
    TVectLayer &L = PicV->Layer();
    const int ends = box->isChecked() ? 2 : 0;
    ChangeObjectAndTemplate([&](int i) { L.SetObjectLineEnds(i, ends); });
}

void TTextBoard::TextSpaceChange()
{
    TVectLayer &L = PicV->Layer();
    const int spacing = TextSpace->Value();
    ChangeObjectAndTemplate([&](int i) { L.SetObjectLineSpacing(i, spacing); });
}

void TTextBoard::ChkTextBackgroundClick()
{
    if (LoadingPage)
        return;
    TVectLayer &L = PicV->Layer();
    const bool on = ChkTextBackground->isChecked();
    ChangeObjectAndTemplate([&](int i) {
        L.SetObjectBrushStyle(i, on ? 0 : 1);
        // A text grows or shrinks by its border around the background.
        const int w = L.GetObjectPenWidth(i);
        if (i != kPxVTemplate && SelectedObjectPage() == 1 && w > 0) {
            L.SetObjectWidth(i, BoardTextBackgroundSize(L.GetObjectWidth(i), w, on));
            L.SetObjectHeight(i, BoardTextBackgroundSize(L.GetObjectHeight(i), w, on));
        }
    });
    LayoutTextPage();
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
