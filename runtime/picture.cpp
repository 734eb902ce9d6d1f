/*
 * Turns PNG bytes into ARGB32 surfaces and takes a loader's picture from an address into the
 * display tree. Downloads and direct packaged reads end in the same decoder, which answers bad
 * input with null and a reason. The loader's bytes are decoded on a worker or in place, then one
 * step swaps the picture in and sends the event. Only one load is current: a new one cancels the
 * last, and a stale worker result is known by its shared state object.
 */
#include "runtime/picture.h"

#include <cairo.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <utility>

#include "runtime/host.h"
#include "runtime/module.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

namespace rt {

namespace picture {

namespace {
// The caller must have checked that four bytes exist at `at`. Each char goes through uint8_t
// first, or bytes from 0x80 up would sign-extend and spoil the sum. Bytes 00 00 09 60 give 2400.
uint32_t readBigEndian(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

std::shared_ptr<Surface> decode(const std::string& bytes, std::string* error, int maxSide) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() > Download::kMaxBody) {
    setError(error, "picture above the size limit");
    return nullptr;
  }
  // The size comes from the header before anything is allocated: signature, then the IHDR
  // chunk (length, "IHDR", width, height).
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    setError(error, "not a PNG picture");
    return nullptr;
  }
  // Width follows 8 signature, 4 length and 4 type bytes, hence offset 16, and height follows at
  // 20. The 33 byte minimum above covers both reads.
  const uint32_t w = readBigEndian(bytes, 16), h = readBigEndian(bytes, 20);
  if (w == 0 || h == 0 || w > uint32_t(maxSide) || h > uint32_t(maxSide)) {
    setError(error, "picture of " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels is above the limit");
    return nullptr;
  }
  auto s = Surface::decodePng(bytes);
  if (!s) {
    setError(error, "undecodable PNG picture");
    return nullptr;
  }
  if (cairo_image_surface_get_format(s->cairo()) == CAIRO_FORMAT_ARGB32) return s;
  // Opaque and grey pictures come back in other formats: draw them into ARGB32.
  auto conv = std::make_shared<Surface>(s->width(), s->height(), true, 0);
  cairo_t* cr = cairo_create(conv->cairo());
  cairo_set_source_surface(cr, s->cairo(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  conv->markChanged();
  return conv;
}

std::shared_ptr<Surface> loadPackaged(const std::string& relative, std::string* error) {
  // Any ".." is refused, even inside a plain name such as "a..b.png".
  if (relative.find("..") != std::string::npos) {
    setError(error, "bad packaged path " + relative);
    return nullptr;
  }
  std::ifstream f(packagedPath(relative), std::ios::binary);
  if (!f) {
    setError(error, "no packaged file " + relative);
    return nullptr;
  }
  f.seekg(0, std::ios::end);
  const auto size = f.tellg();
  // tellg gives -1 on failure, so the sign is tested before the cast to unsigned.
  if (size < 0 || static_cast<uint64_t>(size) > Download::kMaxBody) {
    setError(error, "picture above the size limit");
    return nullptr;
  }
  f.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  f.read(bytes.data(), size);
  return decode(bytes, error, kMaxPackagedSide);
}

}  // namespace picture

// Held by both the loader and the queued callback of poll(), so its address also tells a current
// decode from a dropped one.
struct PictureLoader::Decoding {
  std::future<std::pair<std::shared_ptr<Surface>, std::string>> result;
};

PictureLoader::~PictureLoader() {
  if (download_) download_->cancel();
}

void PictureLoader::load(const std::string& address) {
  cancel();
  address_ = address;
  download_ = Download::make();
  // The listeners hold the loader weakly because it owns the download they hang on.
  // shared_from_this needs a loader already owned by a shared_ptr, as make() gives.
  std::weak_ptr<DisplayObject> self = shared_from_this();
  auto me = [self] { return std::static_pointer_cast<PictureLoader>(self.lock()); };
  download_->addListener(ev::kComplete, this, [me](Event& e) {
    if (auto l = me()) l->arrived(e.text);
  });
  download_->addListener(ev::kIoError, this, [me](Event& e) {
    if (auto l = me()) l->failed(e.text);
  });
  download_->load(address);
}

void PictureLoader::cancel() {
  decoding_.reset();  // a worker still decoding finishes alone; its picture is dropped
  if (!download_) return;
  download_->cancel();
  download_->removeListenersOf(this);
  download_.reset();
}

void PictureLoader::finishDecoding() {
  // Waits without taking the value, which poll() still has to collect with get().
  if (decoding_ && decoding_->result.valid()) decoding_->result.wait();
}

void PictureLoader::arrived(const std::string& bytes) {
  // rfind from position 0 is a starts-with test: only addresses with the packaged prefix get the
  // larger side limit.
  const bool packaged = address_.rfind(Download::packaged(""), 0) == 0;
  const int maxSide = packaged ? picture::kMaxPackagedSide : picture::kMaxSide;
  download_.reset();
  if (Host::current().hostRealTime()) {
    // A room-wide picture takes a frame or more to decode: in the window that is a worker's
    // job (an episode's preload decodes ten of them in a row).
    auto decoding = std::make_shared<Decoding>();
    // Bytes and limit are captured by copy, so the worker never touches the loader.
    decoding->result = std::async(std::launch::async, [bytes, maxSide] {
      std::string error;
      auto surface = picture::decode(bytes, &error, maxSide);
      return std::make_pair(std::move(surface), std::move(error));
    });
    decoding_ = decoding;
    return poll(decoding);
  }
  std::string error;
  auto surface = picture::decode(bytes, &error, maxSide);
  show(std::move(surface), error);
}

void PictureLoader::poll(const std::shared_ptr<Decoding>& decoding) {
  std::weak_ptr<DisplayObject> self = shared_from_this();
  Host::current().hostPost([self, decoding] {
    auto me = std::static_pointer_cast<PictureLoader>(self.lock());
    if (!me || me->decoding_ != decoding) return;  // gone, cancelled or replaced
    if (decoding->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return me->poll(decoding);
    // Cleared before show(), so a load() started by a "complete" or "ioError" listener keeps its
    // own state.
    me->decoding_.reset();
    auto [surface, error] = decoding->result.get();
    me->show(std::move(surface), error);
  });
}

void PictureLoader::show(std::shared_ptr<Surface> surface, const std::string& error) {
  if (!surface) return failed(error);
  // The old picture goes only once a new one exists, and only if it has not been moved to another
  // parent.
  if (bitmap_ && bitmap_->parent() == this) removeChild(bitmap_.get());
  bitmap_ = std::make_shared<Bitmap>(surface, true);
  addChild(bitmap_);
  Event e(ev::kComplete);
  dispatch(e);
}

void PictureLoader::failed(const std::string& reason) {
  // Dropped before the event is sent, so a listener can retry with load() without losing the new
  // download.
  download_.reset();
  trace("[picture] load failed: " + reason);
  Event e(ev::kIoError);
  e.text = reason;
  dispatch(e);
}

}  // namespace rt
