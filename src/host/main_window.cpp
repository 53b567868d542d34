#include "host/main_window.h"

#include "db/work_areas.h"
#include "expr/file_handles.h"
#include "host/config.h"
#include "host/main_window_layout.h"
#include "interp/exit_request.h"
#include "interp/set_options.h"
#include "ui/console.h"
#include "ui/events.h"
#include "ui/prompt_statements.h"
#include "ui/scroll_regions.h"
#include "win/caret.h"
#include "win/cell_font.h"
#include "win/cursor.h"
#include "win/font_slots.h"
#include "win/grid_paint.h"
#include "win/input_queue.h"
#include "win/key_translation.h"
#include "win/message_box.h"
#include "win/message_queue.h"
#include "win/presenter.h"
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
bool g_help_mode = false;
int g_last_scroll_code = -1;
MainWindowHooks g_hooks;
// A long operation is handling the window messages (yield_to_messages).
bool g_yielding = false;
// The tick of the last yield that brought the display up to date.
uint32_t g_last_yield_present = 0;

// The hit-test code of the menu bar (WM_MOUSEACTIVATE, WM_NCLBUTTONDOWN).
constexpr unsigned kHitMenu = 5;
// Scroll codes that are not remembered: thumb tracking and end of scroll.
constexpr int kScrollThumbTrack = 5;
constexpr int kScrollEnd = 8;

// SET EVENTMSK.
int event_mask() {
  return kor::interp::set_value(kor::interp::kSetEventMask);
}

// The windows of the program: the main window (and later the program's own
// windows).
bool is_program_window(win::Hwnd hwnd) {
  return hwnd != 0 && hwnd == g_main;
}

// Windows asks whether it may shut down.  While long operations do not
// process window messages (the default), or while one is dispatching this
// very query, the answer is no; else the user decides.
win::LResult query_end_session() {
  const bool yielding = kor::interp::set_value(kor::interp::kSetYield) != 0;
  const bool dispatching =
      g_yielding || (g_hooks.long_operation_dispatching && g_hooks.long_operation_dispatching());
  if (!yielding || dispatching) {
    win::message_box("Zuerst Programm beenden", "Unsicheres Ende", win::kMbOk | win::kMbIconExclamation);
    return 0;
  }
  return win::message_box("Datei kann zerstoert werden \n      Beenden ? ", "!!Bitte bestaetigen !!",
                          win::kMbOkCancel | win::kMbIconQuestion) == win::kIdOk
             ? 1
             : 0;
}

// Windows is going down: nothing written may be lost.
void end_session() {
  kor::db::close_all_tables();
  kor::expr::close_all_file_handles();
  if (g_hooks.end_dde) g_hooks.end_dde();
}

void post_event(win::WindowEvent event, win::Hwnd hwnd, win::WParam wparam, win::LParam lparam) {
  win::post_window_event(event, hwnd, wparam, lparam);
}

// Dispatches every message queued; the quit message (the main window is
// gone) ends the run.
void dispatch_queued_messages() {
  win::Msg m;
  while (win::peek_message(m)) {
    if (m.message == win::kWmQuit) kor::interp::exit_runtime("Exit Korvan");
    win::dispatch_message(m);
  }
}

// A script's action on the main window, done as the user would do it; the
// messages it causes are dispatched at once.
void perform_action(const win::InputItem& action) {
  if (!g_main) return;
  const win::Rect at = win::get_window_rect(g_main);
  switch (static_cast<win::WindowEvent>(action.code)) {
    case win::WindowEvent::close: win::send_message(g_main, win::kWmSysCommand, win::kScClose); break;
    case win::WindowEvent::size:
      win::move_window(g_main, {at.left, at.top, at.left + action.x, at.top + action.y});
      break;
    case win::WindowEvent::move:
      win::move_window(g_main, {action.x, action.y, action.x + at.width(), action.y + at.height()});
      break;
    case win::WindowEvent::command:
      win::send_message(g_main, win::kWmCommand, static_cast<win::WParam>(action.x), 0);
      break;
    case win::WindowEvent::vscroll:
    case win::WindowEvent::hscroll:
      win::send_message(g_main,
                        static_cast<win::WindowEvent>(action.code) == win::WindowEvent::vscroll
                            ? win::kWmVScroll
                            : win::kWmHScroll,
                        static_cast<win::WParam>(action.x), win::make_lparam(action.y, 0));
      break;
    default: break;
  }
  dispatch_queued_messages();
}

// What a long operation refuses while it handles the window messages: the
// commands of menus and controls, the scroll bars and the close command.
bool refused_while_yielding(unsigned message, win::WParam wparam) {
  switch (message) {
    case win::kWmCommand:
    case win::kWmHScroll:
    case win::kWmVScroll: return true;
    case win::kWmSysCommand: return (wparam & 0xFFF0) == win::kScClose;
    default: return false;
  }
}

void set_help_mode(bool on) {
  g_help_mode = on;
  win::set_cursor(on ? win::kCursorHelp : win::kCursorArrow);
}

// The console's font: the OEM font when the IBMFONT setting (from the
// configuration, or SET option 48) is on, else the system font.
win::StockFont console_font_kind() {
  return kor::interp::set_value(kor::interp::kSetConsoleFont) ? win::StockFont::kOemFixed
                                                              : win::StockFont::kSystemFixed;
}

// The font the console is drawn in: slot 0 once a program has defined it,
// the stock font otherwise.
std::shared_ptr<win::Font> console_font() {
  if (std::shared_ptr<win::Font> f = win::slot_font(0)) return f;
  return win::Font::stock(console_font_kind());
}

const win::CellFont& system_font() {
  return win::CellFont::stock(win::StockFont::kSystemFixed);
}

// The caret at the console's cursor, shaped by the insert mode of the
// field editor; none while SET CURSOR is off.
kor::ui::CaretShape g_caret_shape;

void show_console_caret() {
  if (kor::interp::set_value(kor::interp::kSetCursor) == 0) {
    if (win::caret_owner() == g_main) win::destroy_caret();
    return;
  }
  g_caret_shape = kor::ui::caret_shape(kor::ui::console(), kor::ui::g_field_edit.insert_mode);
  win::create_caret(g_main, g_caret_shape.width, g_caret_shape.height);
  win::set_caret_pos(g_caret_shape.x, g_caret_shape.y);
  win::show_caret(g_main);
}

// The caret follows the cursor, the insert mode and SET CURSOR.
void place_caret() {
  if (!g_main) return;
  const bool owned = win::caret_owner() == g_main;
  const bool wanted = kor::interp::set_value(kor::interp::kSetCursor) != 0;
  if (!owned) {
    if (wanted && win::get_focus() == g_main) show_console_caret();
    return;
  }
  const kor::ui::CaretShape shape =
      kor::ui::caret_shape(kor::ui::console(), kor::ui::g_field_edit.insert_mode);
  if (!wanted || shape.width != g_caret_shape.width || shape.height != g_caret_shape.height) {
    win::destroy_caret();
    if (wanted) show_console_caret();
    return;
  }
  g_caret_shape = shape;
  win::set_caret_pos(shape.x, shape.y);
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

// SET FONT 0 measures the grid again in the new font; scrolling text
// regions advance on the main window while the event wait is idle and are
// painted over from the cells when removed.
void install_console_font_and_regions() {
  kor::ui::g_console_font_changed = [] {
    if (!g_main) return;
    apply_console_metrics();
    kor::ui::TextWindow& w = kor::ui::console();
    const win::Rect client = win::get_client_rect(g_main);
    kor::ui::resize_grid(w, (client.height() - win::kGridMargin) / std::max<int>(w.line_height, 1),
                         (client.width() - win::kGridMargin) / std::max<int>(w.char_width, 1));
    win::invalidate_rect(g_main, nullptr, false);
  };
  // SET IBMFONT measures the cell again as the configuration's IBMFONT
  // does at start; the grid keeps its rows and columns.
  kor::interp::g_console_font_option = [] {
    if (!g_main) return;
    apply_console_metrics();
    win::invalidate_rect(g_main, nullptr, false);
  };
  kor::ui::g_idle_step = [] {
    if (!g_main || win::is_iconic(g_main)) return;
    win::DeviceContext dc = win::get_dc(g_main);
    kor::ui::advance_scrolling_regions(kor::ui::console(), dc, console_font(),
                                       kor::ui::g_colours.colour_display);
  };
  kor::ui::g_region_erased = [](const kor::ui::TextWindow& w, const win::Rect& rect) {
    if (g_main && &w == &kor::ui::console()) {
      g_painted.forget();
      win::invalidate_rect(g_main, &rect, false);
    }
  };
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
  const win::TextMetrics& m = console_font()->metrics();
  w.char_width = static_cast<int16_t>(m.ave_char_width);
  w.line_height = static_cast<int16_t>(m.height + m.external_leading + 1);
  g_painted.forget();
  if (g_main && win::caret_owner() == g_main) show_console_caret();
}

win::Hwnd main_window() {
  return g_main;
}

win::Hwnd current_output_window() {
  return g_main;
}

MainWindowHooks& main_window_hooks() {
  return g_hooks;
}

bool help_cursor_mode() {
  return g_help_mode;
}

int last_scroll_code() {
  return g_last_scroll_code;
}

void reset_main_window_state() {
  g_main = 0;
  g_started = false;
  g_painted.forget();
  g_swallow_char = false;
  g_help_mode = false;
  g_last_scroll_code = -1;
  g_hooks = MainWindowHooks{};
  g_yielding = false;
}

std::optional<int> key_code_for_key_down(int vk, bool shift, bool ctrl) {
  win::KeyModifiers m;
  m.shift = shift;
  m.ctrl = ctrl;
  m.alt = win::get_key_state(win::vk::kMenu) & 0x8000;
  m.help_mode = g_help_mode;
  const int code = win::key_code_for_key_down(vk, m);
  return code ? std::optional<int>(code) : std::nullopt;
}

win::LResult KORRUNWNDPROC(win::Hwnd hwnd, unsigned message, win::WParam wparam, win::LParam lparam) {
  if (g_yielding && refused_while_yielding(message, wparam)) {
    kor::ui::beep();
    return 0;
  }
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
    case win::kWmMove:
      if (hwnd != g_main) win::post_message(hwnd, kWmPrivateMoved, wparam, lparam);
      break;
    case win::kWmSize:
      if (wparam != win::kSizeRestored) break;
      win::post_message(hwnd, kWmPrivateSized, wparam, lparam);
      if (hwnd == current_output_window()) g_painted.forget();
      win::invalidate_rect(hwnd, nullptr, false);
      break;
    case win::kWmActivate:
      if (wparam != win::kWaInactive && hwnd != current_output_window() && hwnd != g_main &&
          current_output_window())
        win::post_message(current_output_window(), win::kWmActivate, wparam, lparam);
      break;
    case win::kWmClose:
      if (current_output_window()) win::post_message(current_output_window(), kWmPrivateClose);
      if (g_main) win::destroy_window(hwnd);
      if (hwnd == g_main) g_main = 0;
      return 0;
    case win::kWmQueryEndSession: return query_end_session();
    case win::kWmEndSession:
      if (wparam) end_session();
      break;
    case win::kWmSetCursor:
      if (g_help_mode) {
        win::set_cursor(win::kCursorHelp);
        return 1;
      }
      break;
    case win::kWmMouseActivate:
      if (!is_program_window(hwnd)) break;
      if (hwnd == current_output_window()) return win::kMaNoActivate;
      win::post_message(hwnd, kWmPrivateClick, wparam, lparam);
      if ((static_cast<unsigned>(lparam) & 0xFFFF) == kHitMenu) break;
      return win::kMaNoActivate;
    case win::kWmNcLButtonDown:
      if (g_help_mode && wparam != kHitMenu) {
        if (g_hooks.open_help) g_hooks.open_help("progman.hlp", "basic skills");
        set_help_mode(false);
        return 0;
      }
      break;
    case win::kWmCommand: {
      // A control's notification (the control in lparam) is the default
      // procedure's first.
      const win::LResult r = lparam ? win::def_window_proc(hwnd, message, wparam, lparam) : 0;
      win::post_message(hwnd, kWmPrivateCommand, wparam, lparam);
      return r;
    }
    case win::kWmHScroll:
    case win::kWmVScroll: {
      if (!is_program_window(hwnd)) break;
      const int code = static_cast<int>(wparam & 0xFFFF);
      if (code != kScrollEnd && code != kScrollThumbTrack) g_last_scroll_code = code;
      const win::LResult r = win::def_window_proc(hwnd, message, wparam, lparam);
      if (code != kScrollThumbTrack) {
        if (hwnd != current_output_window()) win::post_message(hwnd, kWmPrivateClick, wparam, lparam);
        if (current_output_window())
          win::post_message(current_output_window(),
                            message == win::kWmHScroll ? kWmPrivateHScroll : kWmPrivateVScroll, wparam,
                            lparam);
      }
      return r;
    }
    case win::kWmInitMenu:
      if (g_hooks.update_menu_items) g_hooks.update_menu_items(hwnd);
      return 0;
    case win::kWmLButtonUp:
    case win::kWmRButtonUp:
    case win::kWmMButtonUp: kor::ui::g_events.mouse_button = 0; break;
    case kWmPrivateHelpModeOn: set_help_mode(true); return 0;
    case kWmPrivateHelpModeOff: set_help_mode(false); return 0;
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
        win::paint_text_window(dc, kor::ui::console(), ps.paint, console_font(),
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
      if (g_help_mode && wparam == win::vk::kEscape) {
        // Esc ends help-cursor mode; neither it nor its character is a key.
        set_help_mode(false);
        g_swallow_char = true;
        return 0;
      }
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
    case win::kWmSysCommand: {
      const win::WParam command = wparam & 0xFFF0;
      if (hwnd == g_main && (command == win::kScMinimize || command == win::kScRestore) &&
          g_hooks.system_close_item)
        g_hooks.system_close_item(hwnd, command == win::kScRestore);
      if (command == win::kScClose && g_main && !win::is_iconic(g_main)) {
        if ((event_mask() & kEventMaskClose) || hwnd != g_main) {
          win::post_message(hwnd, kWmPrivateClose);
        } else if (win::message_box("Programm verlassen", "!!Bitte bestaetigen !!",
                                    win::kMbOkCancel | win::kMbIconQuestion) == win::kIdOk) {
          win::post_message(hwnd, kWmPrivateAbort);
        }
        return 0;
      }
      break;
    }
    case kWmPrivateAbort: kor::interp::exit_runtime("Abgebrochen "); return 0;
    // What the event wait takes as events.
    case kWmPrivateClose: post_event(win::WindowEvent::close, hwnd, wparam, lparam); return 0;
    case kWmPrivateCommand: post_event(win::WindowEvent::command, hwnd, wparam, lparam); return 0;
    case kWmPrivateHScroll: post_event(win::WindowEvent::hscroll, hwnd, wparam, lparam); return 0;
    case kWmPrivateVScroll: post_event(win::WindowEvent::vscroll, hwnd, wparam, lparam); return 0;
    case kWmPrivateMoved: post_event(win::WindowEvent::moved, hwnd, wparam, lparam); return 0;
    case kWmPrivateSized: post_event(win::WindowEvent::sized, hwnd, wparam, lparam); return 0;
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
  p.style = main_window_style(config().window_style);
  p.rect = {0, 0, layout.width, layout.height};
  if (auto placed = main_window_rect_from_config(config().window_rectangle, cell_width(), cell_height());
      placed && !placed->empty())
    p.rect = *placed;
  g_main = win::create_window(p);
  if (!g_main) return 0;
  win::set_main_window(g_main);
  // Fitted to the console's grid: its cells and the margin on every side.
  const win::Rect insets = win::non_client_insets(p.style);
  const int width = kor::ui::kConsoleCols * cell_width() + 2 * win::kGridMargin + insets.left + insets.right;
  const int height =
      kor::ui::kConsoleRows * cell_height() + 2 * win::kGridMargin + insets.top + insets.bottom;
  const win::Rect& at = p.rect;
  win::move_window(g_main, {at.left, at.top, at.left + std::min(width, at.width()),
                            at.top + std::min(height, at.height())});
  win::show_window(g_main, true);
  win::set_active_window(g_main);
  win::g_before_present = bring_console_up_to_date;
  install_console_font_and_regions();
  win::g_perform_action = perform_action;
  // What the creation queued is drained before the program runs: the size
  // and move it caused are no events of the program's.
  win::Msg m;
  while (win::peek_message(m)) {
    if (m.message < kWmPrivateCommand || m.message > kWmPrivateClick) win::dispatch_message(m);
  }
  return g_main;
}

void yield_to_messages() {
  if (g_yielding) return;
  struct Guard {
    ~Guard() { g_yielding = false; }
  } guard;
  g_yielding = true;
  // With a display, at most every 50 ms: the operation goes on meanwhile.
  const bool display = win::presenter().has_display();
  const uint32_t now = win::message_clock();
  if (display && now - g_last_yield_present < 50) return;
  g_last_yield_present = now;
  // The script's actions stand for what the user does meanwhile.
  win::carry_out_next_actions();
  win::Msg m;
  while (win::peek_message(m)) {
    if (m.message == win::kWmQuit) {
      // The end comes after the operation: at the next wait.
      win::post_quit_message(static_cast<int>(m.wparam));
      break;
    }
    win::dispatch_message(m);
  }
  if (display) {
    bring_console_up_to_date();
    win::presenter().present();
  }
}

bool pump_messages_for_input(bool wait) {
  for (;;) {
    dispatch_queued_messages();
    if (!wait || win::has_input_queued()) return true;
    if (!win::wait_message(-1)) return false;
  }
}

bool await_input_for_events(int timeout_ms) {
  const uint32_t start = win::message_clock();
  // Input that is queued already (window events a key read passes over)
  // does not end the wait: only input that arrives does.
  const int queued = win::queued_item_count();
  for (;;) {
    dispatch_queued_messages();
    if (win::queued_item_count() > queued) return true;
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
