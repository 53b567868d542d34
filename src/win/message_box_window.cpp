// The message box drawn on the virtual screen: a popup window with a
// caption, an icon, the text and a row of buttons, modal until answered.
#include <cmath>
#include <sstream>
#include <vector>

#include "win/message_box.h"
#include "win/message_box_presenter.h"
#include "win/message_queue.h"
#include "win/sdl_presenter.h"
#include "win/system_metrics.h"
#include "win/virtual_keys.h"
#include "win/window.h"

namespace kor::win {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 12;
constexpr Colour kFace{192, 192, 192};
constexpr Colour kShadow{128, 128, 128};
const char* const kClassName = "kvMsgBoxW";

// Lives on the stack of modal_message_box while the window holds a pointer to it. A result of 0
// means not answered yet, which works because the button ids start at 1. button_rects runs
// parallel to buttons, index for index.
struct BoxState {
  std::vector<std::string> lines;
  unsigned style = 0;
  std::vector<int> buttons;
  size_t focus = 0;
  int result = 0;
  Rect text_area, icon_area;
  std::vector<Rect> button_rects;  // client pixels
};

// Accepts both line endings and returns at least one line, so an empty text still takes up one row
// in the layout.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  if (out.empty()) out.emplace_back();
  return out;
}

// Draws the disc row by row: the half width at distance dy from the centre is sqrt(rad² - dy²).
// For the icon square 16 to 48 the centre is 31.5 and the radius 16; row 16 has dy -15.5, half
// width 3, and covers pixels 29 to 35. The first and last pixel of a row keep the edge colour.
void fill_circle(DeviceContext& dc, const Rect& r, Colour fill, Colour edge) {
  const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0, rad = r.width() / 2.0;
  for (int y = r.top; y < r.bottom; ++y) {
    const double dy = y - cy;
    if (std::abs(dy) > rad) continue;
    const int half = static_cast<int>(std::sqrt(rad * rad - dy * dy));
    const int x0 = static_cast<int>(std::lround(cx)) - half, x1 = static_cast<int>(std::lround(cx)) + half;
    dc.fill_rect({x0, y, x1 + 1, y + 1}, Brush{false, edge});
    if (x1 - x0 > 2) dc.fill_rect({x0 + 1, y, x1, y + 1}, Brush{false, fill});
  }
}

// Icon bits other than hand, question and exclamation get the blue disc with "i"; with no icon
// bits nothing is drawn.
void draw_icon(DeviceContext& dc, unsigned style, const Rect& r) {
  const unsigned icon = style & 0xF0;
  if (!icon) return;
  dc.set_background_mode(BackgroundMode::kTransparent);
  const char* mark = "i";
  Colour fill{0, 0, 255}, ink = kWhite;
  if (icon == kMbIconHand) {
    fill = Colour{255, 0, 0};
    mark = "X";
  } else if (icon == kMbIconQuestion) {
    fill = kWhite;
    ink = kBlack;
    mark = "?";
  } else if (icon == kMbIconExclamation) {
    fill = Colour{255, 255, 0};
    ink = kBlack;
    mark = "!";
  }
  fill_circle(dc, r, fill, kBlack);
  dc.set_text_colour(ink);
  // Centres the mark as a character cell of 8 by 16 pixels.
  dc.text_out(r.left + (r.width() - 8) / 2, r.top + (r.height() - 16) / 2, mark);
}

// Repaints the whole client area from the state, so a change of focus needs no more than an
// invalidation.
void paint_box(Hwnd hwnd, BoxState& s) {
  PaintStruct ps;
  DeviceContext dc = begin_paint(hwnd, ps);
  dc.fill_rect(get_client_rect(hwnd), Brush{false, kWhite});
  draw_icon(dc, s.style, s.icon_area);
  dc.set_background_mode(BackgroundMode::kTransparent);
  dc.set_text_colour(kBlack);
  for (size_t i = 0; i < s.lines.size(); ++i)
    dc.text_out(s.text_area.left, s.text_area.top + static_cast<int>(i) * 16, s.lines[i]);
  for (size_t i = 0; i < s.buttons.size(); ++i) {
    const Rect& b = s.button_rects[i];
    dc.fill_rect(b, Brush{false, kFace});
    dc.frame_rect(b, Brush{false, kBlack});
    // The focused button gets a second frame one pixel further in, which makes its border look
    // thicker.
    if (i == s.focus) dc.frame_rect({b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, Brush{false, kBlack});
    dc.fill_rect({b.left + 2, b.bottom - 3, b.right - 2, b.bottom - 2}, Brush{false, kShadow});
    dc.fill_rect({b.right - 3, b.top + 2, b.right - 2, b.bottom - 2}, Brush{false, kShadow});
    const std::string label = answer_name(s.buttons[i]);
    const Size ext = dc.text_extent(label);
    dc.text_out(b.left + (b.width() - ext.cx) / 2, b.top + (b.height() - ext.cy) / 2, label);
  }
  end_paint(hwnd, ps);
}

// The answer for Escape and closing: Cancel if the box has it, else the only button. With several
// buttons and no Cancel it is 0, so a Yes/No box stays open until one of them is chosen.
int cancel_answer(const BoxState& s) {
  for (int b : s.buttons)
    if (b == kIdCancel) return b;
  return s.buttons.size() == 1 ? s.buttons.front() : 0;
}

// Records the answer in the state and leaves the window standing; the loop in modal_message_box
// sees the result and destroys it.
LResult box_procedure(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam) {
  auto* s = static_cast<BoxState*>(get_window_data(hwnd, 0));
  // No state is attached while the window is being created or destroyed, so those messages take
  // the default path.
  if (!s) return def_window_proc(hwnd, message, wparam, lparam);
  switch (message) {
    case kWmPaint: paint_box(hwnd, *s); return 0;
    case kWmLButtonDown: {
      const Point p{low_word(lparam), high_word(lparam)};
      // The press itself answers; there is no wait for the button to come up. A press outside the
      // buttons changes nothing.
      for (size_t i = 0; i < s->button_rects.size(); ++i)
        if (s->button_rects[i].contains(p)) s->result = s->buttons[i];
      return 0;
    }
    case kWmKeyDown:
      if (wparam == vk::kTab || wparam == vk::kRight || wparam == vk::kDown) {
        const bool back = wparam == vk::kTab && (get_key_state(vk::kShift) & 0x8000);
        // Stepping back adds size - 1 before the modulo, because the index is unsigned and must
        // not go below 0: with three buttons, focus 0 goes to (0 + 2) % 3 = 2.
        s->focus = (s->focus + (back ? s->buttons.size() - 1 : 1)) % s->buttons.size();
        invalidate_rect(hwnd, nullptr, false);
      } else if (wparam == vk::kLeft || wparam == vk::kUp) {
        s->focus = (s->focus + s->buttons.size() - 1) % s->buttons.size();
        invalidate_rect(hwnd, nullptr, false);
      }
      return 0;
    case kWmChar:
      // Enter and space arrive as characters and choose the focused button; 27 is Escape.
      if (wparam == 13 || wparam == ' ') s->result = s->buttons[s->focus];
      if (wparam == 27) s->result = cancel_answer(*s);
      return 0;
    case kWmSysCommand:
      if ((wparam & 0xFFF0) == kScClose) s->result = cancel_answer(*s);
      return 0;
    case kWmClose: s->result = cancel_answer(*s); return 0;
    default: return def_window_proc(hwnd, message, wparam, lparam);
  }
}

bool is_input(unsigned m) {
  return (m >= kWmKeyDown && m <= kWmSysChar) || (m >= kWmMouseMove && m <= kWmMButtonDblClk);
}

}  // namespace

// Lays the box out, creates the window and runs its own message loop until there is an answer. It
// returns the default button when the window cannot be created, a quit message arrives or input
// runs out.
int modal_message_box(const std::string& text, const std::string& caption, unsigned style) {
  // The class is registered at the first box and found again by later ones.
  if (!find_class(kClassName)) {
    WindowClass c;
    c.name = kClassName;
    c.procedure = box_procedure;
    c.background = kWhite;
    c.cursor = 1;
    register_class(c);
  }
  BoxState s;
  s.lines = split_lines(text);
  s.style = style;
  s.buttons = message_box_buttons(style);
  const int def = default_button(style);
  for (size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i] == def) s.focus = i;
  int text_width = 0;
  // Text is measured as 8 pixels per byte and 16 per line, before there is a device context to
  // ask.
  for (const std::string& l : s.lines) text_width = std::max(text_width, static_cast<int>(l.size()) * 8);
  const bool icon = (style & 0xF0) != 0;
  const int text_left = kMargin + (icon ? kIconSize + kMargin : 0);
  const int text_height = static_cast<int>(s.lines.size()) * 16;
  const int body = std::max(text_height, icon ? kIconSize : 0);
  const int buttons_width = static_cast<int>(s.buttons.size()) * kButtonWidth +
                            (static_cast<int>(s.buttons.size()) - 1) * kButtonGap;
  // The widest of text, button row and caption decides. "Hi" with one OK button, no icon and a
  // one-letter caption needs 48, 104 and 48, so the client area is 104 wide and 88 high.
  const int client_w = std::max({text_left + text_width + kMargin, buttons_width + 2 * kMargin,
                                 static_cast<int>(caption.size()) * 8 + 40});
  const int client_h = kMargin + body + kMargin + kButtonHeight + kMargin;
  s.icon_area = {kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
  // Text lower than the icon is centred beside it: one 16-pixel line in a 32-pixel body starts 8
  // pixels down.
  s.text_area = {text_left, kMargin + (body - text_height) / 2, text_left + text_width, kMargin + body};
  int bx = (client_w - buttons_width) / 2;
  const int by = kMargin + body + kMargin;
  for (size_t i = 0; i < s.buttons.size(); ++i, bx += kButtonWidth + kButtonGap)
    s.button_rects.push_back({bx, by, bx + kButtonWidth, by + kButtonHeight});

  const unsigned wstyle = kWsPopup | kWsCaption | kWsDlgFrame | kWsSysMenu | kWsVisible;
  const Rect in = non_client_insets(wstyle);
  const int w = client_w + in.left + in.right, h = client_h + in.top + in.bottom;
  const int sw = get_system_metrics(kSmCxScreen), sh = get_system_metrics(kSmCyScreen);
  CreateParams p;
  p.class_name = kClassName;
  p.caption = caption;
  p.style = wstyle;
  // Centred on the screen; a box larger than the screen starts at 0 so that its top left corner
  // stays visible.
  p.rect = {std::max(0, (sw - w) / 2), std::max(0, (sh - h) / 2), 0, 0};
  p.rect.right = p.rect.left + w;
  p.rect.bottom = p.rect.top + h;
  // Taken before the box exists, since activating it changes both.
  const Hwnd previous_active = get_active_window(), previous_focus = get_focus();
  const Hwnd box = create_window(p);
  if (!box) return def;
  // Attached only now, so the box is invalidated afterwards to be painted with its contents.
  set_window_data(box, 0, &s);
  invalidate_rect(box, nullptr, true);
  set_active_window(box);
  set_focus(box);
  Msg m;
  while (!s.result) {
    if (!get_message(m)) {
      // get_message has already taken the quit message; posting it again with the same exit code
      // lets the outer loop end too.
      post_quit_message(static_cast<int>(m.wparam));
      break;
    }
    if (m.message == kWmNull && m.hwnd == 0) break;      // no more input can come
    // Input for other windows is dropped, not postponed, while their paint, timer and other posted
    // messages are still dispatched.
    if (is_input(m.message) && m.hwnd != box) continue;  // the box is modal
    if (m.message == kWmSysCommand && m.hwnd != box) continue;
    dispatch_message(m);
  }
  // Detached before the window goes, so that messages sent during destruction do not reach the
  // state.
  set_window_data(box, 0, nullptr);
  destroy_window(box);
  // Messages dispatched meanwhile may have destroyed either window, so both are checked.
  if (is_window(previous_active)) set_active_window(previous_active);
  if (is_window(previous_focus)) set_focus(previous_focus);
  return s.result ? s.result : def;
}

}  // namespace kor::win
