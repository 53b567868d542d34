// Key codes of key-down messages by virtual key and modifiers, the INKEY and
// READKEY translations, the mouse items of the headless script, and the
// event wait with and without a display.
#include "win/key_translation.h"

#include <gtest/gtest.h>

#include <vector>

#include "interp/set_options.h"
#include "ui/console.h"
#include "ui/events.h"
#include "win/input_queue.h"

using namespace kor::win;

namespace {

struct KeyDownCase {
  int vk;
  bool shift, ctrl, alt;
  int code;  // 0: no key
};

// The virtual keys: Home 0x24, Up 0x26, PgUp 0x21, Left 0x25, Right 0x27,
// End 0x23, Down 0x28, PgDn 0x22, Insert 0x2D, Delete 0x2E, Enter 0x0D,
// Tab 0x09, Esc 0x1B, F1 0x70 .. F16 0x7F, numeric pad 0x60 .. 0x69, "*" 0x6A.
const KeyDownCase kKeyDowns[] = {
    // The cursor keys, plain and with Ctrl.
    {0x24, false, false, false, 528},
    {0x26, false, false, false, 529},
    {0x21, false, false, false, 530},
    {0x25, false, false, false, 531},
    {0x27, false, false, false, 533},
    {0x23, false, false, false, 534},
    {0x28, false, false, false, 535},
    {0x22, false, false, false, 536},
    {0x24, false, true, false, 539},
    {0x26, false, true, false, 540},
    {0x21, false, true, false, 541},
    {0x25, false, true, false, 542},
    {0x27, false, true, false, 544},
    {0x23, false, true, false, 545},
    {0x28, false, true, false, 546},
    {0x22, false, true, false, 547},
    // Shift does not change the cursor keys.
    {0x24, true, false, false, 528},
    // Insert and Delete; with Shift or Ctrl no key at all.
    {0x2D, false, false, false, 537},
    {0x2E, false, false, false, 538},
    {0x2E, false, true, false, 0},
    {0x2E, true, false, false, 0},
    {0x2D, false, true, false, 0},
    {0x2D, true, false, false, 0},
    // Enter (Ctrl+Enter before the Ctrl rule), Shift+Tab.
    {0x0D, false, false, false, 13},
    {0x0D, false, true, false, 513},
    {0x09, true, false, false, -241},
    {0x09, false, false, false, 0},  // Tab comes as its character
    {0x1B, false, false, false, 0},  // so does Esc
    // Function keys: plain, Shift, Ctrl (F6 .. F16 only).
    {0x70, false, false, false, 550},
    {0x71, false, false, false, 551},
    {0x79, false, false, false, 559},
    {0x7F, false, false, false, 565},
    {0x70, true, false, false, 1650},
    {0x7F, true, false, false, 1665},
    {0x70, false, true, false, 0},
    {0x74, false, true, false, 0},  // Ctrl+F5
    {0x75, false, true, false, 1555},
    {0x7F, false, true, false, 1565},
    // Shift with the numeric-pad "*"; alone it is a character.
    {0x6A, true, false, false, 1159},
    {0x6A, false, false, false, 0},
    // With Ctrl, keys other than the cursor keys and F6 .. F16 give none.
    {0x6A, true, true, false, 0},
    {0x41, false, true, false, 0},  // Ctrl+A comes as character 1
    {0x41, false, false, false, 0},
    // Alt with the numeric-pad digits: none (Alt+digits entry).
    {0x60, false, false, true, 0},
    {0x69, false, false, true, 0},
    // Alt with others keys as without.
    {0x24, false, false, true, 528},
    {0x70, false, false, true, 550},
};

TEST(KeyTranslation, KeyDownCodesByVirtualKeyAndModifiers) {
  for (const KeyDownCase& c : kKeyDowns) {
    KeyModifiers m;
    m.shift = c.shift;
    m.ctrl = c.ctrl;
    m.alt = c.alt;
    EXPECT_EQ(key_code_for_key_down(c.vk, m), c.code)
        << "vk " << std::hex << c.vk << " shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt;
  }
}

TEST(KeyTranslation, TopLevelFlagLetsInsertAndDeleteThroughWithModifiers) {
  KeyModifiers m;
  m.top_level = true;
  m.ctrl = true;
  EXPECT_EQ(key_code_for_key_down(0x2E, m), 538);
  m.ctrl = false;
  m.shift = true;
  EXPECT_EQ(key_code_for_key_down(0x2D, m), 537);
}

TEST(KeyTranslation, EscInHelpModeGivesNoKeyAndCharactersAreThemselves) {
  KeyModifiers m;
  m.help_mode = true;
  EXPECT_EQ(key_code_for_key_down(0x1B, m), 0);
  EXPECT_EQ(key_code_for_char(27), 27);
  EXPECT_EQ(key_code_for_char(1), 1);
  EXPECT_EQ(key_code_for_char(255), 255);
  EXPECT_EQ(key_code_for_char(0), 0);
}

TEST(KeyTranslation, InkeyTranslation) {
  const int table[][2] = {
      {528, 1},
      {529, 5},
      {530, 18},
      {531, 19},
      {533, 4},
      {534, 6},
      {535, 24},
      {536, 3},
      {537, 22},
      {538, 7},
      {541, 31},
      {542, 26},
      {544, 2},
      {545, 23},
      {547, 30},
      // Unchanged.
      {539, 539},
      {540, 540},
      {546, 546},
      {550, 550},
      {-241, -241},
      {13, 13},
      {97, 97},
      {0, 0},
  };
  for (const auto& row : table) EXPECT_EQ(kor::ui::inkey_code(row[0]), row[1]) << row[0];
}

TEST(KeyTranslation, ReadkeyTranslation) {
  const int table[][2] = {
      {1, 2},
      {3, 7},
      {536, 7},
      {4, 1},
      {12, 1},
      {5, 4},
      {11, 4},
      {6, 3},
      {8, 0},
      {19, 0},
      {10, 5},
      {24, 5},
      {13, 15},
      {17, 12},
      {27, 12},
      {18, 6},
      {530, 6},
      {23, 14},
      {539, 33},
      {541, 34},
      {545, 270},
      {547, 35},
      // 32 to 128 unchanged.
      {32, 32},
      {65, 65},
      {128, 128},
  };
  for (const auto& row : table) {
    EXPECT_EQ(kor::ui::readkey_code(row[0], false), row[1]) << row[0];
    // After a READ that changed data, 256 more, except for 12.
    EXPECT_EQ(kor::ui::readkey_code(row[0], true), row[1] == 12 ? 12 : row[1] + 256) << row[0];
  }
}

class MouseScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_input_script("");
    g_on_input_exhausted = nullptr;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(MouseScriptTest, ClicksOnCellsAndPixels) {
  ScriptParse p = parse_input_script("{Click 3,10}{dblclick 24, 79}{RClick @640,2}a{Click @0,0}");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.items.size(), 5u);
  EXPECT_EQ(p.items[0], (InputItem{InputKind::mouse, 1, 10, 3, false}));
  EXPECT_EQ(p.items[1], (InputItem{InputKind::mouse, 2, 79, 24, false}));
  EXPECT_EQ(p.items[2], (InputItem{InputKind::mouse, 3, 640, 2, true}));
  EXPECT_EQ(p.items[3], (InputItem{InputKind::key, 'a'}));
  EXPECT_EQ(p.items[4], (InputItem{InputKind::mouse, 1, 0, 0, true}));
}

TEST_F(MouseScriptTest, MalformedClicks) {
  for (const char* s : {"{Click}", "{Click 3}", "{Click 3,}", "{Click ,4}", "{Click 3,4,5}", "{Click a,b}",
                        "{Click @3}", "{MClick 1,1}", "{Click 123456,1}", "{Click -1,2}"})
    EXPECT_NE(parse_input_script(s).error, "") << s;
}

TEST_F(MouseScriptTest, PostedClicksComeBeforeTheScriptAndOutliveClearingTheKeys) {
  set_input_script("s");
  post_key('a');
  post_mouse(MouseAction::right_click, 10, 20);
  post_key('b');
  clear_posted_keys();
  EXPECT_EQ(peek_item(), (InputItem{InputKind::mouse, 3, 10, 20, true}));
  drop_item();
  EXPECT_EQ(poll_key(), 's');
  EXPECT_FALSE(has_input());
}

TEST_F(MouseScriptTest, AKeyWaitPassesOverClicks) {
  set_input_script("{Click 1,1}x");
  EXPECT_EQ(wait_key(), 'x');
}

TEST_F(MouseScriptTest, EmptyPollsInARowExhaustTheInput) {
  int calls = 0;
  g_on_input_exhausted = [&calls] { ++calls; };
  set_input_script("k");
  for (int i = 0; i < kMaxEmptyPolls - 1; ++i) note_empty_poll();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(poll_key(), 'k');  // an item taken: the count starts again
  EXPECT_EQ(empty_poll_count(), 0);
  for (int i = 0; i < kMaxEmptyPolls - 1; ++i) note_empty_poll();
  EXPECT_EQ(calls, 0);
  EXPECT_THROW(note_empty_poll(), InputExhausted);
  EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

class EventWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_input_script("");
    g_on_input_exhausted = nullptr;
    kor::interp::g_set.reset();
    kor::ui::reset_console();
    kor::ui::reset_events();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(EventWaitTest, BlockingWaitCountsKeystrokesAndEndsOnClicks) {
  using kor::ui::g_events;
  set_input_script("a{Ok}{Click 2,3}b");
  EXPECT_EQ(kor::ui::wait_event(), 1);
  EXPECT_EQ(g_events.last_key, 'a');
  EXPECT_EQ(g_events.keystrokes, 1);
  EXPECT_EQ(kor::ui::wait_for_key_event(), 13);  // an answer read as a key
  EXPECT_EQ(g_events.keystrokes, 2);
  EXPECT_EQ(kor::ui::wait_for_key_event(), std::nullopt);  // the click
  EXPECT_EQ(g_events.event_kind, 10);
  EXPECT_EQ(g_events.mouse_button, 1);
  EXPECT_EQ(g_events.mouse_row, 2);
  EXPECT_EQ(g_events.mouse_col, 3);
  EXPECT_EQ(g_events.last_key, 13);
  EXPECT_EQ(kor::ui::wait_event(), 1);
  EXPECT_EQ(g_events.mouse_button, 0);  // released before the next message
  EXPECT_EQ(g_events.keystrokes, 3);
  EXPECT_THROW(kor::ui::wait_event(), InputExhausted);
  EXPECT_EQ(g_events.event_kind, -1);
}

TEST_F(EventWaitTest, MaskWithoutMouseEventsPassesOverClicks) {
  kor::interp::g_set.value[kor::interp::kSetEventMask] = 0x1B;  // all but 0x04
  set_input_script("{DblClick 4,5}z");
  EXPECT_EQ(kor::ui::wait_event(), 1);
  EXPECT_EQ(kor::ui::g_events.last_key, 'z');
  EXPECT_EQ(kor::ui::g_events.mouse_row, 4);
  kor::interp::g_set.value[kor::interp::kSetEventMask] = 0x04;
  set_input_script("{DblClick 4,5}z");
  EXPECT_EQ(kor::ui::wait_event(), 15);
}

TEST_F(EventWaitTest, WindowEventsGiveTheirKindsAndState) {
  using kor::ui::g_events;
  using kor::win::WindowEvent;
  kor::interp::g_set.value[kor::interp::kSetEventMask] = 0x02;  // menus only
  set_input_script("");
  // A menu command (no control): pad and item from the id.
  post_window_event(WindowEvent::command, 1, 1204, 0);
  EXPECT_EQ(kor::ui::check_event(), 2);
  EXPECT_EQ(g_events.menu_pad, 12);
  EXPECT_EQ(g_events.menu_item, 4);
  // Scroll codes 0 .. 4 are actions 1 .. 5 with the thumb's position; the
  // end of scrolling repeats the action before it.
  struct Scroll {
    WindowEvent bar;
    unsigned long code;
    long position;
    int want_bar, want_action, want_position;
  } scrolls[] = {
      {WindowEvent::vscroll, 0, 0, 2, 1, 0},       {WindowEvent::vscroll, 3, 0, 2, 4, 0},
      {WindowEvent::hscroll, 4, 0x30, 1, 5, 48},   {WindowEvent::hscroll, 8, 0, 1, 5, 0},
      {WindowEvent::vscroll, 1, 0xFFFF, 2, 2, -1},
  };
  for (const Scroll& c : scrolls) {
    post_window_event(c.bar, 1, c.code, c.position);
    EXPECT_EQ(kor::ui::check_event(), 7) << c.code;
    EXPECT_EQ(g_events.scroll_bar, c.want_bar) << c.code;
    EXPECT_EQ(g_events.scroll_action, c.want_action) << c.code;
    EXPECT_EQ(g_events.scroll_position, c.want_position) << c.code;
  }
  // Moves and sizes without their mask bits pass; a key behind them ends
  // the wait; a close is an event whatever the mask.
  set_input_script("k");
  post_window_event(WindowEvent::moved, 0, 0, 0);
  post_window_event(WindowEvent::sized, 0, 0, 0);
  post_window_event(WindowEvent::close, 0, 0, 0);
  EXPECT_EQ(kor::ui::inkey(0.0), 'k');  // INKEY reads the key behind them
  EXPECT_EQ(kor::ui::check_event(), 5);
  EXPECT_EQ(kor::ui::check_event(), -1);
  // With the bits, the new place (a window that is gone: the message's)
  // is the mouse position.
  kor::interp::g_set.value[kor::interp::kSetEventMask] = 0x60;
  post_window_event(WindowEvent::moved, 0, 0, (24L << 16) | 104);
  EXPECT_EQ(kor::ui::check_event(), 12);
  EXPECT_EQ(g_events.mouse_x, 104);
  EXPECT_EQ(g_events.mouse_y, 24);
  post_window_event(WindowEvent::sized, 0, 0, 0);
  EXPECT_EQ(kor::ui::check_event(), 13);
  // A control's notification other than a click passes.
  post_window_event(WindowEvent::command, 1, 1200, 5L << 16);
  EXPECT_EQ(kor::ui::check_event(), -1);
}

TEST_F(EventWaitTest, TimedInkeyRunsOutAtOnceAndZeroExhausts) {
  EXPECT_EQ(kor::ui::inkey(5.0), 0);
  EXPECT_EQ(kor::ui::inkey(700.0), 0);  // above 600: one poll
  EXPECT_EQ(empty_poll_count(), 2);
  EXPECT_THROW(kor::ui::inkey(0.0), InputExhausted);
  set_input_script("{End}");
  EXPECT_EQ(kor::ui::inkey(0.0), 6);
  EXPECT_EQ(kor::ui::g_events.last_key, 0);  // INKEY leaves the last key
}

}  // namespace

namespace {

// A presenter with a display: its input arrives while the program waits.
class DisplayInputTest : public EventWaitTest {
 protected:
  void TearDown() override {
    kor::ui::g_await_input = nullptr;
    EventWaitTest::TearDown();
  }
  std::vector<int> timeouts;
};

TEST_F(DisplayInputTest, PollsAskThePresenterAndNeverExhaust) {
  kor::ui::g_await_input = [this](int timeout_ms) {
    timeouts.push_back(timeout_ms);
    return false;
  };
  for (int i = 0; i < kMaxEmptyPolls + 5; ++i) ASSERT_EQ(kor::ui::read_key(), 0);
  EXPECT_EQ(kor::ui::check_event(), -1);
  EXPECT_EQ(kor::ui::peek_key_code(), 0);
  EXPECT_EQ(empty_poll_count(), 0);
  ASSERT_EQ(timeouts.size(), static_cast<size_t>(kMaxEmptyPolls + 7));
  for (int t : timeouts) ASSERT_EQ(t, 0);
}

TEST_F(DisplayInputTest, WaitsTakeWhatArrivesMeanwhile) {
  kor::ui::g_await_input = [this](int timeout_ms) {
    timeouts.push_back(timeout_ms);
    post_key(timeout_ms < 0 ? 'w' : timeout_ms == 0 ? 'p' : 't');
    return true;
  };
  EXPECT_EQ(kor::ui::inkey(3.0), 't');  // a timed wait: the time left
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_GT(timeouts[0], 0);
  EXPECT_LE(timeouts[0], 3000);
  EXPECT_EQ(kor::ui::read_key(), 'p');  // a poll: what has arrived
  EXPECT_EQ(kor::ui::wait_event(), 1);  // the blocking wait: no limit
  EXPECT_EQ(kor::ui::g_events.last_key, 'w');
  EXPECT_EQ(timeouts.back(), -1);
}

}  // namespace
