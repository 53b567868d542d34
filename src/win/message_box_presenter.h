// Who answers message boxes.  A presenter with a display installs its own
// function; without one the headless presenter answers from the input
// queue.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kor::win {

// Shows a box (text, caption, style bits of message_box.h) and returns the
// button chosen.
using MessageBoxPresenter = std::function<int(const std::string&, const std::string&, unsigned)>;
// Replaces the presenter; an empty function brings back the headless one.
void set_message_box_presenter(MessageBoxPresenter presenter);

// The buttons of a style's button set, left to right (the set in the low
// nibble; an unknown set shows OK).
std::vector<int> message_box_buttons(unsigned style);
// The default button: the first, or the second or third with kMbDefButton2 or
// kMbDefButton3 when the box has that many.
int default_button(unsigned style);
// Name of an answer as the key script spells it ("OK", "Cancel", ...).
const char* answer_name(int id);

// The headless box.  It writes each line of the text to standard error as
// "[caption] line" and then "[caption] -> Answer".  When the next queued
// item is an answer it is taken: one of the box's buttons is the result, any
// other answer gives the default button.  With a key or nothing queued the
// result is the default button and the queue is left alone.
int headless_message_box(const std::string& text, const std::string& caption, unsigned style);
// The lines headless_message_box writes for a text and an answer.
std::string headless_box_log(const std::string& text, const std::string& caption, int answer);

}  // namespace kor::win
