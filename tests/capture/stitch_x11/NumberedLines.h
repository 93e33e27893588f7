#pragma once
// Documents whose lines can be read back from a picture without OCR: line i starts with
// a mark and its number in eleven binary digits, a tall "#" for 1 and a short "-" for 0,
// each followed by a blank, then the number in decimal for a person looking at the
// picture. The reader finds the text lines as bands of rows with ink, and in each band
// the first twelve blobs of ink; a band that does not read as such a line (a menu, a
// frame line, a scroll bar running through every row) is an error. A mark at most 12
// columns wide on rows of its own is a text cursor and is passed over.

#include "platform/bitmap/PxBitmap.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace numberedlines {

constexpr int kBits = 11;

inline QByteArray LineText(int i)
{
    QByteArray s = "#";
    for (int b = kBits - 1; b >= 0; --b)
        s += (i >> b) & 1 ? " #" : " -";
    s += "   " + QByteArray::number(i);
    return s;
}

inline bool WriteLines(const QString &path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (int i = 1; i <= lines; ++i)
        f.write(LineText(i) + (i < lines ? "\n" : ""));
    return f.error() == QFile::NoError;
}

struct TRead {
    std::vector<int> Numbers;
    std::string Error; // empty when every band read as a line
};

// `rowAt(y)` gives row y of a picture `width` x `height`.
template <class RowAt> TRead ReadLines(RowAt rowAt, int width, int height)
{
    TRead out;
    if (width <= 0 || height <= 0) {
        out.Error = "empty picture";
        return out;
    }
    // The background: the most frequent colour of a sample of rows.
    std::map<uint32_t, int> count;
    for (int y = 0; y < height; y += std::max(1, height / 200))
        for (int x = 0; x < width; ++x) {
            const TRGB c = rowAt(y)[x];
            ++count[uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b];
        }
    const uint32_t bgKey = std::max_element(count.begin(), count.end(), [](auto &a, auto &b) {
                               return a.second < b.second;
                           })->first;
    const TRGB bg = PxRGB(uint8_t(bgKey >> 16), uint8_t(bgKey >> 8), uint8_t(bgKey));
    auto ink = [&](const TRGB &c) {
        return std::max({std::abs(c.r - bg.r), std::abs(c.g - bg.g), std::abs(c.b - bg.b)}) > 80;
    };
    std::vector<uint8_t> rowInk(size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const TRGB *row = rowAt(y);
        for (int x = 0; x < width && !rowInk[size_t(y)]; ++x)
            rowInk[size_t(y)] = ink(row[x]);
    }
    auto fail = [&](const std::string &why, int y) {
        out.Error = why + " at row " + std::to_string(y) + " (after line " +
                    (out.Numbers.empty() ? std::string("none") : std::to_string(out.Numbers.back())) + ")";
        return out;
    };
    for (int y = 0; y < height;) {
        if (!rowInk[size_t(y)]) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < height && rowInk[size_t(y)])
            ++y;
        const int bottom = y; // exclusive
        if (top == 0 || bottom == height)
            return fail("a line cut by the picture's edge", top);
        const int bandH = bottom - top;
        // Blobs: runs of columns with ink in the band, and how high their ink reaches.
        std::vector<std::pair<int, int>> blobs; // first row, last row with ink
        bool inBlob = false;
        for (int x = 0; x < width && blobs.size() <= size_t(kBits + 1); ++x) {
            int lo = bottom, hi = -1;
            for (int r = top; r < bottom; ++r)
                if (ink(rowAt(r)[x])) {
                    lo = std::min(lo, r);
                    hi = std::max(hi, r);
                }
            if (hi < 0) {
                inBlob = false;
                continue;
            }
            if (!inBlob)
                blobs.push_back({lo, hi});
            else
                blobs.back() = {std::min(blobs.back().first, lo), std::max(blobs.back().second, hi)};
            inBlob = true;
        }
        if (blobs.size() == 1) {
            int l = -1, r = -1;
            for (int x = 0; x < width; ++x)
                for (int y2 = top; y2 < bottom; ++y2)
                    if (ink(rowAt(y2)[x])) {
                        l = l < 0 ? x : l;
                        r = x;
                    }
            if (r - l < 12)
                continue;
        }
        if (bandH < 5 || blobs.size() < size_t(kBits + 1))
            return fail("a band that is no numbered line (" + std::to_string(blobs.size()) + " blobs, " +
                            std::to_string(bandH) + " rows)",
                        top);
        auto tall = [&](const std::pair<int, int> &b) { return b.second - b.first + 1 >= bandH * 6 / 10; };
        auto low = [&](const std::pair<int, int> &b) { return b.second - b.first + 1 <= bandH * 4 / 10; };
        if (!tall(blobs[0]))
            return fail("a band without the line mark", top);
        int n = 0;
        for (int b = 1; b <= kBits; ++b) {
            if (!tall(blobs[size_t(b)]) && !low(blobs[size_t(b)]))
                return fail("a digit neither tall nor short", top);
            n = n * 2 + (tall(blobs[size_t(b)]) ? 1 : 0);
        }
        out.Numbers.push_back(n);
    }
    return out;
}

inline TRead ReadLines(const TPxBitmap &p)
{
    return ReadLines([&](int y) { return p.Row24(y); }, p.Width(), p.Height());
}

// "" when the picture's lines are 1 .. n, each once, in order.
inline std::string CheckLines(const TRead &r, int n)
{
    if (!r.Error.empty())
        return r.Error;
    for (size_t i = 0; i < r.Numbers.size(); ++i)
        if (r.Numbers[i] != int(i) + 1)
            return "line " + std::to_string(i + 1) + " reads " + std::to_string(r.Numbers[i]);
    if (int(r.Numbers.size()) != n)
        return std::to_string(r.Numbers.size()) + " lines, want " + std::to_string(n);
    return "";
}

} // namespace numberedlines
