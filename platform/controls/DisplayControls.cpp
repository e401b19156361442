/*
 * Implements the display controls' setters and operator actions. Each setter stores its value and
 * calls changed(); some return early when the value is unchanged, which skips that call. Operator
 * methods (click, edit) check canOperate() before raising their event, while setters never raise
 * events. Memo keeps two counters: revision for every change, and resetCount for changes that an
 * append-only view cannot follow. Stopwatch takes its time from the owning form's event loop, so
 * tests can drive it with virtual time.
 */
#include "platform/controls/DisplayControls.h"

#include "platform/controls/Captions.h"
#include "platform/controls/Form.h"

#include <algorithm>
#include <cstdio>

namespace platform {

// --- Label -----------------------------------------------------------------------
Label::Label(Container& parent, std::string caption) : Control(parent), FCaption(std::move(caption)) {}

// An identical caption returns before changed(), so the view is not notified for nothing.
void Label::setCaption(std::string caption) {
    if (FCaption == caption) return;
    FCaption = std::move(caption);
    changed();
}

void Label::setAlignment(Alignment alignment) {
    FAlignment = alignment;
    changed();
}

void Label::setWordWrap(bool wrap) {
    FWordWrap = wrap;
    changed();
}

void Label::setAutoSize(bool autoSize) {
    FAutoSize = autoSize;
    changed();
}

std::string Label::displayCaption() const { return stripAccelerators(FCaption); }

// A disabled or hidden control, or one inside such a container, ignores the click and raises no
// OnClick.
void Label::click() {
    if (!canOperate()) return;
    OnClick(*this);
}

// --- Led -------------------------------------------------------------------------
Led::Led(Container& parent, Color onColor, Color offColor)
    : Control(parent), FOnColor(onColor), FOffColor(offColor) {}

void Led::setActive(bool active) {
    if (FActive == active) return;
    FActive = active;
    changed();
}

void Led::setOnColor(Color color) {
    FOnColor = color;
    changed();
}

void Led::setOffColor(Color color) {
    FOffColor = color;
    changed();
}

void Led::setCaption(std::string caption) {
    FCaption = std::move(caption);
    changed();
}

// --- Memo ------------------------------------------------------------------------
Memo::Memo(Container& parent) : Control(parent, true) {}

// Drops the oldest lines so at most FMaxLines remain: 12 lines with a limit of 10 erase the first
// 2. Because the top of the text changed, this counts as a reset.
void Memo::trim() {
    if (FMaxLines > 0 && static_cast<int>(FLines.size()) > FMaxLines) {
        FLines.erase(FLines.begin(), FLines.begin() + (static_cast<int>(FLines.size()) - FMaxLines));
        ++FResetCount;
    }
}

// Replacing every line bumps both counters, because the view must rebuild the whole text.
void Memo::setLines(std::vector<std::string> lines) {
    FLines = std::move(lines);
    trim();
    ++FRevision;
    ++FResetCount;
    changed();
}

// Appending bumps only revision, unless trim dropped lines from the top.
void Memo::addLine(std::string line) {
    FLines.push_back(std::move(line));
    trim();
    ++FRevision;
    changed();
}

// Counts only as a revision, so a log can rewrite its progress line without a full rebuild.
void Memo::replaceLastLine(std::string line) {
    if (FLines.empty()) FLines.push_back(std::move(line));
    else FLines.back() = std::move(line);
    ++FRevision;
    changed();
}

// Any line other than an append counts as a reset. An index out of range returns before changed().
void Memo::setLine(int index, std::string line) {
    if (index < 0 || index >= static_cast<int>(FLines.size())) return;
    FLines[static_cast<std::size_t>(index)] = std::move(line);
    ++FRevision;
    ++FResetCount;
    changed();
}

void Memo::clear() { setLines({}); }

std::string Memo::Text() const {
    std::string out;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        if (i) out += '\n';
        out += FLines[i];
    }
    return out;
}

void Memo::setText(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The "<=" makes a trailing '\n' yield a final empty line: "a\nb\n" gives "a", "b", "". A '\r'
    // before each '\n' is dropped, so CRLF text splits the same way.
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // Without this step, empty text would become one empty line instead of none.
    if (text.empty()) lines.clear();
    setLines(std::move(lines));
}

void Memo::setReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    changed();
}

void Memo::setWordWrap(bool wrap) {
    FWordWrap = wrap;
    changed();
}

void Memo::setMaxLines(int maxLines) {
    // A negative limit is stored as 0 (no limit), and a lower limit trims the text at once.
    FMaxLines = std::max(0, maxLines);
    trim();
    changed();
}

void Memo::edit(const std::string& text) {
    // Read-only memos ignore edits; OnChange runs only after the new text is in place.
    if (!canOperate() || FReadOnly) return;
    setText(text);
    OnChange(*this);
}

// --- ProgressBar -----------------------------------------------------------------
ProgressBar::ProgressBar(Container& parent) : Control(parent) {}

void ProgressBar::setMin(int v) {
    FMin = v;
    // Raising Min pulls Position up (Position 5 with setMin(10) gives 10), but Position is never
    // lowered here.
    FPosition = std::max(FPosition, FMin);
    changed();
}

void ProgressBar::setMax(int v) {
    FMax = v;
    // While Max is below Min, Position is left as it is.
    if (FMax >= FMin) FPosition = std::min(FPosition, FMax);
    changed();
}

void ProgressBar::setPosition(int v) {
    // With 0..100, setPosition(150) stores 100. An inverted range pins the bar at Min.
    int p = FMax >= FMin ? std::clamp(v, FMin, FMax) : FMin;
    if (p == FPosition) return;
    FPosition = p;
    changed();
}

void ProgressBar::setShowPercentage(bool show) {
    FShowPercentage = show;
    changed();
}

int ProgressBar::Percent() const {
    if (FMax <= FMin) return 0;
    // Uses 64-bit arithmetic so wide ranges cannot overflow: Min 0, Max 200, Position 75 gives
    // 7500 / 200 = 37.
    return static_cast<int>((static_cast<long long>(FPosition) - FMin) * 100 / (static_cast<long long>(FMax) - FMin));
}

std::string ProgressBar::Text() const { return FShowPercentage ? std::to_string(Percent()) + "%" : std::string{}; }

// --- Stopwatch -------------------------------------------------------------------
Stopwatch::Stopwatch(Container& parent) : Control(parent) {}

Millis Stopwatch::Elapsed() const {
    Millis e = FAccumulated;
    // While running, the time since the last start is added, read from the loop's clock.
    if (FRunning) e += form().loop().now() - FStartedAt;
    return e;
}

void Stopwatch::reset() {
    FAccumulated = 0;
    // A running stopwatch restarts its reference point, so it counts on from zero.
    if (FRunning) FStartedAt = form().loop().now();
    changed();
}

void Stopwatch::start() {
    if (FRunning) return;
    FRunning = true;
    FStartedAt = form().loop().now();
    changed();
}

void Stopwatch::stop() {
    if (!FRunning) return;
    // Banks the running span so a later start() continues from this total.
    FAccumulated += form().loop().now() - FStartedAt;
    FRunning = false;
    changed();
}

std::string Stopwatch::Text() const {
    // 3725000 ms is 3725 s, which shows as "01:02:05"; hours do not wrap at 24.
    long long s = Elapsed() / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return buf;
}

// --- StatusBar -------------------------------------------------------------------
StatusBar::StatusBar(Container& parent) : Control(parent) {}

void StatusBar::setPanels(std::vector<StatusPanel> panels) {
    FPanels = std::move(panels);
    changed();
}

void StatusBar::addPanel(std::string text, int width) {
    FPanels.push_back({std::move(text), width, Alignment::Left});
    changed();
}

std::string StatusBar::PanelText(int index) const {
    // An index out of range gives an empty string rather than failing.
    if (index < 0 || index >= static_cast<int>(FPanels.size())) return {};
    return FPanels[static_cast<std::size_t>(index)].Text;
}

void StatusBar::setPanelText(int index, std::string text) {
    if (index < 0 || index >= static_cast<int>(FPanels.size())) return;
    FPanels[static_cast<std::size_t>(index)].Text = std::move(text);
    changed();
}

void StatusBar::setRightToLeft(bool rtl) {
    FRightToLeft = rtl;
    changed();
}

void StatusBar::setSimpleText(std::string text) {
    FSimpleText = std::move(text);
    changed();
}

// --- Image -----------------------------------------------------------------------
Image::Image(Container& parent) : Control(parent) {}

void Image::setPicture(Picture picture) {
    FPicture = std::move(picture);
    changed();
}

bool Image::loadFromFile(const std::string& path, std::string* error) {
    Picture p;
    // The picture is replaced even when decoding fails, so the previous image is not kept.
    bool ok = loadJpegFile(path, p, error);
    setPicture(std::move(p));
    return ok;
}

bool Image::loadFromMemory(const std::uint8_t* data, std::size_t size, std::string* error) {
    Picture p;
    bool ok = decodeJpeg(data, size, p, error);
    setPicture(std::move(p));
    return ok;
}

void Image::setStretch(bool stretch) {
    FStretch = stretch;
    changed();
}

void Image::setCenter(bool center) {
    FCenter = center;
    changed();
}

void Image::click() {
    if (!canOperate()) return;
    OnClick(*this);
}

} // namespace platform
