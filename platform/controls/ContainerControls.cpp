/*
 * Implements group boxes and paged containers. A TabSheet adds itself to its PageControl's page
 * list when constructed and removes itself when destroyed; the page control keeps that ordered
 * list and the active page. Code paths (setActivePage, setActivePageIndex) switch silently.
 * selectPage is the operator path: it checks the tab, asks OnChanging and then raises OnChange.
 */
#include "platform/controls/ContainerControls.h"

#include "platform/controls/Captions.h"

#include <algorithm>

namespace platform {

// --- GroupBox, TabSheet, PageControl ---------------------------------------------
GroupBox::GroupBox(Container& parent, std::string caption, Layout layout)
    : Container(parent, layout), FCaption(std::move(caption)) {}

void GroupBox::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

TabSheet::TabSheet(PageControl& parent, std::string caption)
    : Container(parent), FPageControl(parent), FCaption(std::move(caption)) {
    // The Container base has already made the sheet a child of the page control; addPage also puts
    // it in the page list, and the first page added becomes active.
    parent.addPage(*this);
}

TabSheet::~TabSheet() { FPageControl.removePage(*this); }

void TabSheet::setCaption(std::string caption) {
    FCaption = std::move(caption);
    // The page control is told as well, because it draws the tab strip that shows this caption.
    changed();
    FPageControl.changed();
}

std::string TabSheet::displayCaption() const { return stripAccelerators(FCaption); }

void TabSheet::setTabVisible(bool visible) {
    FTabVisible = visible;
    changed();
    FPageControl.changed();
}

// The position in the page list, so it shifts when an earlier page is destroyed; -1 when the sheet
// is not in the list.
int TabSheet::PageIndex() const {
    const auto& pages = FPageControl.FPages;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

PageControl::PageControl(Container& parent) : Container(parent) {}

void PageControl::addPage(TabSheet& page) {
    FPages.push_back(&page);
    if (FActive == nullptr) FActive = &page;
    changed();
}

void PageControl::removePage(TabSheet& page) {
    FPages.erase(std::remove(FPages.begin(), FPages.end(), &page), FPages.end());
    // Removing the active page activates the first remaining page, not a neighbour; with no pages
    // left none is active.
    if (FActive == &page) FActive = FPages.empty() ? nullptr : FPages.front();
    changed();
}

void PageControl::setActivePage(TabSheet* page) {
    // A page not in this control's list is ignored; nullptr is accepted and leaves no page active.
    if (page != nullptr && std::find(FPages.begin(), FPages.end(), page) == FPages.end()) return;
    if (FActive == page) return;
    FActive = page;
    changed();
}

int PageControl::ActivePageIndex() const { return FActive ? FActive->PageIndex() : -1; }

void PageControl::setActivePageIndex(int index) {
    // Unlike selectPage(int), an out-of-range index is not ignored: it leaves no page active.
    if (index < 0 || index >= PageCount()) {
        setActivePage(nullptr);
        return;
    }
    setActivePage(FPages[static_cast<std::size_t>(index)]);
}

void PageControl::setTabAlignment(Alignment alignment) {
    FTabAlignment = alignment;
    changed();
}

void PageControl::selectPage(int index) {
    if (index < 0 || index >= PageCount()) return;
    selectPage(*FPages[static_cast<std::size_t>(index)]);
}

void PageControl::selectPage(TabSheet& page) {
    // A hidden or disabled tab, a page from another control and the page already active all return
    // before OnChanging runs; a handler that sets allow to false cancels the switch.
    if (!canOperate() || !page.TabVisible() || !page.Enabled()) return;
    if (std::find(FPages.begin(), FPages.end(), &page) == FPages.end()) return;
    if (FActive == &page) return;
    bool allow = true;
    OnChanging(*this, allow);
    if (!allow) return;
    FActive = &page;
    changed();
    OnChange(*this);
}

} // namespace platform
