#pragma once
// A colour panel of the board's pages and the text style window: a flat button filled
// with its colour (0x00BBGGRR); a click runs the owner's colour handler.

#include <QToolButton>

#include <cstdint>

class TColorPanel : public QToolButton {
    Q_OBJECT
public:
    explicit TColorPanel(QWidget *parent = nullptr);
    int32_t Color() const { return Color_; }
    void SetColor(int32_t c);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int32_t Color_ = 0;
};

// 0x00BBGGRR and Qt colours.
QColor ColorOfRef(int32_t c);
int32_t RefOfColor(const QColor &c);
