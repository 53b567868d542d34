// The progress dialog: one popup at a time, painted from its state.
#include "win/progress_dialog.h"

#include <algorithm>
#include <cstdio>

#include "win/font_slots.h"
#include "win/message_queue.h"
#include "win/presenter.h"
#include "win/system_metrics.h"
#include "win/window.h"

namespace kor::win {

namespace {

// Holds the state of at most one popup in g_dialog and paints the window from it. progress_dialog
// chooses by its arguments: close the dialog, open a new one through open_dialog, or store a new
// value and repaint. Repainting goes through show_now, during which PROGRESSDIALOG reads g_dialog,
// so the state has to be stored before that call. A handle kept from an earlier call is tested
// with is_dialog before it is used again.
const char* const kClassName = "kvProgressW";
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 120;
constexpr unsigned kStyle = kWsPopup | kWsDlgFrame | kWsVisible;

// A default-constructed state means no dialog. The -1 matches no real percentage, since
// progress_percent gives 0 to 100.
struct DialogState {
  Hwnd hwnd = 0;
  std::string title;
  int64_t value = 0, total = 0;
  int shown_percent = -1;
};
DialogState g_dialog;

// Draws nested one-pixel rings inward from outer. The bottom and right edges start one pixel in,
// so the corners they share with the left and top edges keep the top-left colour.
void raised_or_sunken(DeviceContext& dc, const Rect& outer, bool raised) {
  const Brush light{false, kWhite}, dark{false, kProgressShadow};
  const Brush& top_left = raised ? light : dark;
  const Brush& bottom_right = raised ? dark : light;
  for (int i = 0; i < kProgressBorder; ++i) {
    const Rect r{outer.left + i, outer.top + i, outer.right - i, outer.bottom - i};
    dc.fill_rect({r.left, r.top, r.right, r.top + 1}, top_left);
    dc.fill_rect({r.left, r.top, r.left + 1, r.bottom}, top_left);
    dc.fill_rect({r.left + 1, r.bottom - 1, r.right, r.bottom}, bottom_right);
    dc.fill_rect({r.right - 1, r.top + 1, r.right, r.bottom}, bottom_right);
  }
}

// The diagonal-cross pattern of an 8 x 8 brush, aligned to the window.
void hatch(DeviceContext& dc, const Rect& r, Colour ink) {
  const Brush b{false, ink};
  // Both diagonals repeat every 8 pixels: row 3 has ink at x = 3, 5, 11, 13. Using window
  // coordinates rather than offsets into r keeps the pattern still as the bar grows.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (((x + y) & 7) == 0 || ((x - y) & 7) == 0) dc.fill_rect({x, y, x + 1, y + 1}, b);
}

// The current output window: the main window.
Hwnd owner_window() {
  return get_main_window();
}

// The window system may have been reset under the dialog: a handle is
// ours only while it names a window of our class.
bool is_dialog(Hwnd h) {
  return h && is_window(h) && get_class_name(h) == kClassName;
}

// The state is cleared before the window is destroyed, so a kWmDestroy arriving meanwhile no
// longer matches g_dialog.hwnd. A stale handle is merely forgotten.
void close_dialog() {
  const Hwnd h = g_dialog.hwnd;
  g_dialog = DialogState{};
  if (is_dialog(h)) destroy_window(h);
}

// Painted and shown at once: the operation serves no messages meanwhile.
// What the program wrote before is brought onto the screen with it.
void show_now(Hwnd h) {
  invalidate_rect(h, nullptr, false);
  update_window(h);
  if (g_before_present) g_before_present();
  presenter().present();
}

void open_dialog(std::string_view title, int64_t total) {
  close_dialog();
  if (!find_class(kClassName)) {
    WindowClass c;
    c.name = kClassName;
    c.procedure = PROGRESSDIALOG;
    c.cursor = 1;
    register_class(c);
  }
  const Hwnd owner = owner_window();
  // Read before create_window, which may move the focus.
  const Hwnd focus = get_focus();
  const Rect in = non_client_insets(kStyle);
  const int w = kClientWidth + in.left + in.right, h = kClientHeight + in.top + in.bottom;
  const int sw = get_system_metrics(kSmCxScreen), sh = get_system_metrics(kSmCyScreen);
  Rect over = owner ? get_window_rect(owner) : Rect{0, 0, sw, sh};
  int x = over.left + (over.width() - w) / 2, y = over.top + (over.height() - h) / 2;
  // The inner max keeps the upper bound from falling below 0, as std::clamp requires; a dialog
  // larger than the screen starts at 0.
  x = std::clamp(x, 0, std::max(0, sw - w));
  y = std::clamp(y, 0, std::max(0, sh - h));
  CreateParams p;
  p.class_name = kClassName;
  p.caption = std::string(title);
  p.style = kStyle;
  p.rect = {x, y, x + w, y + h};
  p.parent = owner;
  g_dialog.title = std::string(title);
  g_dialog.total = total;
  g_dialog.hwnd = create_window(p);
  if (!g_dialog.hwnd) {
    g_dialog = DialogState{};
    return;
  }
  // The operation's window keeps the keyboard.
  if (is_window(focus))
    set_focus(focus);
  else if (owner)
    set_focus(owner);
  // Zero percent is painted here, so updates that still round down to 0 cause no repaint.
  g_dialog.shown_percent = 0;
  show_now(g_dialog.hwnd);
}

}  // namespace

int progress_percent(int64_t value, int64_t total) {
  // Also keeps a zero total out of the division below.
  if (total <= 0 || value <= 0) return 0;
  if (value >= total) return 100;
  return static_cast<int>(value * 100 / total);
}

Rect progress_bar_rect(const Rect& client) {
  // A client area of 320 x 120 has its centre at 60 and gives the bar {21, 46, 299, 74}.
  const int centre = client.top + client.height() / 2;
  return {client.left + kProgressBarInset, centre - kProgressBarHeight / 2, client.right - kProgressBarInset,
          centre + kProgressBarHeight / 2};
}

void paint_progress(DeviceContext& dc, const Rect& client, std::string_view title, int64_t value,
                    int64_t total, bool colour_display) {
  dc.save();
  dc.fill_rect(client, Brush{false, kProgressFace});
  raised_or_sunken(dc, client, true);

  dc.set_background_mode(BackgroundMode::kTransparent);
  dc.set_text_colour(kBlack);
  if (!title.empty()) {
    // The inner save and restore confine the title font to the title; the percentage is drawn in
    // the font selected before.
    dc.save();
    if (auto f = slot_font(kProgressTitleFont)) dc.select_font(f);
    const Size ext = dc.text_extent(title);
    dc.text_out(client.left + (client.width() - ext.cx) / 2, client.top + client.height() / 4 - ext.cy / 2,
                title);
    dc.restore();
  }

  const Rect bar = progress_bar_rect(client);
  raised_or_sunken(dc,
                   {bar.left - kProgressBorder, bar.top - kProgressBorder, bar.right + kProgressBorder,
                    bar.bottom + kProgressBorder},
                   false);
  dc.frame_rect(bar, Brush{false, kBlack});
  const Rect inside{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
  dc.fill_rect(inside, Brush{false, colour_display ? kProgressBarEmpty : kWhite});
  if (total > 0) {
    const int64_t v = std::clamp<int64_t>(value, 0, total);
    // Computed from the value itself, not the rounded percentage: 50 of 200 in a width of 276
    // fills 69 pixels.
    const int filled = static_cast<int>(v * inside.width() / total);
    const Rect part{inside.left, inside.top, inside.left + filled, inside.bottom};
    if (colour_display)
      dc.fill_rect(part, Brush{false, kProgressBarFilled});
    else
      hatch(dc, part, dc.text_colour());
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", progress_percent(value, total));
    const Size ext = dc.text_extent(text);
    dc.text_out(bar.left + (bar.width() - ext.cx) / 2, bar.top + (bar.height() - ext.cy) / 2, text);
  }
  dc.restore();
}

LResult PROGRESSDIALOG(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam) {
  switch (message) {
    case kWmPaint: {
      PaintStruct ps;
      DeviceContext dc = begin_paint(hwnd, ps);
      // Until create_window has returned, g_dialog.hwnd is still 0, and a paint then shows no
      // title and an empty bar.
      const bool open = hwnd == g_dialog.hwnd;
      paint_progress(dc, get_client_rect(hwnd), open ? g_dialog.title : std::string_view{},
                     open ? g_dialog.value : 0, open ? g_dialog.total : 0, display_caps().num_colors > 2);
      end_paint(hwnd, ps);
      return 0;
    }
    // A click on the dialog must not take activation from the operation's window.
    case kWmMouseActivate: return kMaNoActivate;
    case kWmDestroy:
      // Covers destruction by other means than close_dialog, so that the state does not outlive
      // its window.
      if (hwnd == g_dialog.hwnd) g_dialog = DialogState{};
      return 0;
    default: return def_window_proc(hwnd, message, wparam, lparam);
  }
}

void progress_dialog(std::string_view title, int64_t value, int64_t total) {
  if (value == 0 && total == 0 && title.empty()) {
    close_dialog();
    return;
  }
  // Opening ignores value and starts at 0. A title without a positive total falls through and is
  // treated as an update.
  if (!title.empty() && total > 0) {
    open_dialog(title, total);
    return;
  }
  if (!is_dialog(g_dialog.hwnd)) return;
  if (total > 0) g_dialog.total = total;
  // Stored even if the percentage is unchanged, so a later repaint uses the latest value. With a
  // total of 1000, values 10 to 19 all give 1 percent and cause one repaint.
  g_dialog.value = value;
  const int percent = progress_percent(g_dialog.value, g_dialog.total);
  if (percent == g_dialog.shown_percent) return;
  g_dialog.shown_percent = percent;
  show_now(g_dialog.hwnd);
}

Hwnd progress_dialog_window() {
  return is_dialog(g_dialog.hwnd) ? g_dialog.hwnd : 0;
}

}  // namespace kor::win
