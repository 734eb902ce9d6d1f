// Text: the runs' fonts and pango layouts of text fields.
#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "runtime/render_detail.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt::render_detail {

// Built on the first call and kept for the process, so it outlasts single runs; useRun brings in
// what a new run needs.
Fonts& Fonts::get() {
  static Fonts f;
  return f;
}

Fonts::Fonts() {
  FcInit();
  makeContext();
}

// Overwrites map_ and ctx_ without releasing them, so useRun drops its references to the old pair
// first. With hinting off, glyph shapes and advances are not rounded to the pixel grid.
void Fonts::makeContext() {
  map_ = pango_cairo_font_map_new();
  ctx_ = pango_font_map_create_context(map_);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx_, o);
  cairo_font_options_destroy(o);
}

void Fonts::useRun() {
  if (!Runtime::exists()) return;
  // Taken before the early returns below, so a run without a fonts folder still gets its own
  // default family.
  defaultFamily_ = R().options().defaultFont;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::path(R().assetsDir()) / "fonts";
  if (!fs::is_directory(dir, ec)) return;
  std::string path = fs::absolute(dir, ec).lexically_normal().string();
  // A folder already listed needs no new font map. The path is absolute and normalised, so
  // "assets/./fonts" and "assets/fonts" count as one.
  if (std::find(folders_.begin(), folders_.end(), path) != folders_.end()) return;
  folders_.push_back(path);
  if (!FcConfigAppFontAddDir(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str())))
    trace("[render] could not add the font folder " + path);
  // The font map caches what it found: a fresh one sees the new fonts. Layouts made before
  // keep the old one alive as long as they need it.
  g_object_unref(ctx_);
  g_object_unref(map_);
  makeContext();
}

// Holds what makeLayout reads from the field, so equal keys mean equal layouts; colour is absent
// because makeLayout does not use it. A new input there must be added here too.
std::string layoutKey(const TextField& t) {
  const TextStyle& s = t.style();
  return Fonts::get().familyOf(s) + '\x1f' + std::to_string(s.size) + '\x1f' + (s.bold ? "b" : "r") + '\x1f' +
         s.align + '\x1f' + std::to_string(t.box().w) + '\x1f' + t.text();
}

LayoutPtr makeLayout(const TextField& t) {
  const TextStyle& s = t.style();
  PangoLayout* l = pango_layout_new(Fonts::get().context());
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, Fonts::get().familyOf(s).c_str());
  pango_font_description_set_weight(d, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(d, std::max(1.0, s.size) * PANGO_SCALE);
  pango_layout_set_font_description(l, d);
  pango_font_description_free(d);
  double w = t.box().w;
  // Pango counts in units of 1/1024, so a width of 200 becomes 204800; -1 turns wrapping off for a
  // box without width.
  pango_layout_set_width(l, w > 0 ? static_cast<int>(w * PANGO_SCALE) : -1);
  pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  PangoAlignment al = PANGO_ALIGN_LEFT;
  if (s.align == "center" || s.align == "centre") al = PANGO_ALIGN_CENTER;
  if (s.align == "right") al = PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(l, al);
  // Authored text may break lines with a carriage return.
  std::string text;
  const std::string& src = t.text();
  text.reserve(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    if (src[i] == '\r') {
      text += '\n';
      // Takes a CR LF pair as one break: "a\r\nb" gives two lines, "a\r\rb" three.
      if (i + 1 < src.size() && src[i + 1] == '\n') ++i;
    } else {
      text += src[i];
    }
  }
  pango_layout_set_text(l, text.c_str(), static_cast<int>(text.size()));
  return LayoutPtr(l);
}

}  // namespace rt::render_detail
