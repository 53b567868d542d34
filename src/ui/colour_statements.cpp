// SET COLOR, the standard colour option and SET INTENSITY.
//
// SET option 5 (SET COLOR) carries in its flag word, second word and kind
// word the standard, enhanced and border colours (interp/set_option_numbers.h
// for the markers): -1 leaves a colour unchanged, a flag word of -2 takes the
// colours from the colour text in text buffer A, and a second word of -3 says
// there are no colours: the flag word is then the colour flag (0 off: the
// monochrome defaults for the rest of the run; 1 on: the defaults again with
// the flag as it is; any other value stored as the flag).
#include <string>

#include "expr/macro.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "ui/console.h"

namespace kor::ui {

using namespace kor::interp;

void set_colours(int standard, int enhanced) {
  if (standard != kColourUnchanged) {
    const int16_t a = reduce_for_display(static_cast<int16_t>(standard));
    g_colours.standard = a;
    g_set.value[kSetSayColor] = a;
    g_colours.selected_attribute = a;
  }
  if (enhanced != kColourUnchanged) {
    const int16_t a = reduce_for_display(static_cast<int16_t>(enhanced));
    g_set.value[kSetEnhancedColor] = a;
    g_set.value[kSetSavedEnhanced] = a;
    g_set.value[kSetActiveGetColor] = a;
  }
}

std::vector<int> colour_text_numbers(std::string_view text) {
  std::vector<std::string> items(1);
  char quote = 0;
  int depth = 0;
  for (char ch : text) {
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '(' || ch == '[') {
      ++depth;
    } else if ((ch == ')' || ch == ']') && depth > 0) {
      --depth;
    } else if (ch == ',' && depth == 0) {
      items.emplace_back();
      continue;
    }
    items.back() += ch;
  }
  std::vector<int> numbers;
  for (const std::string& item : items) {
    if (numbers.size() == 3) break;
    if (item.find_first_not_of(' ') == std::string::npos) {
      numbers.push_back(kColourUnchanged);
      continue;
    }
    kor::expr::run_macro(item.c_str());
    numbers.push_back(pop_integer());
  }
  return numbers;
}

void colour_option(int option) {
  const int16_t flag = g_clauses.flag_word;
  switch (option) {
    case kSetColor:
      if (g_clauses.second_word == kNoColours) {
        if (flag != 1) g_colours.colour_display = flag != 0;
        reset_default_colours(g_colours.colour_display);
        g_colours.selected_attribute = g_colours.standard;
      } else if (flag == kColourFromText) {
        const std::vector<int> n = colour_text_numbers(g_clauses.text_a);
        set_colours(n.empty() ? kColourUnchanged : n[0], n.size() < 2 ? kColourUnchanged : n[1]);
      } else {
        set_colours(flag, g_clauses.second_word);
      }
      break;
    case kSetStandardColor: g_colours.standard = reduce_for_display(flag); break;
    case kSetIntensity:
      g_set.value[kSetEnhancedColor] = flag == 0 ? set_value(kSetSayColor) : set_value(kSetSavedEnhanced);
      break;
    default: break;
  }
}

}  // namespace kor::ui
