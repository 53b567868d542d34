#include "host/main_window.h"

#include "host/config.h"
#include "host/main_window_layout.h"
#include "interp/exit_request.h"
#include "ui/console.h"
#include "win/caret.h"
#include "win/cell_font.h"
#include "win/grid_paint.h"
#include "win/input_queue.h"
#include "win/key_translation.h"
#include "win/message_box.h"
#include "win/message_queue.h"
#include "win/system_metrics.h"
#include "win/virtual_keys.h"
#include "win/window.h"

namespace kor::host {

namespace win = kor::win;

namespace {

win::Hwnd g_main = 0;
bool g_started = false;
win::PaintedGrid g_painted;
// A key-down that gave a key code of its own swallows the character
// message that follows it.
bool g_swallow_char = false;

// The console's font: the OEM font when the configuration's IBMFONT is
// on, else the system font.
win::StockFont console_font_kind() {
  return config().ibm_font ? win::StockFont::kOemFixed : win::StockFont::kSystemFixed;
}

const win::CellFont& system_font() {
  return win::CellFont::stock(win::StockFont::kSystemFixed);
}

// The caret at the console's cursor: a block 2 pixels narrower than the
// cell and one line shorter, 1 pixel inside the cell.
void place_caret() {
  if (win::caret_owner() != g_main) return;
  const kor::ui::TextWindow& w = kor::ui::console();
  win::set_caret_pos((w.cursor_col - w.horizontal_offset) * w.char_width + win::kGridMargin + 1,
                     w.cursor_row * w.line_height + win::kGridMargin);
}

void show_console_caret() {
  const kor::ui::TextWindow& w = kor::ui::console();
  win::create_caret(g_main, w.char_width - 2, w.line_height - 1);
  place_caret();
  win::show_caret(g_main);
}

// Before each wait and before the screen is written: the rows that changed
// are painted again, and the caret follows the cursor.
void bring_console_up_to_date() {
  if (!g_main || !win::is_window(g_main)) return;
  const win::Rect changed = g_painted.changed_since_last(kor::ui::console());
  if (!changed.empty()) win::invalidate_rect(g_main, &changed, false);
  win::update_window(g_main);
  place_caret();
}

}  // namespace

int cell_width() {
  return system_font().metrics().ave_char_width;
}

int cell_height() {
  const win::TextMetrics& m = system_font().metrics();
  return m.height + m.external_leading + 1;
}

void apply_console_metrics() {
  kor::ui::TextWindow& w = kor::ui::console();
  const win::TextMetrics& m = win::CellFont::stock(console_font_kind()).metrics();
  w.char_width = static_cast<int16_t>(m.ave_char_width);
  w.line_height = static_cast<int16_t>(m.height + m.external_leading + 1);
  g_painted.forget();
  if (g_main && win::caret_owner() == g_main) show_console_caret();
}

win::Hwnd main_window() {
  return g_main;
}

std::optional<int> key_code_for_key_down(int vk, bool shift, bool ctrl) {
  win::KeyModifiers m;
  m.shift = shift;
  m.ctrl = ctrl;
  m.alt = win::get_key_state(win::vk::kMenu) & 0x8000;
  const int code = win::key_code_for_key_down(vk, m);
  return code ? std::optional<int>(code) : std::nullopt;
}

win::LResult KORRUNWNDPROC(win::Hwnd hwnd, unsigned message, win::WParam wparam, win::LParam lparam) {
  switch (message) {
    case win::kWmCreate:
      if (!g_started) g_started = true;
      break;
    case win::kWmDestroy:
      if (hwnd == g_main) {
        win::post_quit_message(0);
        g_main = 0;
        win::set_main_window(0);
      }
      break;
    case win::kWmSetFocus:
      if (win::is_iconic(hwnd)) {
        win::send_message(hwnd, win::kWmSysCommand, win::kScRestore);
        return 0;
      }
      if (hwnd == g_main) show_console_caret();
      break;
    case win::kWmKillFocus: win::destroy_caret(); break;
    case win::kWmPaint: {
      if (win::is_iconic(hwnd)) break;
      win::PaintStruct ps;
      win::DeviceContext dc = win::begin_paint(hwnd, ps);
      if (hwnd == g_main) {
        const bool caret = win::caret_owner() == hwnd && win::caret_rect().has_value();
        if (caret) win::hide_caret(hwnd);
        win::paint_text_window(dc, kor::ui::console(), ps.paint, win::Font::stock(console_font_kind()),
                               kor::ui::g_colours.colour_display);
        if (caret) win::show_caret(hwnd);
      }
      win::end_paint(hwnd, ps);
      return 0;
    }
    case win::kWmKeyDown: {
      const bool shift = win::get_key_state(win::vk::kShift) & 0x8000;
      const bool ctrl = win::get_key_state(win::vk::kControl) & 0x8000;
      g_swallow_char = false;
      if (auto code = key_code_for_key_down(static_cast<int>(wparam), shift, ctrl)) {
        win::post_key(*code);
        g_swallow_char = true;
      }
      return 0;
    }
    case win::kWmChar:
      if (g_swallow_char) {
        g_swallow_char = false;
        return 0;
      }
      if (wparam > 0 && wparam < 256) win::post_key(static_cast<int>(wparam));
      return 0;
    case win::kWmLButtonDown:
    case win::kWmLButtonDblClk:
    case win::kWmRButtonDown:
      if (hwnd == g_main) {
        const win::MouseAction action = message == win::kWmLButtonDown   ? win::MouseAction::click
                                        : message == win::kWmRButtonDown ? win::MouseAction::right_click
                                                                         : win::MouseAction::double_click;
        const win::Point at = win::client_to_screen(hwnd, {win::low_word(lparam), win::high_word(lparam)});
        win::post_mouse(action, at.x, at.y);
      }
      return 0;
    case win::kWmSysCommand:
      if ((wparam & 0xFFF0) == win::kScClose && hwnd == g_main && !win::is_iconic(hwnd)) {
        if (win::message_box("Programm verlassen", "!!Bitte bestaetigen !!",
                             win::kMbOkCancel | win::kMbIconQuestion) == win::kIdOk)
          win::post_message(hwnd, kWmPrivateAbort);
        return 0;
      }
      break;
    case kWmPrivateAbort: kor::interp::exit_runtime("Abgebrochen "); return 0;
    default: break;
  }
  return win::def_window_proc(hwnd, message, wparam, lparam);
}

win::Hwnd create_main_window(const std::string& caption) {
  const std::string class_name = "kvMainW" + std::to_string(kInstanceHandle);
  if (!win::find_class(class_name)) {
    win::WindowClass c;
    c.name = class_name;
    c.style = win::kCsOwnDc | win::kCsDblClks;
    c.procedure = KORRUNWNDPROC;
    c.extra_bytes = 20;
    c.cursor = 1;
    c.background = win::kWhite;
    if (!win::register_class(c)) return 0;
  }
  ScreenFrame frame;
  frame.screen_width = win::get_system_metrics(win::kSmCxScreen);
  frame.screen_height = win::get_system_metrics(win::kSmCyScreen);
  frame.caption = win::get_system_metrics(win::kSmCyCaption);
  frame.menu = win::get_system_metrics(win::kSmCyMenu);
  frame.frame_x = win::get_system_metrics(win::kSmCxFrame);
  frame.frame_y = win::get_system_metrics(win::kSmCyFrame);
  const MainWindowLayout layout = size_main_window(frame, cell_width(), cell_height());
  win::CreateParams p;
  p.class_name = class_name;
  p.caption = caption;
  p.style = win::kWsOverlapped | win::kWsCaption | win::kWsSysMenu | win::kWsMinimizeBox |
            win::kWsClipChildren | win::kWsClipSiblings;
  p.rect = {0, 0, layout.width, layout.height};
  g_main = win::create_window(p);
  if (!g_main) return 0;
  win::set_main_window(g_main);
  // Fitted to the console's grid: its cells and the margin on every side.
  const win::Rect insets = win::non_client_insets(p.style);
  const int width = kor::ui::kConsoleCols * cell_width() + 2 * win::kGridMargin + insets.left + insets.right;
  const int height =
      kor::ui::kConsoleRows * cell_height() + 2 * win::kGridMargin + insets.top + insets.bottom;
  win::move_window(g_main, {0, 0, std::min(width, layout.width), std::min(height, layout.height)});
  win::show_window(g_main, true);
  win::set_active_window(g_main);
  win::g_before_present = bring_console_up_to_date;
  return g_main;
}

bool pump_messages_for_input(bool wait) {
  win::Msg m;
  for (;;) {
    while (win::peek_message(m)) {
      if (m.message == win::kWmQuit) return false;
      win::dispatch_message(m);
    }
    if (!wait || win::has_input_queued()) return true;
    if (!win::wait_message(-1)) return false;
  }
}

bool await_input_for_events(int timeout_ms) {
  const uint32_t start = win::message_clock();
  for (;;) {
    win::Msg m;
    while (win::peek_message(m)) {
      if (m.message == win::kWmQuit) return false;
      win::dispatch_message(m);
    }
    if (win::has_input_queued()) return true;
    if (timeout_ms == 0) return false;
    int left = -1;
    if (timeout_ms > 0) {
      const uint32_t spent = win::message_clock() - start;
      if (spent >= static_cast<uint32_t>(timeout_ms)) return false;
      left = timeout_ms - static_cast<int>(spent);
    }
    if (!win::wait_message(left) && timeout_ms < 0) return false;
  }
}

}  // namespace kor::host
