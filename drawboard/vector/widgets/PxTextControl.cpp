#include "drawboard/vector/widgets/PxTextControl.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>

#include <cmath>

#include "drawboard/vector/GdiCanvas.h"
#include "drawboard/vector/VectTextDraw.h"

TPxTextControl::TPxTextControl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    const int flash = QApplication::styleHints()->cursorFlashTime();
    Blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&Blink_, &QTimer::timeout, this, [this] {
        CaretOn_ = !CaretOn_;
        update();
    });
}

void TPxTextControl::Attach(const TPxVObject &memo)
{
    Memo_ = memo;
    const TCharFmt uniform = CharFormatOf(memo);
    Buf_.Attach(memo, uniform);
    Current_ = Buf_.Length() ? Buf_.FormatAt(1) : uniform;
    Caret_ = Buf_.Length();
    Preedit_.clear();
    CaretOn_ = true;
    Blink_.start();
    update();
}

void TPxTextControl::WriteBack(TPxVObject &memo)
{
    // The memo's own font follows its first character.
    const TCharFmt first = Buf_.FirstCharFormat(Current_);
    if (memo.LogFont) {
        memo.LogFont->SetFaceName(first.Face);
        memo.LogFont->Weight = (first.Style & 1) ? 700 : 400;
        memo.LogFont->Italic = (first.Style & 2) != 0;
        memo.LogFont->Underline = (first.Style & 4) != 0;
        memo.LogFont->StrikeOut = (first.Style & 8) != 0;
        memo.LogFont->Height = first.Height;
        memo.PenColor = first.Color;
        memo.TextAlign = first.Align;
    }
    Buf_.WriteBack(memo);
    Blink_.stop();
}

void TPxTextControl::SetZoom(double zoom)
{
    Zoom_ = zoom > 0 ? zoom : 1.0;
    update();
}

void TPxTextControl::SetLayoutSize(int width, int height)
{
    LayoutW_ = width;
    LayoutH_ = height;
    update();
}

void TPxTextControl::SetCaretPos(size_t pos)
{
    Caret_ = Buf_.Snap(pos);
    CaretOn_ = true;
    update();
}

void TPxTextControl::InsertAtCaret(const QString &text)
{
    const QByteArray u = text.toUtf8();
    Caret_ = Buf_.Insert(Caret_, std::string_view(u.constData(), size_t(u.size())), Current_);
    CaretOn_ = true;
    update();
}

TTextLayout TPxTextControl::Layout() const
{
    TTextLayoutParams p;
    p.Text = Buf_.Text();
    p.Index = &Buf_.Index();
    p.Formats = &Buf_.Formats();
    p.Uniform = CharFormatOf(Memo_);
    p.UniformFormat = Memo_.UniformFormat;
    p.Width = LayoutW_ ? LayoutW_ : int(width() / Zoom_);
    p.Height = LayoutH_ ? LayoutH_ : int(height() / Zoom_);
    p.LineSpacing = Memo_.LineSpacing;
    p.FixedCharHeight = Memo_.FixedCharHeight;
    p.CJKLineBreaks = DefaultCJKLineBreaks();
    p.CaretPos = Caret_;
    TQtTextMetrics m;
    return LayoutText(p, m);
}

bool TPxTextControl::event(QEvent *e)
{
    // Tab and the cursor keys (33 to 40 on the original keyboard codes) belong to the editor.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        const bool mine = k == Qt::Key_Tab || k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_End ||
                          k == Qt::Key_Home || k == Qt::Key_Left || k == Qt::Key_Up || k == Qt::Key_Right ||
                          k == Qt::Key_Down;
        if (mine && e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        if (mine && k == Qt::Key_Tab) {
            keyPressEvent(static_cast<QKeyEvent *>(e));
            return true;
        }
    }
    return QWidget::event(e);
}

void TPxTextControl::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        if (OnEscape)
            OnEscape();
        return;
    case Qt::Key_Backspace:
        if (Caret_ > 0) {
            const size_t from = Buf_.PrevChar(Caret_);
            Buf_.Erase(from, Caret_);
            Caret_ = from;
        }
        break;
    case Qt::Key_Delete:
        Buf_.Erase(Caret_, Buf_.NextChar(Caret_));
        break;
    case Qt::Key_Left: Caret_ = Buf_.PrevChar(Caret_); break;
    case Qt::Key_Right: Caret_ = Buf_.NextChar(Caret_); break;
    case Qt::Key_Home: Caret_ = 0; break;
    case Qt::Key_End: Caret_ = Buf_.Length(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: InsertAtCaret("\n"); return;
    case Qt::Key_Tab: InsertAtCaret("\t"); return;
    default:
        if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
            InsertAtCaret(e->text());
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    }
    if (Buf_.Length())
        Current_ = Caret_ > 0 ? Buf_.FormatAt(Caret_) : Buf_.FormatAt(1);
    CaretOn_ = true;
    update();
}

void TPxTextControl::inputMethodEvent(QInputMethodEvent *e)
{
    if (!e->commitString().isEmpty())
        InsertAtCaret(e->commitString());
    Preedit_ = e->preeditString();
    update();
    e->accept();
}

QVariant TPxTextControl::inputMethodQuery(Qt::InputMethodQuery q) const
{
    if (q == Qt::ImCursorRectangle) {
        const TTextLayout l = Layout();
        return QRect(int(l.CaretX * Zoom_), int(l.CaretY * Zoom_), 1, std::max(1, int(l.CaretHeight * Zoom_)));
    }
    if (q == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(q);
}

void TPxTextControl::mousePressEvent(QMouseEvent *e)
{
    // The caret goes to the character nearest the click.
    const TTextLayout l = Layout();
    const QPointF p = e->position() / Zoom_;
    size_t best = Buf_.Length();
    double bestD = 1e18;
    for (size_t i = 0; i <= Buf_.Length(); ++i) {
        if (l.CharX[i] < 0 || Buf_.Snap(i) != i)
            continue;
        const double d = std::abs(l.CharX[i] - p.x()) + 4 * std::abs(l.CharY[i] + 6 - p.y());
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    SetCaretPos(best);
}

void TPxTextControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const TTextLayout l = Layout();
    const std::string &t = Buf_.Text();
    int lastFmt = -2;
    for (const TLaidGlyph &g : l.Glyphs) {
        if (g.Format != lastFmt) {
            const TCharFmt &cf = g.Format < 0 ? CharFormatOf(Memo_) : Buf_.Formats()[size_t(g.Format)];
            p.setFont(TQtTextMetrics::FontOf(cf, Zoom_));
            p.setPen(PxColor(cf.Color));
            lastFmt = g.Format;
        }
        p.drawText(QPoint(int(g.X * Zoom_), int(g.Baseline * Zoom_)),
                   QString::fromUtf8(t.data() + g.Byte, qsizetype(g.Len)));
    }
    const int cx = int(l.CaretX * Zoom_), cy = int(l.CaretY * Zoom_);
    if (!Preedit_.isEmpty()) {
        QFont f = TQtTextMetrics::FontOf(Current_, Zoom_);
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(PxColor(Current_.Color));
        p.drawText(QPoint(cx, cy + QFontMetrics(f).ascent()), Preedit_);
    }
    if (CaretOn_ && hasFocus())
        p.fillRect(QRect(cx, cy, std::max(1, int(Zoom_)), std::max(1, int(l.CaretHeight * Zoom_))), Qt::black);
}

TPxEdit::TPxEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
}

bool TPxEdit::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Tab)
        return true; // dropped
    return QLineEdit::event(e);
}

void TPxEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (OnEnter)
            OnEnter();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        undo();
        if (OnEscape)
            OnEscape();
        return;
    }
    QLineEdit::keyPressEvent(e);
}
