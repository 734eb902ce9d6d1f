// Pictures: PNG bytes (downloaded or packaged) decoded into surfaces, and the picture loader,
// a display container that fetches one picture and shows it at its origin.
//
// PNG is the only picture format. A picture is refused when its bytes are above
// Download::kMaxBody, it is wider or taller than its side limit, or it does not decode. The
// limit is kMaxSide pixels for downloaded pictures and kMaxPackagedSide for the game's own
// packaged ones (the episodes' rooms are 2400 px wide).
#pragma once
#include <memory>
#include <string>

#include "runtime/display.h"
#include "runtime/download.h"
#include "runtime/surface.h"

namespace rt {

namespace picture {
inline constexpr int kMaxSide = 2048;
inline constexpr int kMaxPackagedSide = 4096;

// A straight ARGB32 surface, or null with the reason in `error`.
std::shared_ptr<Surface> decode(const std::string& bytes, std::string* error = nullptr, int maxSide = kMaxSide);
// A picture of the current scope's module package ("png/img3.png"), at once.
std::shared_ptr<Surface> loadPackaged(const std::string& relative, std::string* error = nullptr);
}  // namespace picture

// load(address) takes the addresses of Download (server-relative path, web address, or
// Download::packaged(relative)). On a later tick the picture replaces what the loader showed,
// at its origin and natural size, then "complete" is sent on the loader; any failure (of the
// download or of decoding) sends "ioError" with the reason instead and leaves the loader as
// it was. A newer load or cancel() drops the pending one without any notice. In the window the
// picture is decoded on a worker while the game goes on and arrives at the first tick after;
// headless it is decoded on the tick its bytes arrive.
class PictureLoader : public Container {
 public:
  PictureLoader() : Container(NodeKind::Loader) {}
  ~PictureLoader() override;
  static std::shared_ptr<PictureLoader> make() { return std::make_shared<PictureLoader>(); }

  void load(const std::string& address);
  void loadPackaged(const std::string& relative) { load(Download::packaged(relative)); }
  void cancel();

  bool pending() const { return (download_ && download_->pending()) || decoding_ != nullptr; }
  // Blocks until a picture being decoded on a worker (the window) is decoded; it still arrives
  // at a later tick, never inside this call. For tests.
  void finishDecoding();
  bool decoding() const { return static_cast<bool>(decoding_); }
  // The shown picture (null before the first arrival).
  const std::shared_ptr<Bitmap>& content() const { return bitmap_; }
  const std::string& address() const { return address_; }

 private:
  struct Decoding;
  void arrived(const std::string& bytes);
  void poll(const std::shared_ptr<Decoding>& decoding);
  void show(std::shared_ptr<Surface> surface, const std::string& error);
  void failed(const std::string& reason);

  std::shared_ptr<Download> download_;
  std::shared_ptr<Decoding> decoding_;
  std::shared_ptr<Bitmap> bitmap_;
  std::string address_;
};

using PictureLoaderRef = std::shared_ptr<PictureLoader>;

}  // namespace rt
