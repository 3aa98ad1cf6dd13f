#pragma once
// The order of a list that grows by inserting each new element before the
// first element whose key is greater (or at the end), where keys may change
// after insertion, so that the order need not be sorted. Finding the place
// and taking a changed key each take logarithmic time; the order is read out
// once, at the end. The patient table keeps one for its patients, and one for
// the studies of each patient whose studies change their dates, so that
// folding a long answer into its list never walks the list.
//
// While no key has changed the list is sorted, equal keys in arrival order,
// so the elements only gather and are sorted once, when the order is read.
// The first change of a key builds a treap over positions from that order:
// every subtree knows its size and which of its elements holds the greatest
// key, so the search goes down one path.
// Elements are named by their places, 0, 1, ... in insertion order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace NUV_dicom {

template <class Key, class Less = std::less<Key>>
class PlaceIndex {
public:
    // An element, for as long as the index lives.
    using Place = int32_t;

    // Inserts `key` before the first element whose key is greater (equal
    // keys thus keep their arrival order), or at the end; returns its place.
    Place Insert(Key key) {
        const Place place = static_cast<Place>(FNodes.size());
        if (FSorted) {
            // Before the first greater key of a sorted list is after every key not greater.
            FNodes.push_back(Node{std::move(key), 0});
            return place;
        }
        const Place before = FirstGreater(key);
        const size_t position = before < 0 ? Size() : Position(before);
        FNodes.push_back(Node{std::move(key), Priority(place)});
        FNodes.back().top = place;
        Place left, right;
        Split(FRoot, position, left, right);
        FRoot = Merge(Merge(left, place), right);
        FNodes[FRoot].parent = -1;
        return place;
    }

    // The places in list order.
    std::vector<Place> Order() const {
        if (FSorted) {
            std::vector<Place> order(FNodes.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Place>(i);
            std::stable_sort(order.begin(), order.end(),
                             [this](Place a, Place b) { return FLess(FNodes[a].key, FNodes[b].key); });
            return order;
        }
        std::vector<Place> order, path;
        order.reserve(FNodes.size());
        for (Place at = FRoot; at >= 0 || !path.empty();) {
            if (at >= 0) {
                path.push_back(at);
                at = FNodes[at].left;
            } else {
                at = path.back();
                path.pop_back();
                order.push_back(at);
                at = FNodes[at].right;
            }
        }
        return order;
    }

    // The element's key becomes `key`; it keeps its position.
    void SetKey(Place place, Key key) {
        const bool same = !FLess(key, FNodes[place].key) && !FLess(FNodes[place].key, key);
        if (!same && FSorted) BuildTree();
        FNodes[place].key = std::move(key);
        if (same) return;  // every comparison with it comes out as before
        for (Place at = place; at >= 0; at = FNodes[at].parent) Pull(at);
    }

    const Key& KeyAt(Place place) const { return FNodes[place].key; }
    size_t Size() const { return FNodes.size(); }

private:
    struct Node {
        Key key;
        uint32_t priority;
        Place left = -1, right = -1, parent = -1;
        Place top = -1;  // the element of this subtree with the greatest key
        uint32_t size = 1;
    };

    static uint32_t Priority(Place place) {
        // Drawn once per process, so the shape does not follow the input.
        static const uint64_t seed = std::random_device{}();
        uint64_t z = seed + (static_cast<uint64_t>(place) + 1) * 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>(z ^ (z >> 31));
    }

    // The treap of the list in its sorted order, from now on kept up to date.
    void BuildTree() {
        const std::vector<Place> order = Order();
        FSorted = false;
        FRoot = -1;
        for (const Place place : order) {
            Node& node = FNodes[place];
            node.priority = Priority(place);
            node.left = node.right = node.parent = -1;
            node.top = place;
            node.size = 1;
            FRoot = Merge(FRoot, place);
            FNodes[FRoot].parent = -1;
        }
    }

    uint32_t SizeOf(Place place) const { return place < 0 ? 0 : FNodes[place].size; }
    bool Greater(Place place, const Key& key) const { return FLess(key, FNodes[place].key); }

    Place FirstGreater(const Key& key) const {
        Place at = FRoot;
        while (at >= 0) {
            const Node& node = FNodes[at];
            if (node.left >= 0 && Greater(FNodes[node.left].top, key))
                at = node.left;
            else if (Greater(at, key))
                return at;
            else if (node.right >= 0 && Greater(FNodes[node.right].top, key))
                at = node.right;
            else
                return -1;
        }
        return -1;
    }

    size_t Position(Place place) const {
        size_t position = SizeOf(FNodes[place].left);
        for (Place at = place, up = FNodes[at].parent; up >= 0; at = up, up = FNodes[up].parent)
            if (FNodes[up].right == at) position += SizeOf(FNodes[up].left) + 1;
        return position;
    }

    void Pull(Place at) {
        Node& node = FNodes[at];
        node.size = 1 + SizeOf(node.left) + SizeOf(node.right);
        node.top = at;
        for (const Place child : {node.left, node.right}) {
            if (child < 0) continue;
            FNodes[child].parent = at;
            if (FLess(FNodes[node.top].key, FNodes[FNodes[child].top].key)) node.top = FNodes[child].top;
        }
    }

    // The first `count` elements of the subtree go to `left`, the rest to `right`.
    void Split(Place at, size_t count, Place& left, Place& right) {
        if (at < 0) {
            left = right = -1;
            return;
        }
        const size_t leftSize = SizeOf(FNodes[at].left);
        if (leftSize < count) {
            Place rest;
            Split(FNodes[at].right, count - leftSize - 1, rest, right);
            FNodes[at].right = rest;
            left = at;
        } else {
            Place rest;
            Split(FNodes[at].left, count, left, rest);
            FNodes[at].left = rest;
            right = at;
        }
        Pull(at);
    }

    Place Merge(Place left, Place right) {
        if (left < 0) return right;
        if (right < 0) return left;
        if (FNodes[left].priority > FNodes[right].priority) {
            const Place merged = Merge(FNodes[left].right, right);
            FNodes[left].right = merged;
            Pull(left);
            return left;
        }
        const Place merged = Merge(left, FNodes[right].left);
        FNodes[right].left = merged;
        Pull(right);
        return right;
    }

    std::vector<Node> FNodes;
    Place FRoot = -1;
    bool FSorted = true;  // no key has changed: FNodes hold the keys only
    [[no_unique_address]] Less FLess;
};

}  // namespace NUV_dicom
