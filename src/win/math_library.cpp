/*
 * Calls the mathematical functions through pointers looked up in libm.so.6 at run time. The first
 * call of any wrapper loads the library and fills the whole table, and later calls only read it;
 * if the library or one of its functions is not found, the process ends.
 */
#include "win/math_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace kor::win::libm {

namespace {

using Unary = double (*)(double);
using Binary = double (*)(double, double);

struct Functions {
  Unary exp, log, log10, sin, cos, tan, asin, acos, atan;
  Binary pow;
};

[[noreturn]] void cannot_load(const char* what) {
  // The math library comes with the C library: without it nothing could run.
  std::fprintf(stderr, "korvan: cannot load the math library libm.so.6 (%s)\n", what ? what : "");
  // _Exit ends the process at once, without running destructors or atexit handlers.
  std::_Exit(70);
}

template <typename F>
void bind(void* lib, F& fn, const char* name) {
  // The type F comes from the table's field and dlsym cannot check it, so the field must match the
  // real signature of the named function.
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn) cannot_load(name);
}

Functions load() {
  // RTLD_NOW resolves the library's undefined symbols here, so a failure shows at loading and not
  // in the middle of a calculation.
  void* lib = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) cannot_load(dlerror());
  Functions f{};
  bind(lib, f.exp, "exp");
  bind(lib, f.log, "log");
  bind(lib, f.log10, "log10");
  bind(lib, f.pow, "pow");
  bind(lib, f.sin, "sin");
  bind(lib, f.cos, "cos");
  bind(lib, f.tan, "tan");
  bind(lib, f.asin, "asin");
  bind(lib, f.acos, "acos");
  bind(lib, f.atan, "atan");
  return f;  // the library stays loaded until the end of the run
}

const Functions& functions() {
  // A local static is initialized once, on first use, even when several threads arrive together.
  static const Functions f = load();
  return f;
}

}  // namespace

double exp(double x) {
  return functions().exp(x);
}
double log(double x) {
  return functions().log(x);
}
double log10(double x) {
  return functions().log10(x);
}
double pow(double x, double y) {
  return functions().pow(x, y);
}
double sin(double x) {
  return functions().sin(x);
}
double cos(double x) {
  return functions().cos(x);
}
double tan(double x) {
  return functions().tan(x);
}
double asin(double x) {
  return functions().asin(x);
}
double acos(double x) {
  return functions().acos(x);
}
double atan(double x) {
  return functions().atan(x);
}

}  // namespace kor::win::libm
