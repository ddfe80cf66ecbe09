// Planning a partial redraw: from the draw calls of this frame's fingerprinting visit and those of the last drawn
// frame, the rectangles that changed, made into few that neither overlap nor cut a call that cannot be cut.
#include "engine/Renderer.h"

#include <algorithm>
#include <vector>

namespace engine {

void Renderer::planRedraw() {
    m_planned = true;
    m_planWhole = true;
    m_regions.clear();
    if (m_wholeNext || m_lastCalls.empty() || m_frameKey != m_lastFrameKey) return;
    std::vector<PixelBox> boxes;
    auto add = [&](const PixelBox& box) {
        if (!box.isEmpty()) boxes.push_back(box);
    };
    const std::size_t now = m_calls.size(), before = m_lastCalls.size();
    if (now == before) {
        for (std::size_t i = 0; i < now; ++i) {
            if (m_calls[i].hash == m_lastCalls[i].hash) continue;
            add(m_calls[i].box);
            add(m_lastCalls[i].box);
        }
    } else {
        // Calls came or went: what lies between the unchanged beginning and the unchanged end changed.
        std::size_t head = 0, tail = 0;
        while (head < now && head < before && m_calls[head].hash == m_lastCalls[head].hash) ++head;
        while (tail < now - head && tail < before - head &&
               m_calls[now - 1 - tail].hash == m_lastCalls[before - 1 - tail].hash)
            ++tail;
        for (std::size_t i = head; i < now - tail; ++i) add(m_calls[i].box);
        for (std::size_t i = head; i < before - tail; ++i) add(m_lastCalls[i].box);
    }
    constexpr std::size_t kMostBoxes = 512;
    constexpr std::size_t kMostRegions = 16;
    constexpr std::size_t kMostPieces = 64;
    if (boxes.size() > kMostBoxes) return;
    auto overlap = [](const PixelBox& a, const PixelBox& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    auto unite = [](const PixelBox& a, const PixelBox& b) {
        return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    auto area = [](const PixelBox& a) { return long(a.x1 - a.x0) * long(a.y1 - a.y0); };
    auto wholeTooBig = [&](const std::vector<PixelBox>& regions) {
        long total = 0;
        for (const PixelBox& box : regions) total += area(box);
        // Most of the picture changed: one whole redraw costs less than many cut ones.
        return total * 10 > long(m_pixelWidth) * long(m_pixelHeight) * 6;
    };
    if (auto pieces = disjointPieces(boxes); !pieces.empty() && pieces.size() <= kMostPieces) {
        if (wholeTooBig(pieces)) return;
        m_regions = std::move(pieces);
        m_planWhole = false;
        return;
    }
    // Regions must not overlap (a call drawn twice into one pixel would blend twice), may not cut a call that
    // cannot be cut, and stay few.
    for (int round = 0; round < 256; ++round) {
        bool changed = false;
        for (std::size_t i = 0; i < boxes.size() && !changed; ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (!overlap(boxes[i], boxes[j])) continue;
                boxes[i] = unite(boxes[i], boxes[j]);
                boxes.erase(boxes.begin() + long(j));
                changed = true;
                break;
            }
        }
        if (changed) continue;
        for (const DrawnCall& call : m_calls) {
            if (call.cuttable || call.box.isEmpty()) continue;
            for (PixelBox& region : boxes) {
                if (!overlap(region, call.box)) continue;
                const PixelBox both = unite(region, call.box);
                if (area(both) == area(region)) continue;
                region = both;
                changed = true;
            }
        }
        if (changed) continue;
        if (boxes.size() > kMostRegions) {
            // The two whose union adds the least.
            std::size_t bi = 0, bj = 1;
            long best = -1;
            for (std::size_t i = 0; i < boxes.size(); ++i)
                for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                    const long added = area(unite(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
                    if (best < 0 || added < best) best = added, bi = i, bj = j;
                }
            boxes[bi] = unite(boxes[bi], boxes[bj]);
            boxes.erase(boxes.begin() + long(bj));
            continue;
        }
        if (wholeTooBig(boxes)) return;
        m_regions = std::move(boxes);
        m_planWhole = false;
        return;
    }
}

std::vector<Renderer::PixelBox> Renderer::disjointPieces(const std::vector<PixelBox>& boxes) const {
    auto overlap = [](const PixelBox& a, const PixelBox& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    auto unite = [](const PixelBox& a, const PixelBox& b) {
        return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    auto meetsUncut = [&](const PixelBox& box) {
        return std::any_of(m_calls.begin(), m_calls.end(), [&](const DrawnCall& call) {
            return !call.cuttable && !call.box.isEmpty() && overlap(box, call.box);
        });
    };
    // Rectangles about a call that cannot be cut are joined into one that holds it whole, and with each other
    // where they overlap; the others may be cut, so they are cut into pieces outside those and outside each other:
    // neighbours that change together (the sprouts of a field) are then redrawn each in its own place, not in one
    // rectangle about them all.
    std::vector<PixelBox> joined, cuttable;
    for (const PixelBox& box : boxes) (meetsUncut(box) ? joined : cuttable).push_back(box);
    for (int round = 0;; ++round) {
        if (round == 256) return {};
        bool changed = false;
        for (std::size_t i = 0; i < joined.size() && !changed; ++i)
            for (std::size_t j = i + 1; j < joined.size(); ++j) {
                if (!overlap(joined[i], joined[j])) continue;
                joined[i] = unite(joined[i], joined[j]);
                joined.erase(joined.begin() + long(j));
                changed = true;
                break;
            }
        for (const DrawnCall& call : m_calls) {
            if (call.cuttable || call.box.isEmpty()) continue;
            for (PixelBox& region : joined) {
                if (!overlap(region, call.box)) continue;
                const PixelBox both = unite(region, call.box);
                if (both.x0 == region.x0 && both.y0 == region.y0 && both.x1 == region.x1 && both.y1 == region.y1)
                    continue;
                region = both;
                changed = true;
            }
        }
        if (!changed) break;
    }
    // What is left of `part` outside `taken`: up to four rectangles.
    auto cutAway = [&](const PixelBox& part, const PixelBox& taken, std::vector<PixelBox>& out) {
        if (!overlap(part, taken)) {
            out.push_back(part);
            return;
        }
        if (part.y0 < taken.y0) out.push_back(PixelBox{part.x0, part.y0, part.x1, taken.y0});
        if (taken.y1 < part.y1) out.push_back(PixelBox{part.x0, taken.y1, part.x1, part.y1});
        const int y0 = std::max(part.y0, taken.y0), y1 = std::min(part.y1, taken.y1);
        if (part.x0 < taken.x0) out.push_back(PixelBox{part.x0, y0, taken.x0, y1});
        if (taken.x1 < part.x1) out.push_back(PixelBox{taken.x1, y0, part.x1, y1});
    };
    std::vector<PixelBox> pieces = joined;
    for (const PixelBox& box : cuttable) {
        std::vector<PixelBox> parts{box}, next;
        for (const PixelBox& taken : pieces) {
            next.clear();
            for (const PixelBox& part : parts) cutAway(part, taken, next);
            parts.swap(next);
            if (parts.empty()) break;
        }
        pieces.insert(pieces.end(), parts.begin(), parts.end());
        if (pieces.size() > 4 * 64) return {};
    }
    return pieces;
}

}  // namespace engine
