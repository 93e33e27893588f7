#include "drawboard/vector/VectRichText.h"

#include <algorithm>

namespace {
bool IsCont(uint8_t b) { return (b & 0xC0) == 0x80; }
} // namespace

void TRichTextBuffer::Attach(const TPxVObject &memo, const TCharFmt &uniform)
{
    Text_ = memo.Text.value_or(std::string());
    Formats_.clear();
    Index_.assign(Text_.size(), 0);
    if (memo.HasCharData() && !memo.UniformFormat) {
        for (const TPxCharFormatRec &r : memo.CharFormats)
            Formats_.push_back(ReadCharFormat(r));
        for (size_t i = 0; i < Text_.size() && i < memo.CharFormatIndex.size(); ++i) {
            const int32_t k = memo.CharFormatIndex[i];
            Index_[i] = k >= 0 && size_t(k) < Formats_.size() ? k : 0;
        }
    }
    if (Formats_.empty())
        Formats_.push_back(uniform);
}

void TRichTextBuffer::WriteBack(TPxVObject &memo)
{
    RemoveUnusedFormats();
    memo.Text = Text_;
    memo.CharFormats.clear();
    for (const TCharFmt &f : Formats_)
        memo.CharFormats.push_back(WriteCharFormat(f));
    // Use counts, as the records carry them.
    std::vector<int32_t> uses(Formats_.size(), 0);
    for (int32_t k : Index_)
        ++uses[size_t(k)];
    for (size_t k = 0; k < uses.size(); ++k) {
        auto &b = memo.CharFormats[k].Bytes;
        for (int j = 0; j < 4; ++j)
            b[size_t(j)] = uint8_t(uint32_t(uses[k]) >> (8 * j));
    }
    memo.CharFormatIndex = Index_;
}

size_t TRichTextBuffer::Snap(size_t pos) const
{
    pos = std::min(pos, Text_.size());
    while (pos > 0 && pos < Text_.size() && IsCont(uint8_t(Text_[pos])))
        --pos;
    return pos;
}

size_t TRichTextBuffer::PrevChar(size_t pos) const
{
    pos = Snap(pos);
    if (pos == 0)
        return 0;
    --pos;
    while (pos > 0 && IsCont(uint8_t(Text_[pos])))
        --pos;
    return pos;
}

size_t TRichTextBuffer::NextChar(size_t pos) const
{
    pos = Snap(pos);
    if (pos >= Text_.size())
        return Text_.size();
    ++pos;
    while (pos < Text_.size() && IsCont(uint8_t(Text_[pos])))
        ++pos;
    return pos;
}

int32_t TRichTextBuffer::FormatIndex(const TCharFmt &f)
{
    for (size_t k = 0; k < Formats_.size(); ++k)
        if (Formats_[k] == f)
            return int32_t(k);
    Formats_.push_back(f);
    return int32_t(Formats_.size() - 1);
}

size_t TRichTextBuffer::Insert(size_t pos, std::string_view utf8, const TCharFmt &fmt)
{
    pos = Snap(pos);
    std::string clean;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        const size_t n = Utf8SeqLen(b);
        bool whole = !IsCont(b) && i + n <= utf8.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = IsCont(uint8_t(utf8[i + k]));
        if (!whole) {
            ++i; // a stray byte never enters the text
            continue;
        }
        if (b != '\r' && b != 0)
            clean.append(utf8.substr(i, n));
        i += n;
    }
    const int32_t k = FormatIndex(fmt);
    Text_.insert(pos, clean);
    Index_.insert(Index_.begin() + long(pos), clean.size(), k);
    return pos + clean.size();
}

void TRichTextBuffer::Erase(size_t from, size_t to)
{
    from = Snap(from);
    to = Snap(std::min(to, Text_.size()));
    if (to <= from)
        return;
    Text_.erase(from, to - from);
    Index_.erase(Index_.begin() + long(from), Index_.begin() + long(to));
}

TCharFmt TRichTextBuffer::FormatAt(size_t pos) const
{
    pos = Snap(pos);
    if (Text_.empty())
        return Formats_.front();
    const size_t i = pos > 0 ? PrevChar(pos) : 0;
    return Formats_[size_t(Index_[i])];
}

TCharFmt TRichTextBuffer::FirstCharFormat(const TCharFmt &fallback) const
{
    for (size_t i = 0; i < Text_.size(); ++i)
        if (uint8_t(Text_[i]) > 32)
            return Formats_[size_t(Index_[i])];
    return fallback;
}

void TRichTextBuffer::RemoveUnusedFormats()
{
    std::vector<int32_t> remap(Formats_.size(), -1);
    std::vector<TCharFmt> kept;
    for (int32_t &k : Index_) {
        if (remap[size_t(k)] < 0) {
            remap[size_t(k)] = int32_t(kept.size());
            kept.push_back(Formats_[size_t(k)]);
        }
        k = remap[size_t(k)];
    }
    if (kept.empty())
        kept.push_back(Formats_.front());
    Formats_ = std::move(kept);
}
