#include "drawboard/vector/widgets/PxTextControl.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>

#include <climits>
#include <cmath>
#include <cstring>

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

void TPxTextControl::Select(size_t from, size_t to)
{
    SelStart_ = Buf_.Snap(std::min(from, to));
    SelEnd_ = Buf_.Snap(std::max(from, to));
    update();
}

void TPxTextControl::SetPlace(const TPlace &place)
{
    const size_t n = Buf_.Length();
    Caret_ = Buf_.Snap(std::min(place.Caret, n));
    Anchor_ = Buf_.Snap(std::min(place.Anchor, n));
    if (place.SelEnd > place.SelStart && place.SelEnd <= n) {
        SelStart_ = Buf_.Snap(place.SelStart);
        SelEnd_ = Buf_.Snap(place.SelEnd);
    } else {
        SelStart_ = SelEnd_ = 0;
    }
    Current_ = place.Current;
    CaretOn_ = true;
    update();
}

void TPxTextControl::DeleteSelection()
{
    if (!HasSelection())
        return;
    Buf_.Erase(SelStart_, SelEnd_);
    Caret_ = Anchor_ = SelStart_;
    SelStart_ = SelEnd_ = 0;
}

void TPxTextControl::MoveCaret(size_t to, bool extend)
{
    const size_t from = Caret_;
    Caret_ = Buf_.Snap(to);
    if (extend) {
        if (!HasSelection())
            Anchor_ = from;
        Select(Anchor_, Caret_);
    } else {
        SelStart_ = SelEnd_ = 0;
        Anchor_ = Caret_;
    }
    if (Buf_.Length())
        Current_ = Caret_ > 0 ? Buf_.FormatAt(Caret_) : Buf_.FormatAt(1);
}

void TPxTextControl::CopyToClipboard() const
{
    if (!HasSelection())
        return;
    const std::string text = Buf_.CopyText(SelStart_, SelEnd_);
    const std::string formats = Buf_.CopyFormats(SelStart_, SelEnd_);
    auto *md = new QMimeData;
    md->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    md->setData(kFormatsMime, QByteArray(formats.data(), qsizetype(formats.size())));
    QGuiApplication::clipboard()->setMimeData(md);
}

void TPxTextControl::PasteFromClipboard()
{
    const QMimeData *md = QGuiApplication::clipboard()->mimeData();
    if (!md || !md->hasText())
        return;
    const QByteArray text = md->text().toUtf8();
    if (text.isEmpty())
        return;
    const QByteArray formats = md->hasFormat(kFormatsMime) ? md->data(kFormatsMime) : QByteArray();
    DeleteSelection();
    Caret_ = Anchor_ = Buf_.Paste(Caret_, std::string_view(text.constData(), size_t(text.size())),
                                  std::string_view(formats.constData(), size_t(formats.size())), Current_);
    update();
    CheckGrow();
}

void TPxTextControl::CheckGrow()
{
    // Text past the bottom grows the memo instead of being cut.
    const TTextLayout l = Layout(false);
    const int need = int(std::ceil((l.UsedHeight + 2) * Zoom_)), have = height();
    if (need > have && OnHeightChange)
        OnHeightChange(need - have);
}

TCharFmt TPxTextControl::GetCaretFont() const
{
    if (!HasSelection())
        return Current_;
    if (Caret_ <= SelStart_)
        return Buf_.FormatAt(SelStart_ + 1);
    if (Caret_ < SelEnd_)
        return Current_;
    return Buf_.FormatAt(SelEnd_);
}

void TPxTextControl::ApplyFontToSelection(const TCharFmt &font, int kind)
{
    auto change = [&font, kind](TCharFmt &f) {
        if (kind == 0 || kind == 5) {
            f.Face = font.Face;
            f.Height = font.Height;
            f.Style = font.Style;
            f.Color = font.Color;
        } else if (kind == 1) {
            f.Face = font.Face;
        } else if (kind == 2) {
            f.Height = font.Height;
        } else if (kind == 3) {
            f.Style = font.Style;
        } else if (kind == 4) {
            f.Color = font.Color;
        }
    };
    if (HasSelection())
        Buf_.ChangeFormats(SelStart_, SelEnd_, change);
    change(Current_);
    update();
    CheckGrow();
}

void TPxTextControl::SetParagraphAlignment(uint8_t align)
{
    Buf_.SetParagraphAlignment(Caret_, align);
    Current_.Align = align;
    update();
}

void TPxTextControl::InsertAtCaret(const QString &text)
{
    DeleteSelection();
    const QByteArray u = text.toUtf8();
    Caret_ = Anchor_ = Buf_.Insert(Caret_, std::string_view(u.constData(), size_t(u.size())), Current_);
    CaretOn_ = true;
    update();
    CheckGrow();
}

TTextLayout TPxTextControl::Layout(bool clip) const
{
    TTextLayoutParams p;
    p.Text = Buf_.Text();
    p.Index = &Buf_.Index();
    p.Formats = &Buf_.Formats();
    p.Uniform = CharFormatOf(Memo_);
    p.UniformFormat = Memo_.UniformFormat;
    p.Width = LayoutW_ ? LayoutW_ : int(width() / Zoom_);
    p.Height = clip ? (LayoutH_ ? LayoutH_ : int(height() / Zoom_)) : 1 << 24;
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
        const bool mine = k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_End ||
                          k == Qt::Key_Home || k == Qt::Key_Left || k == Qt::Key_Up || k == Qt::Key_Right ||
                          k == Qt::Key_Down;
        if (mine && e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        if (mine && (k == Qt::Key_Tab || k == Qt::Key_Backtab)) {
            keyPressEvent(static_cast<QKeyEvent *>(e));
            return true;
        }
    }
    return QWidget::event(e);
}

namespace {
bool IsSeparator(uint8_t c)
{
    static const char seps[] = ".,<>[](){}\\/!?:;*\"'";
    return c <= 32 || std::strchr(seps, c) != nullptr;
}
} // namespace

size_t TPxTextControl::WordLeft(size_t pos) const
{
    const std::string &t = Buf_.Text();
    if (t.empty())
        return 0;
    size_t p = pos > 0 ? pos - 1 : 0;
    while (p > 0 && uint8_t(t[p]) <= 32) {
        if (t[p] == '\n')
            return std::min(p + 1, t.size() - 1);
        --p;
    }
    while (p > 0 && !IsSeparator(uint8_t(t[p - 1])))
        --p;
    return Buf_.Snap(std::min(p, t.size() - 1));
}

size_t TPxTextControl::WordRight(size_t pos) const
{
    const std::string &t = Buf_.Text();
    if (t.empty())
        return 0;
    size_t p = pos;
    while (p < t.size() && IsSeparator(uint8_t(t[p])))
        ++p;
    while (p < t.size() && !IsSeparator(uint8_t(t[p])))
        ++p;
    return Buf_.Snap(std::min(p, t.size() - 1));
}

size_t TPxTextControl::LineStep(size_t pos, int dir) const
{
    // The position nearest the caret's x on the line above or below.
    const TTextLayout l = Layout(false);
    const int y = l.CharY[std::min(pos, Buf_.Length())], x = l.CharX[std::min(pos, Buf_.Length())];
    if (y < 0)
        return pos;
    int targetY = -1;
    for (size_t i = 0; i <= Buf_.Length(); ++i) {
        const int cy = l.CharY[i];
        if (cy < 0 || (dir < 0 ? cy >= y : cy <= y))
            continue;
        if (targetY < 0 || (dir < 0 ? cy > targetY : cy < targetY))
            targetY = cy;
    }
    if (targetY < 0)
        return pos;
    size_t best = pos;
    int bestD = INT_MAX;
    for (size_t i = 0; i <= Buf_.Length(); ++i)
        if (l.CharY[i] == targetY && Buf_.Snap(i) == i && std::abs(l.CharX[i] - x) < bestD) {
            bestD = std::abs(l.CharX[i] - x);
            best = i;
        }
    return best;
}

void TPxTextControl::keyPressEvent(QKeyEvent *e)
{
    if (OnKeyFilter) {
        int key = e->key();
        OnKeyFilter(key, e->modifiers());
        if (key == 0 && e->key() != 0)
            return; // consumed by the handler
    }
    // Ctrl alone; the keypad's keys carry a modifier of their own.
    const bool ctrl = (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    auto lineStart = [&](size_t pos) {
        const TTextLayout l = Layout();
        size_t s = pos;
        while (s > 0 && l.CharY[s - 1] == l.CharY[std::min(pos, Buf_.Length())] && Buf_.Text()[s - 1] != '\n')
            --s;
        return s;
    };
    auto lineEnd = [&](size_t pos) {
        const TTextLayout l = Layout();
        size_t s = pos;
        // The text's end is on its last line whether or not the caret stands there.
        while (s < Buf_.Length() && Buf_.Text()[s] != '\n' &&
               (s + 1 == Buf_.Length() || l.CharY[s + 1] == l.CharY[pos]))
            ++s;
        return s;
    };
    if (ctrl) {
        switch (e->key()) {
        case Qt::Key_A: Anchor_ = 0; Caret_ = Buf_.Length(); Select(0, Caret_); return;
        case Qt::Key_C: CopyToClipboard(); return;
        case Qt::Key_X: CopyToClipboard(); DeleteSelection(); update(); return;
        case Qt::Key_V: PasteFromClipboard(); return;
        case Qt::Key_D: SelStart_ = SelEnd_ = 0; update(); return;
        case Qt::Key_B:
        case Qt::Key_I:
        case Qt::Key_U: {
            const unsigned bit = e->key() == Qt::Key_B ? 1 : e->key() == Qt::Key_I ? 2 : 4;
            if (HasSelection()) {
                Buf_.ToggleStyle(SelStart_, SelEnd_, bit);
                Current_ = Buf_.FormatAt(Caret_ > 0 ? Caret_ : 1);
            } else {
                Current_.Style ^= bit;
            }
            update();
            return;
        }
        case Qt::Key_L: case Qt::Key_R: case Qt::Key_E: case Qt::Key_J: {
            const uint8_t a = e->key() == Qt::Key_L ? 0 : e->key() == Qt::Key_R ? 1 : e->key() == Qt::Key_E ? 2 : 3;
            Buf_.SetParagraphAlignment(Caret_, a);
            Current_.Align = a;
            update();
            return;
        }
        case Qt::Key_Plus: case Qt::Key_Equal: case Qt::Key_F2:
        case Qt::Key_Minus: case Qt::Key_F1: {
            const int dir = (e->key() == Qt::Key_Minus || e->key() == Qt::Key_F1) ? -1 : 1;
            Buf_.ChangeFormats(SelStart_, SelEnd_, [dir](TCharFmt &f) { f.Height = TRichTextBuffer::SizeStep(f.Height, dir); });
            Current_.Height = TRichTextBuffer::SizeStep(Current_.Height, dir);
            update();
            CheckGrow();
            return;
        }
        case Qt::Key_Home: MoveCaret(0, false); update(); return;
        case Qt::Key_End: MoveCaret(Buf_.Length(), false); update(); return;
        case Qt::Key_Left: MoveCaret(WordLeft(Caret_), false); update(); return;
        case Qt::Key_Right: MoveCaret(WordRight(Caret_), false); update(); return;
        default: break;
        }
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        if (OnEscape)
            OnEscape();
        return;
    case Qt::Key_Backspace:
        if (HasSelection())
            DeleteSelection();
        else if (Caret_ > 0) {
            const size_t from = Buf_.PrevChar(Caret_);
            Buf_.Erase(from, Caret_);
            Caret_ = Anchor_ = from;
        }
        break;
    case Qt::Key_Delete:
        if (HasSelection())
            DeleteSelection();
        else
            Buf_.Erase(Caret_, Buf_.NextChar(Caret_));
        break;
    case Qt::Key_Left: MoveCaret(Buf_.PrevChar(Caret_), shift); break;
    case Qt::Key_Right: MoveCaret(Buf_.NextChar(Caret_), shift); break;
    case Qt::Key_Up: MoveCaret(LineStep(Caret_, -1), shift); break;
    case Qt::Key_Down: MoveCaret(LineStep(Caret_, 1), shift); break;
    case Qt::Key_Home: MoveCaret(lineStart(Caret_), shift); break;
    case Qt::Key_End: MoveCaret(lineEnd(Caret_), shift); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A newline goes in at the caret; the selection stays.
        const QByteArray nl("\n");
        Caret_ = Anchor_ = Buf_.Insert(Caret_, std::string_view(nl.constData(), 1), Current_);
        update();
        CheckGrow();
        return;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Kept from the focus chain, and no character below a space goes into the text.
        return;
    default:
        if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
            InsertAtCaret(e->text());
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    }
    if (Buf_.Length() && !HasSelection())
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

size_t TPxTextControl::PosAt(QPointF pt) const
{
    // The character nearest the point, on the nearest line.
    const TTextLayout l = Layout();
    const QPointF p = pt / Zoom_;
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
    return best;
}

void TPxTextControl::mousePressEvent(QMouseEvent *e)
{
    setFocus();
    MoveCaret(PosAt(e->position()), e->modifiers() & Qt::ShiftModifier);
    update();
    if (OnCaretMoved)
        OnCaretMoved();
}

void TPxTextControl::mouseMoveEvent(QMouseEvent *e)
{
    // A drag selects, but not right after a double click (that selection stays).
    if (!(e->buttons() & Qt::LeftButton) || QDateTime::currentMSecsSinceEpoch() - LastDoubleClick_ <= 100)
        return;
    MoveCaret(PosAt(e->position()), true);
    update();
    if (OnCaretMoved)
        OnCaretMoved();
}

void TPxTextControl::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The word under the caret.
    const std::string &t = Buf_.Text();
    size_t a = PosAt(e->position()), b = a;
    auto blank = [&](size_t i) { return uint8_t(t[i]) <= 32; };
    while (a > 0 && !blank(a - 1))
        --a;
    while (b < t.size() && !blank(b))
        ++b;
    Anchor_ = a;
    Caret_ = b;
    Select(a, b);
    LastDoubleClick_ = QDateTime::currentMSecsSinceEpoch();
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
        const QString ch = QString::fromUtf8(t.data() + g.Byte, qsizetype(g.Len));
        const QPoint at(int(g.X * Zoom_), int(g.Baseline * Zoom_));
        if (g.Byte >= SelStart_ && g.Byte < SelEnd_) {
            // Selected characters: a band in grey with the colour inverted.
            const QFontMetrics fm(p.font());
            const int next = g.Byte + g.Len < l.CharX.size() && l.CharX[g.Byte + g.Len] > g.X
                                 ? int(l.CharX[g.Byte + g.Len] * Zoom_)
                                 : at.x() + fm.horizontalAdvance(ch);
            p.fillRect(QRect(at.x(), at.y() - fm.ascent(), next - at.x(), fm.height()), QColor(80, 80, 80));
            const QColor c = p.pen().color();
            p.setPen(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
            p.drawText(at, ch);
            p.setPen(c);
        } else {
            p.drawText(at, ch);
        }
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
    if (OnKeyFilter) {
        int key = e->key();
        OnKeyFilter(key, e->modifiers());
        if (key == 0 && e->key() != 0)
            return; // consumed by the handler
    }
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
