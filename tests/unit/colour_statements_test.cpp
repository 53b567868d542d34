// SET COLOR, the standard colour option and SET INTENSITY on colour and
// monochrome displays, driven through the SET option statement's registers.
// Expected attributes come from the rules: a monochrome request becomes 15
// when its foreground nibble is below 4, else 240; the defaults from white
// window and black text colours are 240 with enhanced 15.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "interp_test_support.h"
#include "ui/console.h"

namespace {

using namespace kor::ui;
namespace ki = kor::interp;

// The five attributes are compared as one value, so a test also notices a change in an attribute
// that its statement should have left alone.
struct Attributes {
  int standard, say, enhanced, saved, active;
  bool operator==(const Attributes&) const = default;
};

Attributes now() {
  return {standard_attribute(), say_attribute(), enhanced_attribute(), saved_enhanced_attribute(),
          active_get_attribute()};
}

// Lets a failed comparison print the attributes as numbers; it must stay in the namespace of
// Attributes for the test library to find it.
std::ostream& operator<<(std::ostream& os, const Attributes& a) {
  return os << a.standard << "/" << a.say << "/" << a.enhanced << "/" << a.saved << "/" << a.active;
}

// Fills the two clause registers that colour_option reads, then runs option k. Without a third
// argument the second colour counts as left out.
void option(int k, int flag, int second = ki::kColourUnchanged) {
  ki::g_clauses.flag_word = static_cast<int16_t>(flag);
  ki::g_clauses.second_word = static_cast<int16_t>(second);
  colour_option(k);
}

class ColourTest : public kor::testing::InterpTest {
 protected:
  void display(bool colour, Rgb window = {255, 255, 255}, Rgb text = {0, 0, 0}) {
    set_default_colours(colour, window, text);
  }
};

// A colour of -1 means that the statement does not give it, so the expected value is then the
// default from display().
struct SetColorCase {
  bool colour;
  int standard, enhanced;
  Attributes expected;
};

class SetColorTable : public ColourTest, public ::testing::WithParamInterface<SetColorCase> {};

TEST_P(SetColorTable, NumbersWithTheMonochromeReduction) {
  const SetColorCase& c = GetParam();
  display(c.colour);
  option(ki::kSetColor, c.standard, c.enhanced);
  EXPECT_EQ(now(), c.expected);
  if (c.standard != -1) {
    EXPECT_EQ(g_colours.selected_attribute, c.expected.standard);
  }
}

// Worked from the foreground nibble, the remainder of division by 16: 116 is 7 * 16 + 4, so it
// becomes 240, and 200 is 12 * 16 + 8, also 240. The colours 1 and 3 are below 4 and become 15.
const SetColorCase kSetColorCases[] = {
    {false, 1, -1, {15, 15, 15, 15, 15}},         // blue on black
    {false, 116, -1, {240, 240, 15, 15, 15}},     // red on white
    {false, 3, 4, {15, 15, 240, 240, 240}},       // foreground 3 and 4: either side of the rule
    {false, -1, 200, {240, 240, 240, 240, 240}},  // only the enhanced colour
    {true, 116, 1, {116, 116, 1, 1, 1}},          // colour: stored as given
    {true, -1, 30, {240, 240, 30, 30, 30}},      {true, 31, -1, {31, 31, 15, 15, 15}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SetColorTable, ::testing::ValuesIn(kSetColorCases));

TEST_F(ColourTest, OffStaysMonochromeForTheRestOfTheRun) {
  display(true, {0, 0, 128}, {255, 255, 0});  // blue window 1, yellow text 14
  // Window 1 and text 14 give 1 * 16 + 14 = 30; the enhanced colour swaps the two, 14 * 16 + 1 =
  // 225.
  EXPECT_EQ(now(), (Attributes{30, 30, 225, 225, 225}));
  option(ki::kSetColor, 116, 1);
  option(ki::kSetColor, 0, ki::kNoColours);  // SET COLOR OFF
  EXPECT_FALSE(g_colours.colour_display);
  // The same defaults after the reduction: 30 has foreground 14 and becomes 240, 225 has
  // foreground 1 and becomes 15.
  EXPECT_EQ(now(), (Attributes{240, 240, 15, 15, 15}));
  option(ki::kSetColor, 1, ki::kNoColours);  // SET COLOR ON keeps the flag
  EXPECT_FALSE(g_colours.colour_display);
  EXPECT_EQ(now(), (Attributes{240, 240, 15, 15, 15}));
  option(ki::kSetColor, 116);
  EXPECT_EQ(standard_attribute(), 240);
}

TEST_F(ColourTest, OnSetsTheDefaultsOfTheSystemColoursAgain) {
  display(true, {0, 0, 128}, {255, 255, 0});
  option(ki::kSetColor, 116, 1);
  EXPECT_EQ(now(), (Attributes{116, 116, 1, 1, 1}));
  // ON drops the colours 116 and 1 chosen before and goes back to the defaults; the display was
  // not switched off, so they are not reduced.
  option(ki::kSetColor, 1, ki::kNoColours);
  EXPECT_TRUE(g_colours.colour_display);
  EXPECT_EQ(now(), (Attributes{30, 30, 225, 225, 225}));
  EXPECT_EQ(g_colours.selected_attribute, 30);
}

// Unlike ON, which keeps the flag as it is, a flag of 2 turns a monochrome display into a colour
// one, and the defaults appear unreduced.
TEST_F(ColourTest, AnotherFlagWithoutColoursIsStoredAsTheColourFlag) {
  display(false, {0, 0, 128}, {255, 255, 0});
  option(ki::kSetColor, 2, ki::kNoColours);
  EXPECT_TRUE(g_colours.colour_display);
  EXPECT_EQ(now(), (Attributes{30, 30, 225, 225, 225}));
}

TEST_F(ColourTest, StandardColourOptionSetsOnlyTheStandardAttribute) {
  display(true);
  option(ki::kSetStandardColor, 30);
  // The say colour stays at 240 here, whereas SET COLOR moves it together with the standard one.
  EXPECT_EQ(now(), (Attributes{30, 240, 15, 15, 15}));
  display(false);
  option(ki::kSetStandardColor, 30);  // foreground 14
  EXPECT_EQ(standard_attribute(), 240);
  option(ki::kSetStandardColor, 1);
  EXPECT_EQ(standard_attribute(), 15);
}

TEST_F(ColourTest, IntensityOffUsesTheSayColourAndOnRestoresTheSavedOne) {
  display(true);
  option(ki::kSetColor, 116, 1);
  option(ki::kSetIntensity, 0);
  // The enhanced colour takes the say colour 116, while the saved and active ones hold on to 1,
  // from which the next statement restores it.
  EXPECT_EQ(now(), (Attributes{116, 116, 116, 1, 1}));
  option(ki::kSetIntensity, 1);
  EXPECT_EQ(now(), (Attributes{116, 116, 1, 1, 1}));
}

TEST_F(ColourTest, ColourTextItemsAreExpressionsAndEmptyOnesLeaveTheColour) {
  EXPECT_EQ(colour_text_numbers("23, 100+16, 7"), (std::vector<int>{23, 116, 7}));
  EXPECT_EQ(colour_text_numbers(" , 5"), (std::vector<int>{-1, 5}));
  // The comma inside the parentheses does not separate items, and the list ends after three
  // numbers, so the 5 is dropped.
  EXPECT_EQ(colour_text_numbers("MAX(1, 2), 3, 4, 5"), (std::vector<int>{2, 3, 4}));
  display(true);
  // With this flag the colours come from text_a, not from the flag word as a number.
  ki::g_clauses.flag_word = ki::kColourFromText;
  ki::g_clauses.second_word = ki::kColourUnchanged;
  std::snprintf(ki::g_clauses.text_a, sizeof ki::g_clauses.text_a, "%s", "112, 14");
  colour_option(ki::kSetColor);
  EXPECT_EQ(now(), (Attributes{112, 112, 14, 14, 14}));
}

}  // namespace
