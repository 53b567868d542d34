/*
 * Checks what happens when a system file is or is not found, with a presenter in place of the real
 * message box that records every text and style and answers with a preset button. A file that is
 * found shows no box. A missing one leaves open_system_file_or_ask by an exception for each of the
 * three buttons.
 */
#include "host/system_file_prompt.h"

#include <string>
#include <vector>

#include "interp/exit_request.h"
#include "interp_test_support.h"

namespace {

class SystemFilePromptTest : public kor::testing::InterpTest {
 protected:
  void answer(int id) {
    kor::win::set_message_box_presenter(
        [this, id](const std::string& text, const std::string&, unsigned style) {
          texts.push_back(text);
          styles.push_back(style);
          return id;
        });
  }
  std::vector<std::string> texts;
  std::vector<unsigned> styles;
};

TEST_F(SystemFilePromptTest, AFileThatExistsNeedsNoBox) {
  answer(kor::win::kIdAbort);
  EXPECT_FALSE(kor::host::open_system_file_or_ask("ERR.DAT").empty());  // beside the build's programs
  EXPECT_TRUE(texts.empty());
}

TEST_F(SystemFilePromptTest, AMissingFileAsksWithThreeChoices) {
  answer(kor::win::kIdIgnore);
  EXPECT_THROW(kor::host::open_system_file_or_ask("NOSUCH.SYS"), kor::interp::ErrorUnwind);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Systemdatei nicht da  NOSUCH.SYS....\nWhat do you want to do?");
  // The low four bits of a box style hold the button set; the mask leaves out icon and other bits.
  EXPECT_EQ(styles[0] & 0x0F, kor::win::kMbAbortRetryIgnore);

  // Retry runs the current statement again.
  static const uint16_t record[] = {3, 101, kor::interp::kEndItem};
  // The record is three words long, so next_statement starts just past it and Retry has to move it
  // back.
  kor::interp::g_interp.current_statement = record;
  kor::interp::g_interp.next_statement = record + 3;
  answer(kor::win::kIdRetry);
  EXPECT_THROW(kor::host::open_system_file_or_ask("NOSUCH.SYS"), kor::interp::ErrorUnwind);
  EXPECT_EQ(kor::interp::g_interp.next_statement, record);

  answer(kor::win::kIdAbort);
  EXPECT_THROW(kor::host::open_system_file_or_ask("NOSUCH.SYS"), kor::interp::ExitRequest);
}

}  // namespace
