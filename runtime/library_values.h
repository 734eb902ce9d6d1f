// Inside the library loader: the readers of the library format's values and elements, shared by
// the format parser (library_format.cpp). Any problem throws a LoadError whose message says
// where it is: file, symbol, frame. Not for use outside the loader.
#pragma once
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/geom.h"
#include "runtime/symbol.h"

namespace rt::library_format {

using json = nlohmann::json;

struct LoadError {
  std::string message;
};

// Where a problem is: the file, and if known the symbol and the frame.
struct Where {
  static constexpr int kNoFrame = INT32_MIN;
  std::string file;
  std::string symbol;
  int frame = kNoFrame;

  Where(std::string f, std::string s = "", int fr = kNoFrame)
      : file(std::move(f)), symbol(std::move(s)), frame(fr) {}

  Where at(int f) const {
    Where w = *this;
    w.frame = f;
    return w;
  }
};

[[noreturn]] void fail(const Where& w, const std::string& what);

inline std::string quote(const std::string& s) { return "\"" + s + "\""; }

// Rejects keys that are not in `allowed`: most typos in hand-written data end up here.
void checkKeys(const json& obj, std::initializer_list<const char*> allowed, const Where& w,
               const std::string& what);

// Values, each checked, `what` naming it in the message.
const json& requireObject(const json& v, const Where& w, const std::string& what);
const json& requireArray(const json& v, const Where& w, const std::string& what);
double number(const json& v, const Where& w, const std::string& what);
int integer(const json& v, const Where& w, const std::string& what);
bool boolean(const json& v, const Where& w, const std::string& what);
std::string str(const json& v, const Where& w, const std::string& what);
uint32_t color(const json& v, const Where& w, const std::string& what);
std::vector<double> numbers(const json& v, size_t n, const Where& w, const std::string& what);
Rect box4(const json& v, const Where& w, const std::string& what);
bool validEase(const std::string& name);

// Files.
std::string readFile(const std::string& path, bool* ok);
bool isRegularFile(const std::string& path);
// Ends with `suffix` (lower case), whatever the case of `s`.
bool endsWith(const std::string& s, const char* suffix);
// Parses JSON text; duplicate keys in one object are an error (the second would silently
// replace the first, for instance a symbol defined twice in a long file).
json parseJson(const std::string& text, const std::string& file);
// Natural extents of an art file in its own coordinates.
bool svgExtents(const std::string& path, Rect* out, std::string* err);
bool pngExtents(const std::string& path, Rect* out, std::string* err);

// Elements.
FrameAction parseAction(const json& a, const Where& w);
Filter parseFilter(const json& f, const Where& w, const std::string& owner);
std::vector<PathCmd> parseShape(const json& list, const Where& w, const std::string& owner);
// Reads the placement fields of a span or a keyframe over `p` (fields not given keep the
// value of `p`).
void parsePlacement(const json& o, Placement* p, const Where& w, const std::string& owner);
std::string parseTween(const json& o, const Where& w, const std::string& owner);

}  // namespace rt::library_format
