#include "drawboard/vector/VectTextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/ByteOrder.h"

TCharFmt ReadCharFormat(const TPxCharFormatRec &r)
{
    TCharFmt f;
    const size_t n = r.Bytes[4];
    f.Face = std::string(PxUtf8Cut(std::string_view(reinterpret_cast<const char *>(&r.Bytes[5]), n), 255));
    f.Face = f.Face.substr(0, f.Face.find('\0'));
    f.Height = int32_t(pxbytes::LE32(&r.Bytes[260]));
    f.Style = r.Bytes[264] & 15;
    f.Color = int32_t(pxbytes::LE32(&r.Bytes[268]));
    f.BackColor = int32_t(pxbytes::LE32(&r.Bytes[272]));
    f.BackStyle = r.Bytes[276];
    f.Align = r.Bytes[277] <= 3 ? r.Bytes[277] : 0;
    return f;
}

TPxCharFormatRec WriteCharFormat(const TCharFmt &f)
{
    TPxCharFormatRec r;
    const std::string_view face = PxUtf8Cut(f.Face, 255);
    r.Bytes[4] = uint8_t(face.size());
    std::memcpy(&r.Bytes[5], face.data(), face.size());
    pxbytes::Put32(&r.Bytes[260], uint32_t(f.Height));
    r.Bytes[264] = uint8_t(f.Style);
    pxbytes::Put32(&r.Bytes[268], uint32_t(f.Color));
    pxbytes::Put32(&r.Bytes[272], uint32_t(f.BackColor));
    r.Bytes[276] = f.BackStyle;
    r.Bytes[277] = f.Align;
    return r;
}

TCharFmt CharFormatOf(const TPxVObject &o)
{
    TCharFmt f;
    const TLogFont lf = o.LogFont.value_or(TLogFont{});
    f.Face = lf.Face();
    f.Height = lf.Height;
    f.Style = (lf.Weight >= 700 ? 1u : 0u) | (lf.Italic ? 2u : 0u) | (lf.Underline ? 4u : 0u) | (lf.StrikeOut ? 8u : 0u);
    f.Color = o.PenColor;
    f.BackColor = o.BrushColor;
    f.BackStyle = o.BrushStyle;
    f.Align = o.TextAlign <= 3 ? o.TextAlign : 0;
    return f;
}

size_t Utf8SeqLen(uint8_t b)
{
    if (b >= 0xF0 && b < 0xF8)
        return 4;
    if (b >= 0xE0)
        return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0)
        return 2;
    return 1;
}

TTextLayout LayoutText(const TTextLayoutParams &p, TTextMetrics &m)
{
    TTextLayout out;
    const std::string_view t = p.Text;
    const size_t len = t.size();
    out.CharX.assign(len + 1, -1);
    out.CharY.assign(len + 1, -1);
    if (p.Width <= 1 || p.Height <= 1)
        return out;
    const int W = p.Width - 6;
    auto fmtIndex = [&](size_t i) -> int {
        if (p.UniformFormat || !p.Index || !p.Formats || i >= p.Index->size())
            return -1;
        const int k = (*p.Index)[i];
        return k >= 0 && size_t(k) < p.Formats->size() ? k : -1;
    };
    auto fmt = [&](int k) -> const TCharFmt & { return k < 0 ? p.Uniform : (*p.Formats)[size_t(k)]; };
    // Per byte: width (0 for continuation bytes), height and leading.
    std::vector<int> cw(len, 0), ch(len, 0), cl(len, 0);
    std::vector<size_t> seq(len, 1);
    for (size_t i = 0; i < len;) {
        const uint8_t b = uint8_t(t[i]);
        size_t n = std::min(Utf8SeqLen(b), len - i);
        for (size_t k = 1; k < n; ++k)
            if ((uint8_t(t[i + k]) & 0xC0) != 0x80)
                n = k; // a broken sequence: the stray bytes stand alone
        const TCharFmt &f = fmt(fmtIndex(i));
        const bool control = n == 1 && (b < 31 || b == 127);
        cw[i] = m.CharWidth(control ? std::string_view(" ") : t.substr(i, n), f);
        if (p.FixedCharHeight) {
            ch[i] = p.FixedCharHeight;
        } else if (b == '\n') {
            ch[i] = 10;
        } else {
            ch[i] = m.Height(f);
            cl[i] = std::abs(m.Leading(f));
        }
        seq[i] = n;
        for (size_t k = 1; k < n; ++k) {
            ch[i + k] = ch[i];
            cl[i + k] = cl[i];
            seq[i + k] = 0; // a continuation byte
        }
        i += n;
    }
    const int spaceW = std::max(1, m.CharWidth(" ", p.Uniform));
    int top = 0;
    size_t start = 0;
    int carryH = 0, carryL = 0;
    while (start < len || (start == len && len == 0)) {
        if (len == 0)
            break;
        // Measuring sweep.
        int x = 0, lineH = carryH, lineL = carryL;
        size_t end = start, next = start;
        bool byNewline = false, atSpace = false;
        for (size_t i = start;; ) {
            if (i >= len) {
                end = next = len;
                break;
            }
            if (seq[i] == 0) { // continuation bytes ride with their character
                ++i;
                continue;
            }
            const uint8_t b = uint8_t(t[i]);
            const size_t n = seq[i];
            if (b != '\n' && x + cw[i] + 2 >= W) {
                // Break backwards: a space or newline, or before a multi-byte character.
                size_t br = len + 1;
                for (size_t k = i; k > start; --k) {
                    const uint8_t c = uint8_t(t[k]);
                    if (c == ' ' || c == '\n' || (p.CJKLineBreaks && c >= 0xC0)) {
                        br = k;
                        break;
                    }
                }
                if (br == len + 1)
                    br = i; // no break point: before the character that did not fit
                if (br <= start) {
                    end = next = start; // not even the first character fits
                    break;
                }
                end = br;
                atSpace = t[br] == ' ';
                next = atSpace ? br + 1 : br;
                break;
            }
            lineH = std::max(lineH, ch[i]);
            lineL = std::max(lineL, cl[i]);
            x += cw[i];
            if (b == '\n') {
                end = next = i + 1;
                byNewline = true;
                break;
            }
            i += n;
        }
        if (end == start && next == start)
            break; // an empty line ends the layout
        // The line's height comes from its own characters.
        lineH = 0;
        lineL = 0;
        for (size_t i = start; i < end; ++i) {
            lineH = std::max(lineH, ch[i]);
            lineL = std::max(lineL, cl[i]);
        }
        if (lineH == 0) {
            lineH = carryH;
            lineL = carryL;
        }
        // Alignment by the byte before the break.
        size_t e = end > start ? end - 1 : start;
        while (e > start && seq[e] == 0)
            --e;
        if (t[e] == '\n' && e > start) {
            --e;
            while (e > start && seq[e] == 0)
                --e;
        }
        const int align = p.UniformFormat ? p.Uniform.Align : fmt(fmtIndex(e)).Align;
        int xe = 0;
        for (size_t i = start; i < e; ++i)
            xe += cw[i];
        const int we = t[e] == '\n' ? 0 : cw[e];
        double offset = 0, factor = 1;
        const bool lastLine = next >= len;
        switch (align) {
        case 1: offset = W - (xe + 5) - we - 1; break;
        case 2: offset = double((W - (xe + 5) - we) / 2); break;
        case 3:
            if (!lastLine && !byNewline)
                factor = double(W) / (xe + 5 + we + 1);
            break;
        default: break;
        }
        if (atSpace)
            offset += align == 2 ? spaceW / 2 : (align == 1 || align == 3 ? spaceW : 0);
        const int baseline = top + lineH - lineL;
        if (baseline > int(std::nearbyint(double(p.Height - lineL)))) {
            out.Clipped = true;
            break;
        }
        // Drawing sweep.
        out.LineStarts.push_back(start);
        double sum = 0;
        for (size_t i = start; i < end; ++i) {
            const int cx = int(std::trunc((offset + sum) * factor));
            out.CharX[i] = cx + 5;
            out.CharY[i] = top;
            if (seq[i] != 0) {
                const uint8_t b = uint8_t(t[i]);
                if (b != '\n')
                    out.Glyphs.push_back({i, seq[i], cx + 5, baseline, fmtIndex(i)});
                sum += cw[i];
            }
        }
        if (atSpace && end < len) {
            out.CharX[end] = int(std::trunc((offset + sum) * factor)) + 5;
            out.CharY[end] = top;
        }
        out.UsedHeight = top + lineH;
        carryH = byNewline ? ch[end - 1] : lineH;
        carryL = byNewline ? cl[end - 1] : lineL;
        top += lineH + p.LineSpacing;
        start = next;
        if (start >= len && byNewline) {
            // The empty line after a final newline holds the caret.
            out.CharX[len] = 5;
            out.CharY[len] = top;
        }
    }
    // Caret.
    const size_t c = std::min(p.CaretPos, len);
    if (len == 0) {
        out.CaretX = 5;
        out.CaretY = 0;
        out.CaretHeight = p.FixedCharHeight ? p.FixedCharHeight : m.Height(p.Uniform);
    } else if (out.CharX[c] >= 0) {
        out.CaretX = out.CharX[c];
        out.CaretY = out.CharY[c];
        out.CaretHeight = c < len ? std::max(ch[c], 1) : (c > 0 ? ch[c - 1] : 0);
    } else if (c > 0 && out.CharX[c - 1] >= 0) {
        size_t s = c - 1;
        while (s > 0 && seq[s] == 0)
            --s;
        out.CaretX = out.CharX[s] + cw[s];
        out.CaretY = out.CharY[s];
        out.CaretHeight = ch[s];
        // The caret's position counts as laid out: line moves from the text's end use it.
        out.CharX[c] = out.CaretX;
        out.CharY[c] = out.CaretY;
    }
    return out;
}

