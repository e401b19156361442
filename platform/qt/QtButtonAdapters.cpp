// The Qt view's controls a click acts on: buttons, power buttons, check boxes, radio
// groups and scroll bars.

#include "platform/qt/QtViewImpl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace platform::qt {

// Keeps a QPushButton in step with a Button or PowerButton: the caption for both, and for a
// PowerButton the checked state follows Active() with the button's signals blocked.
struct ButtonAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto* b = static_cast<QPushButton*>(inner);
        const std::string* caption = nullptr;
        if (auto* btn = dynamic_cast<Button*>(control)) {
            caption = &btn->Caption();
        } else if (auto* pb = dynamic_cast<PowerButton*>(control)) {
            caption = &pb->Caption();
            if (b->isChecked() != pb->Active()) {
                QSignalBlocker block(b);
                b->setChecked(pb->Active());
            }
        }
        if (caption && b->text() != q(*caption)) b->setText(q(*caption));
    }
    int naturalWidth() override { return inner->sizeHint().width(); }
    int naturalHeight() override { return metrics::ButtonHeight; }
};

struct CheckBoxAdapter : Adapter {
    using Adapter::Adapter;
    // Signals are blocked while the model's text and check are pushed in, so no toggled or
    // stateChanged signal comes back from the model's own change.
    void sync() override {
        auto& c = static_cast<CheckBox&>(*control);
        auto* w = static_cast<QCheckBox*>(inner);
        QSignalBlocker block(w);
        if (w->text() != q(c.Caption())) w->setText(q(c.Caption()));
        if (w->isChecked() != c.Checked()) w->setChecked(c.Checked());
    }
    int naturalWidth() override { return inner->sizeHint().width(); }
    int naturalHeight() override { return metrics::CheckBoxHeight; }
};

struct RadioGroupAdapter : Adapter {
    using Adapter::Adapter;
    // The exclusive button group made in buildButton and owned by the group box; button ids are
    // item indexes.
    QButtonGroup* group = nullptr;
    // Items and Columns as last built, so rebuild runs only when either changed.
    std::vector<std::string> shownItems;
    int shownColumns = 0;
    void sync() override {
        auto& r = static_cast<RadioGroup&>(*control);
        auto* box = static_cast<QGroupBox*>(outer);
        if (box->title() != q(r.Caption())) box->setTitle(q(r.Caption()));
        if (r.Items() != shownItems || r.Columns() != shownColumns) rebuild(r, box);
        for (QAbstractButton* b : group->buttons()) {
            // Only buttons whose check disagrees with ItemIndex are touched.
            if (b->isChecked() == (group->id(b) == r.ItemIndex())) continue;
            QSignalBlocker block(b);
            // An exclusive group will not uncheck its checked button, so with ItemIndex below 0
            // exclusivity is dropped for the uncheck and then restored.
            if (r.ItemIndex() < 0) group->setExclusive(false);
            b->setChecked(group->id(b) == r.ItemIndex());
            group->setExclusive(true);
        }
    }
    void rebuild(RadioGroup& r, QGroupBox* box) {
        for (QAbstractButton* b : group->buttons()) {
            group->removeButton(b);
            // The group does not own its buttons, so they are deleted as well as removed.
            delete b;
        }
        auto* grid = static_cast<QGridLayout*>(box->layout());
        const int cols = std::max(1, r.Columns());
        // Items fill columns top to bottom: 5 items in 2 columns give 3 rows, items 0 to 2 in
        // column 0 and 3 to 4 in column 1; Columns below 1 counts as 1, and no items give 0 rows.
        const int rows = (static_cast<int>(r.Items().size()) + cols - 1) / cols;
        for (int i = 0; i < static_cast<int>(r.Items().size()); ++i) {
            auto* b = new QRadioButton(q(r.Items()[static_cast<std::size_t>(i)]), box);
            b->setFocusPolicy(Qt::TabFocus);
            makeOpaque(b);
            fixHeight(b, metrics::CheckBoxHeight);
            group->addButton(b, i);
            grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        shownItems = r.Items();
        shownColumns = r.Columns();
    }
};

// A field with an optional caption label in front of it (edits, combo boxes).
struct ScrollBarAdapter : Adapter {
    using Adapter::Adapter;
    void sync() override {
        auto& s = static_cast<ScrollBar&>(*control);
        auto* w = static_cast<QScrollBar*>(inner);
        QSignalBlocker block(w);
        // Ordering Min and Max keeps the range valid when the control's Min exceeds its Max.
        w->setRange(std::min(s.Min(), s.Max()), std::max(s.Min(), s.Max()));
        w->setSingleStep(s.SmallChange());
        w->setPageStep(s.LargeChange());
        w->setValue(s.Position());
    }
};

// Builds the widget and adapter for a control a click acts on, or returns false with nothing built
// for any other kind. Every handler first checks that adapters still holds the control, and checks
// again after calling into the control, because that call may have removed it; controlChanged is
// raised only while the control is still there.
bool QtViewImpl::buildButton(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner) {
    if (auto* cb = dynamic_cast<CheckBox*>(&control)) {
        auto* w = new QCheckBox();
        w->setFocusPolicy(Qt::TabFocus);   // the control takes the focus itself when clicked
        QObject::connect(w, &QCheckBox::clicked, w, [this, cb] {
            if (adapters.find(cb) == adapters.end()) return;
            cb->click();
            if (adapters.find(cb) != adapters.end()) controlChanged(*cb);
        });
        adapter = std::make_unique<CheckBoxAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* pb = dynamic_cast<PowerButton*>(&control)) {
        auto* w = new QPushButton();
        w->setCheckable(true);
        w->setFocusPolicy(Qt::NoFocus);
        QObject::connect(w, &QPushButton::clicked, w, [this, pb] {
            if (adapters.find(pb) == adapters.end()) return;
            pb->click();
            if (adapters.find(pb) != adapters.end()) controlChanged(*pb);
        });
        adapter = std::make_unique<ButtonAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* b = dynamic_cast<Button*>(&control)) {
        auto* w = new QPushButton();
        // Not auto-default, so Enter in a dialog does not press it; graphic buttons take no focus,
        // the others only through Tab.
        w->setAutoDefault(false);
        w->setFocusPolicy(b->ButtonKind() == Button::Kind::Graphic ? Qt::NoFocus : Qt::TabFocus);
        QObject::connect(w, &QPushButton::clicked, w, [this, b] {
            if (adapters.find(b) == adapters.end()) return;
            b->click();
        });
        adapter = std::make_unique<ButtonAdapter>(*this, control);
        outer = inner = w;
    } else if (auto* rg = dynamic_cast<RadioGroup*>(&control)) {
        auto* box = new QGroupBox();
        // The grid belongs to the box and is filled by RadioGroupAdapter::rebuild once sync sees
        // items or columns differ from those shown.
        new QGridLayout(box);
        auto a = std::make_unique<RadioGroupAdapter>(*this, control);
        a->group = new QButtonGroup(box);
        QObject::connect(a->group, &QButtonGroup::idClicked, box, [this, rg](int id) {
            if (adapters.find(rg) == adapters.end()) return;
            rg->selectItem(id);
            if (adapters.find(rg) != adapters.end()) controlChanged(*rg);
        });
        adapter = std::move(a);
        outer = inner = box;
    } else if (auto* sb = dynamic_cast<ScrollBar*>(&control)) {
        auto* w = new QScrollBar(sb->Kind() == ScrollBarKind::Horizontal ? Qt::Horizontal : Qt::Vertical);
        w->setFocusPolicy(Qt::NoFocus);
        // Each slider action becomes the matching ScrollCode, a drag passing the slider's position
        // as Track.
        QObject::connect(w, &QScrollBar::actionTriggered, w, [this, sb, w](int action) {
            if (adapters.find(sb) == adapters.end()) return;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: sb->scroll(ScrollCode::LineDown); break;
            case QAbstractSlider::SliderSingleStepSub: sb->scroll(ScrollCode::LineUp); break;
            case QAbstractSlider::SliderPageStepAdd: sb->scroll(ScrollCode::PageDown); break;
            case QAbstractSlider::SliderPageStepSub: sb->scroll(ScrollCode::PageUp); break;
            case QAbstractSlider::SliderToMinimum: sb->scroll(ScrollCode::Top); break;
            case QAbstractSlider::SliderToMaximum: sb->scroll(ScrollCode::Bottom); break;
            case QAbstractSlider::SliderMove: sb->scroll(ScrollCode::Track, w->sliderPosition()); break;
            default: break;
            }
            // The bar shows where the control ended, not where Qt would have gone.
            if (adapters.find(sb) != adapters.end()) w->setSliderPosition(sb->Position());
        });
        // On release the final position goes in, then EndScroll; controlChanged is raised here,
        // not on each action.
        QObject::connect(w, &QScrollBar::sliderReleased, w, [this, sb, w] {
            if (adapters.find(sb) == adapters.end()) return;
            sb->scroll(ScrollCode::Position, w->sliderPosition());
            if (adapters.find(sb) == adapters.end()) return;
            sb->scroll(ScrollCode::EndScroll);
            if (adapters.find(sb) != adapters.end()) controlChanged(*sb);
        });
        adapter = std::make_unique<ScrollBarAdapter>(*this, control);
        outer = inner = w;
    } else {
        return false;
    }
    return true;
}

} // namespace platform::qt
