#pragma once
// The look of every window: small dialog text and compact, fixed metrics, so that a
// form's controls take the room its client size was designed for (the numbers a page
// author can count on are listed at the top of QtView.cpp).

#include <QProxyStyle>

namespace platform::qt {

namespace metrics {
inline constexpr int FontPixels = 11;       // character height of the dialog font
inline constexpr int EditHeight = 21;       // edits, IP and mask edits, combo boxes
inline constexpr int CheckBoxHeight = 17;   // check boxes and radio buttons
inline constexpr int ButtonHeight = 23;
inline constexpr int LedSize = 13;
inline constexpr int ProgressHeight = 17;
inline constexpr int StatusBarHeight = 19;
inline constexpr int Spacing = 4;           // between the controls of a row, column or grid
inline constexpr int Margin = 4;            // inside group boxes and tab pages
inline constexpr int GroupFrame = 2;        // a group box's frame at its sides and bottom
} // namespace metrics

// Fusion with compact layout metrics, a classic etched group box frame and plain tab
// pages (neither tinted, so controls that fill their own background blend in).
class CompactStyle : public QProxyStyle {
public:
    CompactStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

// Installs the style and the dialog font on the running QApplication (once).
void installCompactLook();

} // namespace platform::qt
