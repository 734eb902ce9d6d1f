// ARGB pixel surfaces (cairo image surfaces underneath, premultiplied storage).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace rt {

// Straight 0xAARRGGBB to cairo's premultiplied storage and back (rounded to nearest).
uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t premultiplied);

class Surface {
 public:
  // Whole-pixel size; fill is straight 0xAARRGGBB. A non-transparent surface is opaque.
  Surface(int w, int h, bool transparent = true, uint32_t fillArgb = 0);
  explicit Surface(cairo_surface_t* adopt);  // takes ownership of an image surface
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  bool transparent() const { return transparent_; }

  // Straight (unpremultiplied) ARGB reads and writes; out of range reads 0.
  uint32_t getPixel(int x, int y) const;
  void setPixel(int x, int y, uint32_t argb);
  void fill(uint32_t argb);

  cairo_surface_t* cairo() const { return s_; }
  // Call after drawing into cairo() directly.
  void markChanged();
  uint64_t version() const { return version_; }

  // Decodes a PNG file; null on failure.
  static std::shared_ptr<Surface> loadPng(const std::string& path);
  static std::shared_ptr<Surface> decodePng(const std::string& bytes);
  bool writePng(const std::string& path) const;

 private:
  cairo_surface_t* s_ = nullptr;
  int w_ = 0, h_ = 0;
  bool transparent_ = true;
  uint64_t version_ = 0;
};

}  // namespace rt
