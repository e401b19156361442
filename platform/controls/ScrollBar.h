#pragma once
// The scroll bar. Part of the standard controls (StdControls.h).

#include "platform/controls/Control.h"

namespace platform {

// ---------------------------------------------------------------------------------
// Scrolling
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Position, Track, Top, Bottom, EndScroll };
enum class ScrollBarKind { Horizontal, Vertical };

// OnScroll(Sender, Code, Pos) gets the position the action leads to (by reference:
// the handler may rewrite it); the bar then takes Pos (limited to Min..Max) and
// raises OnChange if it moved. LineUp/LineDown move by SmallChange, PageUp/PageDown by
// LargeChange, Top/Bottom to the ends; Track/Position carry the thumb's position.
class ScrollBar : public Control {
public:
    explicit ScrollBar(Container& parent, ScrollBarKind kind = ScrollBarKind::Horizontal);
    ScrollBarKind Kind() const { return FKind; }
    int Min() const { return FMin; }
    void setMin(int v);
    int Max() const { return FMax; }
    void setMax(int v);
    int Position() const { return FPosition; }
    void setPosition(int v);
    int SmallChange() const { return FSmallChange; }
    void setSmallChange(int v) { FSmallChange = v; }
    int LargeChange() const { return FLargeChange; }
    void setLargeChange(int v);

    Event<Control&, ScrollCode, int&> OnScroll;
    Event<Control&> OnChange;

    void scroll(ScrollCode code);            // operator: arrows, page areas, ends, end of scroll
    void scroll(ScrollCode code, int pos);   // operator: thumb at pos (Track, Position)

private:
    ScrollBarKind FKind;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
};

} // namespace platform
