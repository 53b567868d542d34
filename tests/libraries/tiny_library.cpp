// A small shared library that the end-to-end cases call through the library
// functions: each function's result shows what arrived in its arguments.
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {

int16_t tiny_add(int16_t a, int16_t b) {
  return static_cast<int16_t>(a + b);
}

// A Date arrives as its 32-bit day number.
int32_t tiny_next_day(int32_t day) {
  return day + 1;
}

double tiny_scale(double x, int16_t n) {
  return x * n;
}

// Four arguments of four kinds, in order: the text of their values.
const char* tiny_describe(int16_t i, double d, const char* s, int16_t flag) {
  static char text[128];
  std::snprintf(text, sizeof text, "%d/%.2f/%s/%d", i, d, s, flag);
  return text;
}

const char* tiny_null() {
  return nullptr;
}

// A Character variable passed by reference: its buffer is written in place.
int16_t tiny_fill(char* p) {
  p[0] = 'X';
  p[1] = 'Y';
  return static_cast<int16_t>(std::strlen(p));
}

// A Numeric variable passed by reference: its value is doubled in place.
int32_t tiny_double_it(double* p) {
  *p *= 2;
  return static_cast<int32_t>(*p);
}

// A 32-bit result that does not fit 16 bits.
int32_t tiny_big() {
  return 100000;
}
}
