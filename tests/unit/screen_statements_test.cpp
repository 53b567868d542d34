// The console's mouse cursor shapes: chosen by number, kept in the main
// window's class so that the window shows them from then on.
#include <gtest/gtest.h>

#include "ui/console.h"
#include "win/cursor.h"
#include "win/message_queue.h"
#include "win/window.h"

namespace kor::ui {
namespace {

using namespace kor::win;

// Each test gets a new window whose class starts with the arrow, registered as the main window
// because the shape is kept in that window's class.
struct MouseCursor : ::testing::Test {
  Hwnd main = 0;
  void SetUp() override {
    reset_window_system();
    reset_message_queue();
    WindowClass c;
    c.name = "kvMainW1";
    c.cursor = kCursorArrow;
    c.procedure = [](Hwnd h, unsigned m, WParam w, LParam l) { return def_window_proc(h, m, w, l); };
    ASSERT_TRUE(register_class(c));
    CreateParams p;
    p.class_name = "kvMainW1";
    p.style = kWsVisible;
    p.rect = {0, 0, 100, 100};
    main = create_window(p);
    set_main_window(main);
  }
  void TearDown() override {
    reset_window_system();
    reset_message_queue();
    // Put back so that a shape chosen here does not reach the next test.
    set_cursor(kCursorArrow);
  }
  // The shape the window shows when the mouse moves over it again.
  int shown_over_window() {
    // The shape is cleared first, so the result must come from the window's answer to the message
    // and not from the earlier choice.
    set_cursor(kCursorNone);
    send_message(main, kWmSetCursor, main, 1);
    return current_cursor();
  }
};

// Numbers without a shape give the arrow. 0 is tried right after 13, so its arrow cannot be left
// over from the case before.
TEST_F(MouseCursor, NumbersChooseTheShapes) {
  struct Case {
    int number, shape;
  };
  const Case cases[] = {
      {1, kCursorCross},    {2, kCursorWait},  {3, kCursorHand},   {4, kCursorHand},
      {6, kCursorHelp},     {7, kCursorIBeam}, {8, kCursorCross},  {12, kCursorSizeAll},
      {13, kCursorSizeAll}, {0, kCursorArrow}, {16, kCursorArrow}, {-3, kCursorArrow},
  };
  for (const Case& c : cases) {
    select_mouse_cursor(c.number);
    EXPECT_EQ(current_cursor(), c.shape) << c.number;
    EXPECT_EQ(shown_over_window(), c.shape) << c.number;
    EXPECT_EQ(find_class("kvMainW1")->cursor, c.shape) << c.number;
  }
}

TEST_F(MouseCursor, FourteenAndFifteenShowAndHideKeepingTheShape) {
  select_mouse_cursor(7);
  // Without a visible cursor to begin with, the check after 15 would prove nothing.
  ASSERT_TRUE(cursor_shown());
  select_mouse_cursor(15);
  EXPECT_FALSE(cursor_shown());
  EXPECT_EQ(current_cursor(), kCursorIBeam);
  select_mouse_cursor(14);
  EXPECT_TRUE(cursor_shown());
  EXPECT_EQ(find_class("kvMainW1")->cursor, kCursorIBeam);
}

}  // namespace
}  // namespace kor::ui
