#include "capture/CaptureEditor.h"

#include "formats/PicIO.h"
#include "platform/bitmap/PxStream.h"
#include "view/PicView.h"

bool LoadCaptureIntoView(TPicView &view, const TPxBitmap &bitmap, int dpi)
{
    try {
        // A plain 24-bit picture is written as it is: a tall scrolling capture must not
        // be held three times over (picture, copy and stream) on its way in.
        TPxBitmap copy;
        const TPxBitmap *source = &bitmap;
        if (bitmap.Empty())
            return false;
        if (bitmap.PixelFormat() != px24bit || bitmap.HasAlphaChannel()) {
            copy = bitmap;
            if (copy.PixelFormat() != px24bit && !copy.ConvertTo24Bit())
                return false;
            copy.RemoveAlphaChannel();
            source = &copy;
        }
        TPxMemoryStream stream;
        {
            // Saving reads the picture only.
            TPicIO writer(const_cast<TPxBitmap *>(source));
            writer.SaveToStreamBMP(stream);
            if (writer.Aborting)
                return false;
        }
        copy.Free();
        stream.SetPosition(0);
        TPicIO &io = view.GetIO();
        io.Params.SetDefaultParams();
        io.LoadFromStream(stream);
        if (io.Aborting || view.Bitmap().Width() != bitmap.Width() || view.Bitmap().Height() != bitmap.Height())
            return false;
        io.Params.SetDpi(dpi);
        view.Update();
        return true;
    } catch (...) {
        return false;
    }
}
