// The headless key script: parsing plain characters, named keys, answers and
// literal braces; malformed scripts; taking keys and answers from the queue;
// the end of the input.
#include "win/input_queue.h"

#include <gtest/gtest.h>

#include "win/message_box.h"

using namespace kor::win;

namespace {

InputItem key_item(int code) {
  return InputItem{InputKind::key, code};
}
InputItem answer_item(int id) {
  return InputItem{InputKind::answer, id};
}

// The script and the exhaustion hook are globals shared by all tests. Hooks set below capture
// local variables by reference, so TearDown has to remove them before a later test can call one
// whose variables are gone.
class InputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_input_script("");
    g_on_input_exhausted = nullptr;
  }
  void TearDown() override {
    set_input_script("");
    g_on_input_exhausted = nullptr;
  }
};

struct NameCase {
  const char* script;
  int code;
};

// The codes of the keyboard's key-code table.
const NameCase kNamedKeys[] = {
    {"{Enter}", 13},      {"{Esc}", 27},         {"{Escape}", 27},      {"{Tab}", 9},
    {"{Backspace}", 8},   {"{Space}", 32},       {"{Home}", 528},       {"{Up}", 529},
    {"{PgUp}", 530},      {"{Left}", 531},       {"{Right}", 533},      {"{End}", 534},
    {"{Down}", 535},      {"{PgDn}", 536},       {"{Ins}", 537},        {"{Insert}", 537},
    {"{Del}", 538},       {"{Delete}", 538},     {"{Ctrl+Home}", 539},  {"{Ctrl+Up}", 540},
    {"{Ctrl+PgUp}", 541}, {"{Ctrl+Left}", 542},  {"{Ctrl+Right}", 544}, {"{Ctrl+End}", 545},
    {"{Ctrl+Down}", 546}, {"{Ctrl+PgDn}", 547},  {"{Ctrl+Enter}", 513}, {"{Shift+Tab}", -241},
    {"{F1}", 550},        {"{F2}", 551},         {"{F10}", 559},        {"{F16}", 565},
    {"{Shift+F1}", 1650}, {"{Shift+F10}", 1659}, {"{Ctrl+F6}", 1555},   {"{Ctrl+F10}", 1559},
    {"{Ctrl+A}", 1},      {"{Ctrl+Z}", 26},      {"{ctrl+c}", 3},       {"{Ctrl+F}", 6},
    {"{enter}", 13},      {"{PGDN}", 536},
};

// Function keys count up from 550, so F16 is 550 + 15 = 565. Shift adds 1100 (F10: 559 + 1100 =
// 1659) and Ctrl adds 1000 (F6: 555 + 1000 = 1555). Ctrl with a letter gives its place in the
// alphabet, so {Ctrl+F} is 6 and has nothing to do with function keys. Names match in either case.
TEST_F(InputQueueTest, NamedKeysHaveTheirKeyCodes) {
  for (const NameCase& c : kNamedKeys) {
    ScriptParse p = parse_input_script(c.script);
    EXPECT_TRUE(p.error.empty()) << c.script << ": " << p.error;
    ASSERT_EQ(p.items.size(), 1u) << c.script;
    EXPECT_EQ(p.items[0], key_item(c.code)) << c.script;
  }
}

TEST_F(InputQueueTest, PlainCharactersStandForThemselves) {
  // A closing brace outside a name is an ordinary character. The last byte must come out as 228;
  // widened through a signed char it would be -28 and look like a special code.
  ScriptParse p = parse_input_script("aZ 9}\xE4");
  ASSERT_TRUE(p.error.empty());
  const std::vector<InputItem> want = {key_item('a'), key_item('Z'), key_item(' '),
                                       key_item('9'), key_item('}'), key_item(0xE4)};
  EXPECT_EQ(p.items, want);
}

TEST_F(InputQueueTest, DoubledBraceIsALiteralBrace) {
  // Braces pair up from the left: "{{" gives a brace, and of the three in a row the first two give
  // another while the third opens {Enter}.
  ScriptParse p = parse_input_script("a{{b{{{Enter}");
  ASSERT_TRUE(p.error.empty()) << p.error;
  const std::vector<InputItem> want = {key_item('a'), key_item('{'), key_item('b'), key_item('{'),
                                       key_item(13)};
  EXPECT_EQ(p.items, want);
}

TEST_F(InputQueueTest, AnswersAreAnswerItems) {
  ScriptParse p = parse_input_script("{OK}{Cancel}{Abort}{Retry}{Ignore}{Yes}{No}{ok}");
  ASSERT_TRUE(p.error.empty());
  const std::vector<InputItem> want = {answer_item(kIdOk),    answer_item(kIdCancel), answer_item(kIdAbort),
                                       answer_item(kIdRetry), answer_item(kIdIgnore), answer_item(kIdYes),
                                       answer_item(kIdNo),    answer_item(kIdOk)};
  EXPECT_EQ(p.items, want);
}

TEST_F(InputQueueTest, MalformedScriptsAreRejected) {
  // F0 and F17 lie just outside the range 1 to 16, F01 has a leading zero, and Ctrl+F5 is refused
  // although Ctrl+F6 has a code. In "ab{Enter" the two good characters are dropped as well: a
  // script is taken whole or not at all.
  const char* bad[] = {"{Foo}",    "ab{Enter",  "{}",      "{F0}",     "{F17}",      "{F01}", "{Ctrl+F5}",
                       "{Ctrl+1}", "{Shift+F}", "{Ctrl+}", "{ Enter}", "x{Ctrl+AB}", "{"};
  for (const char* s : bad) {
    ScriptParse p = parse_input_script(s);
    EXPECT_FALSE(p.error.empty()) << s;
    EXPECT_TRUE(p.items.empty()) << s;
  }
  EXPECT_NE(parse_input_script("{Foo}").error.find("{Foo}"), std::string::npos);
}

TEST_F(InputQueueTest, MalformedScriptLeavesTheQueueEmpty) {
  EXPECT_TRUE(set_input_script("ab"));
  EXPECT_FALSE(set_input_script("x{Bogus}"));
  EXPECT_FALSE(input_script_error().empty());
  // Neither the earlier "ab" nor the valid 'x' before the bad name is left, so a failed call also
  // discards the script it was to replace.
  EXPECT_FALSE(has_input());
  EXPECT_TRUE(set_input_script("a"));
  EXPECT_TRUE(input_script_error().empty());
}

TEST_F(InputQueueTest, WaitKeyTakesItemsInOrder) {
  set_input_script("a{Up}{F2}");
  EXPECT_EQ(peek_key(), 'a');
  EXPECT_EQ(wait_key(), 'a');
  EXPECT_EQ(wait_key(), 529);
  EXPECT_TRUE(has_input());
  EXPECT_EQ(wait_key(), 551);
  EXPECT_FALSE(has_input());
}

// A blocking read turns an answer into a key and uses it up: OK, Yes, Retry and Ignore become
// Enter (13), Cancel, No and Abort become Esc (27). Without this an answer at the front would hold
// up a program that waits for a key.
TEST_F(InputQueueTest, AnswerWhereAKeyIsAwaitedCountsAsEnterOrEsc) {
  set_input_script("{OK}{Yes}{Retry}{Ignore}{Cancel}{No}{Abort}");
  const int want[] = {13, 13, 13, 13, 27, 27, 27};
  for (int code : want) EXPECT_EQ(wait_key(), code);
}

TEST_F(InputQueueTest, TakeAnswerTakesOnlyAnAnswer) {
  set_input_script("x{Retry}");
  EXPECT_EQ(take_answer(), std::nullopt);
  EXPECT_EQ(peek_key(), 'x');  // the key is still there
  EXPECT_EQ(poll_key(), 'x');
  EXPECT_EQ(peek_key(), std::nullopt);
  // Unlike wait_key, the non-blocking reads leave the answer in place, which is why take_answer
  // still finds it on the next line.
  EXPECT_EQ(poll_key(), std::nullopt);  // an answer is no key
  EXPECT_EQ(take_answer(), kIdRetry);
  EXPECT_EQ(take_answer(), std::nullopt);
  EXPECT_EQ(poll_key(), std::nullopt);
}

TEST_F(InputQueueTest, PostedKeysComeBeforeTheScript) {
  set_input_script("s");
  // Posted after the script was set and still read first; among themselves posted keys keep their
  // order.
  post_key('p');
  post_key(528);
  EXPECT_EQ(take_answer(), std::nullopt);
  EXPECT_EQ(wait_key(), 'p');
  EXPECT_EQ(wait_key(), 528);
  EXPECT_EQ(wait_key(), 's');
}

TEST_F(InputQueueTest, EmptyQueueCallsTheExhaustionHook) {
  struct Ended {};
  int calls = 0;
  g_on_input_exhausted = [&calls] {
    ++calls;
    // The hook may leave by an exception of its own type, which passes through wait_key unchanged.
    // That lets a caller unwind out of a wait that could never end.
    throw Ended{};
  };
  set_input_script("k");
  EXPECT_EQ(wait_key(), 'k');
  EXPECT_THROW(wait_key(), Ended);
  EXPECT_EQ(calls, 1);
}

TEST_F(InputQueueTest, EmptyQueueWithoutHookThrowsInputExhausted) {
  EXPECT_THROW(wait_key(), InputExhausted);
  // A hook that returns does not make a key up either.
  int calls = 0;
  g_on_input_exhausted = [&calls] { ++calls; };
  // wait_key asks the hook once and then throws, rather than calling it again in a loop, since a
  // returning hook has brought no key here.
  EXPECT_THROW(wait_key(), InputExhausted);
  EXPECT_EQ(calls, 1);
}

// Code that polls in a loop meets an empty queue all the time, so these reads must report nothing
// and leave the hook alone.
TEST_F(InputQueueTest, NonBlockingReadsDoNotExhaustTheInput) {
  int calls = 0;
  g_on_input_exhausted = [&calls] { ++calls; };
  EXPECT_EQ(poll_key(), std::nullopt);
  EXPECT_EQ(peek_key(), std::nullopt);
  EXPECT_EQ(take_answer(), std::nullopt);
  EXPECT_EQ(calls, 0);
}

}  // namespace

namespace {

// The event goes into the code field and the arguments into x and y. An action with one argument
// uses x: {Menu 203} gives x = 203, y = 0.
InputItem action_item(WindowEvent e, int x = 0, int y = 0) {
  InputItem item{InputKind::action, static_cast<int>(e)};
  item.x = x;
  item.y = y;
  return item;
}

}  // namespace

TEST_F(InputQueueTest, WindowActionsOfTheScript) {
  struct Case {
    const char* script;
    InputItem item;
  } cases[] = {
      {"{Close}", action_item(WindowEvent::close)},
      {"{close}", action_item(WindowEvent::close)},
      {"{Size 640,480}", action_item(WindowEvent::size, 640, 480)},
      {"{Move 0, 20}", action_item(WindowEvent::move, 0, 20)},
      {"{Menu 203}", action_item(WindowEvent::command, 203)},
      {"{VScroll 8,0}", action_item(WindowEvent::vscroll, 8, 0)},
      {"{HScroll 4,120}", action_item(WindowEvent::hscroll, 4, 120)},
  };
  for (const Case& c : cases) {
    const ScriptParse p = parse_input_script(c.script);
    EXPECT_TRUE(p.error.empty()) << c.script;
    ASSERT_EQ(p.items.size(), 1u) << c.script;
    EXPECT_EQ(p.items[0], c.item) << c.script;
  }
  // The number of arguments is fixed by the action: none for Close, one for Menu, two for Size,
  // Move and the scroll actions. A missing, extra or non-numeric argument fails, and so does the
  // six-digit 123456.
  for (const char* bad : {"{Close 1}", "{Size 640}", "{Size 640,}", "{Menu}", "{Menu 1,2}", "{VScroll x,1}",
                          "{Move 123456,1}"}) {
    EXPECT_FALSE(parse_input_script(bad).error.empty()) << bad;
  }
}

TEST_F(InputQueueTest, ActionsAreCarriedOutWhenTheReadingReachesThem) {
  // The action posts a window event: it comes before the rest of the
  // script, and a key is found behind it.
  std::vector<int> done;
  g_perform_action = [&](const InputItem& a) {
    done.push_back(a.code);
    post_window_event(WindowEvent::sized, 1, 0, 0);
  };
  ASSERT_TRUE(set_input_script("a{Size 1,2}b"));
  EXPECT_EQ(poll_key(), std::optional<int>('a'));
  EXPECT_TRUE(done.empty());  // not before the reading reaches it
  // Looking is enough to carry the action out. The peek reaches {Size 1,2}, the hook posts its
  // event, and the queue is then the window event followed by 'b'.
  EXPECT_EQ(peek_item_at(0)->kind, InputKind::window);
  EXPECT_EQ(done, (std::vector<int>{static_cast<int>(WindowEvent::size)}));
  EXPECT_EQ(peek_item_at(1), std::optional<InputItem>(key_item('b')));
  // Takes 'b' out from behind the window event, which stays queued; the count of 1 below is that
  // event, and wait_key finds no key left.
  drop_item_at(1);
  EXPECT_EQ(queued_item_count(), 1);
  // Blocking reads pass window events over.
  EXPECT_THROW(wait_key(), InputExhausted);
  // The hook captures the local vector by reference and the fixture does not clear this one, so it
  // has to be removed before the test ends.
  g_perform_action = nullptr;
  // Without anyone to carry them out actions are passed over.
  ASSERT_TRUE(set_input_script("{Close}c"));
  EXPECT_EQ(poll_key(), std::optional<int>('c'));
}
