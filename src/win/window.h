// Windows and window classes.
//
// A class names a window procedure, a style, a cursor, a background and
// the number of extra bytes each of its windows carries (the window words).
// A window is made from a class; top-level windows lie on the virtual
// screen in z-order, each drawing into an image of its own that the
// presenter composes onto the screen.  Child windows draw into their
// top-level window's image.
//
// Window procedures are called directly for sent messages and from
// dispatch_message for posted ones; def_window_proc does what a procedure
// leaves to the system.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/colour.h"
#include "win/device_context.h"
#include "win/geometry.h"
#include "win/message.h"

namespace kor::win {

using WndProc = std::function<LResult(Hwnd, unsigned, WParam, LParam)>;

// Class styles.
inline constexpr unsigned kCsDblClks = 0x0008;
inline constexpr unsigned kCsOwnDc = 0x0020;
inline constexpr unsigned kCsClassDc = 0x0040;

// Window styles.
inline constexpr unsigned kWsOverlapped = 0x00000000;
inline constexpr unsigned kWsPopup = 0x80000000;
inline constexpr unsigned kWsChild = 0x40000000;
inline constexpr unsigned kWsMinimize = 0x20000000;
inline constexpr unsigned kWsVisible = 0x10000000;
inline constexpr unsigned kWsClipSiblings = 0x04000000;
inline constexpr unsigned kWsClipChildren = 0x02000000;
inline constexpr unsigned kWsCaption = 0x00C00000;  // border and title bar
inline constexpr unsigned kWsBorder = 0x00800000;
inline constexpr unsigned kWsDlgFrame = 0x00400000;
inline constexpr unsigned kWsVScroll = 0x00200000;
inline constexpr unsigned kWsHScroll = 0x00100000;
inline constexpr unsigned kWsSysMenu = 0x00080000;
inline constexpr unsigned kWsThickFrame = 0x00040000;
inline constexpr unsigned kWsMinimizeBox = 0x00020000;
inline constexpr unsigned kWsMaximizeBox = 0x00010000;

struct WindowClass {
  std::string name;
  unsigned style = 0;
  WndProc procedure;
  int extra_bytes = 0;
  int cursor = 0;                    // a cursor of cursor.h, 0 none
  std::optional<Colour> background;  // none: the window paints its own
};

// False when a class of that name is registered already or the class has
// no procedure.
bool register_class(const WindowClass& c);
bool unregister_class(const std::string& name);
const WindowClass* find_class(const std::string& name);
// The cursor of the window's class (SetClassWord with GCW_HCURSOR): every
// window of the class shows it from then on.  Returns the one before, 0 for
// no window.
int set_class_cursor(Hwnd hwnd, int cursor);

struct CreateParams {
  std::string class_name;
  std::string caption;
  unsigned style = kWsOverlapped;
  Rect rect;        // screen pixels for top-level windows, parent client pixels for children
  Hwnd parent = 0;  // the parent of a child, the owner of a top-level window
};

// Makes the window and sends WM_CREATE; 0 when the class is unknown or the
// procedure answers WM_CREATE with -1.
Hwnd create_window(const CreateParams& p);
// Sends WM_DESTROY to the window and its children, then forgets them.
bool destroy_window(Hwnd hwnd);
bool is_window(Hwnd hwnd);
// The application's main window, as its maker names it; 0 before it is made
// and once it is destroyed.
void set_main_window(Hwnd hwnd);
Hwnd get_main_window();

LResult send_message(Hwnd hwnd, unsigned message, WParam wparam = 0, LParam lparam = 0);
LResult def_window_proc(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam);
LResult dispatch_message(const Msg& m);

// Window words: extra bytes of the class, by byte offset.  Out of range:
// 0, and nothing stored.
int get_window_word(Hwnd hwnd, int offset);
int set_window_word(Hwnd hwnd, int offset, int value);
long get_window_long(Hwnd hwnd, int offset);
long set_window_long(Hwnd hwnd, int offset, long value);
// A pointer kept with the window (the record a word would point at).
void* get_window_data(Hwnd hwnd, int index);
void set_window_data(Hwnd hwnd, int index, void* data);

bool set_window_text(Hwnd hwnd, const std::string& text);
std::string get_window_text(Hwnd hwnd);
unsigned get_window_style(Hwnd hwnd);
Hwnd get_parent(Hwnd hwnd);
std::string get_class_name(Hwnd hwnd);

// The window in screen pixels; the client area in its own pixels (0, 0 at
// the top left); the client area's top left in screen pixels.
Rect get_window_rect(Hwnd hwnd);
Rect get_client_rect(Hwnd hwnd);
Point client_to_screen(Hwnd hwnd, Point p);
Point screen_to_client(Hwnd hwnd, Point p);
// The frame around a client area for a style (left, top, right, bottom
// thickness).
Rect non_client_insets(unsigned style);

// Moves and sizes; sends WM_MOVE and WM_SIZE (restored) when they changed.
bool move_window(Hwnd hwnd, const Rect& rect, bool repaint = true);
bool show_window(Hwnd hwnd, bool show);
bool is_window_visible(Hwnd hwnd);
bool is_iconic(Hwnd hwnd);

// The top-level window whose visible area holds a screen point (the top
// of the z-order first), or its child under the point; 0 for none.
Hwnd window_from_point(Point screen);

// Focus and activation.
Hwnd set_focus(Hwnd hwnd);
Hwnd get_focus();
Hwnd set_active_window(Hwnd hwnd);
Hwnd get_active_window();
// Captures the mouse for a window; 0 releases.
Hwnd set_capture(Hwnd hwnd);
Hwnd get_capture();

// Painting.  An invalid area gathers until WM_PAINT is handled; the queue
// makes WM_PAINT when nothing is posted.
void invalidate_rect(Hwnd hwnd, const Rect* rect, bool erase);
void validate_rect(Hwnd hwnd, const Rect* rect);
bool update_window(Hwnd hwnd);
// A top-level window or a descendant with something to paint, or 0.
Hwnd window_needing_paint();

struct PaintStruct {
  Rect paint;  // client pixels
  bool erase = false;
};
// A context on the window's client area, clipped to the invalid area when
// painting; begin_paint validates it and erases the background when asked.
DeviceContext begin_paint(Hwnd hwnd, PaintStruct& ps);
void end_paint(Hwnd hwnd, const PaintStruct& ps);
DeviceContext get_dc(Hwnd hwnd);

// Composes every visible top-level window, bottom first, and the caret onto
// the screen; returns the part of the screen that changed.
Rect compose_screen(Surface& screen);
// The same, returning the changed parts one by one (none overlaps another).
std::vector<Rect> compose_screen_parts(Surface& screen);
// The virtual screen, made at its set size on first use.
Surface& virtual_screen();

// Every window and class forgotten (tests and a new run).
void reset_window_system();

}  // namespace kor::win
