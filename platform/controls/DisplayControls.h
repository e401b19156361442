#pragma once
// The controls that show state: text, lamps, log text, progress, time, status panels,
// pictures. Part of the standard controls (StdControls.h).

#include "platform/controls/Control.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Jpeg.h"

#include <cstdint>

#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------------
// Text display
class Label : public Control {
public:
    Label(Container& parent, std::string caption = {});
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);
    Alignment TextAlignment() const { return FAlignment; }
    void setAlignment(Alignment alignment);
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool wrap);
    // On (the default), the label is as wide as its caption; off, it keeps its Width and
    // a caption too long for it is shortened in the middle ("C:/fw/...5.hex").
    bool AutoSize() const { return FAutoSize; }
    void setAutoSize(bool autoSize);
    // The caption as shown: "&&" becomes "&", a single '&' (accelerator marker) is dropped.
    std::string displayCaption() const;

    Event<Control&> OnClick;
    void click();   // operator

private:
    std::string FCaption;
    Alignment FAlignment = Alignment::Left;
    bool FWordWrap = false;
    bool FAutoSize = true;
};

// An on/off lamp.
class Led : public Control {
public:
    explicit Led(Container& parent, Color onColor = clLime, Color offColor = 0x004000);
    bool Active() const { return FActive; }
    void setActive(bool active);
    Color OnColor() const { return FOnColor; }
    void setOnColor(Color color);
    Color OffColor() const { return FOffColor; }
    void setOffColor(Color color);
    const std::string& Caption() const { return FCaption; }
    void setCaption(std::string caption);

private:
    bool FActive = false;
    Color FOnColor;
    Color FOffColor;
    std::string FCaption;
};

// Multi-line text; the log windows append lines and rewrite the last one.
class Memo : public Control {
public:
    explicit Memo(Container& parent);
    const std::vector<std::string>& Lines() const { return FLines; }
    void setLines(std::vector<std::string> lines);
    int LineCount() const { return static_cast<int>(FLines.size()); }
    void addLine(std::string line);
    // Replaces the last line (adds one when empty).
    void replaceLastLine(std::string line);
    void setLine(int index, std::string line);   // ignored out of range
    void clear();
    std::string Text() const;                    // lines joined with '\n'
    void setText(const std::string& text);       // split at '\n'
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool readOnly);
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool wrap);
    // Lines beyond this are dropped from the top (0 = no limit).
    int MaxLines() const { return FMaxLines; }
    void setMaxLines(int maxLines);

    Event<Control&> OnChange;
    // Operator: the whole text as edited (not read-only memos only).
    void edit(const std::string& text);
    // Bumped by every change; resetCount() only by changes other than appending a
    // line or replacing the last one, so the view can follow a log incrementally.
    std::uint64_t revision() const { return FRevision; }
    std::uint64_t resetCount() const { return FResetCount; }

private:
    void trim();
    std::vector<std::string> FLines;
    bool FReadOnly = false;
    bool FWordWrap = true;
    int FMaxLines = 0;
    std::uint64_t FRevision = 0;
    std::uint64_t FResetCount = 0;
};

// ---------------------------------------------------------------------------------
// Progress and time
class ProgressBar : public Control {
public:
    explicit ProgressBar(Container& parent);
    int Min() const { return FMin; }
    void setMin(int v);
    int Max() const { return FMax; }
    void setMax(int v);
    int Position() const { return FPosition; }
    void setPosition(int v);                     // limited to Min..Max
    bool ShowPercentage() const { return FShowPercentage; }
    void setShowPercentage(bool show);
    // (Position - Min) * 100 / (Max - Min), integer; 0 when Max <= Min.
    int Percent() const;
    // What the bar shows: "37%" (or "" when percentages are off).
    std::string Text() const;
    void stepBy(int delta) { setPosition(FPosition + delta); }

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    bool FShowPercentage = true;
};

// Stopwatch display: counts loop time while started.
class Stopwatch : public Control {
public:
    explicit Stopwatch(Container& parent);
    void reset();          // zero; keeps running if it was
    void start();
    void stop();
    bool Running() const { return FRunning; }
    Millis Elapsed() const;          // ms
    // Shown time "hh:mm:ss".
    std::string Text() const;

private:
    Millis FAccumulated = 0;
    Millis FStartedAt = 0;
    bool FRunning = false;
};

struct StatusPanel {
    std::string Text;
    int Width = 50;           // pixels; the last panel takes the rest
    Alignment TextAlignment = Alignment::Left;
};

class StatusBar : public Control {
public:
    explicit StatusBar(Container& parent);
    const std::vector<StatusPanel>& Panels() const { return FPanels; }
    void setPanels(std::vector<StatusPanel> panels);
    void addPanel(std::string text, int width);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    // Empty text for an index out of range; setting one out of range is ignored.
    std::string PanelText(int index) const;
    void setPanelText(int index, std::string text);
    bool RightToLeft() const { return FRightToLeft; }
    void setRightToLeft(bool rtl);
    const std::string& SimpleText() const { return FSimpleText; }   // shown when no panels
    void setSimpleText(std::string text);

private:
    std::vector<StatusPanel> FPanels;
    bool FRightToLeft = false;
    std::string FSimpleText;
};

// ---------------------------------------------------------------------------------
// Picture
class Image : public Control {
public:
    explicit Image(Container& parent);
    const Picture& picture() const { return FPicture; }
    void setPicture(Picture picture);
    // Decodes a JPEG file (a plain file within JpegFileMaxBytes, never a pipe waited on);
    // on failure the picture is cleared and false returned.
    bool loadFromFile(const std::string& path, std::string* error = nullptr);
    bool loadFromMemory(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    bool Stretch() const { return FStretch; }
    void setStretch(bool stretch);
    bool Center() const { return FCenter; }
    void setCenter(bool center);

    Event<Control&> OnClick;
    void click();

private:
    Picture FPicture;
    bool FStretch = false;
    bool FCenter = false;
};

} // namespace platform
