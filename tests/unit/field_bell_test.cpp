// The console loop around the field editor: a refused key always beeps;
// a field filled to its end rings the bell only while SET BELL is on.
#include <gtest/gtest.h>

#include <string>

#include "interp/set_options.h"
#include "ui/console.h"
#include "ui/events.h"
#include "ui/prompt_statements.h"
#include "win/input_queue.h"

namespace {

using kor::interp::g_set;
using kor::interp::kSetBell;
using kor::interp::kSetConfirm;

struct BellCase {
  const char* label;
  bool bell;
  const char* tmpl;
  const char* keys;
  const char* result;
  // Counts both causes together. In "a1bc" under AAA with the bell on, the refused '1' gives one
  // beep and the 'c' that fills the field gives the second.
  int beeps;
};

TEST(FieldBell, RefusedKeysAndTheFilledField) {
  const BellCase cases[] = {
      {"filled with the bell on", true, "", "abc", "abc", 1},
      {"filled with the bell off", false, "", "abc", "abc", 0},
      {"left before the end", true, "", "ab{Enter}", "ab ", 0},
      {"a refused key beeps with the bell off", false, "AAA", "1ab{Enter}", "ab ", 1},
      {"refused, then filled", true, "AAA", "a1bc", "abc", 2},
  };
  for (const BellCase& c : cases) {
    kor::ui::reset_console();
    kor::ui::reset_events();
    kor::ui::reset_field_editing();
    g_set.reset();
    g_set.value[kSetBell] = c.bell ? 1 : 0;
    // With confirm off the third character ends the edit, so the scripts that fill the field need
    // no {Enter}.
    g_set.value[kSetConfirm] = 0;
    ASSERT_TRUE(kor::win::set_input_script(c.keys)) << c.label;
    int beeps = 0;
    kor::ui::g_beep_hook = [&beeps] { ++beeps; };
    kor::expr::GetLayout layout;
    layout.tmpl = c.tmpl;
    layout.display_width = 3;
    const std::string result =
        kor::ui::edit_field_on_console(1, 2, {kor::interp::kCharacter, 3, 0}, layout, "   ", 0x07, 0x70);
    // The hook holds a reference to this round's counter, so it must be gone before the counter
    // is.
    kor::ui::g_beep_hook = nullptr;
    EXPECT_EQ(result, c.result) << c.label;
    EXPECT_EQ(beeps, c.beeps) << c.label;
  }
  g_set.reset();
  // Options and scripted keys are global; both are reset so that later tests do not inherit them.
  kor::win::set_input_script("");
}

}  // namespace
