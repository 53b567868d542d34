/*
 * Loads Cairo, fontconfig and FreeType at run time and fills a table of function pointers for
 * each. An accessor gives its table only when every listed function was found, so callers check
 * one pointer and not each function.
 */
#include "win/graphics_libraries.h"

#include <dlfcn.h>

namespace kor::win {

namespace {

template <typename F>
bool bind(void* lib, F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

// Opens the library once; a failure is remembered too.
template <typename Table, typename Bind>
const Table* load_once(const char* file, Bind bind_all) {
  // Each accessor passes its own types, so each gets its own static and one attempt at loading.
  static const Table* loaded = [&]() -> const Table* {
    void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Table table;
    if (!bind_all(lib, table)) {
      dlclose(lib);
      return nullptr;
    }
    return &table;  // stays loaded until the end of the run
  }();
  return loaded;
}

// Starts with && so that the list expands to one chain after true, which stops at the first
// function not found.
#define KOR_GRAPHICS_BIND(name) &&bind(lib, t.name, #name)

}  // namespace

const CairoFunctions* cairo_library() {
  return load_once<CairoFunctions>("libcairo.so.2", [](void* lib, CairoFunctions& t) {
    return true KOR_CAIRO_FUNCTIONS(KOR_GRAPHICS_BIND);
  });
}

const FontconfigFunctions* fontconfig_library() {
  return load_once<FontconfigFunctions>("libfontconfig.so.1", [](void* lib, FontconfigFunctions& t) {
    return true KOR_FONTCONFIG_FUNCTIONS(KOR_GRAPHICS_BIND);
  });
}

const FreeTypeFunctions* freetype_library() {
  return load_once<FreeTypeFunctions>("libfreetype.so.6", [](void* lib, FreeTypeFunctions& t) {
    return true KOR_FREETYPE_FUNCTIONS(KOR_GRAPHICS_BIND);
  });
}

}  // namespace kor::win
