// The bytes of a PNG file of one colour, made with cairo, for tests that hand pictures to the
// runtime from a folder or the fake network.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>

namespace test_support {

// A w x h picture filled with `argb` (0xAARRGGBB), in `format`.
inline std::string pngBytes(int w, int h, cairo_format_t format = CAIRO_FORMAT_ARGB32,
                            uint32_t argb = 0xFF3366CC) {
  cairo_surface_t* s = cairo_image_surface_create(format, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int n) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

}  // namespace test_support
