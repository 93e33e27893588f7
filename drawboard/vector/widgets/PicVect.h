#pragma once
// The vector-object layer on the image view: the view's picture with the layer's objects,
// grips and measure hint painted over it; mouse and keys go to the layer's tools.

#include <memory>

#include "drawboard/vector/VectInteraction.h"
#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectTextLayout.h"
#include "view/PicView.h"

class TPxTextControl;
class TPxEdit;

class TPicVect : public TPicView {
    Q_OBJECT
public:
    explicit TPicVect(QWidget *parent = nullptr);
    ~TPicVect() override;

    TVectLayer &Layer() { return *Layer_; }
    const TVectLayer &Layer() const { return *Layer_; }
    TVectInteraction &Tools() { return *Tools_; }

    unsigned GetVectorTool() const { return Tools_->GetVectorTool(); }
    void SetVectorTool(unsigned tools) { Tools_->SetVectorTool(tools); }
    void EndTextEdit() { Tools_->EndTextEdit(); }
    // Opens the editor over a text or memo object; false when it could not open.
    bool BeginTextEdit(int index);
    bool IsEditingText() const { return Layer_->EditedObject >= 0; }
    // Places and formats the editor of the edited object at the view's zoom.
    void UpdateTextEditor();
    QRect GetTextEditorBounds() const;
    TPxTextControl *MemoEditor() const { return Memo_; }
    // The font and alignment at the memo editor's caret (a default one when not editing),
    // and their change: kinds 0 or 5 all, 1 name, 2 height, 3 style, 4 colour, 6 the
    // alignment only; 0 and 6 also set the paragraph's alignment when it differs.
    struct TPxMemoEditCharInfo {
        TCharFmt Font;
        uint8_t Alignment = 0;
    };
    TPxMemoEditCharInfo GetEditCharInfo() const;
    void ApplyEditCharInfo(const TPxMemoEditCharInfo &info, int kind);
    TPxEdit *LineEditor() const { return Edit_; }

    // Draws every object into the picture; false when one of them could not be drawn
    // (the picture then keeps what was drawn of the others).
    bool BurnAllObjectsIntoImage(bool antialias);

    void Assign(const TPicView &source) override;
    void SetDpiX(int dpi) override;
    void SetDpiY(int dpi) override;
    // A view interaction of its own ends every tool but the measuring ones.
    void SetMouseInteract(unsigned modes) override;

signals:
    // A mouse move after the layer's tools saw it (their cursor is set by then).
    void OnLayerMouseMove(QMouseEvent *e);

protected:
    void PaintBackBuffer(QImage &buffer) override;
    void DoViewChange() override;
    void OffsetStoredPoints(int dx, int dy) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    class TViewPort;
    std::unique_ptr<TViewPort> Port_;
    std::unique_ptr<TVectLayer> Layer_;
    std::unique_ptr<TVectInteraction> Tools_;
    void CommitTextEdit();
    void GrowEditedMemo(int growth);
    TPxTextControl *Memo_ = nullptr; // children of the viewport
    TPxEdit *Edit_ = nullptr;
    bool Destroying_ = false;
    // The view an edit was opened at: a zoom or scroll since commits it and opens it again.
    double EditZoom_ = 0;
    int EditViewX_ = 0, EditViewY_ = 0;
    bool Reopening_ = false;
};
