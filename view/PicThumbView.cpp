#include "view/PicThumbView.h"

#include "formats/IOParams.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/Resample.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDragThreshold = 20; // pixels the mouse moves before a drag starts
constexpr int kEdgeZone = 10;      // pixels from the side where a drag scrolls the strip
} // namespace

TPicThumbView::TPicThumbView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    ScrollTimer_.setInterval(100);
    connect(&ScrollTimer_, &QTimer::timeout, this, [this] {
        if (!Dragging_)
            return;
        const int step = CellWidth() / 2;
        if (LastPos_.x() < kEdgeZone)
            SetViewX(ViewX_ - step);
        else if (LastPos_.x() >= viewport()->width() - kEdgeZone)
            SetViewX(ViewX_ + step);
        Insert_ = InsertionIndexAt(LastPos_);
        viewport()->update();
    });
    SyncScrollBar();
}

TPicThumbView::~TPicThumbView() = default;

// ---- layout --------------------------------------------------------------------------

void TPicThumbView::SetThumbSize(int width, int height)
{
    ThumbW_ = std::max(8, width);
    ThumbH_ = std::max(8, height);
    SyncScrollBar();
    viewport()->update();
}

void TPicThumbView::SetThumbBorders(int horz, int vert)
{
    BorderH_ = std::max(0, horz);
    BorderV_ = std::max(0, vert);
    SyncScrollBar();
    viewport()->update();
}

void TPicThumbView::SetTextRoom(int above, int below)
{
    TextAbove_ = std::max(0, above);
    TextBelow_ = std::max(0, below);
    viewport()->update();
}

void TPicThumbView::SetBackgroundColor(const QColor &c)
{
    Background_ = c;
    viewport()->update();
}
void TPicThumbView::SetThumbBackgroundColor(const QColor &c)
{
    ThumbBackground_ = c;
    viewport()->update();
}
void TPicThumbView::SetBorderColor(const QColor &c)
{
    Border_ = c;
    viewport()->update();
}
void TPicThumbView::SetSelectionColor(const QColor &c)
{
    Selection_ = c;
    viewport()->update();
}

int TPicThumbView::CellWidth() const { return ThumbW_ + 2 * BorderH_; }
int TPicThumbView::CellHeight() const { return TextAbove_ + ThumbH_ + TextBelow_ + 2 * BorderV_; }

QRect TPicThumbView::ThumbRect(int index) const
{
    return QRect(index * CellWidth() + BorderH_ - ViewX_, BorderV_ + TextAbove_, ThumbW_, ThumbH_);
}

int TPicThumbView::ImageAtPos(QPoint p) const
{
    if (p.y() < 0 || p.y() >= CellHeight())
        return -1;
    const int x = p.x() + ViewX_;
    if (x < 0)
        return -1;
    const int i = x / CellWidth();
    return i < ImageCount() ? i : -1;
}

int TPicThumbView::InsertionIndexAt(QPoint p) const
{
    if (Items_.empty())
        return 0;
    const int x = p.x() + ViewX_;
    const int last = ImageCount() * CellWidth();
    if (x >= last)
        return ImageCount();
    const int i = std::max(0, x / CellWidth());
    const QRect r = ThumbRect(i);
    return (p.x() > r.center().x()) ? i + 1 : i;
}

void TPicThumbView::SetViewX(int x)
{
    const int maxX = std::max(0, ImageCount() * CellWidth() - viewport()->width());
    x = std::clamp(x, 0, maxX);
    if (x == ViewX_)
        return;
    ViewX_ = x;
    SyncScrollBar();
    viewport()->update();
}

void TPicThumbView::ScrollToImage(int index)
{
    if (index < 0 || index >= ImageCount())
        return;
    const int left = index * CellWidth(), right = left + CellWidth();
    if (left < ViewX_)
        SetViewX(left);
    else if (right > ViewX_ + viewport()->width())
        SetViewX(right - viewport()->width());
}

void TPicThumbView::SyncScrollBar()
{
    Syncing_ = true;
    const int maxX = std::max(0, ImageCount() * CellWidth() - viewport()->width());
    ViewX_ = std::clamp(ViewX_, 0, maxX);
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, maxX);
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, CellWidth() / 2));
    h->setValue(ViewX_);
    Syncing_ = false;
}

void TPicThumbView::scrollContentsBy(int, int)
{
    if (Syncing_)
        return;
    ViewX_ = horizontalScrollBar()->value();
    viewport()->update();
}

void TPicThumbView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    SyncScrollBar();
}

// ---- items ---------------------------------------------------------------------------

QImage TPicThumbView::MakeThumb(const TPxBitmap &pic) const
{
    if (pic.Empty())
        return {};
    int w = pic.Width(), h = pic.Height();
    if (w > ThumbW_ || h > ThumbH_) {
        const double s = std::min(double(ThumbW_) / w, double(ThumbH_) / h);
        w = std::max(1, int(std::lround(w * s)));
        h = std::max(1, int(std::lround(h * s)));
        return PxToQImage(PxResample(pic, w, h, Filter_));
    }
    return PxToQImage(pic);
}

int TPicThumbView::AppendImage(const TPxBitmap &pic, const QString &fileName)
{
    return InsertImage(ImageCount(), pic, fileName);
}

int TPicThumbView::InsertImage(int index, const TPxBitmap &pic, const QString &fileName)
{
    if (index < 0 || index > ImageCount())
        index = ImageCount();
    Item it;
    it.Thumb = MakeThumb(pic);
    it.FileName = fileName;
    Items_.insert(Items_.begin() + index, std::move(it));
    if (Current_ >= index)
        ++Current_;
    if (Anchor_ >= index)
        ++Anchor_;
    SyncScrollBar();
    viewport()->update();
    return index;
}

void TPicThumbView::SetImage(int index, const TPxBitmap &pic)
{
    if (index < 0 || index >= ImageCount())
        return;
    Items_[size_t(index)].Thumb = MakeThumb(pic);
    viewport()->update();
}

void TPicThumbView::DeleteImage(int index)
{
    if (index < 0 || index >= ImageCount())
        return;
    Items_.erase(Items_.begin() + index);
    if (Current_ == index)
        Current_ = std::min(index, ImageCount() - 1);
    else if (Current_ > index)
        --Current_;
    if (Current_ >= 0 && !std::any_of(Items_.begin(), Items_.end(), [](const Item &i) { return i.Selected; }))
        Items_[size_t(Current_)].Selected = true;
    Anchor_ = Current_;
    SyncScrollBar();
    viewport()->update();
}

void TPicThumbView::Clear()
{
    Items_.clear();
    Current_ = Anchor_ = -1;
    CancelDrag();
    SyncScrollBar();
    viewport()->update();
}

void TPicThumbView::MoveSelectedImages(int insertAt)
{
    const int point = std::clamp(insertAt, 0, ImageCount());
    // The selected items leave their places and come back together, in their order, where
    // the insertion point is once they are gone.
    std::vector<Item> moved, rest;
    int before = 0;
    const Item *current = Current_ >= 0 ? &Items_[size_t(Current_)] : nullptr;
    int currentMoved = -1, currentRest = -1;
    for (int i = 0; i < ImageCount(); ++i) {
        Item &it = Items_[size_t(i)];
        if (it.Selected) {
            if (&it == current)
                currentMoved = int(moved.size());
            moved.push_back(std::move(it));
            if (i < point)
                ++before;
        } else {
            if (&it == current)
                currentRest = int(rest.size());
            rest.push_back(std::move(it));
        }
    }
    const int at = point - before;
    Items_.clear();
    for (int i = 0; i < at; ++i)
        Items_.push_back(std::move(rest[size_t(i)]));
    for (auto &it : moved)
        Items_.push_back(std::move(it));
    for (size_t i = size_t(at); i < rest.size(); ++i)
        Items_.push_back(std::move(rest[i]));
    if (currentMoved >= 0)
        Current_ = at + currentMoved;
    else if (currentRest >= 0)
        Current_ = currentRest < at ? currentRest : currentRest + int(moved.size());
    Anchor_ = Current_;
    viewport()->update();
}

int TPicThumbView::MoveImage(int from, int insertAt)
{
    if (from < 0 || from >= ImageCount())
        return from;
    insertAt = std::clamp(insertAt, 0, ImageCount());
    const int to = insertAt > from ? insertAt - 1 : insertAt;
    if (to == from)
        return from;
    const bool wasCurrent = Current_ == from;
    Item it = std::move(Items_[size_t(from)]);
    Items_.erase(Items_.begin() + from);
    Items_.insert(Items_.begin() + to, std::move(it));
    if (wasCurrent)
        Current_ = to;
    else if (from < Current_ && Current_ <= to)
        --Current_;
    else if (to <= Current_ && Current_ < from)
        ++Current_;
    Anchor_ = Current_;
    viewport()->update();
    return to;
}

QString TPicThumbView::ImageFileName(int index) const
{
    return (index >= 0 && index < ImageCount()) ? Items_[size_t(index)].FileName : QString();
}

void TPicThumbView::SetImageFileName(int index, const QString &name)
{
    if (index >= 0 && index < ImageCount())
        Items_[size_t(index)].FileName = name;
    viewport()->update();
}

QString TPicThumbView::ImageBottomText(int index) const
{
    if (index < 0 || index >= ImageCount())
        return {};
    const Item &it = Items_[size_t(index)];
    return it.TextSet ? it.BottomText : QFileInfo(it.FileName).fileName();
}

void TPicThumbView::SetImageBottomText(int index, const QString &text)
{
    if (index < 0 || index >= ImageCount())
        return;
    Items_[size_t(index)].BottomText = text;
    Items_[size_t(index)].TextSet = true;
    viewport()->update();
}

int TPicThumbView::ImageTag(int index) const
{
    return (index >= 0 && index < ImageCount()) ? Items_[size_t(index)].Tag : 0;
}

void TPicThumbView::SetImageTag(int index, int tag)
{
    if (index >= 0 && index < ImageCount())
        Items_[size_t(index)].Tag = tag;
}

QImage TPicThumbView::Thumbnail(int index) const
{
    return (index >= 0 && index < ImageCount()) ? Items_[size_t(index)].Thumb : QImage();
}

TIOParams *TPicThumbView::ImageParams(int index)
{
    if (index < 0 || index >= ImageCount())
        return nullptr;
    Item &it = Items_[size_t(index)];
    if (!it.Params)
        it.Params = std::make_shared<TIOParams>();
    return it.Params.get();
}

// ---- selection -----------------------------------------------------------------------

void TPicThumbView::SelectOnly(int index)
{
    for (Item &it : Items_)
        it.Selected = false;
    if (index >= 0 && index < ImageCount())
        Items_[size_t(index)].Selected = true;
    Current_ = (index >= 0 && index < ImageCount()) ? index : -1;
    Anchor_ = Current_;
    viewport()->update();
}

void TPicThumbView::SetSelectedImage(int index)
{
    SelectOnly(index);
    ScrollToImage(Current_);
    emit OnImageSelect(Current_);
}

bool TPicThumbView::IsSelected(int index) const
{
    return index >= 0 && index < ImageCount() && Items_[size_t(index)].Selected;
}

std::vector<int> TPicThumbView::SelectedImages() const
{
    std::vector<int> r;
    for (int i = 0; i < ImageCount(); ++i)
        if (Items_[size_t(i)].Selected)
            r.push_back(i);
    return r;
}

void TPicThumbView::SelectAll()
{
    if (!Multi_) {
        if (Current_ < 0 && !Items_.empty())
            SelectOnly(0);
        return;
    }
    for (Item &it : Items_)
        it.Selected = true;
    if (Current_ < 0 && !Items_.empty())
        Current_ = 0;
    viewport()->update();
}

void TPicThumbView::DeselectAll()
{
    for (Item &it : Items_)
        it.Selected = false;
    Current_ = Anchor_ = -1;
    viewport()->update();
}

// ---- painting ------------------------------------------------------------------------

void TPicThumbView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Background_);
    const int first = std::max(0, ViewX_ / CellWidth());
    const int last = std::min(ImageCount() - 1, (ViewX_ + viewport()->width()) / CellWidth());
    const QFontMetrics fm(font());
    for (int i = first; i <= last; ++i) {
        const Item &it = Items_[size_t(i)];
        const QRect box = ThumbRect(i);
        p.fillRect(box, ThumbBackground_);
        if (!it.Thumb.isNull()) {
            const QSize s = it.Thumb.size();
            p.drawImage(box.x() + (box.width() - s.width()) / 2, box.y() + (box.height() - s.height()) / 2,
                        it.Thumb);
        }
        if (it.Selected) {
            p.setPen(QPen(Selection_, 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(-1, -1, 0, 0));
        } else {
            p.setPen(Border_);
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(-1, -1, 0, 0));
        }
        const QRect text(box.x() - BorderH_ + 1, box.bottom() + 2, CellWidth() - 2, TextBelow_ - 2);
        p.setPen(it.Selected ? Selection_.darker(150) : palette().color(QPalette::Text));
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                   fm.elidedText(ImageBottomText(i), Qt::ElideMiddle, text.width()));
    }
    if (Dragging_ && Insert_ >= 0) {
        // A red I-bar 5 pixels left of the thumbnail at the insertion index, or at the
        // right edge of the last one.
        int x;
        QRect ref;
        if (Insert_ < ImageCount()) {
            ref = ThumbRect(Insert_);
            x = ref.left() - 5;
        } else {
            ref = ThumbRect(ImageCount() - 1);
            x = ref.right() + 1;
        }
        const int top = ref.top() - 1, bottom = ref.bottom() + 1;
        p.fillRect(QRect(x - 1, top, 2, bottom - top + 1), Qt::red);
        p.fillRect(QRect(x - 4, top, 8, 2), Qt::red);
        p.fillRect(QRect(x - 4, bottom - 1, 8, 2), Qt::red);
    }
}

// ---- mouse and keys ------------------------------------------------------------------

void TPicThumbView::CancelDrag()
{
    Dragging_ = false;
    Pressed_ = -1;
    Insert_ = -1;
    ScrollTimer_.stop();
    viewport()->unsetCursor();
    viewport()->update();
}

void TPicThumbView::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const int i = ImageAtPos(pos);
    PressPos_ = pos;
    Pressed_ = (e->button() == Qt::LeftButton) ? i : -1;
    if (i < 0)
        return;
    if (e->button() == Qt::RightButton) {
        if (!IsSelected(i))
            SetSelectedImage(i);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (Multi_ && (e->modifiers() & Qt::ControlModifier)) {
        Items_[size_t(i)].Selected = !Items_[size_t(i)].Selected;
        Current_ = i;
        Anchor_ = i;
        viewport()->update();
        emit OnImageSelect(i);
    } else if (Multi_ && (e->modifiers() & Qt::ShiftModifier) && Anchor_ >= 0) {
        const int a = std::min(Anchor_, i), b = std::max(Anchor_, i);
        for (int k = 0; k < ImageCount(); ++k)
            Items_[size_t(k)].Selected = k >= a && k <= b;
        Current_ = i;
        viewport()->update();
        emit OnImageSelect(i);
    } else if (IsSelected(i) && Multi_ && SelectedImages().size() > 1) {
        // A press on one of several selected items may start dragging them all: the
        // others are let go only when the button comes up without a drag.
        Current_ = i;
        Anchor_ = i;
        PendingSelectOnly_ = i;
        viewport()->update();
    } else if (!IsSelected(i) || Current_ != i) {
        SelectOnly(i);
        emit OnImageSelect(i);
    }
}

void TPicThumbView::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    LastPos_ = pos;
    if (!(e->buttons() & Qt::LeftButton)) {
        if (Dragging_ || Pressed_ >= 0)
            CancelDrag();
        return;
    }
    if (!DragReorder_ || Pressed_ < 0 || ImageCount() < 2)
        return;
    if (!Dragging_ && (std::abs(pos.x() - PressPos_.x()) > kDragThreshold ||
                       std::abs(pos.y() - PressPos_.y()) > kDragThreshold)) {
        Dragging_ = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    if (!Dragging_)
        return;
    const bool nearEdge = pos.x() < kEdgeZone || pos.x() >= viewport()->width() - kEdgeZone;
    const bool inBand = pos.y() > 6 && pos.y() < viewport()->height() - kEdgeZone;
    if (nearEdge && inBand) {
        if (!ScrollTimer_.isActive())
            ScrollTimer_.start();
    } else {
        ScrollTimer_.stop();
    }
    const int ins = InsertionIndexAt(pos);
    if (ins != Insert_) {
        Insert_ = ins;
        viewport()->update();
    }
}

void TPicThumbView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int pending = PendingSelectOnly_;
    PendingSelectOnly_ = -1;
    if (!Dragging_ && pending >= 0 && pending < ImageCount()) {
        CancelDrag();
        SelectOnly(pending);
        emit OnImageSelect(pending);
        return;
    }
    if (Dragging_ && Pressed_ >= 0) {
        const int from = Pressed_;
        const int ins = InsertionIndexAt(e->position().toPoint());
        CancelDrag();
        if (Multi_ && IsSelected(from) && SelectedImages().size() > 1) {
            MoveSelectedImages(ins);
            emit OnImageMoved(from, SelectedImage());
            return;
        }
        const int to = MoveImage(from, ins);
        if (to != from)
            emit OnImageMoved(from, to);
        return;
    }
    CancelDrag();
}

void TPicThumbView::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int i = ImageAtPos(e->position().toPoint());
    if (i >= 0)
        emit OnImageDblClick(i);
}

void TPicThumbView::wheelEvent(QWheelEvent *e)
{
    const int d = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (d != 0)
        SetViewX(ViewX_ + (d > 0 ? -200 : 200));
    e->accept();
}

void TPicThumbView::keyPressEvent(QKeyEvent *e)
{
    emit OnKeyDown(e);
    if (e->key() == Qt::Key_Escape && Dragging_)
        CancelDrag();
    else if (e->key() == Qt::Key_Left && Current_ > 0)
        SetSelectedImage(Current_ - 1);
    else if (e->key() == Qt::Key_Right && Current_ + 1 < ImageCount())
        SetSelectedImage(Current_ + 1);
}
