// Native window handles, the message numbers that X events become, and the
// style bits that windows keep in their native record.
#pragma once

#include <cstdint>

namespace Wexel::GUI {

// An X window id, or a virtual handle for a child drawn in its window's back
// buffer; 0 is no window.
using NativeHandle = std::uintptr_t;

// Messages of the window pipeline. X events and our own calls are turned into
// these, so handlers see one sequence whatever produced it.
namespace Message {
constexpr std::uint32_t Create = 0x0001;
constexpr std::uint32_t Destroy = 0x0002;
constexpr std::uint32_t Move = 0x0003;
constexpr std::uint32_t Size = 0x0005;
constexpr std::uint32_t SetFocus = 0x0007;
constexpr std::uint32_t KillFocus = 0x0008;
constexpr std::uint32_t Enable = 0x000A;
constexpr std::uint32_t Paint = 0x000F;
constexpr std::uint32_t Close = 0x0010;
constexpr std::uint32_t ShowWindow = 0x0018;
constexpr std::uint32_t NcDestroy = 0x0082;
constexpr std::uint32_t NcHitTest = 0x0084;
constexpr std::uint32_t GetDlgCode = 0x0087;
constexpr std::uint32_t KeyDown = 0x0100;
constexpr std::uint32_t KeyUp = 0x0101;
constexpr std::uint32_t Char = 0x0102;
constexpr std::uint32_t SysKeyDown = 0x0104;
constexpr std::uint32_t SysKeyUp = 0x0105;
constexpr std::uint32_t SysCommand = 0x0112;
constexpr std::uint32_t Timer = 0x0113;
constexpr std::uint32_t MouseMove = 0x0200;
constexpr std::uint32_t LButtonDown = 0x0201;
constexpr std::uint32_t LButtonUp = 0x0202;
constexpr std::uint32_t RButtonDown = 0x0204;
constexpr std::uint32_t RButtonUp = 0x0205;
constexpr std::uint32_t MButtonDown = 0x0207;
constexpr std::uint32_t MButtonUp = 0x0208;
constexpr std::uint32_t MouseWheel = 0x020A;
constexpr std::uint32_t XButtonDown = 0x020B;
constexpr std::uint32_t XButtonUp = 0x020C;
// To the window losing the mouse capture; lParam: the window that has it now (0: none).
constexpr std::uint32_t CaptureChanged = 0x0215;
constexpr std::uint32_t MouseHover = 0x02A1;
constexpr std::uint32_t MouseLeave = 0x02A3;
constexpr std::uint32_t HotKey = 0x0312;
constexpr std::uint32_t PrintClient = 0x0318;
constexpr std::uint32_t Invoke = 0x8001;
// wParam: a cairo_t in the window's client coordinates, clipped to an area about to be painted;
// lParam: the clip's extents (a Core::C2DRectangle*). The window takes out of the clip what its
// PrintClient covers with opaque pixels.
constexpr std::uint32_t ExcludeOpaqueArea = 0x8002;
}  // namespace Message

// SysCommand parameter of the close box.
constexpr std::uintptr_t kSysCommandClose = 0xF060;
// GetDlgCode answer of a window that wants every key.
constexpr std::intptr_t kWantAllKeys = 4;

// Style bits kept in a window's native record.
namespace Style {
constexpr std::uint32_t Popup = 0x80000000u;
constexpr std::uint32_t Child = 0x40000000u;
constexpr std::uint32_t Visible = 0x10000000u;
constexpr std::uint32_t Disabled = 0x08000000u;
constexpr std::uint32_t ClipChildren = 0x02000000u;
constexpr std::uint32_t Caption = 0x00C00000u;
constexpr std::uint32_t Border = 0x00800000u;
constexpr std::uint32_t SysMenu = 0x00080000u;
constexpr std::uint32_t ThickFrame = 0x00040000u;
constexpr std::uint32_t MinimizeBox = 0x00020000u;
constexpr std::uint32_t MaximizeBox = 0x00010000u;
constexpr std::uint32_t TabStop = 0x00010000u;
// Caption, system menu, sizing border, minimize and maximize boxes, clip children.
constexpr std::uint32_t Frame = 0x02CF0000u;
}  // namespace Style

namespace ExStyle {
constexpr std::uint32_t TopMost = 0x00000008u;
constexpr std::uint32_t ToolWindow = 0x00000080u;
constexpr std::uint32_t Layered = 0x00080000u;
}  // namespace ExStyle

// Class bookkeeping: the variant without a close command.
constexpr std::uint32_t kClassNoClose = 0x0200;

}  // namespace Wexel::GUI
