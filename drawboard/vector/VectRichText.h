#pragma once
// The text of a memo being edited: UTF-8 bytes, a format index per byte and the list of
// 280-byte format records. Every step moves over whole characters; the caret never lands
// inside a sequence. No Qt here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drawboard/vector/PxVObject.h"
#include "drawboard/vector/VectTextLayout.h"

class TRichTextBuffer {
public:
    // Takes the memo's text and formats; without formats every byte gets `uniform`.
    void Attach(const TPxVObject &memo, const TCharFmt &uniform);
    // Writes text and formats back (formats nobody uses are dropped first).
    void WriteBack(TPxVObject &memo);

    const std::string &Text() const { return Text_; }
    const std::vector<int32_t> &Index() const { return Index_; }
    const std::vector<TCharFmt> &Formats() const { return Formats_; }
    size_t Length() const { return Text_.size(); }

    // The start of the character before / after `pos`.
    size_t PrevChar(size_t pos) const;
    size_t NextChar(size_t pos) const;
    // A position moved back onto the start of its character.
    size_t Snap(size_t pos) const;

    // Inserts UTF-8 text at `pos` in `fmt` (CR bytes dropped, invalid bytes refused);
    // returns the position after it.
    size_t Insert(size_t pos, std::string_view utf8, const TCharFmt &fmt);
    void Erase(size_t from, size_t to);
    // The format that new text at `pos` takes: that of the character before it.
    TCharFmt FormatAt(size_t pos) const;
    // Applies a change to the formats of [from, to).
    template <class F> void ChangeFormats(size_t from, size_t to, F change)
    {
        for (size_t i = from; i < to && i < Text_.size(); ++i) {
            TCharFmt f = Formats_[size_t(Index_[i])];
            change(f);
            Index_[i] = FormatIndex(f);
        }
    }
    // The format of the first printable character, or `fallback`.
    TCharFmt FirstCharFormat(const TCharFmt &fallback) const;
    void RemoveUnusedFormats();

    // The formats of the selection get the style bit of its first character toggled (the
    // first character's style for all); returns that style.
    unsigned ToggleStyle(size_t from, size_t to, unsigned bit);
    // Font height one step larger (+1) or smaller (-1); 0 becomes 1.
    static int32_t SizeStep(int32_t height, int dir);
    // The paragraph holding `pos` takes the alignment.
    void SetParagraphAlignment(size_t pos, uint8_t align);
    // The text of [from, to) with each newline as CR LF, and its n x 280 format bytes.
    std::string CopyText(size_t from, size_t to) const;
    std::string CopyFormats(size_t from, size_t to) const;
    // Inserts clipboard text at `pos` (CRs dropped); with a block of n x 280 bytes for
    // exactly the text's bytes, each byte takes its record, else `fmt`. Returns the end.
    size_t Paste(size_t pos, std::string_view text, std::string_view formats, const TCharFmt &fmt);

private:
    int32_t FormatIndex(const TCharFmt &f);
    std::string Text_;
    std::vector<int32_t> Index_;
    std::vector<TCharFmt> Formats_;
};
