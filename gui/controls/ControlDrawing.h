// What every own-drawn control shares: the notifications a control sends to its own
// widget, its palette, and drawing and measuring of one line of text in a font.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Geometry2D.h"
#include "gui/graphics/images/PixelAccess.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::Graphics {
class IFont;
}

namespace Wexel::GUI::Widgets {

// A control's notification comes back to its own widget as this message: wParam
// the notification code in the high word, lParam the control's handle.
constexpr std::uint32_t kReflectedCommand = 0xBD11;
// The tab strip's notifications: wParam the (signed) code.
constexpr std::uint32_t kReflectedNotify = 0xBC4E;

namespace Notification {
constexpr int ButtonClicked = 0;
constexpr int ButtonDoubleClicked = 5;
constexpr int EditUpdate = 0x0400;
constexpr int SelectionChange = 1;
constexpr int SelectionEndOk = 9;
constexpr int SelectionEndCancel = 10;
constexpr int TabSelectionChanging = -552;
constexpr int TabSelectionChange = -551;
}  // namespace Notification

// Sends the notification through the control's message pipeline now.
void SendCommandNotification(NativeHandle control, int code);
void SendTabNotification(NativeHandle control, int code);
// The notification code of a reflected command.
constexpr int CommandCode(std::uintptr_t wParam) noexcept {
  return static_cast<int>((wParam >> 16) & 0xFFFF);
}

// GetDlgCode answers of the controls.
namespace DialogCode {
constexpr std::intptr_t WantArrows = 0x0001;
constexpr std::intptr_t WantTab = 0x0002;
constexpr std::intptr_t WantAllKeys = 0x0004;
constexpr std::intptr_t HasSetSel = 0x0008;
constexpr std::intptr_t DefPushButton = 0x0010;
constexpr std::intptr_t UndefPushButton = 0x0020;
constexpr std::intptr_t WantChars = 0x0080;
constexpr std::intptr_t Button = 0x2000;
}  // namespace DialogCode

// The controls' fixed palette.
namespace Palette {
constexpr Graphics::CRGBColor Window{255, 255, 255};
constexpr Graphics::CRGBColor WindowText{0, 0, 0};
constexpr Graphics::CRGBColor Face{225, 225, 225};
constexpr Graphics::CRGBColor FaceHover{229, 241, 251};
constexpr Graphics::CRGBColor FacePressed{204, 228, 247};
constexpr Graphics::CRGBColor Border{173, 173, 173};
constexpr Graphics::CRGBColor BorderActive{0, 120, 215};
constexpr Graphics::CRGBColor DisabledFace{204, 204, 204};
constexpr Graphics::CRGBColor DisabledText{131, 131, 131};
constexpr Graphics::CRGBColor Selection{0, 120, 215};
constexpr Graphics::CRGBColor SelectionText{255, 255, 255};
constexpr Graphics::CRGBColor Track{240, 240, 240};
constexpr Graphics::CRGBColor Thumb{192, 192, 192};
constexpr Graphics::CRGBColor TipBackground{255, 255, 225};
}  // namespace Palette

// A size given at scale one in device pixels at the display scale, or at the given
// scale (never below 1 for a positive size).
int ScaledPixels(int units);
int ScaledPixels(int units, double scale);
// The default GUI font at the display scale, or at the given scale: the default font
// itself at scale one, else a copy at the scaled size. A thread keeps the copies of
// the last few scales it asked for; one stays valid while fewer than that many other
// scales are asked for after it.
const Graphics::IFont& GetScaledDefaultFont();
const Graphics::IFont& GetScaledDefaultFont(double scale);

constexpr bool Inside(const Core::C2DRectangle& r, const Core::C2DPoint& p) noexcept {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

void SetColor(cairo_t* cr, const Graphics::CRGBColor& color);
void FillRect(cairo_t* cr, const Core::C2DRectangle& rect, const Graphics::CRGBColor& color);
// A one-pixel frame on the inside of the rectangle.
void FrameRect(cairo_t* cr, const Core::C2DRectangle& rect, const Graphics::CRGBColor& color, int width = 1);
// The dotted focus mark, inset by the given pixels.
void DrawFocusMark(cairo_t* cr, const Core::C2DRectangle& rect, int inset);
// A small filled triangle pointing down (0), up (1), left (2) or right (3).
void DrawArrow(cairo_t* cr, const Core::C2DRectangle& rect, int direction, const Graphics::CRGBColor& color);

// One line of text in a font (null: the default GUI font). Texts that are not valid
// UTF-8 are shown with U+FFFD in place of the bad bytes.
struct TextMetrics {
  double ascent = 0, descent = 0;
};
void SelectControlFont(cairo_t* cr, const Graphics::IFont* font);
TextMetrics GetTextMetrics(const Graphics::IFont* font);
// Advance width of the first length bytes of the text.
double MeasureText(const Graphics::IFont* font, const char* text, std::size_t length);
double MeasureText(const Graphics::IFont* font, const std::string& text);
// The bytes of text this thread has measured: what placing a caret costs, as tests and
// benchmarks read it.
std::uint64_t MeasuredTextBytes() noexcept;
// The baseline that centres a line of the font in a box of the height.
double CenteredBaseline(const Graphics::IFont* font, int top, int height);
// Writes the text with its baseline at (x, y); the font must be selected.
void ShowText(cairo_t* cr, const std::string& text, double x, double y, const Graphics::CRGBColor& color);
// Breaks the text into lines no wider than maxWidth (at spaces where possible, and at
// line feeds), never inside a character.
std::string WrapText(const Graphics::IFont* font, const char* text, double maxWidth);

}  // namespace Wexel::GUI::Widgets
