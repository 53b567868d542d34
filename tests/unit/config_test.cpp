/*
 * Checks how the text of the configuration file becomes settings, from the raw keyword table to
 * the stored values. The table is first tested as bytes and as decoded rows; the later tests send
 * short texts through apply_config_text and look at the settings and the messages it reports. A
 * refused value leaves the setting at its default, so many tests compare with the defaults listed
 * in one of them. Most tests work on settings of their own; the one that changes the shared
 * config() puts it back afterwards.
 */
#include "host/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kor::host {
namespace {

// Holds both results of a run, because some lines are ignored silently and others are refused with
// a message; the settings alone could not tell these apart.
struct Applied {
  ConfigSettings settings;
  std::vector<std::string> boxes;
};

// Starts from default settings on each call, so no text sees the effect of an earlier one. The
// callback collects the messages in the order they are reported.
Applied apply(std::string_view text) {
  Applied result;
  apply_config_text(result.settings, text,
                    [&](const std::string& message) { result.boxes.push_back(message); });
  return result;
}

TEST(ConfigTable, ResourceRowLayout) {
  // The 33 rows are the 32 keywords and an end row. A row takes 16 bytes: nine for the keyword, a
  // NUL, then kind, minimum and maximum as two bytes each, low byte first.
  const auto bytes = config_keyword_resource();
  ASSERT_EQ(bytes.size(), 33u * 16u);
  // Row 1: "FILES" padded to nine characters, a NUL, kind 8, 10, 99.
  const uint8_t files_row[16] = {'F', 'I', 'L', 'E', 'S', ' ', ' ', ' ', ' ', 0, 8, 0, 10, 0, 99, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[16 + i], files_row[i]) << "byte " << i;
  // Row 30: CONSTANTS fills the keyword; maximum 61440 = 0xF000.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[30 * 16]), 10), std::string("CONSTANTS\0", 10));
  EXPECT_EQ(bytes[30 * 16 + 14], 0x00);
  // The maximum has to be read as unsigned: as a signed 16-bit number 0xF000 would be -4096 and no
  // value could pass the range check.
  EXPECT_EQ(bytes[30 * 16 + 15], 0xF0);
  EXPECT_EQ(bytes[32 * 16], 0);  // the end row
}

TEST(ConfigTable, DecodedRows) {
  const std::vector<ConfigKeywordRow> rows = decode_config_keyword_table(config_keyword_resource());
  // The end row stops the decoding and is not returned as a keyword.
  ASSERT_EQ(rows.size(), 32u);
  const char* keywords[32] = {
      "PICTBUF",  "FILES",   "MEMVAR",  "MEMSIZE", "CONFIRM", "DECIMALS", "MAXPROCS",  "MAXPROGS",
      "NOMUSIC",  "MAXCODE", "IBMFONT", "TABSIZE", "AUTOIND", "SHOWCODE", "DEBUGON",   "PRINTERR",
      "DOCHAINS", "CAPTION", "ACTBDR",  "INACTBD", "MENABLE", "MDISABL",  "MHILITE",   "ERASE",
      "GETCOLOR", "BORDER",  "WTYPE",   "NOCOLOR", "EDITOR",  "NEWUSER",  "CONSTANTS", "WBEGIN"};
  for (int i = 0; i < 32; ++i) {
    std::string expected = keywords[i];
    // Decoded keywords keep their padding to nine characters, so the expected ones are padded too;
    // CONSTANTS already fills the width.
    expected.resize(9, ' ');
    EXPECT_EQ(rows[i].keyword, expected) << i;
  }
  EXPECT_EQ(rows[0].kind, 8);
  EXPECT_EQ(rows[0].minimum, 2000);
  EXPECT_EQ(rows[0].maximum, 10000);
  EXPECT_EQ(rows[9].kind, 5);
  EXPECT_EQ(rows[9].minimum, 10000);
  EXPECT_EQ(rows[9].maximum, 52000);
  EXPECT_EQ(rows[28].kind, 9);
  EXPECT_EQ(rows[28].maximum, 39);
  EXPECT_EQ(rows[31].kind, 7);
}

TEST(ConfigSettings, Defaults) {
  const ConfigSettings s;
  EXPECT_EQ(s.picture_buffer_size, 4000);
  EXPECT_EQ(s.files, 20);
  EXPECT_EQ(s.max_memory_variables, 128);
  EXPECT_EQ(s.memory_heap_size, 16384);
  EXPECT_EQ(s.decimals, 2);
  EXPECT_EQ(s.max_code, 32768);
  EXPECT_EQ(s.tab_size, 4);
  EXPECT_EQ(s.caption, -1);
  EXPECT_EQ(s.erase_color, 240);
  EXPECT_EQ(s.get_color, 15);
  EXPECT_EQ(s.window_style, 0);
  EXPECT_EQ(s.constants, 32768);
  EXPECT_EQ(s.window_rectangle, 0u);
  EXPECT_TRUE(s.editor.empty());
}

TEST(ConfigText, AbbreviationAndKeywordLength) {
  // Four letters are enough to find MEMVAR. The three letters of MEM and the ten of MEMORYVARS are
  // passed over without a message, while an unknown word of accepted length, such as FOOBAR, gets
  // one.
  EXPECT_EQ(apply("MEMV 500").settings.max_memory_variables, 500);
  const Applied too_short = apply("MEM 500");
  EXPECT_EQ(too_short.settings.max_memory_variables, 128);
  EXPECT_EQ(too_short.settings.memory_heap_size, 16384);
  EXPECT_TRUE(too_short.boxes.empty());
  const Applied too_long = apply("MEMORYVARS 5");
  EXPECT_EQ(too_long.settings.max_memory_variables, 128);
  EXPECT_TRUE(too_long.boxes.empty());
  // MAXP selects MAXPROCS, the first row in table order.
  const Applied maxp = apply("MAXP 7");
  EXPECT_EQ(maxp.settings.max_procs, 7);
  // MAXPROGS also begins with MAXP, so its unchanged default shows that the search stops at the
  // first match.
  EXPECT_EQ(maxp.settings.max_progs, 100);
  EXPECT_EQ(apply("files 33").settings.files, 33);  // keywords in any case
}

TEST(ConfigText, EqualsSignIsOptional) {
  EXPECT_EQ(apply("FILES = 30").settings.files, 30);
  EXPECT_EQ(apply("FILES 30").settings.files, 30);
  EXPECT_EQ(apply("FILES=30").settings.files, 30);
}

TEST(ConfigText, OutOfRangeValues) {
  const Applied decimals = apply("DECIMALS 9");
  EXPECT_EQ(decimals.settings.decimals, 2);
  ASSERT_EQ(decimals.boxes.size(), 1u);
  // The message shows the keyword without its padding and the refused value between colons.
  EXPECT_EQ(decimals.boxes[0], "Config.dat DECIMALS :9: out of Range");

  struct Case {
    const char* line;
    bool accepted;
  };
  // Both limits belong to the range: each accepted limit is paired with the value just outside it,
  // such as 2000 and 1999 for PICTBUF.
  const Case cases[] = {
      {"PICTBUF 2000", true},  {"PICTBUF 1999", false}, {"PICTBUF 10000", true},   {"PICTBUF 10001", false},
      {"MAXCODE 9999", false}, {"MAXCODE 52000", true}, {"CONSTANTS 61440", true}, {"CONSTANTS 61441", false},
      {"TABSIZE 0", false},    {"TABSIZE 10", true},    {"CAPTION 255", true},     {"CAPTION 256", false},
  };
  for (const Case& c : cases) {
    const Applied result = apply(c.line);
    EXPECT_EQ(result.boxes.empty(), c.accepted) << c.line;
  }
  EXPECT_EQ(apply("CONSTANTS 61440").settings.constants, 61440);
  EXPECT_EQ(apply("MAXCODE 9999").settings.max_code, 32768);
}

TEST(ConfigText, MissingValueMeansOne) {
  // The value 1 stands in for the missing one before the range check, which is why FILES alone is
  // refused below while BORDER and TABSIZE are stored.
  EXPECT_EQ(apply("BORDER").settings.window_style, 1);
  EXPECT_EQ(apply("TABSIZE").settings.tab_size, 1);
  EXPECT_EQ(apply("IBMFONT").settings.ibm_font, 1);
  // FILES alone means FILES 1, which is below the minimum.
  const Applied files = apply("FILES");
  EXPECT_EQ(files.settings.files, 20);
  ASSERT_EQ(files.boxes.size(), 1u);
  EXPECT_EQ(files.boxes[0], "Config.dat FILES :1: out of Range");
}

TEST(ConfigText, SwitchesAndStyles) {
  EXPECT_EQ(apply("BORDER 0").settings.window_style, 1);  // a switch stores 1 whatever follows
  // WTYPE writes the same field as BORDER, but stores the number it is given.
  EXPECT_EQ(apply("WTYPE 3").settings.window_style, 3);
  const Applied quiet = apply("NOMUSIC\nNEWUSER\nNOCOLOR\nAUTOIND 0\nSHOWCODE 1\n");
  EXPECT_TRUE(quiet.boxes.empty());
  EXPECT_EQ(quiet.settings.auto_indent, 0);
  EXPECT_EQ(quiet.settings.show_code, 1);
}

TEST(ConfigText, TextAndLongNumber) {
  EXPECT_EQ(apply("EDITOR 'c:\\tools\\ed.exe'").settings.editor, "c:\\tools\\ed.exe");
  const Applied too_long = apply("EDITOR '" + std::string(40, 'x') + "'");
  // A text over 39 characters is dropped without a message, unlike a number out of range; the next
  // check shows that exactly 39 still fit.
  EXPECT_TRUE(too_long.settings.editor.empty());
  EXPECT_TRUE(too_long.boxes.empty());
  EXPECT_EQ(apply("EDITOR '" + std::string(39, 'x') + "'").settings.editor, std::string(39, 'x'));
  // Rows 2..22, columns 5..70: 2<<24 | 5<<16 | 22<<8 | 70.
  EXPECT_EQ(apply("WBEGIN 33887814").settings.window_rectangle, 33887814u);
}

TEST(ConfigText, CommentsAndUnknownWords) {
  const Applied comment = apply("&& FILES 30");
  EXPECT_EQ(comment.settings.files, 20);
  EXPECT_TRUE(comment.boxes.empty());
  EXPECT_EQ(apply("FILES 30 && more files").settings.files, 30);
  const Applied unknown = apply("FOOBAR 1");
  ASSERT_EQ(unknown.boxes.size(), 1u);
  EXPECT_EQ(unknown.boxes[0], "Unrecognized Word FOOBAR in Config.dat File");
}

TEST(ConfigText, SeveralLinesWithCrLf) {
  // The carriage returns must not become part of a value, the blank line must not count as an
  // unknown word, and the last line is read although no line end follows it.
  const Applied result = apply("FILES 30\r\nMEMV 500\r\n\r\n&& colours\r\nERASE 7\r\nDECIMALS = 4");
  EXPECT_TRUE(result.boxes.empty());
  EXPECT_EQ(result.settings.files, 30);
  EXPECT_EQ(result.settings.max_memory_variables, 500);
  EXPECT_EQ(result.settings.erase_color, 7);
  EXPECT_EQ(result.settings.decimals, 4);
}

TEST(ConfigText, ProblemsDoNotStopReading) {
  const Applied result = apply("XYZW\nDECIMALS 8\nFILES 40\n");
  // One message for the unknown word and one for the value out of range; the valid line after them
  // still counts.
  EXPECT_EQ(result.boxes.size(), 2u);
  EXPECT_EQ(result.settings.files, 40);
}

TEST(ConfigText, LinesAreCutAtEightyCharacters) {
  // What lies beyond the 80th character of a line is not read.
  const Applied result = apply("DECIMALS 4" + std::string(75, ' ') + "JUNK\nFILES 30");
  EXPECT_TRUE(result.boxes.empty());
  EXPECT_EQ(result.settings.decimals, 4);
  EXPECT_EQ(result.settings.files, 30);
}

TEST(ConfigText, MissingKeywordTableLeavesDefaults) {
  ConfigSettings settings;
  int boxes = 0;
  // With an empty table even FOOBAR is not reported, since no keyword is looked up at all.
  apply_config_text(settings, std::span<const uint8_t>{}, "FILES 30\nFOOBAR",
                    [&](const std::string&) { ++boxes; });
  EXPECT_EQ(settings.files, 20);
  EXPECT_EQ(boxes, 0);
}

TEST(ConfigText, GlobalInstanceKeepsWhatWasApplied) {
  // This must be a copy, not a reference, or the assignment at the end would restore nothing and
  // later tests would see 31.
  const ConfigSettings saved = config();
  apply_config_text(config(), "GETCOLOR 31", [](const std::string&) {});
  EXPECT_EQ(config().get_color, 31);
  config() = saved;
}

// HOSTLOCKS is a keyword of this host outside the keyword table: off by
// default, on by the bare keyword, its abbreviation or a non-zero value;
// KOR_HOSTLOCKS in the environment decides over the file when it is set.
TEST(ConfigText, HostLocksFromTheFileAndTheEnvironment) {
  EXPECT_EQ(ConfigSettings().host_locks, 0);
  struct Case {
    const char* text;
    int want;
  };
  // The keyword follows the same length rule as the table's: HOST is long enough, HOS is too short
  // and HOSTLOCKSX too long.
  for (const Case& c : {Case{"HOSTLOCKS", 1}, Case{"hostlocks = 1", 1}, Case{"HOST", 1},
                        Case{"HOSTLOCKS = 0", 0}, Case{"HOSTLOCKSX", 0}, Case{"HOS", 0}}) {
    const Applied a = apply(c.text);
    EXPECT_EQ(a.settings.host_locks, c.want) << c.text;
  }
  EXPECT_FALSE(apply("HOSTLOCKS").boxes.size()) << "no complaint about the keyword";
  ConfigSettings on, off;
  on.host_locks = 1;
  // A null pointer stands for a variable that is not set. An empty one counts the same, so the
  // file's setting holds in both cases.
  EXPECT_TRUE(host_locks_wanted(on, nullptr));
  EXPECT_TRUE(host_locks_wanted(on, ""));
  EXPECT_FALSE(host_locks_wanted(off, nullptr));
  // From here the variable overrides the file in both directions.
  EXPECT_TRUE(host_locks_wanted(off, "1"));
  EXPECT_TRUE(host_locks_wanted(off, "on"));
  EXPECT_FALSE(host_locks_wanted(on, "0"));
  EXPECT_FALSE(host_locks_wanted(on, "OFF"));
  EXPECT_TRUE(host_locks_wanted(on, "maybe")) << "an unknown value leaves the file's setting";
}

}  // namespace
}  // namespace kor::host
