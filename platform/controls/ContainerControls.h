#pragma once
// Containers with a face: group boxes, and page controls with their tab sheets. Part
// of the standard controls (StdControls.h); the plain panels (Row, Column, Grid, Panel,
// Spacer) are in Control.h.

#include "platform/controls/Control.h"

#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------------
// Containers with a face
class GroupBox : public Container {
public:
    GroupBox(Container& parent, std::string caption = {}, Layout layout = Layout::Column);
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);

private:
    std::string FCaption;
};

class PageControl;

class TabSheet : public Container {
public:
    TabSheet(PageControl& parent, std::string caption);
    ~TabSheet() override;
    PageControl& pageControl() const { return FPageControl; }
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    // "&&" shows one '&'; a single '&' marks the accelerator and is not shown.
    std::string displayCaption() const;
    bool TabVisible() const { return FTabVisible; }
    void setTabVisible(bool visible);
    int PageIndex() const;

private:
    PageControl& FPageControl;
    std::string FCaption;
    bool FTabVisible = true;
};

// Pages with tabs. The first page added is active. OnChanging(AllowChange) and
// OnChange run when the operator picks another page (selectPage), never when
// ActivePage is set from code.
class PageControl : public Container {
public:
    explicit PageControl(Container& parent);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TabSheet& Pages(int index) const { return *FPages.at(static_cast<std::size_t>(index)); }
    TabSheet* ActivePage() const { return FActive; }
    void setActivePage(TabSheet* page);
    int ActivePageIndex() const;           // -1 when none
    void setActivePageIndex(int index);
    Alignment TabAlignment() const { return FTabAlignment; }   // Right = tabs on the right side
    void setTabAlignment(Alignment alignment);

    Event<Control&, bool&> OnChanging;
    Event<Control&> OnChange;

    void selectPage(int index);    // operator: ignores hidden or disabled tabs
    void selectPage(TabSheet& page);

private:
    friend class TabSheet;
    void addPage(TabSheet& page);
    void removePage(TabSheet& page);
    std::vector<TabSheet*> FPages;
    TabSheet* FActive = nullptr;
    Alignment FTabAlignment = Alignment::Left;
};

} // namespace platform
