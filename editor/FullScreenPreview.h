#pragma once
// The full-screen viewer: one picture file (or a dropped picture the panel holds in
// memory) alone on the panel's monitor, with zoom steps, scrolling, a magnifying lens
// under the held left button, and a file-information panel with the photograph's EXIF
// data that appears at the right edge.

#include "platform/bitmap/PxBitmap.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QLabel;
class QTableWidget;
class QTabWidget;
class QGroupBox;
class TIOParams;
class TPicView;
class TProgramSettings;

// Lens magnification of the MagnifierRatio setting (0..3; anything else gives 2).
double LensRatioOfSetting(int magnifierRatio);
// Lens side in pixels of the MagnifierSize setting; 0 means a lens over the whole view.
int LensSizeOfSetting(int magnifierSize);
// How much larger than the picture the lens shows it, for a picture of `pixels` pixels
// shown at `zoom` percent: big pictures are shown 1:1, small ones at the lens ratio.
double LensScaleFor(int64_t pixels, double lensRatio, double zoom);

// The part of the lens picture (the picture enlarged by `scale`) copied 1:1 into a
// lens of w x h pixels, and where it lands in the lens.
struct TLensCopy {
    int DestX = 0, DestY = 0;
    int SrcX = 0, SrcY = 0;
    int Width = 0, Height = 0;
};
// (cx, cy): the picture point under the lens position; (fx, fy): where that point sits
// in the lens as a fraction of its size (the centre for a sized lens, the mouse's place
// in the view for a lens over the whole view).
TLensCopy LensCopyRect(int cx, int cy, double scale, int w, int h, int imageWidth, int imageHeight,
                       bool wholeView, double fx, double fy);

// The EXIF grid's names and values (empty values when the file holds no EXIF block).
inline constexpr int kExifRows = 13;
const std::array<const char *, kExifRows> &ExifRowNames();
std::array<QString, kExifRows> ExifRowValues(const TIOParams &params);
// The attributes line: "w x h (n.nnMP)   24bit", or "N/A" for an unknown file type.
QString ImageAttributesText(const TIOParams &params);
// "1,234KB": the size in kilobytes, rounded up, with thousands separators.
QString ViewerSizeText(int64_t size);

class TFullScreenPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFullScreenPreview(QWidget *owner, TProgramSettings &settings);
    ~TFullScreenPreview() override;

    // False when the I/O component failed; an unreadable file leaves the view empty.
    bool LoadImage();
    void ZoomToFit();
    double GetFitZoom() const;
    double GetFillZoom() const;
    double NextZoomUp(double fit, double current) const;
    double NextZoomDown(double fit, double current) const;
    void ZoomInStep();
    void ZoomOutStep();
    void ZoomToPercent(double percent);
    void UpdateViewCursor();
    void SetViewCursor(int cursor);
    void ClipCursorToImage(bool on);
    double GetLensScale() const;
    void PrepareLens();
    void InitExifGrid();
    void FillImageInfo();

    // Keys of the view, and the mouse (the handlers of the view's events).
    void PicKeyDown(int key, Qt::KeyboardModifiers shift);
    void PicKeyUp(int key, Qt::KeyboardModifiers shift);
    void PicMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, QPoint at);
    void PicMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint at);
    void PicMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
    bool PicMouseWheel(bool up, Qt::KeyboardModifiers shift);

    QString FileName;
    double LensRatio = 2;
    int LensSize = 0;
    TPxBitmap LensImage;
    bool LensPrepared = false;
    QPoint LensPos;
    bool LensActive = false;
    bool MouseIsDown = false;

    struct TMyCurrentImageInfo {
        int FileType = 0;
        QString TypeDescription;
        int64_t FileSize = 0;
        QString DateText;
        QDateTime FileDate;
        int Width = 0;
        int Height = 0;
    } Info;

    TPicView *Pic = nullptr;
    QWidget *PaintPanel = nullptr; // the lens, drawn by PaintBoxPaint
    QWidget *InfoPanel = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Info_FileName = nullptr, *Info_FolderName = nullptr, *Info_Type = nullptr, *Info_Size = nullptr,
           *Info_DateTime = nullptr, *Info_Attributes = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QTableWidget *Grid = nullptr;

    // Draws the lens into its panel.
    void PaintBoxPaint(QPainter &p);
    // Whether the lens panel is shown (tests look at it).
    bool LensShown() const;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void ReadLensSettings();
    void ShowLensAt(QPoint at);
    void HideLens();
    void PlaceInfoPanel();
    void ZoomAboutCentre(double zoom);

    TProgramSettings &Settings_;
    // The scale the lens picture was made for (it changes with the zoom).
    double LensImageScale_ = 0;
    bool CursorClipped_ = false;
};
