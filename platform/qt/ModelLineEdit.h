#pragma once
// The line edit that shows an Edit. The edit adapters build it; the view's core cuts it
// off from its control when the form's window goes.

#include "platform/qt/QtViewImpl.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace platform::qt {

// The person's keys go through the control (OnKeyPress, filter, MaxLength); the
// line edit only shows the control's text and caret.
class ModelLineEdit : public QLineEdit {
public:
    ModelLineEdit(Edit& edit, QWidget* parent) : QLineEdit(parent), FEdit(edit) {
        setContextMenuPolicy(Qt::NoContextMenu);
        setDragEnabled(false);
        setAcceptDrops(false);
    }
    void pull() {
        QSignalBlocker block(this);
        const QString text = q(FEdit.Text());
        if (QLineEdit::text() != text) setText(text);
        // Only a caret or selection that moved is set again (each set repaints).
        if (FEdit.SelLength() > 0) {
            if (selectionStart() != FEdit.SelStart() || selectedText().size() != FEdit.SelLength())
                setSelection(FEdit.SelStart(), FEdit.SelLength());
        } else if (hasSelectedText() || cursorPosition() != FEdit.SelStart()) {
            setCursorPosition(FEdit.SelStart());
        }
    }
    void push() {
        if (hasSelectedText()) FEdit.setSelection(selectionStart(), static_cast<int>(selectedText().size()));
        else FEdit.setSelection(cursorPosition(), 0);
    }
    Edit* edit() const { return alive ? &FEdit : nullptr; }
    bool alive = true;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!alive) return;
        if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        push();
        if (event->matches(QKeySequence::Paste)) {
            QString text = QApplication::clipboard()->text();
            text.remove('\r');
            text.remove('\n');
            FEdit.type(text.toStdString());
            if (alive) pull();
            return;
        }
        if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
            return;
        const int key = event->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End) {
            QLineEdit::keyPressEvent(event);
            push();
            return;
        }
        const int vk = toVirtualKey(key);
        const QString text = event->text();
        if (vk != 0 && vk != keys::Space && vk != keys::Tab) {
            FEdit.pressKey(vk, shiftOf(event->modifiers()));
            if (alive) pull();
            return;
        }
        if (!text.isEmpty() && text[0].isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            FEdit.type(text.toStdString());
            if (alive) pull();
            return;
        }
        event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        if (alive) push();
    }

private:
    Edit& FEdit;
};

} // namespace platform::qt
