// Reading sound files (Ogg Vorbis, or WAV with integer PCM of 8, 16, 24 or 32 bits or 32-bit
// float; the format is told by the file's first bytes, not its name) as 16-bit signed samples,
// interleaved by channel: the header alone (format and length), or the samples piece by piece.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

struct SoundFormat {
  int rate = 44100;
  int channels = 2;
  int64_t frames = 0;  // the length, from the header

  double lengthMs() const { return rate > 0 ? static_cast<double>(frames) * 1000.0 / rate : 0; }
};

// An open sound file. Not shared between threads: one thread at a time uses a reader.
class SoundReader {
 public:
  // Opens the file and reads its header; null, with `error` naming the file, when the file
  // cannot be opened or its header is not one of a sound this reader knows.
  static std::unique_ptr<SoundReader> open(const std::string& path, std::string* error);
  virtual ~SoundReader() = default;

  const SoundFormat& format() const { return format_; }
  // Up to `frames` frames into `out`; returns the frames read, 0 at the end, or -1 when the
  // body is broken (`error()` then says why).
  virtual long read(int16_t* out, long frames) = 0;
  // Goes to frame `frame` (0 = the start); false when the file cannot seek there.
  virtual bool seek(int64_t frame) = 0;
  const std::string& error() const { return error_; }

 protected:
  SoundFormat format_;
  std::string error_;
};

// Reads the whole body; false, with `error` naming the file, when it is broken. The samples
// are exactly as many frames as the body holds.
bool readAllSamples(SoundReader& reader, const std::string& path, std::vector<int16_t>* pcm,
                    std::string* error);

}  // namespace rt
