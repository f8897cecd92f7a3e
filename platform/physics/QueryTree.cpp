/*
 * Builds a binary tree of bounding boxes over a list of items and keeps it valid when one item's
 * box changes. Building reorders the items so that each leaf covers a run of one or two
 * neighbours, then records which leaf holds each slot and which slot holds each id. A refit starts
 * from the leaf table and climbs the parent links to the root. Slots hold only until the next
 * build, while ids stay the caller's own.
 */
#include "platform/physics/QueryTree.h"

namespace platform {

Aabb QueryTree::Merge(const Aabb& a, const Aabb& b) {
    Aabb r;
    for (int i = 0; i < 3; ++i) {
        r.mn[i] = std::min(a.mn[i], b.mn[i]);
        r.mx[i] = std::max(a.mx[i], b.mx[i]);
    }
    return r;
}

void QueryTree::Build(std::vector<Item> items) {
    items_ = std::move(items);
    refits = 0;
    nodes_.clear();
    leafOfItem_.assign(items_.size(), -1);
    int maxId = -1;
    for (auto& it : items_) maxId = std::max(maxId, it.id);
    // Ids must not be negative, as they index this table directly; gaps between them stay -1.
    slotOfId_.assign(size_t(maxId + 1), -1);
    if (items_.empty()) return;
    nodes_.reserve(items_.size() * 2);
    nodes_.emplace_back();
    BuildNode(0, 0, int(items_.size()), -1);
    for (size_t n = 0; n < nodes_.size(); ++n)
        if (nodes_[n].left < 0)
            for (int i = 0; i < nodes_[n].count; ++i) leafOfItem_[size_t(nodes_[n].first + i)] = int(n);
    // Filled last because BuildNode shuffles items_, so slots are final only now.
    for (size_t i = 0; i < items_.size(); ++i) slotOfId_[size_t(items_[i].id)] = int(i);
}

// Splits at the median of the widest spread of box centres.
void QueryTree::BuildNode(int self, int begin, int end, int parent) {
    Aabb box = items_[size_t(begin)].box;
    float cmin[3], cmax[3];
    for (int a = 0; a < 3; ++a) cmin[a] = cmax[a] = 0.5f * (box.mn[a] + box.mx[a]);
    for (int i = begin; i < end; ++i) {
        const Aabb& b = items_[size_t(i)].box;
        box = Merge(box, b);
        for (int a = 0; a < 3; ++a) {
            float c = 0.5f * (b.mn[a] + b.mx[a]);
            cmin[a] = std::min(cmin[a], c);
            cmax[a] = std::max(cmax[a], c);
        }
    }
    nodes_[size_t(self)].box = box;
    nodes_[size_t(self)].parent = parent;
    if (end - begin <= 2) {
        nodes_[size_t(self)].first = begin;
        nodes_[size_t(self)].count = end - begin;
        return;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (cmax[a] - cmin[a] > cmax[axis] - cmin[axis]) axis = a;
    // Five items split into 2 and 3, then the 3 into 1 and 2, so no node is empty.
    int mid = (begin + end) / 2;
    std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                     [axis](const Item& x, const Item& y) {
                         // Min plus max is twice the centre, which sorts the same without halving.
                         return x.box.mn[axis] + x.box.mx[axis] < y.box.mn[axis] + y.box.mx[axis];
                     });
    int left = int(nodes_.size());
    nodes_.emplace_back();
    nodes_.emplace_back();
    nodes_[size_t(self)].left = left;
    BuildNode(left, begin, mid, self);
    BuildNode(left + 1, mid, end, self);
}

// Leaf boxes are recomputed from their items rather than grown, so they can shrink again. A slot
// of -1, SlotOf's answer for an unknown id, is ignored.
void QueryTree::Refit(int slot, const Aabb& box) {
    if (slot < 0 || size_t(slot) >= items_.size()) return;
    items_[size_t(slot)].box = box;
    ++refits;
    for (int n = leafOfItem_[size_t(slot)]; n >= 0; n = nodes_[size_t(n)].parent) {
        Node& node = nodes_[size_t(n)];
        if (node.left < 0) {
            Aabb b = items_[size_t(node.first)].box;
            for (int i = 1; i < node.count; ++i) b = Merge(b, items_[size_t(node.first + i)].box);
            node.box = b;
        } else {
            node.box = Merge(nodes_[size_t(node.left)].box, nodes_[size_t(node.left + 1)].box);
        }
    }
}

}  // namespace platform
