/*
 * Adjusts the Fusion style that QProxyStyle wraps: layout margins and spacing come from the
 * header's metrics, check and radio indicators are 13 px, and group boxes and tab widget frames
 * are drawn here. subControlRect lays out a group box's frame, caption and contents from the font
 * height, and drawComplexControl paints from those same rectangles, so the two change together.
 * installCompactLook sets this style and the dialog font on the application, each only when not
 * already in place.
 */
#include "platform/qt/CompactStyle.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace platform::qt {

// If Fusion cannot be created the factory returns null, and QProxyStyle then wraps the
// application's default style.
CompactStyle::CompactStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin: return metrics::Margin;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing: return metrics::Spacing;
    case PM_TabBarTabHSpace: return 6;
    case PM_TabBarTabVSpace: return 6;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return 13;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// A group box as the classic desktop draws it: the caption at the top left, an etched
// frame through the middle of the caption line, the contents below the caption.
QRect CompactStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const {
    if (control != CC_GroupBox) return QProxyStyle::subControlRect(control, option, sub, widget);
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    const QRect r = option->rect;
    // With a font 13 px high, the frame starts 6 px below the box's top and the contents start 13
    // + 2 = 15 px down, 2 px in from the sides and bottom.
    const int captionHeight = option->fontMetrics.height();
    switch (sub) {
    case SC_GroupBoxFrame: return r.adjusted(0, captionHeight / 2, 0, 0);
    case SC_GroupBoxLabel:
        // No caption gives an empty rectangle, which is invalid, so drawComplexControl then draws
        // no label.
        if (!box || box->text.isEmpty()) return {};
        return {r.left() + 8, r.top(), option->fontMetrics.horizontalAdvance(box->text), captionHeight};
    case SC_GroupBoxContents:
        return r.adjusted(metrics::GroupFrame, captionHeight + metrics::GroupFrame, -metrics::GroupFrame,
                          -metrics::GroupFrame);
    default: return {};
    }
}

void CompactStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (control != CC_GroupBox) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
    // Sunken, with a 1 px line and no mid line: the etched look.
    qDrawShadeRect(painter, frame, option->palette, true, 1, 0);
    const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
    if (box && label.isValid()) {
        // Filling the caption with the window colour erases the frame line that runs through the
        // caption's middle, so the text sits in a gap of the frame.
        painter->fillRect(label, option->palette.window());
        proxy()->drawItemText(painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                              option->palette, (option->state & State_Enabled) != 0, box->text,
                              QPalette::WindowText);
    }
}

void CompactStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    // Tab pages get the window colour and a plain mid-tone outline; shrinking by 1 px keeps the
    // right and bottom lines inside option->rect.
    if (element == PE_FrameTabWidget) {
        painter->fillRect(option->rect, option->palette.window());
        painter->save();
        painter->setPen(option->palette.color(QPalette::Mid));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    if (element == PE_FrameGroupBox) {
        qDrawShadeRect(painter, option->rect, option->palette, true, 1, 0);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize CompactStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    if (type == CT_GroupBox) return size + QSize(16, 0);   // the caption's indent on both sides
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void installCompactLook() {
    // The dynamic_cast keeps a repeated call from replacing an installed CompactStyle;
    // QApplication takes ownership of the new style.
    if (dynamic_cast<CompactStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new CompactStyle);
    // The condensed face keeps text as narrow as the small dialog text the windows were
    // laid out for; without it fontconfig falls back to the plain face.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(metrics::FontPixels);
    // Comparing first spares a repeated call from setting the same font on every widget again.
    if (QApplication::font() != font) QApplication::setFont(font);
}

} // namespace platform::qt
