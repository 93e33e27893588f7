#pragma once
// The in-place editors: TPxTextControl, our own rich text control over a memo (UTF-8 text,
// a format per character, the memo layout, a blinking caret, input methods), and TPxEdit,
// the one-line edit of a text object.

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "drawboard/vector/VectRichText.h"

class TPxTextControl : public QWidget {
    Q_OBJECT
public:
    explicit TPxTextControl(QWidget *parent = nullptr);

    // Takes the memo's text, formats, font and layout settings.
    void Attach(const TPxVObject &memo);
    // The edited text, formats and the first character's font back into the memo.
    void WriteBack(TPxVObject &memo);
    void SetZoom(double zoom);
    double Zoom() const { return Zoom_; }
    void SetLayoutSize(int width, int height);

    TRichTextBuffer &Buffer() { return Buf_; }
    size_t CaretPos() const { return Caret_; }
    void SetCaretPos(size_t pos);
    TCharFmt &CurrentFormat() { return Current_; }
    // Inserts text at the caret in the current format.
    void InsertAtCaret(const QString &text);

    size_t SelStart() const { return SelStart_; }
    size_t SelEnd() const { return SelEnd_; }
    void Select(size_t from, size_t to);
    // Where the user is in the text: caret, selection with its anchor, and the format that
    // typing would use. Kept across a reopening of the editor.
    struct TPlace {
        size_t Caret = 0, Anchor = 0, SelStart = 0, SelEnd = 0;
        TCharFmt Current;
    };
    TPlace Place() const { return {Caret_, Anchor_, SelStart_, SelEnd_, Current_}; }
    // Positions past the text's end are clamped; the selection is dropped when it no longer fits.
    void SetPlace(const TPlace &place);
    void CopyToClipboard() const;
    void PasteFromClipboard();
    static constexpr const char *kFormatsMime = "PIC TEXTMEMO2";

    std::function<void()> OnEscape;
    // Every key first (Qt key code and modifiers); setting the key to 0 consumes it.
    std::function<void(int &key, Qt::KeyboardModifiers mods)> OnKeyFilter;
    // The caret moved by the mouse.
    std::function<void()> OnCaretMoved;
    // The text needs `growth` more control pixels below.
    std::function<void(int growth)> OnHeightChange;

    // The format at the caret: of the selection's first or last character, or the current one.
    TCharFmt GetCaretFont() const;
    // Kinds: 0 or 5 all, 1 name, 2 height, 3 style, 4 colour, others nothing.
    void ApplyFontToSelection(const TCharFmt &font, int kind);
    void SetParagraphAlignment(uint8_t align);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    TTextLayout Layout(bool clip = true) const;
    void CheckGrow();
    size_t WordLeft(size_t pos) const;
    size_t WordRight(size_t pos) const;
    size_t LineStep(size_t pos, int dir) const;
    size_t PosAt(QPointF p) const;
    void MoveCaret(size_t to, bool extend);
    void DeleteSelection();
    bool HasSelection() const { return SelEnd_ > SelStart_; }
    size_t SelStart_ = 0, SelEnd_ = 0, Anchor_ = 0;
    qint64 LastDoubleClick_ = -1000;
    TRichTextBuffer Buf_;
    TPxVObject Memo_;
    TCharFmt Current_;
    size_t Caret_ = 0;
    double Zoom_ = 1.0;
    int LayoutW_ = 0, LayoutH_ = 0;
    QString Preedit_;
    QTimer Blink_;
    bool CaretOn_ = true;
};

// The one-line edit: undo stands for the revert of Esc; Tab is not taken.
class TPxEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPxEdit(QWidget *parent = nullptr);
    std::function<void(int &key, Qt::KeyboardModifiers mods)> OnKeyFilter;
    std::function<void()> OnEnter;
    std::function<void()> OnEscape;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
