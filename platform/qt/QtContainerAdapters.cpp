// The Qt view's boxes: rows, columns, grids, group boxes and page controls, and how a
// box lays out its controls (again when controls are added or removed).

#include "platform/qt/QtViewImpl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace platform::qt {

struct GroupBoxAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto* box = static_cast<QGroupBox*>(outer);
        const QString title = q(static_cast<GroupBox&>(*control).Caption());
        if (box->title() != title) box->setTitle(title);
    }
};

struct TabSheetAdapter : Adapter {
    using Adapter::Adapter;
    QTabWidget* tabs = nullptr;
    void sync() override {
        auto& sheet = static_cast<TabSheet&>(*control);
        int i = tabs->indexOf(outer);
        if (i < 0) return;
        // Qt reads "&&" as one '&' just like the captions were written.
        if (tabs->tabText(i) != q(sheet.Caption())) tabs->setTabText(i, q(sheet.Caption()));
        if (tabs->isTabVisible(i) != sheet.TabVisible()) tabs->setTabVisible(i, sheet.TabVisible());
        if (tabs->isTabEnabled(i) != sheet.Enabled()) tabs->setTabEnabled(i, sheet.Enabled());
    }
    void fit() override {}
};

struct PageControlAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& pc = static_cast<PageControl&>(*control);
        auto* tabs = static_cast<QTabWidget*>(outer);
        const auto position = pc.TabAlignment() == Alignment::Right ? QTabWidget::East : QTabWidget::North;
        if (tabs->tabPosition() != position) tabs->setTabPosition(position);
        if (pc.ActivePage()) {
            int i = pc.ActivePageIndex();
            if (i >= 0 && i < tabs->count() && tabs->currentIndex() != i) {
                QSignalBlocker block(tabs);
                tabs->setCurrentIndex(i);
            }
        }
    }
};

QLayout* QtViewImpl::makeLayout(Container& container, QWidget* owner) {
    QLayout* layout = nullptr;
    switch (container.layout()) {
    case Container::Layout::Row: layout = new QHBoxLayout(owner); break;
    case Container::Layout::Grid: layout = new QGridLayout(owner); break;
    default: layout = new QVBoxLayout(owner); break;
    }
    if (container.Spacing() >= 0) layout->setSpacing(container.Spacing());
    if (dynamic_cast<Panel*>(&container)) layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

namespace {
// Controls that take the room left in their box in a direction (a scroll bar along its
// length only), and boxes that hold one.
bool expands(const Control* c, Qt::Orientations along = Qt::Horizontal | Qt::Vertical) {
    if (dynamic_cast<const Chart*>(c) || dynamic_cast<const Memo*>(c) || dynamic_cast<const PageControl*>(c))
        return true;
    if (auto* bar = dynamic_cast<const ScrollBar*>(c))
        return (along & (bar->Kind() == ScrollBarKind::Horizontal ? Qt::Horizontal : Qt::Vertical)) != 0;
    if (auto* container = dynamic_cast<const Container*>(c))
        for (const Control* child : container->children())
            if (child->Visible() && !child->Positioned() && expands(child, along)) return true;
    return false;
}
// A field with a caption label in front: it fills its cell, the caption takes the
// room, so the fields of a column line up at its right edge.
bool captioned(const Control* c) { return dynamic_cast<const Edit*>(c) || dynamic_cast<const ComboBox*>(c); }
// Where a control of fixed size sits in the room its row, column or grid cell gives it:
// at the left (a label where its alignment says), in the middle of a row's height.
// Boxes and captioned fields fill their room.
Qt::Alignment cellAlignment(const Control* c, bool inRow) {
    if (dynamic_cast<const Panel*>(c) && !expands(c)) return inRow ? Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop;
    if (dynamic_cast<const Container*>(c) || dynamic_cast<const RadioGroup*>(c) ||
        dynamic_cast<const ProgressBar*>(c) || captioned(c) || expands(c))
        return {};
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (auto* label = dynamic_cast<const Label*>(c)) horizontal = toQtAlignment(label->TextAlignment());
    return inRow ? Qt::AlignVCenter : horizontal | Qt::AlignVCenter;
}
} // namespace

void QtViewImpl::buildChildren(Container& container, QLayout* layout, QBoxLayout* bottom) {
    int index = 0;
    bool anyExpanding = false;
    for (Control* child : container.children()) {
        if (dynamic_cast<TabSheet*>(child)) continue;   // built by their page control
        if (dynamic_cast<Spacer*>(child)) {
            if (auto* box = dynamic_cast<QBoxLayout*>(layout)) box->addStretch(1);
            anyExpanding = true;
            ++index;
            continue;
        }
        QWidget* w = build(*child);
        auto it = adapters.find(child);
        if (child->Positioned()) {
            // Placed by its adapter, over whatever the layout puts there.
            w->setParent(layout->parentWidget());
            if (it != adapters.end()) it->second->syncAll();
            w->raise();
            continue;
        }
        if (bottom && dynamic_cast<StatusBar*>(child)) {
            bottom->addWidget(w);   // the whole width of the window, at its bottom
        } else if (auto* grid = dynamic_cast<QGridLayout*>(layout)) {
            const int cols = std::max(1, container.Columns());
            grid->addWidget(w, index / cols, index % cols, cellAlignment(child, false));
        } else if (auto* box = dynamic_cast<QBoxLayout*>(layout)) {
            const bool row = dynamic_cast<QHBoxLayout*>(box) != nullptr;
            box->addWidget(w, expands(child, row ? Qt::Horizontal : Qt::Vertical) ? 1 : 0, cellAlignment(child, row));
        } else {
            layout->addWidget(w);
        }
        anyExpanding = anyExpanding ||
                       expands(child, container.layout() == Container::Layout::Row ? Qt::Horizontal : Qt::Vertical);
        if (it != adapters.end()) it->second->syncAll();
        ++index;
    }
    // Boxes keep their controls at the top and at the left unless one of them takes the room.
    if (auto* box = dynamic_cast<QVBoxLayout*>(layout); box && !anyExpanding && dynamic_cast<Panel*>(&container) == nullptr)
        box->addStretch(1);
    if (auto* row = dynamic_cast<QHBoxLayout*>(layout); row && !anyExpanding) row->addStretch(1);
    if (auto* grid = dynamic_cast<QGridLayout*>(layout)) {
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, grid->columnCount());
        if (dynamic_cast<Panel*>(&container) == nullptr)
            grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0);
    }
    childCount[&container] = container.children().size();
}

void QtViewImpl::checkChildren(Container& container) {
    auto known = childCount.find(&container);
    if (known == childCount.end() || known->second == container.children().size()) return;
    if (dynamic_cast<PageControl*>(&container) || dynamic_cast<Form*>(&container)) return;
    auto it = adapters.find(&container);
    if (it == adapters.end()) return;
    // Controls were added or removed after the window was built: rebuild this box.
    QWidget* owner = it->second->outer;
    for (Control* child : container.children()) {
        if (auto c = adapters.find(child); c != adapters.end() && c->second->outer) c->second->outer->deleteLater();
        forgetSubtree(*child);
    }
    QLayout* old = owner->layout();
    if (old) {
        while (QLayoutItem* item = old->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        delete old;
    }
    QLayout* layout = makeLayout(container, owner);
    buildChildren(container, layout);
}

QWidget* QtViewImpl::buildBox(Control& control) {
    if (auto* pc = dynamic_cast<PageControl*>(&control)) {
        auto* tabs = new QTabWidget();
        tabs->setFocusPolicy(Qt::TabFocus);
        auto a = std::make_unique<PageControlAdapter>(*this, control);
        a->outer = tabs;
        add(control, std::move(a));
        for (int i = 0; i < pc->PageCount(); ++i) {
            TabSheet& sheet = pc->Pages(i);
            auto* page = new QWidget();
            QLayout* layout = makeLayout(sheet, page);
            auto sa = std::make_unique<TabSheetAdapter>(*this, sheet);
            sa->outer = page;
            sa->tabs = tabs;
            tabs->addTab(page, q(sheet.Caption()));
            Adapter& ref = add(sheet, std::move(sa));
            buildChildren(sheet, layout);
            ref.syncAll();
            tabs->setTabVisible(i, sheet.TabVisible());
        }
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, pc](int index) {
            if (adapters.find(pc) == adapters.end()) return;
            pc->selectPage(index);
            // Back to the model's page if the change was refused (the handler may
            // also have closed and destroyed the form).
            if (adapters.find(pc) != adapters.end()) controlChanged(*pc);
        });
        adapters[&control]->syncAll();
        return tabs;
    }
    if (auto* gb = dynamic_cast<GroupBox*>(&control)) {
        auto* box = new QGroupBox();
        QLayout* layout = makeLayout(*gb, box);
        auto a = std::make_unique<GroupBoxAdapter>(*this, control);
        a->outer = box;
        Adapter& ref = add(control, std::move(a));
        buildChildren(*gb, layout);
        ref.syncAll();
        return box;
    }
    if (auto* ct = dynamic_cast<Container*>(&control)) {
        auto* w = new QWidget();
        // A row, column or grid is as large as its controls, unless one of them takes
        // the room (so a row in a grid's cell does not push the next column away).
        w->setSizePolicy(expands(ct, Qt::Horizontal) ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                         expands(ct, Qt::Vertical) ? QSizePolicy::Preferred : QSizePolicy::Maximum);
        QLayout* layout = makeLayout(*ct, w);
        auto a = std::make_unique<ContainerAdapter>(*this, control);
        a->outer = w;
        Adapter& ref = add(control, std::move(a));
        buildChildren(*ct, layout);
        ref.syncAll();
        return w;
    }
    return nullptr;
}

} // namespace platform::qt
