// The sixteen font slots: their start, and SET FONT's face, size and style
// letters.
#include "win/font_slots.h"

#include <gtest/gtest.h>

namespace kor::win {
namespace {

// Checks the slots from two sides: font_slot() gives the stored definition, slot_font() the font
// made from it, or null while slot 0 is undefined. The slots are shared by the whole process, so
// each test ends by resetting them to their starting table.
struct FontSlots : ::testing::Test {
  void TearDown() override { reset_font_slots(); }
};

TEST_F(FontSlots, SlotsStartAsTheTableGivesThem) {
  struct Case {
    int slot, points, weight, family;
  };
  const Case cases[] = {
      {1, 8, 400, kFamilySwiss},   {3, 12, 400, kFamilySwiss}, {4, 8, 400, kFamilyRoman},
      {6, 12, 400, kFamilyRoman},  {7, 8, 700, kFamilySwiss},  {10, 18, 700, kFamilySwiss},
      {11, 24, 700, kFamilySwiss}, {12, 8, 700, kFamilyRoman}, {15, 24, 700, kFamilyRoman},
  };
  for (const Case& c : cases) {
    const FontSlot& s = font_slot(c.slot);
    EXPECT_EQ(s.points, c.points) << c.slot;
    EXPECT_EQ(s.description.weight, c.weight) << c.slot;
    // Pitch and family share one field, so the expected value combines both.
    EXPECT_EQ(s.description.pitch_and_family, kVariablePitch | c.family) << c.slot;
    EXPECT_EQ(s.description.quality, 1) << c.slot;  // draft
  }
  // Slot 0 is the stock font until a program defines it.
  EXPECT_EQ(font_slot(0).code, -1);
  EXPECT_EQ(slot_font(0), nullptr);
  // 24 points at 96 pixels per inch: 32 pixels.
  ASSERT_NE(slot_font(11), nullptr);
  EXPECT_GE(slot_font(11)->metrics().height, 32);
}

TEST_F(FontSlots, StyleLettersUpToThreeStoppingAtABlank) {
  struct Case {
    const char* style;
    int weight;
    bool italic;
    int charset, pitch, quality;
  };
  const Case cases[] = {
      {"", 400, false, kAnsiCharset, 0, 2},
      {"BI", 700, true, kAnsiCharset, 0, 2},
      {"bio", 700, true, kOemCharset, 0, 2},
      {"FD", 400, false, kAnsiCharset, kFixedPitch, 0},
      {"B I", 700, false, kAnsiCharset, 0, 2},
      {"OAV", 400, false, kAnsiCharset, kVariablePitch, 2},
      {"BIVD", 700, true, kAnsiCharset, kVariablePitch, 2},
  };
  for (const Case& c : cases) {
    // The same slot is redefined each time, so the cases also show that nothing carries over: "FD"
    // after "bio" is back to weight 400, upright and the ANSI character set.
    ASSERT_TRUE(define_font_slot(5, "Courier", 14, c.style));
    const FontSlot& s = font_slot(5);
    EXPECT_EQ(s.description.face, "Courier");
    EXPECT_EQ(s.points, 14);
    EXPECT_EQ(s.description.weight, c.weight) << c.style;
    EXPECT_EQ(s.description.italic, c.italic) << c.style;
    EXPECT_EQ(s.description.charset, c.charset) << c.style;
    // The low two bits hold the pitch; the mask leaves out the family bits above them.
    EXPECT_EQ(s.description.pitch_and_family & 3, c.pitch) << c.style;
    EXPECT_EQ(s.description.quality, c.quality) << c.style;
  }
}

TEST_F(FontSlots, SlotsOutsideAreIgnoredAndSlotZeroTakesAFont) {
  // Valid slots run from 0 to 15. A number just outside at either end returns false, and slot 0
  // stays the stock font.
  EXPECT_FALSE(define_font_slot(16, "serif", 10, ""));
  EXPECT_FALSE(define_font_slot(-1, "serif", 10, ""));
  EXPECT_EQ(font_slot(0).code, -1);
  ASSERT_TRUE(define_font_slot(0, "monospace", 12, "F"));
  ASSERT_NE(slot_font(0), nullptr);
  // 12 points at 96 pixels per inch: a character 16 pixels high.
  EXPECT_GE(slot_font(0)->metrics().height, 16);
  // The reset must drop the font already made for slot 0 as well as its definition, or slot_font()
  // would still return it.
  reset_font_slots();
  EXPECT_EQ(slot_font(0), nullptr);
}

}  // namespace
}  // namespace kor::win
