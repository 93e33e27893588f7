#pragma once
// What the I/O component needs of an image view. The widget view (view/) implements
// it; the component never knows about windows.

#include "platform/bitmap/PxBitmap.h"

class TPicIO;

class TPxView {
public:
    virtual ~TPxView() = default;

    // The bitmap the view shows; the component reads into and writes from it directly.
    virtual TPxBitmap *ViewBitmap() = 0;
    virtual int ViewDpiX() const = 0;
    virtual int ViewDpiY() const = 0;
    virtual void SetViewDpiX(int dpi) = 0;
    virtual void SetViewDpiY(int dpi) = 0;
    void SetViewDpi(int dpi)
    {
        SetViewDpiX(dpi);
        SetViewDpiY(dpi);
    }
    // Repaint after the bitmap changed, then tell listeners the image is a new one.
    virtual void Update() = 0;
    virtual void ImageChanged() = 0;
    virtual TRGB ViewBackground() const = 0;
    virtual void SetViewBackground(TRGB c) = 0;
    virtual bool IsMultiImageView() const { return false; }

    // The component registers while attached. A view calls
    // io->OnViewBitmapChanged(false) when it replaced its bitmap and
    // io->OnViewBitmapChanged(true) when it goes away.
    virtual void RegisterIO(TPicIO *io) = 0;
    virtual void UnregisterIO(TPicIO *io) = 0;
};
