// Builds a window of the layout out of the platform's own controls, and finds
// a control again from any of its handles. Both windows of the program are
// built here, so that a setting of a kind of control is written once.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "ui/layout/control_rules.h"
#include "ui/layout/layout.h"

namespace pelnor::win32 {

// Control ids start here, above IDOK and IDCANCEL, which the system's dialog
// code gives a meaning of their own; each control's id is this plus its place
// in the layout.
inline constexpr int FirstControlId = 100;

struct BuiltWindow {
    const layout::WindowSpec* spec = nullptr;
    HWND window = nullptr;
    // The controls in the layout's order.
    std::vector<HWND> controls;

    HWND Control(std::string_view name) const;
    // The index of the control that is or holds hwnd (an address box holds
    // its fields), or -1.
    int IndexHolding(HWND hwnd) const;
};

// The main window and, while it is open, the About window.
void AddBuiltWindow(BuiltWindow& window);
void RemoveBuiltWindow(BuiltWindow& window);
// The built window that is or holds hwnd, or null.
BuiltWindow* BuiltWindowHolding(HWND hwnd);

// The layout is drawn at 96 dpi; the program is aware of the system's dpi
// (its manifest) and scales every place, size and font by dpi / 96.
int ScreenDpi();
int Scaled(int pixels);
// Both edges scaled, so that controls that meet at 96 dpi still meet.
RECT ScaledPlace(const layout::Place& place);

// The widest that a tooltip of several lines grows, at 96 dpi: tooltips
// break lines at '\n' only when they have a width to wrap at.
inline constexpr int TipWidth = 360;

// The layout's font at the screen's dpi. The empty face is the default GUI
// font of a Chinese Windows (SimSun, 9 pt) on every Windows, so that the
// window looks alike whatever the system's language.
HFONT FontOf(const layout::Font& font);

// The picture of an icon resource whose size is nearest to size pixels, at
// its own size: a drawn picture, not a stretched one.
HICON LoadPicture(int id, int size);
// The width and height of an icon's picture.
SIZE PictureSize(HICON icon);

// Registers the window class unless a class of that name exists: redraw on
// size changes, double clicks, arrow cursor, no background brush, the
// program icon.
void RegisterWindowClass(const layout::WindowSpec& spec, WNDPROC procedure);

// Creates the top-level window hidden, with the layout's client area, centred
// on the screen by its real outer size, and the creation parameter handed to
// WM_NCCREATE.
HWND CreateTopWindow(const layout::WindowSpec& spec, DWORD style, DWORD exStyle, void* parameter);

// Creates every control of the layout, in its order, each named and with its
// font; fills window.controls.
void CreateControls(BuiltWindow& window);

// Moves the window by the mouse: for a press on its background or on a
// control that lets the press through.
void DragWindow(HWND window);

// Sets the address box's four fields, or clears it when they are blank.
void WriteAddress(HWND box, const AddressFields& fields);

// The fields of an address box, left to right.
std::vector<HWND> FieldsOf(HWND box);

// Fills the client area with the button-face colour.
void PaintBackground(HWND window, HDC dc);

}  // namespace pelnor::win32
