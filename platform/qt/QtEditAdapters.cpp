// The Qt view's fields: edits (IP and mask edits too) and combo boxes with their caption
// labels, up-downs and memos.

#include "platform/qt/ModelLineEdit.h"
#include "platform/qt/QtViewImpl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform::qt {

// CaptionedAdapter is the base for fields with a caption label in front of them in a horizontal
// row. buildField sets caption and row.
struct CaptionedAdapter : Adapter {
    using Adapter::Adapter;
    QLabel* caption = nullptr;
    QHBoxLayout* row = nullptr;
    // The caption is hidden when its text is empty, and the row spacing is set to the given
    // margin.
    void showCaption(const std::string& text, int margin) {
        if (caption->text() != q(text)) caption->setText(q(text));
        if (caption->isHidden() != text.empty()) caption->setVisible(!text.empty());
        if (row->spacing() != margin) row->setSpacing(margin);
    }
    int naturalHeight() override { return metrics::EditHeight; }
};

struct ComboBoxAdapter : CaptionedAdapter {
    using CaptionedAdapter::CaptionedAdapter;
    // The item list last loaded into the combo box.
    std::vector<std::string> shownItems;
    void sync() override {
        auto& c = static_cast<ComboBox&>(*control);
        auto* w = static_cast<QComboBox*>(inner);
        // The combo box's signals are blocked while it is refilled and its index set, so these
        // programmatic changes are not reported.
        QSignalBlocker block(w);
        // Refilled only when the list differs. Clearing drops the selection, which the next line
        // sets again.
        if (c.Items() != shownItems) {
            w->clear();
            for (const auto& item : c.Items()) w->addItem(q(item));
            shownItems = c.Items();
        }
        if (w->currentIndex() != c.ItemIndex()) w->setCurrentIndex(c.ItemIndex());
        showCaption(c.LabelCaption(), metrics::Spacing);
    }
    int naturalWidth() override { return inner->sizeHint().width(); }
};

namespace {
// Room a line edit needs to show `text` whole: the text, the caret, the glyphs' overhang
// at the right, the edit's inner margins and the style's frame.
int lineEditWidthFor(const QLineEdit& line, const QString& text) {
    // Asks the style for the contents rectangle of a 200 px frame; what is missing from 200 is the
    // frame. The text margins and 2 px on each side are added to that. If the contents come out
    // 192 wide with no margins, chrome is 12, and a 60 px text needs 60 + 1 for the caret + the
    // overhang + 12.
    const QFontMetrics fm = line.fontMetrics();
    QStyleOptionFrame opt;
    opt.initFrom(&line);
    opt.rect = QRect(0, 0, 200, metrics::EditHeight);
    opt.lineWidth = line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &line);
    const QRect contents = line.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &line);
    const QMargins margins = line.textMargins();
    const int chrome = 200 - contents.width() + margins.left() + margins.right() + 2 * 2;   // 2: inner margin
    return fm.horizontalAdvance(text) + 1 + std::max(0, -fm.minRightBearing()) + chrome;
}

// The widest character an edit of this type accepts.
QChar widestChar(const QFontMetrics& fm, EditType type) {
    // Measures the digits, plus A-F for Hex, and keeps the widest. On a tie the earlier character
    // wins.
    QString set = QStringLiteral("0123456789");
    if (type == EditType::Hex) set += QStringLiteral("ABCDEF");
    QChar widest = set[0];
    for (QChar c : set)
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(widest)) widest = c;
    return widest;
}
} // namespace

// EditAdapter keeps a ModelLineEdit's read-only, password and alignment settings in step with its
// Edit, and works out its width from the longest value the Edit accepts.
struct EditAdapter : CaptionedAdapter {
    using CaptionedAdapter::CaptionedAdapter;
    // The last values given to the widget, so each setter runs only when its property changes.
    std::optional<bool> shownReadOnly, shownPassword;
    std::optional<Alignment> shownAlignment;
    // Clears the line edit's alive flag. formDestroyed does the same for every ModelLineEdit of a
    // destroyed form.
    ~EditAdapter() override {
        if (inner) static_cast<ModelLineEdit*>(inner)->alive = false;
    }
    void sync() override {
        auto& e = static_cast<Edit&>(*control);
        auto* w = static_cast<ModelLineEdit*>(inner);
        if (differs(shownReadOnly, e.ReadOnly())) w->setReadOnly(e.ReadOnly());
        if (differs(shownPassword, e.PasswordMode()))
            w->setEchoMode(e.PasswordMode() ? QLineEdit::Password : QLineEdit::Normal);
        if (differs(shownAlignment, e.TextAlignment())) w->setAlignment(toQtAlignment(e.TextAlignment()));
        w->pull();
        showCaption(e.LabelCaption(), e.LabelMargin());
    }
    // As wide as the longest value the edit accepts; an edit without a limit takes
    // what the layout gives it. Worked out again only when what it depends on changes.
    std::optional<std::array<int, 4>> widthFor;
    int width = -1;
    int naturalWidth() override {
        auto& e = static_cast<Edit&>(*control);
        // The width depends on MaxLength, type, signedness and font height. A change in any of
        // these recomputes it.
        const std::array<int, 4> key{e.MaxLength(), static_cast<int>(e.Type()), e.Signed() ? 1 : 0,
                                     inner->fontMetrics().height()};
        if (differs(widthFor, key)) width = longestValueWidth(e);
        return width;
    }
    int longestValueWidth(Edit& e) {
        auto* line = static_cast<QLineEdit*>(inner);
        QString longest;
        if (dynamic_cast<IPEdit*>(&e)) {
            // The widest dotted quad an IP edit holds.
            longest = QStringLiteral("255.255.255.255");
        } else if (auto* mask = dynamic_cast<MaskEdit*>(&e)) {
            longest = q(mask->emptyText());
            // Each space in the mask's empty text becomes the widest digit, so a mask of two
            // spaces, a dot and two spaces measures as four widest digits around the dot.
            longest.replace(QLatin1Char(' '), widestChar(line->fontMetrics(), EditType::Numeric));
        } else if (e.MaxLength() > 0) {
            const QFontMetrics fm = line->fontMetrics();
            if (e.Type() == EditType::String)
                return lineEditWidthFor(*line, QString()) + e.MaxLength() * fm.averageCharWidth();
            // A value shown from code may carry a sign in front of its digits.
            longest = QString(e.MaxLength() + (e.Signed() ? 1 : 0), widestChar(fm, e.Type()));
        } else {
            return -1;
        }
        return lineEditWidthFor(*line, longest);
    }
};

struct UpDownAdapter : Adapter {
    using Adapter::Adapter;
    // 15 px, the width of the arrow buttons buildField gives it.
    int naturalWidth() override { return 15; }
    int naturalHeight() override { return metrics::EditHeight; }
};

// MemoAdapter tracks what the QPlainTextEdit shows: how many lines, the last line's text and the
// model's reset count. This lets a growing log be appended rather than reloaded.
struct MemoAdapter : Adapter {
    using Adapter::Adapter;
    std::size_t shownCount = 0;
    std::string shownLast;
    std::uint64_t shownReset = ~std::uint64_t{0};
    // Set while either side is writing. The textChanged handler ignores changes while it is set,
    // and sync() only records the model's state.
    bool updating = false;
    void sync() override {
        auto& m = static_cast<Memo&>(*control);
        auto* w = static_cast<QPlainTextEdit*>(inner);
        w->setReadOnly(m.ReadOnly());
        w->setLineWrapMode(m.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        const auto& lines = m.Lines();
        if (updating) {
            // The person's own edit: the widget already shows it.
            shownReset = m.resetCount();
            shownCount = lines.size();
            shownLast = lines.empty() ? std::string{} : lines.back();
            return;
        }
        updating = true;
        // A reset of the model, or fewer lines than are shown, reloads the whole text.
        if (m.resetCount() != shownReset || lines.size() < shownCount) {
            w->setPlainText(q(m.Text()));
        } else {
            // A log grows at its end: rewrite the last line shown, append the new ones.
            if (shownCount > 0 && lines[shownCount - 1] != shownLast) {
                QTextCursor cursor(w->document()->findBlockByNumber(static_cast<int>(shownCount) - 1));
                // Selects from the block's start to its end, so insertText replaces the whole
                // line.
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                cursor.insertText(q(lines[shownCount - 1]));
            }
            for (std::size_t i = shownCount; i < lines.size(); ++i) w->appendPlainText(q(lines[i]));
        }
        shownReset = m.resetCount();
        shownCount = lines.size();
        shownLast = lines.empty() ? std::string{} : lines.back();
        // After every sync the view scrolls to the bottom, so the newest lines are visible.
        w->verticalScrollBar()->setValue(w->verticalScrollBar()->maximum());
        updating = false;
    }
};

// Builds the widget and adapter for an edit, combo box, up-down or memo. It returns false for any
// other control.
bool QtViewImpl::buildField(Control& control, std::unique_ptr<Adapter>& adapter, QWidget*& outer, QWidget*& inner) {
    if (auto* e = dynamic_cast<Edit*>(&control)) {
        auto* box = new QWidget();
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(box);
        auto* line = new ModelLineEdit(*e, box);
        line->setFocusPolicy(Qt::StrongFocus);
        makeOpaque(line);
        // The caption takes the stretch, and the field is left-aligned at its own width, so extra
        // room goes to the caption side.
        row->addWidget(caption, 1);
        row->addWidget(line, 0, Qt::AlignLeft);
        auto a = std::make_unique<EditAdapter>(*this, control);
        a->caption = caption;
        a->row = row;
        adapter = std::move(a);
        outer = box;
        inner = line;
    } else if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
        auto* box = new QWidget();
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(box);
        auto* w = new QComboBox(box);
        w->setFocusPolicy(Qt::TabFocus);
        makeOpaque(w);
        row->addWidget(caption, 1);
        row->addWidget(w, 0, Qt::AlignLeft);
        // The adapter is checked before selectItem and checked again after it, since the control
        // may have lost its adapter in between.
        QObject::connect(w, &QComboBox::activated, w, [this, combo](int index) {
            if (adapters.find(combo) == adapters.end()) return;
            combo->selectItem(index);
            if (adapters.find(combo) != adapters.end()) controlChanged(*combo);
        });
        auto a = std::make_unique<ComboBoxAdapter>(*this, control);
        a->caption = caption;
        a->row = row;
        adapter = std::move(a);
        outer = box;
        inner = w;
    } else if (auto* ud = dynamic_cast<UpDown*>(&control)) {
        auto* box = new QWidget();
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(1);
        auto* up = new QToolButton(box);
        auto* down = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        // Stacked 10 + 1 + 10 = 21 px, the height of an edit. The buttons take no focus and repeat
        // while held.
        for (QToolButton* t : {up, down}) {
            t->setFocusPolicy(Qt::NoFocus);
            t->setAutoRepeat(true);
            t->setFixedSize(15, 10);
            col->addWidget(t);
        }
        QObject::connect(up, &QToolButton::clicked, box, [this, ud] {
            if (adapters.find(ud) != adapters.end()) ud->stepUp();
        });
        QObject::connect(down, &QToolButton::clicked, box, [this, ud] {
            if (adapters.find(ud) != adapters.end()) ud->stepDown();
        });
        adapter = std::make_unique<UpDownAdapter>(*this, control);
        outer = box;
        inner = nullptr;
    } else if (auto* memo = dynamic_cast<Memo*>(&control)) {
        auto* w = new QPlainTextEdit();
        auto a = std::make_unique<MemoAdapter>(*this, control);
        MemoAdapter* raw = a.get();
        // Skips the change when the memo has no adapter, during a sync's own writes, or when the
        // memo is read-only. updating is cleared afterwards only if the adapter still exists,
        // since raw belongs to it.
        QObject::connect(w, &QPlainTextEdit::textChanged, w, [this, memo, raw, w] {
            if (adapters.find(memo) == adapters.end() || raw->updating || memo->ReadOnly()) return;
            raw->updating = true;
            memo->edit(w->toPlainText().toStdString());
            if (adapters.find(memo) != adapters.end()) raw->updating = false;
        });
        adapter = std::move(a);
        outer = inner = w;
    } else {
        return false;
    }
    return true;
}

} // namespace platform::qt
