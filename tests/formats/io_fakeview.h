#pragma once
// A view for the component's tests: records what the component hands it.

#include "formats/PicIO.h"

class TFakeView : public TPxView {
public:
    TPxBitmap Bitmap;
    int DpiX = 0, DpiY = 0, Updates = 0, Changes = 0;
    TRGB Back{};
    TPicIO *Registered = nullptr;

    TPxBitmap *ViewBitmap() override { return &Bitmap; }
    int ViewDpiX() const override { return DpiX; }
    int ViewDpiY() const override { return DpiY; }
    void SetViewDpiX(int d) override { DpiX = d; }
    void SetViewDpiY(int d) override { DpiY = d; }
    void Update() override { ++Updates; }
    void ImageChanged() override { ++Changes; }
    TRGB ViewBackground() const override { return Back; }
    void SetViewBackground(TRGB c) override { Back = c; }
    void RegisterIO(TPicIO *io) override { Registered = io; }
    void UnregisterIO(TPicIO *io) override
    {
        if (Registered == io)
            Registered = nullptr;
    }
};
