#include "platform/scan/SaneSession.h"

#include "platform/scan/ScanFrames.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace scan {

std::string ScanStatusText(int status)
{
    const char *t = sane_strstatus(SANE_Status(status));
    return t ? t : "";
}

std::string TScanDevice::ListText() const
{
    std::string s = Vendor;
    if (!Model.empty())
        s += (s.empty() ? "" : " ") + Model;
    s += (s.empty() ? "" : " ") + std::string("(") + Name + ")";
    return s;
}

namespace {

std::string NumberText(double v)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os.precision(10);
    os << v;
    return os.str();
}

bool ParseNumber(const std::string &text, double &v)
{
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    is >> v;
    return !is.fail();
}

SANE_Handle H(void *p) { return static_cast<SANE_Handle>(p); }

} // namespace

namespace {
// SANE is started once per process and never ended: a second start after an end finds no
// devices any more (the backends keep their lists from the first), and ending it at exit
// would only unload backends that each session has closed its devices of already.
bool SaneStarted()
{
    static const bool up = [] {
        SANE_Int version = 0;
        return sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }();
    return up;
}
} // namespace

std::function<void(const char *)> TSaneSession::CallHook;

void TSaneSession::Call(const char *name)
{
    if (CallHook)
        CallHook(name);
}

TSaneSession::TSaneSession()
{
    Initialized_ = SaneStarted();
}

TSaneSession::~TSaneSession()
{
    Close();
}

std::vector<TScanDevice> TSaneSession::Devices()
{
    std::vector<TScanDevice> out;
    if (!Initialized_)
        return out;
    const SANE_Device **list = nullptr;
    Call("sane_get_devices");
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return out;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device *d = list[i];
        out.push_back({d->name ? d->name : "", d->vendor ? d->vendor : "", d->model ? d->model : "",
                       d->type ? d->type : ""});
    }
    return out;
}

int TSaneSession::Open(const std::string &name)
{
    Close();
    if (!Initialized_)
        return ssInval;
    Call("sane_open");
    SANE_Handle h = nullptr;
    const SANE_Status st = sane_open(name.c_str(), &h);
    if (st != SANE_STATUS_GOOD)
        return st;
    Handle_ = h;
    return ssGood;
}

void TSaneSession::Close()
{
    if (Handle_) {
        Call("sane_cancel");
        sane_cancel(H(Handle_));
        sane_close(H(Handle_));
        Handle_ = nullptr;
    }
}

void TSaneSession::Cancel()
{
    if (Handle_) {
        Call("sane_cancel");
        sane_cancel(H(Handle_));
    }
}

int TSaneSession::FindOption(const std::string &name, const void **descriptor)
{
    if (!Handle_)
        return -1;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(Handle_), i);
        if (!d)
            return -1;
        if (d->name && name == d->name) {
            *descriptor = d;
            return i;
        }
    }
}

namespace {

std::string ReadValue(SANE_Handle h, int index, const SANE_Option_Descriptor *d)
{
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP ||
        d->size <= 0)
        return {};
    std::vector<uint8_t> buf(size_t(d->size) + 1, 0);
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    SANE_Word w;
    std::memcpy(&w, buf.data(), sizeof w);
    switch (d->type) {
    case SANE_TYPE_BOOL: return w ? "yes" : "no";
    case SANE_TYPE_INT: return std::to_string(w);
    case SANE_TYPE_FIXED: return NumberText(SANE_UNFIX(w));
    case SANE_TYPE_STRING: return std::string(reinterpret_cast<const char *>(buf.data()));
    default: return {};
    }
}

} // namespace

std::vector<TScanOption> TSaneSession::Options()
{
    std::vector<TScanOption> out;
    if (!Handle_)
        return out;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(Handle_), i);
        if (!d)
            break;
        TScanOption o;
        o.Name = d->name ? d->name : "";
        o.Title = d->title ? d->title : "";
        o.Type = TScanOptionType(d->type);
        o.Unit = d->unit;
        o.Active = SANE_OPTION_IS_ACTIVE(d->cap);
        o.Settable = SANE_OPTION_IS_SETTABLE(d->cap);
        const bool fixed = d->type == SANE_TYPE_FIXED;
        auto num = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            o.HasRange = true;
            o.Min = num(d->constraint.range->min);
            o.Max = num(d->constraint.range->max);
            o.Quant = num(d->constraint.range->quant);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k)
                o.Words.push_back(num(d->constraint.word_list[k]));
        } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            for (int k = 0; d->constraint.string_list[k]; ++k)
                o.Strings.push_back(d->constraint.string_list[k]);
        }
        o.Value = ReadValue(H(Handle_), i, d);
        out.push_back(std::move(o));
    }
    return out;
}

std::string TSaneSession::OptionValue(const std::string &name)
{
    const void *p = nullptr;
    const int index = FindOption(name, &p);
    if (index < 0)
        return {};
    return ReadValue(H(Handle_), index, static_cast<const SANE_Option_Descriptor *>(p));
}

int TSaneSession::SetOption(const std::string &name, const std::string &value)
{
    const void *p = nullptr;
    const int index = FindOption(name, &p);
    if (index < 0)
        return ssInval;
    const auto *d = static_cast<const SANE_Option_Descriptor *>(p);
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0)
        return ssInval;
    std::vector<uint8_t> buf(size_t(d->size) + 1, 0);
    SANE_Word w = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL:
        if (value == "yes" || value == "1" || value == "true")
            w = SANE_TRUE;
        else if (value == "no" || value == "0" || value == "false")
            w = SANE_FALSE;
        else
            return ssInval;
        break;
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        double v = 0;
        if (!ParseNumber(value, v))
            return ssInval;
        w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
        break;
    }
    case SANE_TYPE_STRING:
        if (value.size() >= size_t(d->size))
            return ssInval;
        std::memcpy(buf.data(), value.data(), value.size());
        break;
    default: return ssInval;
    }
    if (d->type != SANE_TYPE_STRING) // a vector option takes the value in every element
        for (size_t off = 0; off + sizeof w <= size_t(d->size); off += sizeof w)
            std::memcpy(buf.data() + off, &w, sizeof w);
    SANE_Int info = 0;
    return sane_control_option(H(Handle_), index, SANE_ACTION_SET_VALUE, buf.data(), &info);
}

int TSaneSession::ScanPage(TPxBitmap &page, int &dpi, const std::atomic<bool> *cancel)
{
    page.Free();
    dpi = 0;
    if (!Handle_)
        return ssInval;
    if (const std::string r = OptionValue(SANE_NAME_SCAN_RESOLUTION); !r.empty()) {
        double v = 0;
        if (ParseNumber(r, v))
            dpi = int(std::lround(v));
    }
    std::vector<TFrame> frames;
    std::vector<uint8_t> chunk(65536);
    for (;;) {
        if (cancel && *cancel)
            return ssCancelled;
        Call("sane_start");
        SANE_Status st = sane_start(H(Handle_));
        if (st != SANE_STATUS_GOOD)
            return st;
        SANE_Parameters sp{};
        st = sane_get_parameters(H(Handle_), &sp);
        if (st != SANE_STATUS_GOOD)
            return st;
        TFrame f;
        switch (sp.format) {
        case SANE_FRAME_GRAY: f.Params.Kind = fkGray; break;
        case SANE_FRAME_RGB: f.Params.Kind = fkRGB; break;
        case SANE_FRAME_RED: f.Params.Kind = fkRed; break;
        case SANE_FRAME_GREEN: f.Params.Kind = fkGreen; break;
        case SANE_FRAME_BLUE: f.Params.Kind = fkBlue; break;
        default: return ssUnsupported;
        }
        f.Params.LastFrame = sp.last_frame;
        f.Params.BytesPerLine = sp.bytes_per_line;
        f.Params.PixelsPerLine = sp.pixels_per_line;
        f.Params.Lines = sp.lines;
        f.Params.Depth = sp.depth;
        if (sp.lines > 0 && sp.bytes_per_line > 0)
            f.Data.reserve(size_t(sp.lines) * size_t(sp.bytes_per_line));
        for (;;) {
            if (cancel && *cancel)
                return ssCancelled;
            SANE_Int got = 0;
            Call("sane_read");
            st = sane_read(H(Handle_), chunk.data(), SANE_Int(chunk.size()), &got);
            if (got > 0)
                f.Data.insert(f.Data.end(), chunk.begin(), chunk.begin() + got);
            if (st == SANE_STATUS_EOF)
                break;
            if (st != SANE_STATUS_GOOD)
                return st;
        }
        const bool last = f.Params.LastFrame;
        frames.push_back(std::move(f));
        if (last || frames.size() >= 3)
            break;
    }
    if (!FramesToBitmap(frames, page)) {
        page.Free();
        return ssIOError;
    }
    return ssGood;
}

} // namespace scan
