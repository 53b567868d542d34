// The main window: its class, style and placement from the configuration,
// and what its window procedure makes of each message.
#include "host/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/config.h"
#include "interp/exit_request.h"
#include "interp/set_options.h"
#include "ui/console.h"
#include "ui/events.h"
#include "ui/prompt_statements.h"
#include "win/caret.h"
#include "win/cursor.h"
#include "win/input_queue.h"
#include "win/message_box.h"
#include "win/message_box_presenter.h"
#include "win/message_queue.h"
#include "win/virtual_keys.h"
#include "win/window.h"

namespace kor::host {
namespace {

namespace win = kor::win;

struct Box {
  std::string text, caption;
  unsigned style;
};

struct MainWindow : ::testing::Test {
  std::vector<Box> boxes;
  int answer = win::kIdOk;

  void SetUp() override {
    reset();
    win::set_message_box_presenter([this](const std::string& t, const std::string& c, unsigned s) {
      boxes.push_back({t, c, s});
      return answer;
    });
  }
  void TearDown() override {
    reset();
    win::set_message_box_presenter(nullptr);
  }
  static void reset() {
    win::reset_window_system();
    win::reset_message_queue();
    reset_main_window_state();
    config() = ConfigSettings{};
    kor::interp::g_set.reset();
    win::g_before_present = nullptr;
  }
  win::Hwnd open() {
    const win::Hwnd h = create_main_window("TEST");
    EXPECT_NE(h, 0);
    posted();  // whatever the creation queued
    return h;
  }
  // The posted messages, taken from the queue without being dispatched
  // (paint messages are dispatched: they stay until the window is painted).
  static std::vector<win::Msg> posted() {
    std::vector<win::Msg> out;
    win::Msg m;
    for (int i = 0; i < 100 && win::peek_message(m); ++i) {
      if (m.message == win::kWmPaint)
        win::dispatch_message(m);
      else
        out.push_back(m);
    }
    return out;
  }
  static win::LResult send(win::Hwnd h, unsigned m, win::WParam w = 0, win::LParam l = 0) {
    return win::send_message(h, m, w, l);
  }
};

TEST_F(MainWindow, ClassStyleAndPlacementFromTheConfiguration) {
  const win::Hwnd h = open();
  EXPECT_EQ(win::get_class_name(h), "kvMainW1");
  EXPECT_EQ(win::get_window_style(h) & ~win::kWsVisible, win::kWsCaption | win::kWsSysMenu |
                                                             win::kWsMinimizeBox | win::kWsClipChildren |
                                                             win::kWsClipSiblings);
  EXPECT_EQ(win::get_window_rect(h).left, 0);
  EXPECT_EQ(win::get_window_rect(h).top, 0);
  reset();

  // WTYPE 0x50: caption and thick frame, and a vertical scroll bar; WBEGIN
  // row 2, column 3 to row 20, column 70.
  config().window_style = 0x50;
  config().window_rectangle = (2u << 24) | (3u << 16) | (20u << 8) | 70u;
  const win::Hwnd placed = open();
  EXPECT_EQ(win::get_window_style(placed) & ~win::kWsVisible, win::kWsCaption | win::kWsThickFrame |
                                                                  win::kWsVScroll | win::kWsClipChildren |
                                                                  win::kWsClipSiblings);
  const win::Rect r = win::get_window_rect(placed);
  EXPECT_EQ(r.left, 3 * cell_width());
  EXPECT_EQ(r.top, 2 * cell_height());
  // No larger than the rectangle asked for.
  EXPECT_LE(r.right, 70 * cell_width());
  EXPECT_LE(r.bottom, 20 * cell_height());
  EXPECT_GT(r.width(), 0);
}

TEST_F(MainWindow, CloseFromTheSystemMenuAsksAndOnOkEndsTheRun) {
  const win::Hwnd h = open();
  answer = win::kIdCancel;
  send(h, win::kWmSysCommand, win::kScClose);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Programm verlassen");
  EXPECT_EQ(boxes[0].style & 0x0F, win::kMbOkCancel);
  EXPECT_TRUE(posted().empty());  // cancelled: nothing happens
  EXPECT_TRUE(win::is_window(h));

  answer = win::kIdOk;
  send(h, win::kWmSysCommand, win::kScClose);
  const std::vector<win::Msg> q = posted();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].message, kWmPrivateAbort);
  try {
    win::dispatch_message(q[0]);
    FAIL() << "the abort message did not end the run";
  } catch (const kor::interp::ExitRequest& e) {
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.message, std::optional<std::string>("Abgebrochen "));
  }
}

TEST_F(MainWindow, CloseIsAnEventWhenTheEventMaskAsksForIt) {
  const win::Hwnd h = open();
  // SET EVENTMSK with bit 0x01 (30 at start has it clear).
  kor::interp::g_set.value[kor::interp::kSetEventMask] = 0x1F;
  send(h, win::kWmSysCommand, win::kScClose);
  EXPECT_TRUE(boxes.empty());
  const std::vector<win::Msg> q = posted();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].message, kWmPrivateClose);
  EXPECT_TRUE(win::is_window(h));
  // Other bits of the mask do not take the close.
  kor::interp::g_set.value[kor::interp::kSetEventMask] = 0xFE;
  answer = win::kIdCancel;
  send(h, win::kWmSysCommand, win::kScClose);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MainWindow, ClosedWindowIsForgottenAndTheQuitPosted) {
  const win::Hwnd h = open();
  send(h, win::kWmClose);
  EXPECT_FALSE(win::is_window(h));
  EXPECT_EQ(main_window(), 0);
  std::vector<unsigned> messages;
  for (const win::Msg& m : posted()) messages.push_back(m.message);
  EXPECT_EQ(messages, (std::vector<unsigned>{kWmPrivateClose, win::kWmQuit}));
}

// Focus shows the console's caret at the cursor, shaped by the insert
// mode; losing it destroys the caret; a minimised window is restored
// instead.  Cells of 8 x 17 inside the margin of 4, the cursor at 0, 0:
// in insert mode a bar of 1 x 17 at x 0 * 8 + 3, in overwrite mode a
// block of (8 - 2) x (17 - 1) at x 5; the top is the cell's, y 4.
TEST_F(MainWindow, FocusShowsTheCaretAndLosingItDestroysIt) {
  const win::Hwnd h = open();
  kor::ui::TextWindow& w = kor::ui::console();
  const int16_t char_width = w.char_width, line_height = w.line_height;
  apply_console_metrics();  // the system font's cell, as a run starts
  kor::ui::g_field_edit.insert_mode = true;
  send(h, win::kWmKillFocus);
  EXPECT_EQ(win::caret_owner(), 0u);
  EXPECT_FALSE(win::caret_rect());
  send(h, win::kWmSetFocus);
  EXPECT_EQ(win::caret_owner(), h);
  EXPECT_EQ(win::caret_rect(), (win::Rect{3, 4, 4, 21}));
  send(h, win::kWmKillFocus);
  kor::ui::g_field_edit.insert_mode = false;
  send(h, win::kWmSetFocus);
  EXPECT_EQ(win::caret_rect(), (win::Rect{5, 4, 11, 20}));
  send(h, win::kWmKillFocus);
  kor::interp::g_set.value[kor::interp::kSetCursor] = 0;  // SET CURSOR OFF
  send(h, win::kWmSetFocus);
  EXPECT_FALSE(win::caret_rect());
  kor::interp::g_set.value[kor::interp::kSetCursor] = 1;
  send(h, win::kWmSysCommand, win::kScMinimize);
  ASSERT_TRUE(win::is_iconic(h));
  send(h, win::kWmSetFocus);
  EXPECT_FALSE(win::is_iconic(h));
  kor::ui::g_field_edit.insert_mode = true;
  w.char_width = char_width;
  w.line_height = line_height;
}

TEST_F(MainWindow, EndingTheWindowsSession) {
  const win::Hwnd h = open();
  // Long operations do not yield (the default): Windows may not shut down.
  EXPECT_EQ(send(h, win::kWmQueryEndSession), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Unsicheres Ende");
  EXPECT_EQ(boxes[0].text, "Zuerst Programm beenden");
  EXPECT_EQ(boxes[0].style & 0x0F, win::kMbOk);

  // While they yield the user decides, unless one is dispatching the query.
  kor::interp::g_set.value[kor::interp::kSetYield] = 1;
  answer = win::kIdOk;
  EXPECT_EQ(send(h, win::kWmQueryEndSession), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Datei kann zerstoert werden \n      Beenden ? ");
  answer = win::kIdCancel;
  EXPECT_EQ(send(h, win::kWmQueryEndSession), 0);
  main_window_hooks().long_operation_dispatching = [] { return true; };
  answer = win::kIdOk;
  EXPECT_EQ(send(h, win::kWmQueryEndSession), 0);
  EXPECT_EQ(boxes.back().text, "Zuerst Programm beenden");

  int ended = 0;
  main_window_hooks().end_dde = [&] { ++ended; };
  send(h, win::kWmEndSession, 0);  // the shutdown was called off
  EXPECT_EQ(ended, 0);
  send(h, win::kWmEndSession, 1);
  EXPECT_EQ(ended, 1);
}

TEST_F(MainWindow, HelpCursorMode) {
  const win::Hwnd h = open();
  std::vector<std::string> help;
  main_window_hooks().open_help = [&](const std::string& f, const std::string& k) {
    help.push_back(f + "|" + k);
  };
  send(h, kWmPrivateHelpModeOn);
  EXPECT_TRUE(help_cursor_mode());
  EXPECT_EQ(win::current_cursor(), win::kCursorHelp);
  win::set_cursor(win::kCursorArrow);
  EXPECT_EQ(send(h, win::kWmSetCursor), 1);
  EXPECT_EQ(win::current_cursor(), win::kCursorHelp);
  // A click on the menu bar (hit test 5) leaves the mode on.
  send(h, win::kWmNcLButtonDown, 5);
  EXPECT_TRUE(help_cursor_mode());
  EXPECT_TRUE(help.empty());
  // Anywhere else of the frame (the caption, 2) opens the help.
  send(h, win::kWmNcLButtonDown, 2);
  EXPECT_FALSE(help_cursor_mode());
  EXPECT_EQ(help, (std::vector<std::string>{"progman.hlp|basic skills"}));
  EXPECT_EQ(win::current_cursor(), win::kCursorArrow);

  send(h, kWmPrivateHelpModeOn);
  send(h, kWmPrivateHelpModeOff);
  EXPECT_FALSE(help_cursor_mode());
  EXPECT_EQ(win::current_cursor(), win::kCursorArrow);

  // Esc ends the mode and reaches the program neither as a key nor as its
  // character; the next Esc is a key again (27).
  kor::win::set_input_script("");
  send(h, kWmPrivateHelpModeOn);
  send(h, win::kWmKeyDown, win::vk::kEscape);
  send(h, win::kWmChar, 27);
  EXPECT_FALSE(help_cursor_mode());
  EXPECT_FALSE(kor::win::peek_key().has_value());
  send(h, win::kWmKeyDown, win::vk::kEscape);
  send(h, win::kWmChar, 27);
  EXPECT_EQ(kor::win::peek_key(), std::optional<int>(27));
  kor::win::set_input_script("");
}

TEST_F(MainWindow, MessagesRepostedForTheEventLayer) {
  const win::Hwnd h = open();
  struct Case {
    const char* what;
    unsigned message;
    win::WParam wparam;
    win::LParam lparam;
    std::vector<unsigned> posted;  // with the same parameters
    int scroll_code;               // remembered afterwards
  } cases[] = {
      {"command", win::kWmCommand, 7, 0, {kWmPrivateCommand}, -1},
      {"vertical scroll, line down", win::kWmVScroll, 1, 0, {kWmPrivateVScroll}, 1},
      {"horizontal scroll, page up", win::kWmHScroll, 2, 0, {kWmPrivateHScroll}, 2},
      {"end of scroll: not remembered", win::kWmVScroll, 8, 0, {kWmPrivateVScroll}, 2},
      {"thumb tracking: nothing", win::kWmVScroll, 5, 0, {}, 2},
      {"thumb position", win::kWmVScroll, 4, 0x1234, {kWmPrivateVScroll}, 4},
      {"sized, restored", win::kWmSize, win::kSizeRestored, 0x00C80140, {kWmPrivateSized}, 4},
      {"sized, minimized", win::kWmSize, win::kSizeMinimized, 0, {}, 4},
      {"the main window moved", win::kWmMove, 0, 0x00100010, {}, 4},
  };
  for (const Case& c : cases) {
    send(h, c.message, c.wparam, c.lparam);
    const std::vector<win::Msg> q = posted();
    std::vector<unsigned> messages;
    for (const win::Msg& m : q) {
      messages.push_back(m.message);
      EXPECT_EQ(m.hwnd, h) << c.what;
      EXPECT_EQ(m.wparam, c.wparam) << c.what;
      EXPECT_EQ(m.lparam, c.lparam) << c.what;
    }
    EXPECT_EQ(messages, c.posted) << c.what;
    EXPECT_EQ(last_scroll_code(), c.scroll_code) << c.what;
  }
}

TEST_F(MainWindow, ClicksAndButtons) {
  const win::Hwnd h = open();
  // The program's output window is not activated by a click.
  EXPECT_EQ(send(h, win::kWmMouseActivate, h, 1), win::kMaNoActivate);
  // Any button going up clears the button-down word (BUTTON).
  for (unsigned up : {win::kWmLButtonUp, win::kWmRButtonUp, win::kWmMButtonUp}) {
    kor::ui::g_events.mouse_button = 1;
    send(h, up);
    EXPECT_EQ(kor::ui::g_events.mouse_button, 0) << up;
  }
  kor::ui::reset_events();
}

}  // namespace
}  // namespace kor::host

namespace kor::host {
namespace {

TEST_F(MainWindow, AYieldRefusesCommandsScrollsAndCloseAndDispatchesTheRest) {
  const win::Hwnd h = open();
  win::set_input_script("");
  int beeps = 0;
  kor::ui::g_beep_hook = [&] { ++beeps; };
  // What arrives while a long operation yields.
  win::post_message(h, win::kWmSysCommand, win::kScClose);
  win::post_message(h, win::kWmCommand, 203, 0);
  win::post_message(h, win::kWmVScroll, 1, 0);
  win::post_message(h, win::kWmSize, win::kSizeRestored, 0x00C80140);
  yield_to_messages();
  EXPECT_EQ(beeps, 3);
  EXPECT_TRUE(boxes.empty());  // no "Programm verlassen"
  // The size went through to the procedure, whose re-posted message became
  // the one event queued for the event wait; nothing of the others did.
  EXPECT_TRUE(posted().empty());
  const std::optional<win::InputItem> event = win::peek_item();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, win::InputKind::window);
  EXPECT_EQ(event->code, static_cast<int>(win::WindowEvent::sized));
  win::drop_item();
  EXPECT_FALSE(win::peek_item().has_value());
  // Outside a yield the close asks again.
  answer = win::kIdCancel;
  send(h, win::kWmSysCommand, win::kScClose);
  EXPECT_EQ(boxes.size(), 1u);
  kor::ui::g_beep_hook = nullptr;
}

}  // namespace
}  // namespace kor::host
