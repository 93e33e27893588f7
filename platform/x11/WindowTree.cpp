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

    // Level by level, every request of a level sent before its replies are read.
    std::vector<int> level{0};
    for (int depth = 0; depth < kMaxDepth && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (int n : level)
            trees.push_back(xcb_query_tree(c, Nodes_[size_t(n)].Id));
        struct TPending {
            int Parent;
            xcb_window_t Id;
            xcb_get_window_attributes_cookie_t Attr;
            xcb_get_geometry_cookie_t Geom;
        };
        std::vector<TPending> pending;
        for (size_t i = 0; i < level.size(); ++i) {
            TReply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, trees[i], nullptr));
            if (!t)
                continue;
            const xcb_window_t *ch = xcb_query_tree_children(t.get());
            int nch = xcb_query_tree_children_length(t.get());
            for (int k = 0; k < nch; ++k)
                pending.push_back({level[i], ch[k], xcb_get_window_attributes(c, ch[k]),
                                   xcb_get_geometry(c, ch[k])});
        }
        struct TKept {
            int Node;
            xcb_get_property_cookie_t State;
            xcb_shape_query_extents_cookie_t Shape;
        };
        std::vector<TKept> kept;
        for (TPending &p : pending) {
            TReply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, p.Attr, nullptr));
            TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, p.Geom, nullptr));
            if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE ||
                a->_class == XCB_WINDOW_CLASS_INPUT_ONLY || Nodes_.size() >= kMaxNodes)
                continue;
            const TNode &parent = Nodes_[size_t(p.Parent)];
            // Geometry is relative to the inside of the parent, that is past its border.
            TNode n;
            n.Id = p.Id;
            n.Parent = p.Parent;
            n.Border = g->border_width;
            n.Rect = RectFromSize(parent.Rect.Left + parent.Border + g->x,
                                  parent.Rect.Top + parent.Border + g->y, g->width + 2 * n.Border,
                                  g->height + 2 * n.Border);
            Nodes_.push_back(n);
            int idx = int(Nodes_.size()) - 1;
            Nodes_[size_t(p.Parent)].Children.push_back(idx);
            kept.push_back({idx, xcb_get_property(c, 0, p.Id, wmState, wmState, 0, 1),
                            haveShape ? xcb_shape_query_extents(c, p.Id)
                                      : xcb_shape_query_extents_cookie_t{0}});
        }
        std::vector<std::pair<int, xcb_shape_get_rectangles_cookie_t>> shapes;
        std::vector<int> next;
        for (TKept &k : kept) {
            TNode &n = Nodes_[size_t(k.Node)];
            TReply<xcb_get_property_reply_t> st(xcb_get_property_reply(c, k.State, nullptr));
            n.Client = st && st->type == wmState;
            if (haveShape) {
                TReply<xcb_shape_query_extents_reply_t> e(
                    xcb_shape_query_extents_reply(c, k.Shape, nullptr));
                if (e && e->bounding_shaped)
                    shapes.push_back({k.Node, xcb_shape_get_rectangles(c, n.Id, XCB_SHAPE_SK_BOUNDING)});
            }
            next.push_back(k.Node);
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
