#include "drawboard/vector/VectRichText.h"

#include <algorithm>
#include <cstring>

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

unsigned TRichTextBuffer::ToggleStyle(size_t from, size_t to, unsigned bit)
{
    from = Snap(from);
    to = std::min(to, Text_.size());
    if (from >= to)
        return 0;
    const unsigned style = Formats_[size_t(Index_[from])].Style ^ bit;
    ChangeFormats(from, to, [style](TCharFmt &f) { f.Style = style; });
    return style;
}

int32_t TRichTextBuffer::SizeStep(int32_t h, int dir)
{
    int64_t v = h;
    if (dir > 0)
        v = h < 0 ? v - 1 : v + 1;
    else
        v = h < 0 ? v + 1 : v - 1;
    if (v == 0)
        v = 1;
    return int32_t(std::clamp<int64_t>(v, -2000, 2000));
}

void TRichTextBuffer::SetParagraphAlignment(size_t pos, uint8_t align)
{
    pos = std::min(pos, Text_.size());
    size_t start = pos;
    while (start > 0 && Text_[start - 1] != '\n')
        --start;
    size_t end = pos;
    while (end < Text_.size() && Text_[end] != '\n')
        ++end;
    ChangeFormats(start, end, [align](TCharFmt &f) { f.Align = align; });
}

std::string TRichTextBuffer::CopyText(size_t from, size_t to) const
{
    std::string out;
    for (size_t i = Snap(from); i < std::min(to, Text_.size()); ++i) {
        if (Text_[i] == '\n')
            out += '\r';
        out += Text_[i];
    }
    return out;
}

std::string TRichTextBuffer::CopyFormats(size_t from, size_t to) const
{
    std::string out;
    for (size_t i = Snap(from); i < std::min(to, Text_.size()); ++i) {
        const TPxCharFormatRec r = WriteCharFormat(Formats_[size_t(Index_[i])]);
        out.append(reinterpret_cast<const char *>(r.Bytes.data()), r.Bytes.size());
    }
    return out;
}

size_t TRichTextBuffer::Paste(size_t pos, std::string_view text, std::string_view formats, const TCharFmt &fmt)
{
    std::string clean;
    for (char c : text)
        if (c != '\r')
            clean += c;
    const size_t start = Snap(pos);
    const size_t end = Insert(start, clean, fmt);
    // Records count only when they match the pasted bytes one for one.
    if (formats.size() % TPxCharFormatRec::kBytes != 0 || formats.size() / TPxCharFormatRec::kBytes != clean.size() ||
        end - start != clean.size())
        return end;
    for (size_t k = 0; k < clean.size(); ++k) {
        TPxCharFormatRec r;
        std::memcpy(r.Bytes.data(), formats.data() + k * TPxCharFormatRec::kBytes, TPxCharFormatRec::kBytes);
        Index_[start + k] = FormatIndex(ReadCharFormat(r));
    }
    return end;
}
