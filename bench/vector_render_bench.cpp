// The vector layer's drawing: a 1920 x 1080 picture with 1000 mixed objects on a layer set
// up as the drawing board sets it (layered drawing, opacity and shadows as its tools make
// them). Times a full repaint at 100 % and at 200 % and the smoothed burn. With
// BLC_VECTOR_MVG set it also writes the same shapes as an ImageMagick MVG file there.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawboard/vector/VectRender.h"

#include "FileMode.h"
#include "platform/bitmap/qt/PxBitmapQt.h"

namespace {

struct TBoard {
    TVectPlainViewPort view;
    TVectLayer layer;
    QImage picture;
    TBoard()
    {
        view.Width = 1920;
        view.Height = 1080;
        layer.SetViewPort(&view);
        layer.LayeredDrawing = true;
        layer.MaxHitDistance = 10;
        layer.GripSize = 3;
        picture = QImage(1920, 1080, QImage::Format_RGB32);
        for (int y = 0; y < 1080; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < 1920; ++x)
                row[x] = qRgb(x / 8, y / 5, (x + y) / 12);
        }
        for (int k = 0; k < 1000; ++k) {
            TPxVObject o;
            const int kinds[] = {vokLINE, vokBOX, vokELLIPSE, vokPOLYLINE, vokLINE};
            o.Kind = uint8_t(kinds[k % 5]);
            o.X1 = (k * 37) % 1800;
            o.Y1 = (k * 53) % 1000;
            o.X2 = o.X1 + 20 + k % 90;
            o.Y2 = o.Y1 + 10 + k % 60;
            o.PenColor = int(uint32_t(k) * 2654435u & 0xFFFFFFu);
            o.PenWidth = 1 + k % 4;
            o.LineEnds = k % 10 == 0 ? 2 : 0;
            if (o.Kind == vokPOLYLINE) {
                for (int p = 0; p < 20; ++p)
                    o.Points.push_back({o.X1 + p * 4, o.Y1 + (p * p) % 40});
                o.PointsBox = {o.X1, o.Y1, o.X1 + 76, o.Y1 + 39};
                o.X2 = o.X1 + 76;
                o.Y2 = o.Y1 + 39;
            }
            layer.AddObject(o);
        }
    }
    void Render(QImage &img, double zoom, bool burn, int threads = 0)
    {
        view.Zoom = zoom;
        TGdiCanvas c(img);
        TVectDrawContext ctx;
        ctx.View = &view;
        ctx.ViewMode = !burn;
        ctx.Antialias = burn;
        ctx.Threads = threads;
        RenderVectObjects(c, layer, ctx, &img);
    }
    void WriteMvg(const char *path) const
    {
        FILE *f = std::fopen(path, "w");
        if (!f)
            return;
        std::fprintf(f, "fill none\n");
        for (int slot : layer.DrawOrder()) {
            const TPxVObject &o = *layer.Obj(slot);
            std::fprintf(f, "stroke #%02x%02x%02x stroke-width %d\n", o.PenColor & 0xFF, (o.PenColor >> 8) & 0xFF,
                         (o.PenColor >> 16) & 0xFF, o.PenWidth);
            switch (o.Kind) {
            case vokLINE: std::fprintf(f, "line %d,%d %d,%d\n", o.X1, o.Y1, o.X2, o.Y2); break;
            case vokBOX: std::fprintf(f, "rectangle %d,%d %d,%d\n", o.X1, o.Y1, o.X2, o.Y2); break;
            case vokELLIPSE:
                std::fprintf(f, "ellipse %d,%d %d,%d 0,360\n", (o.X1 + o.X2) / 2, (o.Y1 + o.Y2) / 2, (o.X2 - o.X1) / 2,
                             (o.Y2 - o.Y1) / 2);
                break;
            case vokPOLYLINE: {
                std::string pts;
                for (const TPxVPoint &p : o.Points)
                    pts += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
                std::fprintf(f, "polyline %s\n", pts.c_str());
                break;
            }
            default: break;
            }
        }
        std::fclose(f);
    }
};

TBoard &Board()
{
    static TBoard b;
    return b;
}

void BM_VectorRepaint(benchmark::State &state)
{
    TBoard &b = Board();
    const double zoom = state.range(0) / 100.0;
    // The client area of a full-HD window: the picture's visible part at the zoom.
    for (auto _ : state) {
        QImage back = b.picture.copy(0, 0, 1920, 1080);
        b.Render(back, zoom, false);
        benchmark::DoNotOptimize(back.bits());
    }
}
BENCHMARK(BM_VectorRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VectorBurn(benchmark::State &state)
{
    TBoard &b = Board();
    for (auto _ : state) {
        QImage img = b.picture.copy();
        b.Render(img, 1.0, true);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_VectorBurn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same burn on the calling thread alone: the work it takes in all.
void BM_VectorBurnOneThread(benchmark::State &state)
{
    TBoard &b = Board();
    for (auto _ : state) {
        QImage img = b.picture.copy();
        b.Render(img, 1.0, true, 1);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_VectorBurnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same drawing as a whole process (`--file repaint100|repaint200|burn IN OUT`): the
// objects drawn onto the picture read from IN, as ImageMagick draws the MVG onto it.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    auto draw = [](double zoom, bool burn) {
        return [zoom, burn](TPxBitmap &b, const std::vector<std::string> &) {
            QImage img = PxToQImage(b).convertToFormat(QImage::Format_RGB32);
            Board().Render(img, zoom, burn);
            b = PxFromQImage(img);
            return !b.Empty();
        };
    };
    return {{"repaint100", draw(1.0, false)}, {"repaint200", draw(2.0, false)}, {"burn", draw(1.0, true)}};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (const int rc = benchfile::RunFileMode(argc, argv, FileOps()); rc >= 0)
        return rc;
    if (const char *mvg = std::getenv("BLC_VECTOR_MVG")) {
        Board().WriteMvg(mvg);
        Board().picture.save(QString::fromLocal8Bit(mvg) + ".png");
    }
    if (const char *out = std::getenv("BLC_VECTOR_OUT")) {
        // The drawn pictures, to check that a speed-up leaves every pixel as it was.
        for (int zoom : {100, 200}) {
            QImage back = Board().picture.copy();
            Board().Render(back, zoom / 100.0, false);
            back.save(QString::fromLocal8Bit(out) + QStringLiteral("-repaint%1.png").arg(zoom));
        }
        QImage burnt = Board().picture.copy();
        Board().Render(burnt, 1.0, true);
        burnt.save(QString::fromLocal8Bit(out) + QStringLiteral("-burn.png"));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
