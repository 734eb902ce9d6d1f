/*
 * Wraps one cairo image surface with pixel access, filling and PNG reading and writing, converting
 * between straight ARGB and cairo's premultiplied storage on the way. Pixels are touched in
 * cairo's raw buffer, so the surface is flushed before each access and marked dirty after each
 * write. setPixel, fill and markChanged also advance version_, which lets a holder of derived data
 * notice that the pixels changed.
 */
#include "runtime/surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace rt {

// Adding 127 before dividing by 255 rounds to nearest: 0x80FF0000 has a = 128, so red becomes (255
// * 128 + 127) / 255 = 128 and the result is 0x80800000.
uint32_t premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  // A channel stored larger than its alpha would divide out above 255 and spill into the
  // neighbouring channel, hence the clamp. Low alpha loses detail for good: at a = 1 a straight
  // 100 was stored as 0 and reads back as 0.
  r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
  g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
  b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}


Surface::Surface(int w, int h, bool transparent, uint32_t fillArgb)
    : w_(std::max(0, w)), h_(std::max(0, h)), transparent_(transparent) {
  // An empty surface still gets a 1x1 buffer, while w_ and h_ stay 0, so getPixel and setPixel
  // turn away every coordinate.
  s_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w_), std::max(1, h_));
  if (!transparent_) fillArgb |= 0xFF000000u;
  fill(fillArgb);
}

Surface::Surface(cairo_surface_t* adopt) : s_(adopt) {
  w_ = cairo_image_surface_get_width(s_);
  h_ = cairo_image_surface_get_height(s_);
}

Surface::~Surface() {
  if (s_) cairo_surface_destroy(s_);
}

uint32_t Surface::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  cairo_surface_flush(s_);
  auto* data = cairo_image_surface_get_data(s_);
  int stride = cairo_image_surface_get_stride(s_);
  uint32_t p;
  // The stride is in bytes and may exceed w_ * 4, so rows must be stepped by it and not by the
  // width.
  std::memcpy(&p, data + y * stride + x * 4, 4);
  return unpremultiply(p);
}

void Surface::setPixel(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  if (!transparent_) argb |= 0xFF000000u;
  cairo_surface_flush(s_);
  auto* data = cairo_image_surface_get_data(s_);
  int stride = cairo_image_surface_get_stride(s_);
  uint32_t p = premultiply(argb);
  std::memcpy(data + y * stride + x * 4, &p, 4);
  cairo_surface_mark_dirty(s_);
  ++version_;
}

void Surface::fill(uint32_t argb) {
  if (!transparent_) argb |= 0xFF000000u;
  cairo_surface_flush(s_);
  auto* data = cairo_image_surface_get_data(s_);
  int stride = cairo_image_surface_get_stride(s_);
  uint32_t p = premultiply(argb);
  // The size comes from cairo, not from w_ and h_, so the 1x1 buffer behind an empty surface is
  // filled too.
  int rows = cairo_image_surface_get_height(s_), cols = cairo_image_surface_get_width(s_);
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    std::fill(row, row + cols, p);
  }
  cairo_surface_mark_dirty(s_);
  ++version_;
}

void Surface::markChanged() {
  cairo_surface_mark_dirty(s_);
  ++version_;
}

std::shared_ptr<Surface> Surface::loadPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // cairo reports a failed load through the status of a non-null surface, so a null test would
  // miss it.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // A PNG without alpha loads in another pixel format; repainting it gives the ARGB32 layout that
  // the pixel code reads.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* conv = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(conv);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = conv;
  }
  return std::make_shared<Surface>(s);
}

namespace {
struct ReadCtx {
  const std::string* bytes;
  size_t pos;
};
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* c = static_cast<ReadCtx*>(closure);
  // A request past the end fails whole and copies nothing, so truncated data ends as a null result
  // from decodePng.
  if (c->pos + length > c->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, c->bytes->data() + c->pos, length);
  c->pos += length;
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::shared_ptr<Surface> Surface::decodePng(const std::string& bytes) {
  static const char kSig[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSig, 8) != 0) return nullptr;
  ReadCtx ctx{&bytes, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &ctx);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return std::make_shared<Surface>(s);
}

bool Surface::writePng(const std::string& path) const {
  cairo_surface_flush(s_);
  return cairo_surface_write_to_png(s_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace rt
