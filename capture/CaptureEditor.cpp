#include "capture/CaptureEditor.h"

#include "formats/PicIO.h"
#include "platform/bitmap/PxStream.h"
#include "platform/view/PicView.h"

bool LoadCaptureIntoView(TPicView &view, const TPxBitmap &bitmap, int dpi)
{
    try {
        TPxBitmap copy = bitmap;
        if (copy.Empty() || (copy.PixelFormat() != px24bit && !copy.ConvertTo24Bit()))
            return false;
        copy.RemoveAlphaChannel();
        TPxMemoryStream stream;
        {
            TPicIO writer(&copy);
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
