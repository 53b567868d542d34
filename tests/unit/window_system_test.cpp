// Windows, the message queue, focus, the caret, timers and the composition
// of the virtual screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/caret.h"
#include "win/message_queue.h"
#include "win/system_metrics.h"
#include "win/timers.h"
#include "win/window.h"

namespace kor::win {
namespace {

// Windows, classes and the message queue live in global state behind free functions, so the
// fixture resets both before and after each test. Several tests register the class name kvTestW,
// and a second registration of a name is refused, so they depend on the reset dropping the
// classes.
struct WindowSystem : ::testing::Test {
  std::vector<std::string> log;
  void SetUp() override {
    reset_window_system();
    reset_message_queue();
  }
  // The registered procedures hold this fixture's address and write to its log, so they have to be
  // dropped here, while the log still exists.
  void TearDown() override {
    reset_window_system();
    reset_message_queue();
  }
  // A class whose procedure logs every message it receives with wparam.
  void register_logging_class(const std::string& name, unsigned style = 0) {
    WindowClass c;
    c.name = name;
    c.style = style;
    // TheWindowWordsByByteOffset test counts on exactly 20 bytes: offsets 0 to 19 are valid.
    c.extra_bytes = 20;
    c.background = kWhite;
    c.procedure = [this](Hwnd h, unsigned m, WParam w, LParam l) -> LResult {
      // Painting, sizing, moving and showing are left out of the log so that the expected lists
      // hold just the messages under test. They still reach def_window_proc.
      if (m != kWmPaint && m != kWmEraseBkgnd && m != kWmSize && m != kWmMove && m != kWmShowWindow)
        log.push_back(std::to_string(m) + ":" + std::to_string(w));
      return def_window_proc(h, m, w, l);
    };
    // A failed ASSERT leaves this helper but not the calling test, which then goes on without the
    // class.
    ASSERT_TRUE(register_class(c));
  }
  // The rectangle holds edges, not sizes: {10, 10, 60, 60} is 50 wide and 50 high. The result is 0
  // when no window could be created.
  Hwnd make(const std::string& cls, Rect r, unsigned style = kWsVisible) {
    CreateParams p;
    p.class_name = cls;
    p.caption = "T";
    p.style = style;
    p.rect = r;
    return create_window(p);
  }
};

TEST_F(WindowSystem, SentMessagesRunAtOncePostedOnesInOrderInputAfterPosted) {
  register_logging_class("kvTestW");
  const Hwnd h = make("kvTestW", {0, 0, 100, 100});
  ASSERT_NE(h, 0);
  set_focus(h);
  // Creation and the focus change have already logged messages; they are dropped here.
  log.clear();
  ASSERT_TRUE(post_message(h, kWmUser + 1, 1));
  post_key_input(kWmKeyDown, 0x41, 0);
  ASSERT_TRUE(post_message(h, kWmUser + 2, 2));
  send_message(h, kWmUser + 3, 3);
  // The sent message ran inside send_message, while the two posted ones and the key still wait.
  // 1027 is kWmUser (1024) + 3.
  EXPECT_EQ(log, (std::vector<std::string>{"1027:3"}));
  Msg m;
  std::vector<unsigned> order;
  while (peek_message(m)) {
    order.push_back(m.message);
    dispatch_message(m);
  }
  // Posted first, then input, then the pending paint of the new window.
  EXPECT_EQ(order, (std::vector<unsigned>{kWmUser + 1, kWmUser + 2, kWmKeyDown, kWmPaint}));
}

TEST_F(WindowSystem, TheQueueHoldsItsSizeAndQuitComesAfterPostedMessages) {
  register_logging_class("kvTestW");
  const Hwnd h = make("kvTestW", {0, 0, 10, 10});
  ASSERT_TRUE(set_message_queue(3));
  EXPECT_TRUE(post_message(h, kWmUser));
  // The quit request takes no place in the queue of three: two more posts still fit after it, and
  // the next one is refused.
  post_quit_message(7);
  EXPECT_TRUE(post_message(h, kWmUser));
  EXPECT_TRUE(post_message(h, kWmUser));
  EXPECT_FALSE(post_message(h, kWmUser));  // full
  Msg m;
  int posted = 0;
  while (get_message(m)) ++posted;
  // get_message returns false for the quit message but still fills m, so the exit code 7 can be
  // read from wparam after the loop.
  EXPECT_EQ(posted, 3);
  EXPECT_EQ(m.message, kWmQuit);
  EXPECT_EQ(m.wparam, 7u);
  // The queue size is global too, so it is not left at 3.
  set_message_queue(8);
}

TEST_F(WindowSystem, WindowWordsByByteOffset) {
  register_logging_class("kvTestW");
  const Hwnd h = make("kvTestW", {0, 0, 10, 10});
  EXPECT_EQ(set_window_word(h, 2, 0x1234), 0);
  EXPECT_EQ(get_window_word(h, 2), 0x1234);
  // The word at 2 is stored as bytes 0x34, 0x12. Reading at 3 takes 0x12 as the low byte and the
  // still zero byte 4 as the high one.
  EXPECT_EQ(get_window_word(h, 3), 0x12);  // bytes overlap
  set_window_long(h, 4, -2);
  EXPECT_EQ(get_window_long(h, 4), -2);
  // -2 is 0xFFFFFFFE: the low word 0xFFFE reads as -2, the high word 0xFFFF at offset 6 as -1.
  EXPECT_EQ(get_window_word(h, 4), -2);  // low word first
  EXPECT_EQ(get_window_word(h, 6), -1);
  // A word at 19 would also need byte 20, so nothing is stored and the read below gives 0.
  EXPECT_EQ(set_window_word(h, 19, 5), 0);  // beyond the 20 extra bytes
  EXPECT_EQ(get_window_word(h, 19), 0);
  int record = 0;
  set_window_data(h, 0, &record);
  EXPECT_EQ(get_window_data(h, 0), &record);
}

TEST_F(WindowSystem, FocusAndActivationSendTheirMessages) {
  register_logging_class("kvTestW");
  const Hwnd a = make("kvTestW", {0, 0, 50, 50});
  const Hwnd b = make("kvTestW", {10, 10, 60, 60});
  log.clear();
  set_active_window(a);
  EXPECT_EQ(get_focus(), a);
  log.clear();
  set_active_window(b);
  // First a is told it is inactive (6:0) and b that it is active (6:1). Then a loses the focus (8)
  // with b as wparam, and b gains it (7) with a as wparam.
  EXPECT_EQ(log,
            (std::vector<std::string>{"6:0", "6:1", "8:" + std::to_string(b), "7:" + std::to_string(a)}));
  EXPECT_EQ(get_active_window(), b);
  EXPECT_EQ(window_from_point({20, 20}), b);  // b is on top now
  EXPECT_EQ(window_from_point({5, 5}), a);
  EXPECT_EQ(window_from_point({70, 70}), 0);
}

TEST_F(WindowSystem, DoubleClicksOnlyForClassesThatAskForThem) {
  register_logging_class("kvDblW", kCsDblClks);
  register_logging_class("kvOneW");
  const Hwnd d = make("kvDblW", {0, 0, 50, 50}, kWsVisible);
  const Hwnd o = make("kvOneW", {100, 0, 150, 50}, kWsVisible);
  auto clicks = [](Point p) {
    post_mouse_input(kWmLButtonDown, p, kMkLButton);
    post_mouse_input(kWmLButtonUp, p, 0);
    // The second press is one pixel off and still counts as a double click.
    post_mouse_input(kWmLButtonDown, {p.x + 1, p.y}, kMkLButton);
    post_mouse_input(kWmLButtonUp, p, 0);
  };
  clicks({10, 10});
  clicks({110, 10});
  Msg m;
  std::vector<std::string> seen;
  while (peek_message(m)) {
    dispatch_message(m);
    // The range keeps the mouse messages and drops others, such as the pending paints.
    if (m.message >= kWmMouseMove && m.message <= kWmMButtonDblClk)
      seen.push_back((m.hwnd == d   ? "d"
                      : m.hwnd == o ? "o"
                                    : "?") +
                     std::to_string(m.message) + "@" + std::to_string(low_word(m.lparam)) + "," +
                     std::to_string(high_word(m.lparam)));
  }
  // 513 is a press, 514 a release, 515 a double click. Positions are relative to the client area:
  // screen x 110 in the window starting at 100 gives 10. Without the class style the second press
  // stays a plain 513.
  EXPECT_EQ(seen, (std::vector<std::string>{"d513@10,10", "d514@10,10", "d515@11,10", "d514@10,10",
                                            "o513@10,10", "o514@10,10", "o513@11,10", "o514@10,10"}));
}

TEST_F(WindowSystem, TimersFallDueAndRestart) {
  register_logging_class("kvTestW");
  const Hwnd h = make("kvTestW", {0, 0, 10, 10});
  // Timer 5 with a period of 100, set at time 1000, falls due at 1100.
  EXPECT_EQ(set_timer(h, 5, 100, 1000), 5u);
  EXPECT_FALSE(take_due_timer(1099));
  EXPECT_EQ(time_to_next_timer(1050), std::optional<uint32_t>(50));
  auto m = take_due_timer(1250);  // late: one message, not two
  ASSERT_TRUE(m);
  EXPECT_EQ(m->hwnd, h);
  EXPECT_EQ(m->wparam, 5u);
  // The period restarts from the moment the message was taken, 1250 + 100 = 1350, not from the
  // missed due time.
  EXPECT_FALSE(take_due_timer(1300));
  EXPECT_TRUE(take_due_timer(1350));
  EXPECT_TRUE(kill_timer(h, 5));
  EXPECT_FALSE(time_to_next_timer(2000));
}

TEST_F(WindowSystem, WindowsAreComposedInZOrderWithTheCaretInverted) {
  register_logging_class("kvTestW");
  // Plain popups: no frame, client area = window.
  const Hwnd a = make("kvTestW", {0, 0, 20, 20}, kWsVisible | kWsPopup);
  const Hwnd b = make("kvTestW", {10, 10, 30, 30}, kWsVisible | kWsPopup);
  {
    DeviceContext dc = get_dc(a);
    // This fills all of a, including the part under b. No paint message is dispatched in this
    // test, so the red seen after b is destroyed comes from the pixels kept for a.
    dc.fill_rect(get_client_rect(a), Brush{false, Colour{255, 0, 0}});
  }
  Surface screen(40, 40);
  compose_screen(screen);
  EXPECT_EQ(screen.pixel(5, 5), (Colour{255, 0, 0}));
  EXPECT_EQ(screen.pixel(15, 15), kWhite);                 // b covers a there
  EXPECT_EQ(screen.pixel(35, 35), (Colour{0, 128, 128}));  // the desktop
  // At client position (1, 1) of b, whose origin is (10, 10), the 2 by 3 caret covers x 11 to 12
  // and y 11 to 13; x 13 is just outside.
  create_caret(b, 2, 3);
  set_caret_pos(1, 1);
  show_caret(b);
  compose_screen(screen);
  EXPECT_EQ(screen.pixel(11, 11), kBlack);  // white inverted
  EXPECT_EQ(screen.pixel(13, 11), kWhite);
  hide_caret(b);
  compose_screen(screen);
  EXPECT_EQ(screen.pixel(11, 11), kWhite);
  destroy_window(b);
  compose_screen(screen);
  EXPECT_EQ(screen.pixel(15, 15), (Colour{255, 0, 0}));
}

// A presenter sends only the parts that changed: a change far from the
// caret does not take the caret (or the screen between them) with it, and
// a change under the caret composes the whole caret again, inverted once.
TEST_F(WindowSystem, ComposedPartsAreTheChangesAndTheCaretOnlyWhereItIsTouched) {
  register_logging_class("kvTestW");
  const Hwnd a = make("kvTestW", {0, 0, 100, 100}, kWsVisible | kWsPopup);
  Surface screen(100, 100);
  EXPECT_EQ(compose_screen_parts(screen), (std::vector<Rect>{{0, 0, 100, 100}}));  // the first: all
  create_caret(a, 2, 10);
  set_caret_pos(5, 5);
  show_caret(a);
  // Right and bottom edges are exclusive: 5 + 2 = 7 and 5 + 10 = 15.
  EXPECT_EQ(compose_screen_parts(screen), (std::vector<Rect>{{5, 5, 7, 15}}));  // the caret appears
  EXPECT_EQ(screen.pixel(5, 5), kBlack);
  EXPECT_TRUE(compose_screen_parts(screen).empty());  // nothing changed
  {
    DeviceContext dc = get_dc(a);
    dc.fill_rect({60, 70, 80, 90}, Brush{false, Colour{0, 0, 255}});
  }
  EXPECT_EQ(compose_screen_parts(screen), (std::vector<Rect>{{60, 70, 80, 90}}));
  EXPECT_EQ(screen.pixel(70, 80), (Colour{0, 0, 255}));
  EXPECT_EQ(screen.pixel(6, 14), kBlack);  // the caret stays inverted
  {
    // Across the caret's left column: composed with the whole caret, which
    // is inverted again (white under it, black).
    DeviceContext dc = get_dc(a);
    // The fill reaches column 5 of the caret but not column 6, and rows 5 to 7 of its ten.
    dc.fill_rect({0, 0, 6, 8}, Brush{false, kWhite});
  }
  // The part is the union of the fill {0, 0, 6, 8} and the caret {5, 5, 7, 15}.
  EXPECT_EQ(compose_screen_parts(screen), (std::vector<Rect>{{0, 0, 7, 15}}));
  EXPECT_EQ(screen.pixel(5, 5), kBlack);
  EXPECT_EQ(screen.pixel(6, 14), kBlack);
  EXPECT_EQ(screen.pixel(4, 5), kWhite);
  set_caret_pos(50, 5);  // both places of the caret
  // The old and new places come back as two parts, not as one rectangle spanning the gap.
  EXPECT_EQ(compose_screen_parts(screen), (std::vector<Rect>{{5, 5, 7, 15}, {50, 5, 52, 15}}));
  EXPECT_EQ(screen.pixel(5, 5), kWhite);
  EXPECT_EQ(screen.pixel(51, 10), kBlack);
}

TEST_F(WindowSystem, CaptionAndFrameSurroundTheClientArea) {
  register_logging_class("kvTestW");
  const Hwnd h = make("kvTestW", {0, 0, 200, 100}, kWsVisible | kWsCaption | kWsSysMenu);
  // The border takes 1 on each side and the caption 20 at the top: 200 - 2 = 198 wide, 78 high,
  // with the client origin at (1, 21).
  EXPECT_EQ(get_client_rect(h), (Rect{0, 0, 198, 100 - 2 - 20}));
  EXPECT_EQ(client_to_screen(h, {0, 0}), (Point{1, 21}));
  EXPECT_EQ(screen_to_client(h, {1, 21}), (Point{0, 0}));
  // Here the Rect carries four widths, not edges. The thick frame is 4 per side, and the caption
  // makes the top 4 + 20 = 24.
  EXPECT_EQ(non_client_insets(kWsCaption | kWsThickFrame), (Rect{4, 24, 4, 4}));
}

TEST_F(WindowSystem, ProceduresThatRefuseCreationAndClosing) {
  WindowClass c;
  c.name = "kvNoW";
  c.procedure = [](Hwnd h, unsigned m, WParam w, LParam l) -> LResult {
    // Answering -1 to the create message cancels the window, so create_window returns 0, as it
    // does for an unregistered class.
    return m == kWmCreate ? -1 : def_window_proc(h, m, w, l);
  };
  ASSERT_TRUE(register_class(c));
  EXPECT_FALSE(register_class(c));
  EXPECT_EQ(make("kvNoW", {0, 0, 5, 5}), 0);
  EXPECT_EQ(make("kvMissingW", {0, 0, 5, 5}), 0);
  register_logging_class("kvTestW");
  const Hwnd h = make("kvTestW", {0, 0, 5, 5});
  // send_message returns after the procedure has run, so the window is already gone at the next
  // check.
  send_message(h, kWmSysCommand, kScClose);  // close: the default destroys
  EXPECT_FALSE(is_window(h));
}

TEST(SystemMetrics, TheScreenSizeIsASetting) {
  EXPECT_EQ(get_system_metrics(kSmCxScreen), 800);
  EXPECT_EQ(get_system_metrics(kSmCyScreen), 600);
  set_screen_size(640, 480);
  EXPECT_EQ(get_system_metrics(kSmCxScreen), 640);
  // The size outlives this test, which itself expects 800 by 600 at its start, so it is put back.
  set_screen_size(800, 600);
}

}  // namespace
}  // namespace kor::win
