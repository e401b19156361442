/*
 * Holds a scroll bar's range and position and turns operator actions into new positions. Each
 * setter stores its value and calls changed(). setPosition limits the value to the span between
 * the smaller and the larger of Min and Max, so a reversed range still works. scroll works out a
 * target, lets OnScroll rewrite it, and raises OnChange only when the position really moves.
 */
#include "platform/controls/ScrollBar.h"

#include <algorithm>

namespace platform {

// --- ScrollBar -------------------------------------------------------------------
ScrollBar::ScrollBar(Container& parent, ScrollBarKind kind) : Control(parent, true), FKind(kind) {}

void ScrollBar::setMin(int v) {
    FMin = v;
    changed();
}

void ScrollBar::setMax(int v) {
    FMax = v;
    changed();
}

void ScrollBar::setPosition(int v) {
    int p = std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax));
    if (p == FPosition) return;
    FPosition = p;
    changed();
}

void ScrollBar::setLargeChange(int v) {
    FLargeChange = v;
    changed();
}

void ScrollBar::scroll(ScrollCode code) { scroll(code, FPosition); }

void ScrollBar::scroll(ScrollCode code, int pos) {
    if (!canOperate()) return;
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    switch (code) {
    case ScrollCode::LineUp: pos = FPosition - FSmallChange; break;
    case ScrollCode::LineDown: pos = FPosition + FSmallChange; break;
    case ScrollCode::PageUp: pos = FPosition - FLargeChange; break;
    case ScrollCode::PageDown: pos = FPosition + FLargeChange; break;
    case ScrollCode::Top: pos = lo; break;
    case ScrollCode::Bottom: pos = hi; break;
    case ScrollCode::EndScroll: pos = FPosition; break;
    case ScrollCode::Position:
    case ScrollCode::Track: break;
    }
    pos = std::clamp(pos, lo, hi);
    OnScroll(*this, code, pos);
    // The handler may write any value, so it is limited again. For example, with Min 0 and Max
    // 100, a handler that sets 150 leaves 100.
    pos = std::clamp(pos, lo, hi);
    if (pos != FPosition) {
        FPosition = pos;
        changed();
        OnChange(*this);
    }
}

} // namespace platform
