// The object store reader on arbitrary bytes: a read either fails and leaves the layer as
// it was, or gives objects that write and read back whole. The product's own picture cap
// stays, so that the run's memory limit sees what a store can make the reader take.
#include <cstddef>
#include <cstdint>

#include "drawboard/vector/VectLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TVectLayer layer;
    TPxVObject box;
    box.Kind = vokBOX;
    box.X1 = 17;
    layer.AddObject(box);
    if (!layer.LoadObjectsFromBytes(data, size)) {
        if (layer.ObjectCount() != 1 || layer.Obj(0)->X1 != 17)
            __builtin_trap(); // a refused read changed the layer
        return 0;
    }
    int l, t, r, b;
    layer.GetObjectsBoundingBox(l, t, r, b);
    layer.SelectAllObjects();
    const std::vector<uint8_t> again = layer.SaveObjectsToBytes();
    TVectLayer second;
    if (!second.LoadObjectsFromBytes(again.data(), again.size()) || second.ObjectCount() != layer.ObjectCount())
        __builtin_trap(); // what was read must write and read back
    return 0;
}
