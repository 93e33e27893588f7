#include "drawboard/vector/widgets/PicVect.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "drawboard/vector/GdiCanvas.h"
#include "drawboard/vector/VectDraw.h"
#include "drawboard/vector/VectRender.h"
#include "drawboard/vector/widgets/PxTextControl.h"
#include "drawboard/vector/LogFontQt.h"
#include "platform/bitmap/qt/PxBitmapQt.h"

class TPicVect::TViewPort : public TVectViewPort {
public:
    explicit TViewPort(TPicView &v) : V_(v) {}
    int ImageWidth() const override { return V_.ImageWidth(); }
    int ImageHeight() const override { return V_.ImageHeight(); }
    int DpiX() const override { return V_.DpiX(); }
    int DpiY() const override { return V_.DpiY(); }
    double ZoomFactor() const override { return V_.ZoomFactor(); }
    int XBmp2Scr(int x) const override { return V_.XBmp2Scr(x); }
    int YBmp2Scr(int y) const override { return V_.YBmp2Scr(y); }
    int XScr2Bmp(int x) const override { return V_.XScr2Bmp(x); }
    int YScr2Bmp(int y) const override { return V_.YScr2Bmp(y); }
    TPxVRect VisibleBitmapRect() const override
    {
        const QRect r = V_.VisibleBitmapRect();
        if (r.isEmpty())
            return {0, 0, -1, -1};
        return {r.left(), r.top(), r.right(), r.bottom()};
    }
    std::vector<TPxVPoint> PolygonSelection() const override
    {
        std::vector<TPxVPoint> out;
        for (const TPicPoint &p : V_.PolySel())
            out.push_back({p.x, p.y});
        return out;
    }
    bool PolygonSelectionFinished() const override { return V_.PolySelFinished(); }

private:
    TPicView &V_;
};

namespace {

unsigned ShiftOf(Qt::KeyboardModifiers m)
{
    unsigned s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

int ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return vbLeft;
    case Qt::RightButton: return vbRight;
    case Qt::MiddleButton: return vbMiddle;
    default: return 0;
    }
}

int HeldOf(Qt::MouseButtons b)
{
    if (b & Qt::LeftButton)
        return vbLeft;
    if (b & Qt::RightButton)
        return vbRight;
    return 0;
}

} // namespace

TPicVect::TPicVect(QWidget *parent)
    : TPicView(parent), Port_(std::make_unique<TViewPort>(*this)), Layer_(std::make_unique<TVectLayer>())
{
    Layer_->SetViewPort(Port_.get());
    Tools_ = std::make_unique<TVectInteraction>(*Layer_);
    Layer_->OnRepaint = [this] { Repaint(); };
    Tools_->OnViewInteractOff = [this] { TPicView::SetMouseInteract(miNone); };
    Tools_->OnDragScroll = [this](int x, int y) { DoDragScroll(QPoint(x, y)); };
    Memo_ = new TPxTextControl(viewport());
    Memo_->hide();
    Memo_->OnEscape = [this] { Tools_->KeyDown(27, 0); };
    Memo_->OnHeightChange = [this](int growth) { GrowEditedMemo(growth); };
    Edit_ = new TPxEdit(viewport());
    Edit_->hide();
    Edit_->OnEscape = [this] { Tools_->KeyDown(27, 0); };
    Edit_->OnEnter = [this] { Tools_->KeyDown(27, 0); };
    Tools_->OnOpenEditor = [this](int hobj, int, int) { return BeginTextEdit(hobj); };
    auto keyFilter = [this](int &key, Qt::KeyboardModifiers mods) {
        if (!Layer_->OnTextKeyDown)
            return;
        unsigned shift = 0;
        if (mods & Qt::ShiftModifier)
            shift |= ssShift;
        if (mods & Qt::AltModifier)
            shift |= ssAlt;
        if (mods & Qt::ControlModifier)
            shift |= ssCtrl;
        Layer_->OnTextKeyDown(key, shift);
    };
    Memo_->OnKeyFilter = keyFilter;
    Edit_->OnKeyFilter = keyFilter;
    Memo_->OnCaretMoved = [this] {
        if (Layer_->OnTextEditCursorMoved)
            Layer_->OnTextEditCursorMoved();
    };
    // A self-sizing text object follows what is typed, one "M" wider.
    connect(Edit_, &QLineEdit::textChanged, this, [this](const QString &text) {
        TPxVObject *o = Layer_->Obj(Layer_->EditedObject);
        if (!o || Layer_->EditedObject < 0 || !o->TextAutoSize)
            return;
        const QFontMetrics fm(Edit_->font());
        const int tw = fm.horizontalAdvance(text);
        Edit_->resize(tw, Edit_->height());
        o->X2 = o->X1 + int(std::trunc((tw + fm.horizontalAdvance("M")) / ZoomFactor()));
        Repaint();
    });
    Layer_->OnEndTextEdit = [this] { CommitTextEdit(); };
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);
}

TPicVect::~TPicVect()
{
    Destroying_ = true;
    Tools_->EndTextEdit();
    Layer_->OnRepaint = nullptr;
    Layer_->OnEndTextEdit = nullptr;
}

bool TPicVect::BeginTextEdit(int index)
{
    const TPxVObject *o = Layer_->Obj(index);
    if (!o || index < 0 || (o->Kind != vokMEMO && o->Kind != vokTEXT))
        return false;
    if (Layer_->EditedObject == index)
        return true;
    if (Layer_->EditedObject >= 0)
        CommitTextEdit();
    Layer_->EditedObject = index;
    Layer_->UnselectAllObjects();
    Layer_->AddToSelection(index);
    if (o->Kind == vokMEMO) {
        if (Layer_->OnBeforeActivateTextEdit)
            Layer_->OnBeforeActivateTextEdit();
        Memo_->Attach(*o);
        UpdateTextEditor();
        Memo_->show();
        Memo_->setFocus();
    } else {
        Edit_->setText(QString::fromUtf8(o->Text.value_or(std::string()).c_str()));
        UpdateTextEditor();
        Edit_->show();
        Edit_->setFocus();
    }
    if (Layer_->OnActivateTextEdit)
        Layer_->OnActivateTextEdit();
    EditZoom_ = Zoom();
    EditViewX_ = ViewX();
    EditViewY_ = ViewY();
    Repaint();
    return true;
}

void TPicVect::UpdateTextEditor()
{
    const TPxVObject *o = Layer_->Obj(Layer_->EditedObject);
    if (!o || Layer_->EditedObject < 0)
        return;
    const double z = ZoomFactor();
    const int x1 = XBmp2Scr(o->X1), y1 = YBmp2Scr(o->Y1), x2 = XBmp2Scr(o->X2), y2 = YBmp2Scr(o->Y2);
    if (o->Kind == vokMEMO) {
        const int d = (o->TextBorderStyle == 0 && o->PenWidth > 0) ? o->PenWidth : 0;
        const int lw = std::max(3, std::abs(o->X2 - o->X1) - 2 * d - 10);
        const int lh = std::max(2, std::abs(o->Y2 - o->Y1) - 2 * d - 10);
        const int m = int(std::nearbyint((d + 5) * z));
        Memo_->setGeometry(std::min(x1, x2) + m, std::min(y1, y2) + m, int(std::nearbyint(lw * z)),
                           int(std::nearbyint(lh * z)));
        Memo_->SetZoom(z);
        Memo_->SetLayoutSize(lw, lh);
    } else {
        Edit_->setGeometry(x1, y1, x2 - x1, y2 - y1);
        TLogFont lf = o->LogFont.value_or(TVectLayer::DefaultLogFont());
        lf.Height = lf.Height == 0 ? y2 - y1 : int(std::trunc(lf.Height * z));
        Edit_->setFont(LogFontToQFont(lf));
        QPalette pal = Edit_->palette();
        pal.setColor(QPalette::Text, PxColor(o->PenColor));
        pal.setColor(QPalette::Base, o->BrushStyle == 1 ? BackgroundColor() : PxColor(o->BrushColor));
        Edit_->setPalette(pal);
    }
}

void TPicVect::GrowEditedMemo(int growth)
{
    const int index = Layer_->EditedObject;
    const TPxVObject *o = Layer_->Obj(index);
    if (!o || index < 0 || growth <= 0)
        return;
    const int b = int(std::ceil(growth / ZoomFactor()));
    Layer_->SetObjectBounds(index, o->X1, o->Y1, o->X2, o->Y2 + b);
    if (Layer_->SelectionCount() != 1 || !Layer_->IsObjectSelected(index)) {
        Layer_->UnselectAllObjects();
        Layer_->AddToSelection(index);
    }
    if (Layer_->OnTextHeightChange)
        Layer_->OnTextHeightChange(index, b);
    UpdateTextEditor();
}

TPicVect::TPxMemoEditCharInfo TPicVect::GetEditCharInfo() const
{
    TPxMemoEditCharInfo info;
    if (Layer_->EditedObject >= 0 && Memo_->isVisible()) {
        info.Font = Memo_->GetCaretFont();
        info.Alignment = Memo_->CurrentFormat().Align;
    }
    return info;
}

void TPicVect::ApplyEditCharInfo(const TPxMemoEditCharInfo &info, int kind)
{
    if (Layer_->EditedObject < 0 || !Memo_->isVisible())
        return;
    Memo_->ApplyFontToSelection(info.Font, kind);
    if ((kind == 0 || kind == 6) && info.Alignment != Memo_->CurrentFormat().Align)
        Memo_->SetParagraphAlignment(info.Alignment);
}

QRect TPicVect::GetTextEditorBounds() const
{
    return Layer_->EditedObject >= 0 ? Memo_->geometry() : QRect();
}

void TPicVect::CommitTextEdit()
{
    const int index = Layer_->EditedObject;
    TPxVObject *o = Layer_->Obj(index);
    Layer_->EditedObject = -1;
    if (!o || index < 0) {
        Memo_->hide();
        Edit_->hide();
        return;
    }
    const double z = ZoomFactor();
    if (o->Kind == vokMEMO) {
        Memo_->WriteBack(*o);
        if (!Destroying_ && o->TextAutoSize)
            o->Y2 = o->Y1 + int(std::trunc(Memo_->height() / z));
        Memo_->hide();
    } else {
        const QByteArray u = Edit_->text().toUtf8();
        o->Text = std::string(u.constData(), size_t(u.size()));
        if (!Destroying_ && o->TextAutoSize)
            o->X2 = o->X1 + int(std::trunc(Edit_->fontMetrics().horizontalAdvance(Edit_->text()) / z));
        Edit_->hide();
    }
    if (Layer_->OnDeactivateTextEdit)
        Layer_->OnDeactivateTextEdit();
    if (!Destroying_) {
        setFocus();
        Layer_->DoVectorialChanged();
        Repaint();
    }
}

void TPicVect::Assign(const TPicView &source)
{
    TPicView::Assign(source);
    Tools_->EndTextEdit();
    if (const auto *v = dynamic_cast<const TPicVect *>(&source))
        Layer_->Assign(v->Layer_.get());
    else
        Layer_->Assign(nullptr);
}

void TPicVect::SetDpiX(int dpi)
{
    TPicView::SetDpiX(dpi);
    Layer_->ResolutionChanged();
}

void TPicVect::SetDpiY(int dpi)
{
    TPicView::SetDpiY(dpi);
    Layer_->ResolutionChanged();
}

void TPicVect::SetMouseInteract(unsigned modes)
{
    TPicView::SetMouseInteract(modes);
    if (modes != miNone) {
        const unsigned keep = Tools_->GetVectorTool() & (vtPolygonArea | vtPolylineLength | vtKeepBit);
        if (keep != Tools_->GetVectorTool())
            Tools_->SetVectorTool(keep);
    }
    Tools_->EndTextEdit();
}

void TPicVect::DoViewChange()
{
    TPicView::DoViewChange();
    const int index = Layer_->EditedObject;
    if (index >= 0 && !Reopening_ && !Destroying_ &&
        (Zoom() != EditZoom_ || ViewX() != EditViewX_ || ViewY() != EditViewY_)) {
        // The editor follows the view: the edit is committed and opened again at the new
        // place and zoom, with the caret and selection where they were.
        Reopening_ = true;
        try {
            const TPxVObject *o = Layer_->Obj(index);
            const bool memo = o && o->Kind == vokMEMO;
            const TPxTextControl::TPlace place = Memo_->Place();
            const int cursor = Edit_->cursorPosition();
            const int selFrom = Edit_->selectionStart(), selLen = Edit_->selectionLength();
            CommitTextEdit();
            if (BeginTextEdit(index)) {
                if (memo) {
                    Memo_->SetPlace(place);
                } else if (selLen > 0) {
                    // setSelection leaves the cursor at the end it names last.
                    Edit_->setSelection(cursor == selFrom ? selFrom + selLen : selFrom,
                                        cursor == selFrom ? -selLen : selLen);
                } else {
                    Edit_->setCursorPosition(cursor);
                }
            }
        } catch (...) {
        }
        Reopening_ = false;
    }
    Repaint();
}

void TPicVect::OffsetStoredPoints(int dx, int dy)
{
    TPicView::OffsetStoredPoints(dx, dy);
}

void TPicVect::PaintBackBuffer(QImage &buffer)
{
    TPicView::PaintBackBuffer(buffer);
    TGdiCanvas canvas(buffer);
    TVectDrawContext ctx;
    ctx.View = Port_.get();
    ctx.ViewMode = true;
    ctx.Antialias = Layer_->ObjAntialias;
    RenderVectObjects(canvas, *Layer_, ctx, &buffer);
    DrawSelectionGrips(canvas, *Layer_);
    UpdateTextEditor();
    if (Tools_->GetVectorTool() & vtPointEdit)
        DrawPolylineVertexMarkers(canvas, *Layer_);
}

void TPicVect::paintEvent(QPaintEvent *e)
{
    TPicView::paintEvent(e);
    QPainter p(viewport());
    // The tools' feedback inverts what is under it; erasing it is a repaint.
    const TVectFeedback f = Tools_->Feedback();
    if (f != TVectFeedback::None) {
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        const QPoint a(Tools_->PressX(), Tools_->PressY()), b(Tools_->CurX(), Tools_->CurY());
        const QRect r = QRect(a, b).normalized();
        switch (f) {
        case TVectFeedback::Line: p.drawLine(a, b); break;
        case TVectFeedback::Ellipse: p.drawEllipse(r); break;
        default: p.drawRect(r); break;
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (Tools_->MeasureHintOn() && !Tools_->MeasureHint().empty()) {
        QImage overlay(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        {
            TGdiCanvas c(overlay);
            DrawSavedHintBox(c, Tools_->LastMouseX(), Tools_->LastMouseY(), overlay.width(), overlay.height(),
                             Tools_->MeasureHint());
        }
        p.drawImage(0, 0, overlay);
    }
}

void TPicVect::mousePressEvent(QMouseEvent *e)
{
    TPicView::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    Tools_->MouseDown({ButtonOf(e->button()), ShiftOf(e->modifiers()), pos.x(), pos.y()});
    viewport()->update();
}

void TPicVect::mouseDoubleClickEvent(QMouseEvent *e)
{
    TPicView::mouseDoubleClickEvent(e);
    const QPoint pos = e->position().toPoint();
    Tools_->MouseDown({ButtonOf(e->button()), ShiftOf(e->modifiers()) | ssDouble, pos.x(), pos.y()});
    viewport()->update();
}

void TPicVect::mouseMoveEvent(QMouseEvent *e)
{
    TPicView::mouseMoveEvent(e);
    const QPoint pos = e->position().toPoint();
    Tools_->MouseMove({HeldOf(e->buttons()), ShiftOf(e->modifiers()), pos.x(), pos.y()});
    if (Tools_->GetVectorTool() != 0)
        SetCursor(Tools_->Cursor());
    emit OnLayerMouseMove(e);
    viewport()->update();
}

void TPicVect::mouseReleaseEvent(QMouseEvent *e)
{
    TPicView::mouseReleaseEvent(e);
    const QPoint pos = e->position().toPoint();
    Tools_->MouseUp({ButtonOf(e->button()), ShiftOf(e->modifiers()), pos.x(), pos.y()});
    viewport()->update();
}

void TPicVect::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        Tools_->KeyDown(27, ShiftOf(e->modifiers()));
    else if (e->key() == Qt::Key_F2)
        Tools_->KeyDown(113, ShiftOf(e->modifiers()));
    TPicView::keyPressEvent(e);
}

void TPicVect::resizeEvent(QResizeEvent *e)
{
    TPicView::resizeEvent(e);
    Tools_->EndTextEdit();
    Repaint();
}

bool TPicVect::BurnAllObjectsIntoImage(bool antialias)
{
    TPxBitmap &bmp = Bitmap();
    if (bmp.Empty())
        return true;
    const TPxPixelFormat format = bmp.PixelFormat();
    QImage img = PxToQImage(bmp).convertToFormat(QImage::Format_RGB32);
    bool all;
    {
        // Burning with smoothing always goes through the layers.
        const bool layered = Layer_->LayeredDrawing;
        if (antialias)
            Layer_->LayeredDrawing = true;
        TGdiCanvas canvas(img);
        TVectDrawContext ctx;
        ctx.View = Port_.get();
        ctx.ViewMode = false;
        ctx.Antialias = antialias;
        all = RenderVectObjects(canvas, *Layer_, ctx, &img);
        Layer_->LayeredDrawing = layered;
    }
    TPxBitmap burnt = PxFromQImage(img);
    if (bmp.HasAlphaChannel())
        burnt.CopyAlphaFrom(*bmp.AlphaChannelPtr());
    // A format the burnt picture cannot go back to keeps it in 24 bits: the objects are
    // never lost for the sake of the format.
    if (format != px24bit)
        burnt.ConvertTo(format);
    bmp = std::move(burnt);
    ImageChange();
    return all;
}
