#pragma once
// A compact bounding-volume tree over the static colliders, for ray casts.
// Built whole when the set of colliders changes; a collider moved by code
// refits its path to the root. Nodes sit in one array, so a ray walks a few
// cache lines instead of chasing pointers.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

struct Aabb {
    float mn[3];
    float mx[3];
};

// A ray prepared for box tests: origin, inverse direction, and which face is near on each axis.
struct TreeRay {
    float o[3];
    float inv[3];
    int sign[3];  // 1 where the direction is negative
    TreeRay(const float origin[3], const float dir[3]) {
        for (int a = 0; a < 3; ++a) {
            o[a] = origin[a];
            inv[a] = dir[a] == 0 ? 1e30f : 1.0f / dir[a];
            sign[a] = inv[a] < 0 ? 1 : 0;
        }
    }
};

class QueryTree {
public:
    struct Item {
        Aabb box;
        int id;  // the caller's handle
    };

    void Build(std::vector<Item> items);
    // The item `slot` (its index as returned by SlotOf) has a new box.
    void Refit(int slot, const Aabb& box);
    int SlotOf(int id) const { return id >= 0 && size_t(id) < slotOfId_.size() ? slotOfId_[size_t(id)] : -1; }
    bool Empty() const { return nodes_.empty(); }
    size_t Size() const { return items_.size(); }

    // Visits the items whose boxes the ray (origin o, inverse direction inv)
    // enters before `maxT`, nearer boxes first. `visit(id)` may lower maxT.
    template <class Visit>
    void Ray(const TreeRay& r, float& maxT, Visit&& visit) const;

    // Entry distance of a ray into a box, if it enters before limit.
    static bool Enter(const Aabb& b, const TreeRay& r, float limit, float& t) {
        const float* lo[2] = {b.mn, b.mx};
        float tx1 = (lo[r.sign[0]][0] - r.o[0]) * r.inv[0], tx2 = (lo[1 - r.sign[0]][0] - r.o[0]) * r.inv[0];
        float ty1 = (lo[r.sign[1]][1] - r.o[1]) * r.inv[1], ty2 = (lo[1 - r.sign[1]][1] - r.o[1]) * r.inv[1];
        float tz1 = (lo[r.sign[2]][2] - r.o[2]) * r.inv[2], tz2 = (lo[1 - r.sign[2]][2] - r.o[2]) * r.inv[2];
        float tmin = std::max(std::max(tx1, ty1), std::max(tz1, 0.0f));
        float tmax = std::min(std::min(tx2, ty2), std::min(tz2, limit));
        if (!(tmin <= tmax)) return false;
        t = tmin;
        return true;
    }
    // Items refitted since the last build (a moving body stretches its branch).
    int refits = 0;

private:
    struct Node {
        Aabb box;
        int left = -1;  // inner: first child (the second is left + 1); leaf: -1
        int first = 0;  // leaf: first item
        int count = 0;  // leaf: number of items
        int parent = -1;
    };
    void BuildNode(int self, int begin, int end, int parent);
    static Aabb Merge(const Aabb& a, const Aabb& b);

    std::vector<Node> nodes_;
    std::vector<Item> items_;
    std::vector<int> leafOfItem_;
    std::vector<int> slotOfId_;
};

template <class Visit>
void QueryTree::Ray(const TreeRay& r, float& maxT, Visit&& visit) const {
    if (nodes_.empty()) return;
    struct Entry {
        int node;
        float t;
    };
    Entry stack[64];
    int top = 0;
    float t0;
    if (!Enter(nodes_[0].box, r, maxT, t0)) return;
    stack[top++] = {0, t0};
    while (top > 0) {
        Entry e = stack[--top];
        if (e.t > maxT) continue;
        const Node& n = nodes_[size_t(e.node)];
        if (n.left < 0) {
            for (int i = 0; i < n.count; ++i) {
                const Item& it = items_[size_t(n.first + i)];
                float t;
                if (Enter(it.box, r, maxT, t)) visit(it.id);
            }
            continue;
        }
        float ta, tb;
        bool ha = Enter(nodes_[size_t(n.left)].box, r, maxT, ta);
        bool hb = Enter(nodes_[size_t(n.left + 1)].box, r, maxT, tb);
        if (top + 2 > 64) continue;  // deeper than any balanced tree of this size
        if (ha && hb) {
            if (ta <= tb) {
                stack[top++] = {n.left + 1, tb};
                stack[top++] = {n.left, ta};
            } else {
                stack[top++] = {n.left, ta};
                stack[top++] = {n.left + 1, tb};
            }
        } else if (ha) {
            stack[top++] = {n.left, ta};
        } else if (hb) {
            stack[top++] = {n.left + 1, tb};
        }
    }
}

}  // namespace platform
