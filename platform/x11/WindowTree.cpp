#include "platform/x11/WindowTree.h"

#include "platform/x11/X11Connection.h"

#include <xcb/shape.h>

#include <algorithm>

namespace x11 {
using namespace detail;

namespace {
constexpr size_t kMaxNodes = 50000;
constexpr int kMaxDepth = 12;
} // namespace

bool TWindowTree::Build()
{
    Nodes_.clear();
    Index_.clear();
    xcb_connection_t *c = Conn();
    xcb_screen_t *s = Screen();
    if (!c || !s)
        return false;
    const xcb_query_extension_reply_t *shapeExt = xcb_get_extension_data(c, &xcb_shape_id);
    const bool haveShape = shapeExt && shapeExt->present;
    const xcb_atom_t wmState = Atom("WM_STATE");

    TNode root;
    root.Id = s->root;
    root.Rect = RectFromSize(0, 0, s->width_in_pixels, s->height_in_pixels);
    Nodes_.push_back(root);

    // Level by level: everything asked of a window (attributes, geometry, state, shape
    // and its own children) goes out with its siblings' before any reply is read, so a
    // level costs about one round trip.
    struct TLevelNode {
        int Node;
        xcb_query_tree_cookie_t Tree;
    };
    std::vector<TLevelNode> level{{0, xcb_query_tree(c, s->root)}};
    for (int depth = 0; depth < kMaxDepth && !level.empty(); ++depth) {
        struct TPending {
            int Parent;
            xcb_window_t Id;
            xcb_get_window_attributes_cookie_t Attr;
            xcb_get_geometry_cookie_t Geom;
            xcb_get_property_cookie_t State;
            xcb_shape_query_extents_cookie_t Shape;
            xcb_query_tree_cookie_t Tree;
        };
        std::vector<TPending> pending;
        for (const TLevelNode &ln : level) {
            TReply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, ln.Tree, nullptr));
            if (!t)
                continue;
            const xcb_window_t *ch = xcb_query_tree_children(t.get());
            int nch = xcb_query_tree_children_length(t.get());
            const bool deeper = depth + 1 < kMaxDepth;
            // Inside an application's window no other one is looked for.
            const TNode &parent = Nodes_[size_t(ln.Node)];
            const bool inClient = parent.Client || parent.InClient;
            for (int k = 0; k < nch; ++k)
                pending.push_back({ln.Node, ch[k], xcb_get_window_attributes(c, ch[k]), xcb_get_geometry(c, ch[k]),
                                   inClient ? xcb_get_property_cookie_t{0}
                                            : xcb_get_property(c, 0, ch[k], wmState, wmState, 0, 1),
                                   haveShape ? xcb_shape_query_extents(c, ch[k]) : xcb_shape_query_extents_cookie_t{0},
                                   deeper ? xcb_query_tree(c, ch[k]) : xcb_query_tree_cookie_t{0}});
        }
        std::vector<std::pair<int, xcb_shape_get_rectangles_cookie_t>> shapes;
        std::vector<TLevelNode> next;
        for (TPending &p : pending) {
            TReply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, p.Attr, nullptr));
            TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, p.Geom, nullptr));
            if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE ||
                a->_class == XCB_WINDOW_CLASS_INPUT_ONLY || Nodes_.size() >= kMaxNodes) {
                if (p.State.sequence)
                    xcb_discard_reply(c, p.State.sequence);
                if (haveShape)
                    xcb_discard_reply(c, p.Shape.sequence);
                if (p.Tree.sequence)
                    xcb_discard_reply(c, p.Tree.sequence);
                continue;
            }
            const TNode &parent = Nodes_[size_t(p.Parent)];
            // Geometry is relative to the inside of the parent, that is past its border.
            TNode n;
            n.Id = p.Id;
            n.Parent = p.Parent;
            n.Border = g->border_width;
            n.Rect = RectFromSize(parent.Rect.Left + parent.Border + g->x,
                                  parent.Rect.Top + parent.Border + g->y, g->width + 2 * n.Border,
                                  g->height + 2 * n.Border);
            n.InClient = parent.Client || parent.InClient;
            if (p.State.sequence) {
                TReply<xcb_get_property_reply_t> st(xcb_get_property_reply(c, p.State, nullptr));
                n.Client = st && st->type == wmState;
            }
            Nodes_.push_back(n);
            const int idx = int(Nodes_.size()) - 1;
            Nodes_[size_t(p.Parent)].Children.push_back(idx);
            if (haveShape) {
                TReply<xcb_shape_query_extents_reply_t> e(xcb_shape_query_extents_reply(c, p.Shape, nullptr));
                if (e && e->bounding_shaped)
                    shapes.push_back({idx, xcb_shape_get_rectangles(c, p.Id, XCB_SHAPE_SK_BOUNDING)});
            }
            if (p.Tree.sequence)
                next.push_back({idx, p.Tree});
        }
        for (auto &sh : shapes) {
            TReply<xcb_shape_get_rectangles_reply_t> r(
                xcb_shape_get_rectangles_reply(c, sh.second, nullptr));
            if (!r)
                continue;
            TNode &n = Nodes_[size_t(sh.first)];
            n.Shaped = true;
            const xcb_rectangle_t *rs = xcb_shape_get_rectangles_rectangles(r.get());
            int cnt = xcb_shape_get_rectangles_rectangles_length(r.get());
            // Shape rectangles are relative to the window's inside origin.
            for (int i = 0; i < cnt; ++i)
                n.Shape.push_back(RectFromSize(n.Rect.Left + n.Border + rs[i].x,
                                               n.Rect.Top + n.Border + rs[i].y,
                                               rs[i].width, rs[i].height));
        }
        level.swap(next);
    }
    // Cookies of a level cut off by the depth bound are not read.
    for (const TLevelNode &ln : level)
        if (ln.Tree.sequence)
            xcb_discard_reply(c, ln.Tree.sequence);
    for (size_t i = 0; i < Nodes_.size(); ++i)
        Index_.emplace(Nodes_[i].Id, int(i));
    // Each probe asks for the client of a top level: found once here.
    for (int top : Nodes_[0].Children)
        Nodes_[size_t(top)].ClientNode = ClientOf(top);
    return true;
}

int TWindowTree::Find(TWindowHandle h) const
{
    const auto it = Index_.find(h);
    return it == Index_.end() ? -1 : it->second;
}

bool TWindowTree::Hit(const TNode &n, TPoint p) const
{
    if (!n.Rect.Contains(p))
        return false;
    if (!n.Shaped)
        return true;
    return std::any_of(n.Shape.begin(), n.Shape.end(), [p](const TRect &r) { return r.Contains(p); });
}

int TWindowTree::ClientOf(int node) const
{
    if (Nodes_[size_t(node)].ClientNode >= 0)
        return Nodes_[size_t(node)].ClientNode;
    // Breadth first: the frame's own client, not a client nested deeper.
    std::vector<int> level{node};
    while (!level.empty()) {
        std::vector<int> next;
        for (int n : level) {
            if (Nodes_[size_t(n)].Client)
                return n;
            const auto &ch = Nodes_[size_t(n)].Children;
            next.insert(next.end(), ch.begin(), ch.end());
        }
        level.swap(next);
    }
    return node;
}

int TWindowTree::Deepest(int node, TPoint p) const
{
    const auto &ch = Nodes_[size_t(node)].Children;
    for (auto it = ch.rbegin(); it != ch.rend(); ++it)
        if (Hit(Nodes_[size_t(*it)], p))
            return Deepest(*it, p);
    return node;
}

int TWindowTree::TopAt(TPoint p, const std::vector<TWindowHandle> &exclude) const
{
    if (Nodes_.empty())
        return -1;
    const auto &tops = Nodes_[0].Children;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const TNode &n = Nodes_[size_t(*it)];
        if (!Hit(n, p))
            continue;
        int client = ClientOf(*it);
        auto excluded = [&](TWindowHandle h) {
            return std::find(exclude.begin(), exclude.end(), h) != exclude.end();
        };
        if (excluded(n.Id) || excluded(Nodes_[size_t(client)].Id))
            continue;
        return *it;
    }
    return 0;
}

TWindowHandle TWindowTree::TopLevelAt(TPoint p, const std::vector<TWindowHandle> &exclude) const
{
    int top = TopAt(p, exclude);
    if (top < 0)
        return 0;
    return top == 0 ? Nodes_[0].Id : Nodes_[size_t(ClientOf(top))].Id;
}

TWindowHandle TWindowTree::WindowAt(TPoint p, const std::vector<TWindowHandle> &exclude) const
{
    int top = TopAt(p, exclude);
    if (top < 0)
        return 0;
    if (top == 0)
        return Nodes_[0].Id;
    int client = ClientOf(top);
    // Over the manager's frame (title bar, borders) the pointer hits the window itself.
    if (!Hit(Nodes_[size_t(client)], p))
        return Nodes_[size_t(client)].Id;
    return Nodes_[size_t(Deepest(client, p))].Id;
}

TWindowHandle TWindowTree::ChildAt(TWindowHandle parent, TPoint p) const
{
    int n = Find(parent);
    if (n < 0 || !Hit(Nodes_[size_t(n)], p))
        return 0;
    return Nodes_[size_t(Deepest(n, p))].Id;
}

bool TWindowTree::RectOf(TWindowHandle h, TRect &out) const
{
    int n = Find(h);
    if (n < 0)
        return false;
    out = Nodes_[size_t(n)].Rect;
    return true;
}

struct TWindowTree::TLattice {
    const std::vector<int> &Xs;
    const std::vector<int> &Ys;
    std::vector<TWindowHandle> &Out;
    // Lattice columns [i0, i1) and rows [j0, j1) inside the rectangle.
    bool Range(const TRect &r, size_t &i0, size_t &i1, size_t &j0, size_t &j1) const
    {
        i0 = size_t(std::lower_bound(Xs.begin(), Xs.end(), r.Left) - Xs.begin());
        i1 = size_t(std::lower_bound(Xs.begin(), Xs.end(), r.Right) - Xs.begin());
        j0 = size_t(std::lower_bound(Ys.begin(), Ys.end(), r.Top) - Ys.begin());
        j1 = size_t(std::lower_bound(Ys.begin(), Ys.end(), r.Bottom) - Ys.begin());
        return i0 < i1 && j0 < j1;
    }
    void Fill(const TRect &r, TWindowHandle v)
    {
        size_t i0, i1, j0, j1;
        if (!Range(r, i0, i1, j0, j1))
            return;
        for (size_t j = j0; j < j1; ++j)
            std::fill(Out.begin() + long(j * Xs.size() + i0), Out.begin() + long(j * Xs.size() + i1), v);
    }
};

// Fills the node's visible part inside `clip` with `value`, then (with `children`) lets
// each child, bottom to top, paint itself over it with its own id: the last one painted
// at a point is the one Deepest finds there.
void TWindowTree::Paint(TLattice &l, int node, TWindowHandle value, const TRect &clip, bool children) const
{
    const TNode &n = Nodes_[size_t(node)];
    const TRect area = n.Rect.Intersected(clip);
    if (area.IsEmpty())
        return;
    std::vector<TRect> parts;
    if (n.Shaped) {
        for (const TRect &s : n.Shape)
            if (const TRect r = s.Intersected(area); !r.IsEmpty())
                parts.push_back(r);
    } else {
        parts.push_back(area);
    }
    for (const TRect &r : parts)
        l.Fill(r, value);
    if (!children)
        return;
    for (int c : n.Children)
        for (const TRect &r : parts)
            Paint(l, c, Nodes_[size_t(c)].Id, r, true);
}

void TWindowTree::WindowsAtLattice(const std::vector<int> &xs, const std::vector<int> &ys,
                                   const std::vector<TWindowHandle> &exclude, std::vector<TWindowHandle> &out) const
{
    out.assign(xs.size() * ys.size(), Nodes_.empty() ? 0 : Nodes_[0].Id);
    if (Nodes_.empty())
        return;
    TLattice l{xs, ys, out};
    auto excluded = [&](TWindowHandle h) { return std::find(exclude.begin(), exclude.end(), h) != exclude.end(); };
    const TRect all{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    for (int top : Nodes_[0].Children) {
        const int client = ClientOf(top);
        const TNode &t = Nodes_[size_t(top)];
        const TNode &c = Nodes_[size_t(client)];
        if (excluded(t.Id) || excluded(c.Id))
            continue;
        if (client == top) {
            Paint(l, top, c.Id, all, true);
            continue;
        }
        // Over the frame the client; inside the client its deepest child.
        Paint(l, top, c.Id, all, false);
        // The client as far as its frame shows it.
        std::vector<TRect> frameParts;
        if (t.Shaped)
            frameParts = t.Shape;
        else
            frameParts.push_back(t.Rect);
        for (const TRect &r : frameParts)
            Paint(l, client, c.Id, r.Intersected(t.Rect), true);
    }
}

bool TWindowTree::IsTopLevel(TWindowHandle h) const
{
    const int n = Find(h);
    if (n <= 0)
        return false;
    int top = n;
    while (Nodes_[size_t(top)].Parent > 0)
        top = Nodes_[size_t(top)].Parent;
    return n == top || n == ClientOf(top);
}

std::vector<TRect> TWindowTree::DescendantRects(TWindowHandle h) const
{
    std::vector<TRect> out;
    const int start = Find(h);
    if (start < 0)
        return out;
    std::vector<int> todo = Nodes_[size_t(start)].Children;
    while (!todo.empty()) {
        const TNode &n = Nodes_[size_t(todo.back())];
        todo.pop_back();
        out.push_back(n.Rect);
        todo.insert(todo.end(), n.Children.begin(), n.Children.end());
    }
    return out;
}

bool TWindowTree::Ancestry(TWindowHandle h, std::vector<TWindowGeometry> &selfFirst) const
{
    selfFirst.clear();
    int n = Find(h);
    if (n < 0)
        return false;
    for (; n > 0; n = Nodes_[size_t(n)].Parent) {
        const TNode &node = Nodes_[size_t(n)];
        selfFirst.push_back({node.Id, node.Rect, node.Border, node.Shaped, node.Shape});
    }
    return true;
}

TWindowHandle WindowFromPoint(TPoint p, const std::vector<TWindowHandle> &exclude)
{
    TWindowTree t;
    return t.Build() ? t.WindowAt(p, exclude) : 0;
}

TWindowHandle TopLevelWindowFromPoint(TPoint p, const std::vector<TWindowHandle> &exclude)
{
    TWindowTree t;
    return t.Build() ? t.TopLevelAt(p, exclude) : 0;
}

} // namespace x11
