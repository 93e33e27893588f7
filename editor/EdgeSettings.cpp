#include "editor/EdgeSettings.h"

#include "editor/EditUpDown.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "editor/effects/EdgeEffects.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

const TRGB kPreviewKey = PxRGB(17, 77, 177);
const char *const kPreviewCaption = "预览";
const char *const kPreviewDragCaption = "预览（提示：可用鼠标拖动水印图像）";

TColor ToTColor(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

int Sides(QCheckBox *top, QCheckBox *left, QCheckBox *right, QCheckBox *bottom)
{
    return (bottom->isChecked() ? esBottom : 0) | (top->isChecked() ? esTop : 0) |
           (right->isChecked() ? esRight : 0) | (left->isChecked() ? esLeft : 0);
}

void ShowSides(int set, QCheckBox *top, QCheckBox *left, QCheckBox *right, QCheckBox *bottom)
{
    bottom->setChecked(set & esBottom);
    top->setChecked(set & esTop);
    right->setChecked(set & esRight);
    left->setChecked(set & esLeft);
}

} // namespace

int EdgeEditNumber(const QString &text, int fallback, int lo, int hi)
{
    return std::clamp(StrToIntDefault(text.trimmed(), fallback), lo, hi);
}

// The preview: the decorated sample and the watermark above it, which the mouse drags.
class TEdgePreview : public QWidget {
public:
    explicit TEdgePreview(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("Pic")); }
    QImage Picture;
    QImage Layer;
    bool LayerShown = false;
    QPoint LayerPos;
    double LayerOpacity = 1;
    std::function<void(QPoint)> OnLayerMoved;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.drawImage(0, 0, Picture);
        if (LayerShown) {
            p.setOpacity(LayerOpacity);
            p.drawImage(LayerPos, Layer);
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        const QPoint at = e->position().toPoint();
        if (LayerShown && QRect(LayerPos, Layer.size()).contains(at)) {
            Dragging_ = true;
            Grab_ = at - LayerPos;
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (Dragging_) {
            LayerPos = e->position().toPoint() - Grab_;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (Dragging_) {
            Dragging_ = false;
            if (OnLayerMoved)
                OnLayerMoved(LayerPos);
        }
    }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }

private:
    bool Dragging_ = false;
    QPoint Grab_;
};

TEditUpDown *TEdgeSettings::MakeEdit(QWidget *parent, int lo, int hi, int x, int y, const char *name)
{
    Edits_.push_back(std::make_unique<TEditUpDown>(parent, lo, hi));
    TEditUpDown *e = Edits_.back().get();
    e->SetGeometry(x, y, 50, 22);
    e->Edit->setObjectName(QString::fromLatin1(name));
    connect(e->Edit, &QLineEdit::textChanged, this, [this] {
        if (Ready)
            RenderEdgePreview();
    });
    return e;
}

TEdgeSettings::TEdgeSettings(TProgramSettings &settings, QWidget *parent) : QDialog(parent), S_(settings)
{
    setObjectName(QStringLiteral("TEdgeSettings"));
    setWindowTitle(QStringLiteral("边缘/水印"));
    ProgramFolder = QCoreApplication::applicationDirPath();
    UseEffects = new QCheckBox(QStringLiteral("捕捉完成时自动应用边缘/水印效果"), this);
    UseEffects->setObjectName(QStringLiteral("UseEffects"));
    QFont bold = UseEffects->font();
    bold.setBold(true);
    UseEffects->setFont(bold);
    UseEffects->setGeometry(12, 6, 420, 22);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 32, 578, 200);
    auto label = [&](const char *text, int x, int y) {
        auto *l = new QLabel(QString::fromUtf8(text), GroupBox1);
        l->setGeometry(x, y + 2, 70, 18);
        return l;
    };
    auto check = [&](const char *text, const char *name, int x, int y, int w = 120) {
        auto *c = new QCheckBox(QString::fromUtf8(text), GroupBox1);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(x, y, w, 22);
        return c;
    };
    UseDropShadow = check("边缘阴影", "UseDropShadow", 10, 8);
    label("深度：", 130, 8);
    DropShadowSize = MakeEdit(GroupBox1, 1, 10, 190, 8, "DropShadowSize");
    label("模糊：", 270, 8);
    DropShadowBlur = MakeEdit(GroupBox1, 1, 10, 330, 8, "DropShadowBlur");
    label("明暗度：", 410, 8);
    DropShadowDark = MakeEdit(GroupBox1, 1, 10, 480, 8, "DropShadowDark");
    UseFrame = check("边框", "UseFrame", 10, 41);
    label(" 宽度：", 130, 41);
    FrameWidth = MakeEdit(GroupBox1, 1, 15, 190, 41, "FrameWidth");
    label("颜色：", 270, 41);
    FrameColor = new QPushButton(GroupBox1);
    FrameColor->setObjectName(QStringLiteral("FrameColor"));
    FrameColor->setToolTip(QStringLiteral("边框颜色"));
    FrameColor->setGeometry(330, 41, 40, 22);
    UseTornEdge = check("撕裂边缘", "UseTornEdge", 10, 74);
    label("大小：", 130, 74);
    TornEdgeSize = MakeEdit(GroupBox1, 1, 30, 190, 74, "TornEdgeSize");
    ChkTornTop = check("上端", "ChkTornTop", 270, 74, 70);
    ChkTornLeft = check("左侧", "ChkTornLeft", 340, 74, 70);
    ChkTornRight = check("右侧", "ChkTornRight", 410, 74, 70);
    ChkTornBottom = check("下端", "ChkTornBottom", 480, 74, 70);
    UseFadeEdge = check("渐变边缘", "UseFadeEdge", 10, 107);
    label("大小：", 130, 107);
    FadeEdgeSize = MakeEdit(GroupBox1, 1, 10, 190, 107, "FadeEdgeSize");
    ChkFadeTop = check("上端", "ChkFadeTop", 270, 107, 70);
    ChkFadeLeft = check("左侧", "ChkFadeLeft", 340, 107, 70);
    ChkFadeRight = check("右侧", "ChkFadeRight", 410, 107, 70);
    ChkFadeBottom = check("下端", "ChkFadeBottom", 480, 107, 70);
    UseWatermark = check("水印图像", "UseWatermark", 10, 140);
    WatermarkFile = new QLineEdit(GroupBox1);
    WatermarkFile->setObjectName(QStringLiteral("WatermarkFile"));
    WatermarkFile->setReadOnly(true);
    WatermarkFile->setGeometry(130, 140, 400, 22);
    BntWatermark = new QPushButton(QStringLiteral("..."), GroupBox1);
    BntWatermark->setObjectName(QStringLiteral("BntWatermark"));
    BntWatermark->setToolTip(QStringLiteral("选择水印图像文件"));
    BntWatermark->setGeometry(534, 140, 30, 22);
    label("位置：", 130, 170);
    WatermarkPos = new QComboBox(GroupBox1);
    WatermarkPos->setObjectName(QStringLiteral("WatermarkPos"));
    for (const char *t : {"左上", "中上", "右上", "居中", "左下", "中下", "右下"})
        WatermarkPos->addItem(QString::fromUtf8(t));
    WatermarkPos->setGeometry(190, 170, 80, 22);
    Label34 = new QLabel(GroupBox1);
    Label34->setObjectName(QStringLiteral("Label34"));
    Label34->setGeometry(276, 172, 130, 18);
    label("不透明度：", 410, 170);
    WatermarkTrans = MakeEdit(GroupBox1, 1, 10, 480, 170, "WatermarkTrans");

    GroupBox2 = new QGroupBox(QString::fromUtf8(kPreviewCaption), this);
    // The preview lies below its group's title, inside the frame.
    GroupBox2->setGeometry(8, 236, 578, 306);
    Pic = new TEdgePreview(GroupBox2);
    Pic->setGeometry(9, std::max(14, GroupBox2->contentsRect().top()), 560, 283);
    Pic->OnLayerMoved = [this](QPoint p) { LayerMoved(p); };

    BntReset = new QPushButton(QStringLiteral("重置"), this);
    BntReset->setGeometry(8, 546, 80, 25);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setDefault(true);
    BntOK->setGeometry(420, 546, 80, 25);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setGeometry(506, 546, 80, 25);

    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
    connect(BntWatermark, &QPushButton::clicked, this, [this] { BntWatermarkClick(); });
    connect(FrameColor, &QPushButton::clicked, this, [this] { FrameColorClick(); });
    connect(WatermarkPos, &QComboBox::currentIndexChanged, this, [this] { WatermarkPosChange(); });
    for (QCheckBox *c : {UseEffects, UseDropShadow, UseFrame, UseTornEdge, UseFadeEdge})
        connect(c, &QCheckBox::clicked, this, [this] { UpdateVisibility(); });
    connect(UseWatermark, &QCheckBox::clicked, this, [this] {
        if (UseWatermark->isChecked() && WatermarkFile->text().trimmed().isEmpty()) {
            const QString logo = ProgramFolder + QStringLiteral("/BLLogo.png");
            if (QFileInfo(logo).isFile())
                WatermarkFile->setText(logo);
        }
        if (UseWatermark->isChecked())
            ReadWatermark();
        UpdateVisibility();
    });
    for (QCheckBox *c : {ChkTornTop, ChkTornLeft, ChkTornRight, ChkTornBottom, ChkFadeTop, ChkFadeLeft, ChkFadeRight,
                         ChkFadeBottom})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (Ready)
                RenderEdgePreview();
        });
}

TEdgeSettings::~TEdgeSettings() = default;

void TEdgeSettings::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

QSize TEdgeSettings::PreviewViewSize() const { return Pic->size(); }
bool TEdgeSettings::WatermarkLayerShown() const { return Pic->LayerShown; }
QPoint TEdgeSettings::WatermarkLayerPos() const { return Pic->LayerPos; }

void TEdgeSettings::FormShow()
{
    try {
        if (FromEditor) {
            if (!FromExpandCanvas)
                BntOK->setText(QStringLiteral("应用"));
            UseEffects->hide();
            GroupBox1->move(GroupBox1->x(), GroupBox1->y() - 29);
            GroupBox2->move(GroupBox2->x(), GroupBox2->y() - 29);
            BntOK->move(BntOK->x(), BntOK->y() - 29);
            BntCancel->move(BntCancel->x(), BntOK->y());
            BntReset->move(BntReset->x(), BntOK->y());
        }
        TMainWin::SetFormClientSize(this, 594, FromEditor ? 546 : 575);
        if (MainWin && MainWin->isVisible())
            MainWin->CenterFormOnMonitor(this);
        else if (MainPanel)
            MainPanel->CenterFormOnMonitor(this);
        TProgramSettings &s = S_;
        auto repair = [](int &v, int lo, int hi, int to) {
            if (v < lo || v > hi)
                v = to;
        };
        repair(s.DropShadowSize, 1, 10, 3);
        repair(s.DropShadowBlur, 1, 10, 3);
        repair(s.DropShadowDark, 1, 10, 7);
        repair(s.FrameWidth, 1, 15, 3);
        repair(s.TornEdgeSize, 1, 30, 10);
        repair(s.FadeEdgeSize, 1, 10, 10);
        repair(s.TornEdgeBorder, 0, 15, 5);
        repair(s.FadeEdgeBorder, 0, 15, 5);
        repair(s.WatermarkPos, 0, 6, 6);
        repair(s.WatermarkX, -1000, 1000, 0);
        repair(s.WatermarkY, -1000, 1000, 0);
        repair(s.WatermarkTrans, 0, 10, 9);
        UseEffects->setChecked(s.UseEffects);
        UseDropShadow->setChecked(s.UseDropShadow);
        UseFrame->setChecked(s.UseFrame);
        UseTornEdge->setChecked(s.UseTornEdge);
        UseFadeEdge->setChecked(s.UseFadeEdge);
        UseWatermark->setChecked(s.UseWatermark);
        DropShadowSize->SetPosition(s.DropShadowSize);
        DropShadowBlur->SetPosition(s.DropShadowBlur);
        DropShadowDark->SetPosition(s.DropShadowDark);
        FrameWidth->SetPosition(s.FrameWidth);
        TornEdgeSize->SetPosition(s.TornEdgeSize);
        FadeEdgeSize->SetPosition(s.FadeEdgeSize);
        // The up-downs start at 1; a stored 0 still shows as 0.
        WatermarkTrans->SetPosition(s.WatermarkTrans);
        WatermarkTrans->Edit->setText(QString::number(s.WatermarkTrans));
        ShowSides(s.TornEdgeBorder, ChkTornTop, ChkTornLeft, ChkTornRight, ChkTornBottom);
        ShowSides(s.FadeEdgeBorder, ChkFadeTop, ChkFadeLeft, ChkFadeRight, ChkFadeBottom);
        FrameColorValue = ColorFromTColor(s.FrameColor);
        FrameColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(FrameColorValue.name()));
        WatermarkFile->setText(s.WatermarkFile);
        WatermarkPos->blockSignals(true);
        WatermarkPos->setCurrentIndex(s.WatermarkPos);
        WatermarkPos->blockSignals(false);
        WatermarkX = s.WatermarkX;
        WatermarkY = s.WatermarkY;
        UpdateOffsetsLabel();
        ReadWatermark();
    } catch (...) {
    }
    UpdateVisibility();
    RenderEdgePreview();
}

void TEdgeSettings::UpdateOffsetsLabel()
{
    Label34->setText(QStringLiteral("(X, Y= ") + QString::number(WatermarkX) + QStringLiteral(", ") +
                     QString::number(WatermarkY) + QStringLiteral(")"));
}

void TEdgeSettings::UpdateVisibility()
{
    // Every control stays where it is: a switch that is off greys out what it governs,
    // so the dialog shows all it offers from the start.
    auto enableEdit = [](TEditUpDown *e, bool on) {
        e->Edit->setEnabled(on);
        e->UpDown->setEnabled(on);
    };
    auto labelsOf = [this](std::initializer_list<QWidget *> near, bool on) {
        // The labels sit just left of their edits in the same row.
        for (QWidget *w : near)
            for (QObject *o : GroupBox1->children())
                if (auto *l = qobject_cast<QLabel *>(o); l && l != Label34 && l->y() == w->y() + 2 &&
                                                         l->x() < w->x() && w->x() - l->x() <= 70)
                    l->setEnabled(on);
    };
    const bool sh = UseDropShadow->isChecked();
    for (TEditUpDown *e : {DropShadowSize, DropShadowBlur, DropShadowDark})
        enableEdit(e, sh);
    labelsOf({DropShadowSize->Edit, DropShadowBlur->Edit, DropShadowDark->Edit}, sh);
    const bool fr = UseFrame->isChecked();
    enableEdit(FrameWidth, fr);
    FrameColor->setEnabled(fr);
    labelsOf({FrameWidth->Edit, FrameColor}, fr);
    const bool to = UseTornEdge->isChecked();
    enableEdit(TornEdgeSize, to);
    labelsOf({TornEdgeSize->Edit}, to);
    for (QCheckBox *c : {ChkTornTop, ChkTornLeft, ChkTornRight, ChkTornBottom})
        c->setEnabled(to);
    const bool fa = UseFadeEdge->isChecked();
    enableEdit(FadeEdgeSize, fa);
    labelsOf({FadeEdgeSize->Edit}, fa);
    for (QCheckBox *c : {ChkFadeTop, ChkFadeLeft, ChkFadeRight, ChkFadeBottom})
        c->setEnabled(fa);
    const bool wm = UseWatermark->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(WatermarkFile), static_cast<QWidget *>(BntWatermark),
                       static_cast<QWidget *>(WatermarkPos), static_cast<QWidget *>(Label34)})
        w->setEnabled(wm);
    enableEdit(WatermarkTrans, wm);
    labelsOf({WatermarkPos, WatermarkTrans->Edit}, wm);
    GroupBox2->setTitle(QString::fromUtf8(wm ? kPreviewDragCaption : kPreviewCaption));
    if (!FromEditor) {
        const bool on = UseEffects->isChecked();
        GroupBox1->setEnabled(on);
        GroupBox2->setEnabled(on);
        BntReset->setEnabled(on);
    }
    if (Ready)
        RenderEdgePreview();
}

void TEdgeSettings::RenderEdgePreview()
{
    Ready = false;
    try {
        const int W = Pic->width(), H = Pic->height();
        const bool sh = UseDropShadow->isChecked(), fr = UseFrame->isChecked(), to = UseTornEdge->isChecked(),
                   fa = UseFadeEdge->isChecked();
        const int size = EdgeEditNumber(DropShadowSize->Edit->text(), 3, 1, 10);
        const int blur = EdgeEditNumber(DropShadowBlur->Edit->text(), 3, 1, 10);
        const int frame = EdgeEditNumber(FrameWidth->Edit->text(), 3, 1, 15);
        int m = sh ? 5 * blur + 2 * size : to ? 7 : 0;
        if (fr)
            m += 2 * frame;
        if (!(sh || fr || to || fa || UseWatermark->isChecked()))
            m = 0;
        TPxBitmap pic(std::max(1, W - m - 10), std::max(1, H - m - 10), px24bit);
        pic.Fill(PxRGB(0, 0, 255));
        if (sh || fr || to || fa) {
            TEdgeEffects e;
            e.ShadowOffset = size;
            e.ShadowBlur = sh ? blur : 0;
            e.ShadowDark = EdgeEditNumber(DropShadowDark->Edit->text(), 8, 1, 10);
            if (to) {
                e.TornSize = EdgeEditNumber(TornEdgeSize->Edit->text(), 10, 1, 30);
                TornEdgeSize->Edit->setText(QString::number(e.TornSize));
            }
            e.TornSides = Sides(ChkTornTop, ChkTornLeft, ChkTornRight, ChkTornBottom);
            if (fa) {
                e.FadeSize = EdgeEditNumber(FadeEdgeSize->Edit->text(), 10, 1, 10);
                FadeEdgeSize->Edit->setText(QString::number(e.FadeSize));
            }
            e.FadeSides = Sides(ChkFadeTop, ChkFadeLeft, ChkFadeRight, ChkFadeBottom);
            e.KeyColor = kPreviewKey;
            e.FrameWidth = fr ? frame : 0;
            e.FrameColor = PxRGB(uint8_t(FrameColorValue.red()), uint8_t(FrameColorValue.green()),
                                 uint8_t(FrameColorValue.blue()));
            TPxBitmap out = EdgeEffectsApplied(pic, e);
            if (!out.Empty())
                pic = std::move(out);
        }
        Preview_ = std::move(pic);
        Pic->Picture = PxToQImage(Preview_);
        Pic->LayerShown = false;
        if (UseWatermark->isChecked())
            ShowWatermarkLayer();
        Pic->update();
    } catch (...) {
    }
    Ready = true;
}

void TEdgeSettings::ReadWatermark()
{
    try {
        const QString file = WatermarkFile->text().trimmed();
        if (QFileInfo(file).isFile()) {
            WatermarkBitmap = LoadWatermarkImage(file);
        } else {
            WatermarkBitmap = TPxBitmap(3, 3, px24bit);
        }
    } catch (...) {
        WatermarkBitmap.Free();
    }
}

QPoint TEdgeSettings::WatermarkAnchor() const
{
    const int W = Pic->width(), H = Pic->height(), w = WatermarkBitmap.Width(), h = WatermarkBitmap.Height();
    switch (WatermarkPos->currentIndex()) {
    case 0: return {0, 0};
    case 1: return {(W - 10) / 2 - w / 2, 0};
    case 2: return {W - w - 10, 0};
    case 3: return {(W - 10) / 2 - w / 2, (H - 10) / 2 - h / 2};
    case 4: return {0, H - h - 10};
    case 5: return {(W - 10) / 2 - w / 2, H - h - 10};
    default: return {W - w - 10, H - h - 10};
    }
}

void TEdgeSettings::ShowWatermarkLayer()
{
    // Only a file that is there and reads gives a layer.
    if (!QFileInfo(WatermarkFile->text().trimmed()).isFile() || WatermarkBitmap.Empty())
        return;
    Pic->Layer = PxToQImage(WatermarkBitmap);
    const int t = EdgeEditNumber(WatermarkTrans->Edit->text(), 8, 1, 10);
    Pic->LayerOpacity = WatermarkOpacity(t) / 255.0;
    Pic->LayerPos = WatermarkAnchor() + QPoint(WatermarkX, WatermarkY);
    Pic->LayerShown = true;
}

void TEdgeSettings::LayerMoved(QPoint pos)
{
    const QPoint a = WatermarkAnchor();
    WatermarkX = pos.x() - a.x();
    WatermarkY = pos.y() - a.y();
    Pic->update();
    UpdateOffsetsLabel();
}

void TEdgeSettings::WatermarkPosChange()
{
    if (!Ready)
        return;
    WatermarkX = WatermarkY = 0;
    UpdateOffsetsLabel();
    RenderEdgePreview();
}

void TEdgeSettings::BntWatermarkClick()
{
    QString file;
    if (ChooseFileHook) {
        file = ChooseFileHook(this);
    } else {
        // Only the formats our reader opens.
        const QString filter = QStringLiteral(
            "所有格式 (*.jpg *.jpe *.jpeg *.bmp *.gif *.tif *.tiff *.png *.pcx *.tga);;BMP 格式 (*.bmp);;"
            "GIF 格式 (*.gif);;JPEG 格式   (*.jpg *.jpeg *.jpe);;PCX 格式 (*.pcx);;PNG 格式 (*.png);;"
            "TGA 格式 (*.tga);;TIFF 格式 (*.tif *.tiff)");
        file = QFileDialog::getOpenFileName(this, QString(), WatermarkFile->text(), filter);
    }
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        WatermarkFile->setText(file);
        ReadWatermark();
        RenderEdgePreview();
    }
}

void TEdgeSettings::FrameColorClick()
{
    QColor c = FrameColorValue;
    const bool chosen = PickColorHook ? PickColorHook(c) : TimgFrame::PickColor(this, c);
    if (chosen && c.isValid()) {
        FrameColorValue = c;
        FrameColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
        if (Ready)
            RenderEdgePreview();
    }
}

void TEdgeSettings::BntResetClick()
{
    Ready = false;
    DropShadowSize->SetPosition(3);
    DropShadowBlur->SetPosition(3);
    DropShadowDark->SetPosition(7);
    FrameWidth->SetPosition(3);
    FrameColorValue = Qt::red;
    FrameColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(FrameColorValue.name()));
    TornEdgeSize->SetPosition(10);
    ShowSides(esRight | esBottom, ChkTornTop, ChkTornLeft, ChkTornRight, ChkTornBottom);
    FadeEdgeSize->SetPosition(4);
    ShowSides(esRight | esBottom, ChkFadeTop, ChkFadeLeft, ChkFadeRight, ChkFadeBottom);
    WatermarkPos->blockSignals(true);
    WatermarkPos->setCurrentIndex(6);
    WatermarkPos->blockSignals(false);
    WatermarkTrans->SetPosition(8);
    WatermarkX = WatermarkY = -35;
    UpdateOffsetsLabel();
    RenderEdgePreview();
}

void TEdgeSettings::BntOKClick()
{
    TProgramSettings &s = S_;
    s.UseEffects = UseEffects->isChecked();
    s.UseDropShadow = UseDropShadow->isChecked();
    s.UseFrame = UseFrame->isChecked();
    s.UseTornEdge = UseTornEdge->isChecked();
    s.UseFadeEdge = UseFadeEdge->isChecked();
    s.UseWatermark = UseWatermark->isChecked();
    s.DropShadowSize = EdgeEditNumber(DropShadowSize->Edit->text(), 3, 1, 10);
    s.DropShadowBlur = EdgeEditNumber(DropShadowBlur->Edit->text(), 3, 1, 10);
    s.DropShadowDark = EdgeEditNumber(DropShadowDark->Edit->text(), 8, 1, 10);
    s.FrameWidth = EdgeEditNumber(FrameWidth->Edit->text(), 10, 1, 15);
    s.FrameColor = ToTColor(FrameColorValue);
    s.TornEdgeSize = EdgeEditNumber(TornEdgeSize->Edit->text(), 10, 1, 30);
    s.TornEdgeBorder = Sides(ChkTornTop, ChkTornLeft, ChkTornRight, ChkTornBottom);
    s.FadeEdgeBorder = Sides(ChkFadeTop, ChkFadeLeft, ChkFadeRight, ChkFadeBottom);
    s.FadeEdgeSize = EdgeEditNumber(FadeEdgeSize->Edit->text(), 10, 1, 10);
    s.WatermarkFile = WatermarkFile->text().trimmed();
    s.WatermarkPos = WatermarkPos->currentIndex();
    s.WatermarkX = WatermarkX;
    s.WatermarkY = WatermarkY;
    s.WatermarkTrans = EdgeEditNumber(WatermarkTrans->Edit->text(), 8, 1, 10);
    ApplyEffects = s.UseDropShadow || s.UseFrame || s.UseTornEdge || s.UseFadeEdge || s.UseWatermark;
    accept();
}
