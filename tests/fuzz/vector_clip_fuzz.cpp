// The "PIC VECT" block reader on arbitrary bytes: a paste either fails and changes
// nothing, or adds objects that the store writes and reads back. The product's own picture
// cap stays, so that the run's memory limit sees what a block can make the reader take.
#include <cstddef>
#include <cstdint>

#include "drawboard/vector/VectLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TVectLayer layer;
    TPxVObject box;
    box.Kind = vokBOX;
    const int kept = layer.AddObject(box);
    layer.AddToSelection(kept);
    if (!layer.PasteClipboardBlock(data, size, 3, -3)) {
        if (layer.ObjectCount() != 1 || !layer.IsObjectSelected(kept))
            __builtin_trap(); // a refused paste changed the layer
        return 0;
    }
    const std::vector<uint8_t> block = layer.BuildClipboardBlock();
    TVectLayer other;
    if (!other.PasteClipboardBlock(block.data(), block.size(), 0, 0))
        __builtin_trap(); // our own block must read back
    const std::vector<uint8_t> store = layer.SaveObjectsToBytes();
    TVectLayer third;
    if (!third.LoadObjectsFromBytes(store.data(), store.size()))
        __builtin_trap();
    return 0;
}
