// The headless presenter's input: a script of keys and message-box answers.
//
// Script text (the --keys option):
//   - a plain character stands for itself (its character code);
//   - a name in braces is a named key or an answer, case-insensitive:
//       {Enter} 13  {Esc} 27  {Tab} 9  {Backspace} 8  {Space} 32
//       {Home} 528  {Up} 529  {PgUp} 530  {Left} 531  {Right} 533
//       {End} 534  {Down} 535  {PgDn} 536  {Ins} 537  {Del} 538
//       ({Escape}, {Insert}, {Delete} as well)
//       {F1} .. {F16} 550 .. 565, {Shift+F1} .. {Shift+F16} 1650 .. 1665,
//       {Ctrl+F6} .. {Ctrl+F16} 1555 .. 1565, {Shift+Tab} -241,
//       {Ctrl+Enter} 513, {Ctrl+Home} 539, {Ctrl+Up} 540, {Ctrl+PgUp} 541,
//       {Ctrl+Left} 542, {Ctrl+Right} 544, {Ctrl+End} 545, {Ctrl+Down} 546,
//       {Ctrl+PgDn} 547, {Ctrl+A} .. {Ctrl+Z} 1 .. 26;
//       answers {OK} {Cancel} {Abort} {Retry} {Ignore} {Yes} {No};
//   - mouse clicks: {Click ROW,COL}, {DblClick ROW,COL} and {RClick ROW,COL}
//     press and release a button over a console cell (row and column from
//     0, at the cell's centre pixel); {Click @X,Y} and the like name a pixel
//     of the screen instead;
//   - what the user does to the main window: {Close} chooses Close on its
//     system menu, {Size W,H} makes it W x H pixels, {Move X,Y} moves it
//     to pixel X,Y of the screen, {Menu ID} sends the menu command ID,
//     {VScroll CODE,POS} and {HScroll CODE,POS} a scroll-bar action (the
//     scroll code 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb
//     position, 8 end of scroll; the thumb's position);
//   - "{{" is a literal "{"; a "}" outside braces is itself.
// Any other name, and a "{" without its "}", makes the script malformed.
//
// Items are taken in order.  Keys posted by the program (KEYBOARD) come
// before the rest of the script.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kor::win {

// Key codes of the keys that produce no character.
namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kCtrlEnter = 513;
inline constexpr int kHome = 528;
inline constexpr int kUp = 529;
inline constexpr int kPgUp = 530;
inline constexpr int kLeft = 531;
inline constexpr int kRight = 533;
inline constexpr int kEnd = 534;
inline constexpr int kDown = 535;
inline constexpr int kPgDn = 536;
inline constexpr int kIns = 537;
inline constexpr int kDel = 538;
inline constexpr int kCtrlHome = 539;
inline constexpr int kCtrlUp = 540;
inline constexpr int kCtrlPgUp = 541;
inline constexpr int kCtrlLeft = 542;
inline constexpr int kCtrlRight = 544;
inline constexpr int kCtrlEnd = 545;
inline constexpr int kCtrlDown = 546;
inline constexpr int kCtrlPgDn = 547;
inline constexpr int kF1 = 550;        // F1 .. F16: 550 .. 565
inline constexpr int kCtrlF6 = 1555;   // Ctrl+F6 .. F16: 1555 .. 1565
inline constexpr int kShiftF1 = 1650;  // Shift+F1 .. F16: 1650 .. 1665
inline constexpr int kShiftTab = -241;
}  // namespace key

// window: an event that a window procedure turned a message into (read by
// the event wait); action: a script's action on the main window, carried
// out when the reading reaches it.
enum class InputKind { key, answer, mouse, window, action };

// What a window item reports, and what an action does.
enum class WindowEvent { close = 1, command, hscroll, vscroll, moved, sized, size, move };

// The mouse actions of the script.
enum class MouseAction { click = 1, double_click = 2, right_click = 3 };

struct InputItem {
  InputKind kind = InputKind::key;
  int code = 0;  // key code, answer id (kIdOk ... of message_box.h), or MouseAction
  // Mouse items: a console cell (x column, y row) or, with pixel, a pixel.
  int x = 0;
  int y = 0;
  bool pixel = false;
  // Window items and actions: the event or action (a WindowEvent), the
  // window, and the message's parameters.
  int hwnd = 0;
  unsigned long wparam = 0;
  long lparam = 0;
  bool operator==(const InputItem&) const = default;
};

struct ScriptParse {
  std::vector<InputItem> items;
  std::string error;  // empty when the script is well formed
};
ScriptParse parse_input_script(std::string_view text);

// Replaces the queue with a script.  A malformed script leaves the queue
// empty and returns false; input_script_error() says why.
bool set_input_script(std::string_view text);
const std::string& input_script_error();

// Keys posted by the program, read before the script's remaining items.
void post_key(int code);

bool has_input();
// The same without asking the presenter.
bool has_input_queued();
// The next item, when it is an answer.
std::optional<int> take_answer();
// The next item, when it is a key (not taken).
std::optional<int> peek_key();
// Takes the next item when it is a key.
std::optional<int> poll_key();
// The next item of any kind (not taken), and taking it.
std::optional<InputItem> peek_item();
void drop_item();
// A click that a window procedure saw, at a pixel of the screen, read
// after the keys and clicks posted before it.
void post_mouse(MouseAction action, int x, int y);
// An event of a window for the event wait, read after the input posted
// before it.
void post_window_event(WindowEvent event, int hwnd, unsigned long wparam, long lparam);
// The number of items queued (posted and scripted).
int queued_item_count();
// The item i places after the next one (not taken), and taking it; keys
// are looked for behind the window items that wait for the event wait.
std::optional<InputItem> peek_item_at(int i);
void drop_item_at(int i);
// Carries out a script's action on the main window: the run-time system
// installs it.  Without it actions are passed over.
extern std::function<void(const InputItem&)> g_perform_action;

// Takes the next item when it is the key code (with fetch, what has
// arrived is brought in first when nothing is queued; a script's action is
// not carried out); true when it was taken.
bool take_key_if_next(int code, bool fetch = true);
// Carries out the script's actions that are next in the queue (a yield
// during a long operation: the user acts on the window meanwhile).
void carry_out_next_actions();

// Drops the posted keys (KEYBOARD, the window's keys) still unread.
void clear_posted_keys();

// A poll or a timed wait that found nothing queued.  Every item taken
// starts the count again; the 10,000th empty one in a row exhausts the
// input as wait_key does with nothing left.
inline constexpr int kMaxEmptyPolls = 10000;
void note_empty_poll();
int empty_poll_count();
// Ends the run as input exhausted: the hook, then InputExhausted.
[[noreturn]] void input_exhausted();

// The key that ends a blocking wait.  An answer met where a key is awaited
// is taken as a key: OK, Yes, Retry and Ignore as Enter, Cancel, No and
// Abort as Esc; mouse items are passed over.  With nothing left, the input is exhausted: the hook runs
// (the run-time system ends the run there); when there is none, or it
// returns, InputExhausted is thrown.
int wait_key();

struct InputExhausted {};

// A presenter with a display brings its input in through this: with wait
// false it takes what has arrived, with wait true it blocks until input
// comes; false when no more input can come.  Polls (has_input, peek_key,
// poll_key, take_answer) call it without waiting when nothing is queued,
// wait_key waits with it before the input counts as exhausted.  Empty for
// the headless presenter, whose input is the script alone.
extern std::function<bool(bool wait)> g_fetch_input;
extern std::function<void()> g_on_input_exhausted;

}  // namespace kor::win
