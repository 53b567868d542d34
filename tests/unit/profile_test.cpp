// Reading WIN.INI entries: sections, keys, comments, blanks and case.
#include "win/profile.h"

#include <gtest/gtest.h>

namespace {

using kor::win::profile_value;

// Section and key names match without regard to case, and blanks around the section asked for are
// ignored. Both duplicates, the second "device" and the second "[WINDOWS]", must lose to the
// first.
TEST(Profile, FindsTheFirstEntryOfTheFirstSection) {
  const char* text =
      "; comment\r\n"
      "[Windows]\r\n"
      "  Device = Printer,DRV,LPT1: \r\n"
      "device=second\r\n"
      "empty=\r\n"
      ";hidden=1\r\n"
      "noequals\r\n"
      "[intl]\n"
      "sCountry=Germany\n"
      "[WINDOWS]\n"
      "later=not read\n";
  struct Row {
    const char* section;
    const char* key;
    // An entry with nothing behind its "=" gives an empty string. That differs from nullopt, which
    // stands for a missing key, a comment line or a line without "=".
    std::optional<std::string> want;
  } rows[] = {
      {"windows", "device", "Printer,DRV,LPT1:"},
      {"WINDOWS", "DEVICE", "Printer,DRV,LPT1:"},
      {" windows ", "device", "Printer,DRV,LPT1:"},
      {"windows", "empty", ""},
      {"windows", "hidden", std::nullopt},
      {"windows", "noequals", std::nullopt},
      {"windows", "later", std::nullopt},  // only the first section of a name
      {"intl", "scountry", "Germany"},
      {"intl", "device", std::nullopt},
      {"nosuch", "device", std::nullopt},
  };
  for (const Row& r : rows)
    EXPECT_EQ(profile_value(text, r.section, r.key), r.want) << r.section << ";" << r.key;
}

TEST(Profile, WithoutAFileEveryLookupGivesItsDefault) {
  // A locator without a path means there is no file to read.
  kor::win::set_profile_locator([] { return std::optional<std::string>(); });
  EXPECT_EQ(kor::win::get_profile_string("windows", "device", "N/A"), "N/A");
  EXPECT_TRUE(kor::win::get_profile_section("libraries").empty());
  // The locator is global, so the lambda is taken out again here.
  kor::win::set_profile_locator(nullptr);
  EXPECT_EQ(kor::win::get_profile_string("windows", "device", "x"), "x");
}

}  // namespace
