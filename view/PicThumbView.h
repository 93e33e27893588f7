#pragma once
// A strip of thumbnails in one row, each with a file name kept and a text shown under
// it; items are selected by click (several with Ctrl and Shift when allowed) and put in
// another order by dragging them, with a red insertion mark.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class TIOParams;

class TPicThumbView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPicThumbView(QWidget *parent = nullptr);
    ~TPicThumbView() override;

    // Thumbnail layout: the box each thumbnail is fitted into, the borders round each
    // cell, and the room above and below the box (the text goes below).
    void SetThumbSize(int width, int height);
    int ThumbWidth() const { return ThumbW_; }
    int ThumbHeight() const { return ThumbH_; }
    void SetThumbBorders(int horz, int vert);
    void SetTextRoom(int above, int below);
    // Filter that makes thumbnails; pictures smaller than the box are not enlarged.
    void SetThumbFilter(TResampleFilter f) { Filter_ = f; }

    void SetBackgroundColor(const QColor &c);
    void SetThumbBackgroundColor(const QColor &c);
    void SetBorderColor(const QColor &c);
    void SetSelectionColor(const QColor &c);

    int ImageCount() const { return int(Items_.size()); }
    // Adds a thumbnail of the picture; returns its position.
    int AppendImage(const TPxBitmap &pic, const QString &fileName = {});
    // Position 0..count; out of range appends.
    int InsertImage(int index, const TPxBitmap &pic, const QString &fileName = {});
    // New thumbnail for an item.
    void SetImage(int index, const TPxBitmap &pic);
    void DeleteImage(int index);
    void Clear();
    // Moves item `from` so that it stands before the item that was at `insertAt`
    // (count: to the end). Returns the item's new position.
    int MoveImage(int from, int insertAt);
    // Moves the selected items, in their order, to stand before the item that was at
    // `insertAt`; they stay selected. A drag of a selected item with others selected
    // moves them all this way.
    void MoveSelectedImages(int insertAt);

    QString ImageFileName(int index) const;
    void SetImageFileName(int index, const QString &name);
    // The text under the thumbnail (the file name without folder unless set).
    QString ImageBottomText(int index) const;
    void SetImageBottomText(int index, const QString &text);
    int ImageTag(int index) const;
    void SetImageTag(int index, int tag);
    // The thumbnail as shown.
    QImage Thumbnail(int index) const;
    // I/O parameters kept with the item (the page's resolution and metadata); made on
    // first use. Null for an index out of range.
    TIOParams *ImageParams(int index);

    // The current item (-1 none) and the selected set.
    bool MultiSelect() const { return Multi_; }
    void SetMultiSelect(bool on) { Multi_ = on; }
    int SelectedImage() const { return Current_; }
    void SetSelectedImage(int index);
    bool IsSelected(int index) const;
    std::vector<int> SelectedImages() const;
    void SelectAll();
    void DeselectAll();

    // Reordering by dragging (on by default).
    bool DragReorder() const { return DragReorder_; }
    void SetDragReorder(bool on) { DragReorder_ = on; }
    bool Dragging() const { return Dragging_; }
    // Ends a drag without moving anything.
    void CancelDrag();
    // Where a drop at the client point would insert (0..count).
    int InsertionIndexAt(QPoint client) const;

    // Geometry, client coordinates.
    int CellWidth() const;
    int CellHeight() const;
    QRect ThumbRect(int index) const; // the thumbnail box
    int ImageAtPos(QPoint client) const;
    int ViewX() const { return ViewX_; }
    void SetViewX(int x);
    // Scrolls just enough to show the item.
    void ScrollToImage(int index);

signals:
    void OnImageSelect(int index);
    void OnImageMoved(int from, int to);
    void OnImageDblClick(int index);
    void OnKeyDown(QKeyEvent *e);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct Item {
        QImage Thumb;
        QString FileName;
        QString BottomText;
        bool TextSet = false;
        int Tag = 0;
        bool Selected = false;
        std::shared_ptr<TIOParams> Params;
    };
    QImage MakeThumb(const TPxBitmap &pic) const;
    void SyncScrollBar();
    void SelectOnly(int index);

    std::vector<Item> Items_;
    int ThumbW_ = 120;
    int ThumbH_ = 120;
    int BorderH_ = 5;
    int BorderV_ = 3;
    int TextAbove_ = 5;
    int TextBelow_ = 30;
    TResampleFilter Filter_ = rfLanczos1;
    QColor Background_ = Qt::white;
    QColor ThumbBackground_ = Qt::white;
    QColor Border_ = QColor(192, 192, 192);
    QColor Selection_ = QColor(51, 153, 255);
    bool Multi_ = false;
    int Current_ = -1;
    int Anchor_ = -1;
    int ViewX_ = 0;
    bool Syncing_ = false;

    bool DragReorder_ = true;
    int Pressed_ = -1;
    int PendingSelectOnly_ = -1;
    QPoint PressPos_;
    bool Dragging_ = false;
    int Insert_ = -1;
    QPoint LastPos_;
    QTimer ScrollTimer_;
};
