// Message boxes without a display: default buttons, queued answers, answers
// that are not one of the box's buttons, the log line, and the presenter
// hook.
#include "win/message_box.h"

#include <gtest/gtest.h>

#include "win/input_queue.h"
#include "win/message_box_presenter.h"

using namespace kor::win;

namespace {

// Checks how a message box gets its answer when there is no display. A presenter, if one is set,
// decides alone. Otherwise the next entry of the input queue is used if it is an answer, and the
// default button of the style applies when there is none or the box has no such button. The box
// then logs its text and answer to standard error. Presenter and queue are shared by the whole
// program, so the fixture clears both before and after each test.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_message_box_presenter(nullptr);
    set_input_script("");
  }
  // A presenter set by a test may hold references to that test's local variables, so it must not
  // outlive the test, even one that stopped early.
  void TearDown() override {
    set_message_box_presenter(nullptr);
    set_input_script("");
  }
  // The answer of a box, its standard-error text discarded.
  static int ask(unsigned style, const std::string& text = "t") {
    ::testing::internal::CaptureStderr();
    // The result is kept in a variable because the capture has to be ended before returning;
    // googletest allows one capture of standard error at a time.
    int r = message_box(text, "c", style);
    ::testing::internal::GetCapturedStderr();
    return r;
  }
};

struct DefaultCase {
  unsigned style;
  int answer;
};

TEST_F(MessageBoxTest, DefaultButtonsWithNothingQueued) {
  const DefaultCase cases[] = {
      {kMbOk, kIdOk},
      {kMbOk | kMbDefButton2, kIdOk},  // no second button: the first
      {kMbOkCancel, kIdOk},
      {kMbOkCancel | kMbDefButton2, kIdCancel},
      {kMbAbortRetryIgnore | kMbIconHand | kMbTaskModal, kIdAbort},
      {kMbAbortRetryIgnore | kMbDefButton2, kIdRetry},
      {kMbAbortRetryIgnore | kMbDefButton3, kIdIgnore},
      {kMbYesNoCancel, kIdYes},
      {kMbYesNoCancel | kMbDefButton3, kIdCancel},
      {kMbYesNo | kMbIconQuestion, kIdYes},
      {kMbYesNo | kMbDefButton2, kIdNo},
      {kMbYesNo | kMbDefButton3, kIdYes},  // no third button: the first
      {kMbRetryCancel, kIdRetry},
      {kMbRetryCancel | kMbDefButton2, kIdCancel},
  };
  for (const DefaultCase& c : cases) EXPECT_EQ(ask(c.style), c.answer) << std::hex << c.style;
}

TEST_F(MessageBoxTest, ButtonSets) {
  EXPECT_EQ(message_box_buttons(kMbOk), (std::vector<int>{kIdOk}));
  // The order matters: the default-button flags pick by position, so kMbDefButton2 means Retry
  // here. Icon bits do not change the set.
  EXPECT_EQ(message_box_buttons(kMbAbortRetryIgnore | kMbIconHand),
            (std::vector<int>{kIdAbort, kIdRetry, kIdIgnore}));
  EXPECT_EQ(message_box_buttons(kMbYesNoCancel), (std::vector<int>{kIdYes, kIdNo, kIdCancel}));
  EXPECT_EQ(message_box_buttons(0x0F), (std::vector<int>{kIdOk}));  // unknown set
}

TEST_F(MessageBoxTest, QueuedAnswersAreTakenInOrder) {
  set_input_script("{Retry}{Ignore}{Abort}");
  EXPECT_EQ(ask(kMbAbortRetryIgnore), kIdRetry);
  EXPECT_EQ(ask(kMbAbortRetryIgnore), kIdIgnore);
  EXPECT_EQ(ask(kMbAbortRetryIgnore), kIdAbort);
  EXPECT_FALSE(has_input());
  EXPECT_EQ(ask(kMbAbortRetryIgnore), kIdAbort);  // nothing left: the default
}

TEST_F(MessageBoxTest, AnswerThatIsNotAButtonGivesTheDefaultAndIsConsumed) {
  set_input_script("{Yes}{No}{Cancel}");
  EXPECT_EQ(ask(kMbOkCancel | kMbDefButton2), kIdCancel);  // Yes is no button here
  EXPECT_EQ(ask(kMbOk), kIdOk);                            // nor is No
  // Yes and No were used up by the two boxes before. Had they stayed queued, this box would have
  // found Yes and returned it.
  EXPECT_EQ(ask(kMbYesNoCancel), kIdCancel);
  EXPECT_FALSE(has_input());
}

TEST_F(MessageBoxTest, KeyNextInTheQueueIsLeftForTheProgram) {
  set_input_script("x{No}");
  // The key x stands before the answer, and a box looks no further than the head of the queue.
  EXPECT_EQ(ask(kMbYesNo | kMbDefButton2), kIdNo);  // the default, not the queued No
  EXPECT_EQ(peek_key(), 'x');
  EXPECT_EQ(wait_key(), 'x');
  EXPECT_EQ(ask(kMbYesNo), kIdNo);  // now the answer is next
}

TEST_F(MessageBoxTest, EmptyQueueDoesNotEndTheInput) {
  int calls = 0;
  g_on_input_exhausted = [&calls] { ++calls; };
  EXPECT_EQ(ask(kMbOk), kIdOk);
  EXPECT_EQ(calls, 0);
  // The hook refers to the local variable calls, so it has to go before the test returns.
  g_on_input_exhausted = nullptr;
}

TEST_F(MessageBoxTest, WritesCaptionAndEachTextLineToStandardError) {
  set_input_script("{Ignore}");
  ::testing::internal::CaptureStderr();
  int r = message_box("Variable not found\nProgram-MAIN, Line 2.", "!!!Fehler !!!",
                      kMbAbortRetryIgnore | kMbIconHand);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, kIdIgnore);
  EXPECT_EQ(err,
            "[!!!Fehler !!!] Variable not found\n"
            "[!!!Fehler !!!] Program-MAIN, Line 2.\n"
            "[!!!Fehler !!!] -> Ignore\n");
}

TEST_F(MessageBoxTest, LogKeepsEmptyLinesAndDropsCarriageReturns) {
  // The text splits into a, an empty line and b. The empty line leaves the caption without a
  // trailing blank.
  EXPECT_EQ(headless_box_log("a\r\n\r\nb", "Cap", kIdOk), "[Cap] a\n[Cap]\n[Cap] b\n[Cap] -> OK\n");
  EXPECT_EQ(headless_box_log("", "", kIdNo), "[] -> No\n");
}

TEST_F(MessageBoxTest, PresenterReplacesTheHeadlessBox) {
  std::string seen_text, seen_caption;
  unsigned seen_style = 0;
  set_message_box_presenter([&](const std::string& t, const std::string& c, unsigned s) {
    seen_text = t;
    seen_caption = c;
    seen_style = s;
    return kIdNo;
  });
  set_input_script("{Yes}");
  EXPECT_EQ(message_box("Sure?", "!!Bitte bestaetigen !!", kMbYesNo | kMbIconQuestion), kIdNo);
  EXPECT_EQ(seen_text, "Sure?");
  EXPECT_EQ(seen_caption, "!!Bitte bestaetigen !!");
  EXPECT_EQ(seen_style, kMbYesNo | kMbIconQuestion);
  EXPECT_TRUE(has_input());  // the presenter's own affair: the queue is untouched
  set_message_box_presenter(nullptr);
  EXPECT_EQ(ask(kMbYesNo), kIdYes);
}

}  // namespace
