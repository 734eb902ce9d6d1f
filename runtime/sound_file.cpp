/*
 * Picks a decoder from a sound file's first four bytes and turns either kind of body into
 * interleaved 16-bit samples. The chosen reader's start() opens the path a second time, checks the
 * header and fills format_, and only a reader whose start() succeeded reaches the caller. After
 * that, read() and seek() share one position in the body, so consecutive reads continue where the
 * last one stopped. Failures before that point go to the caller's error string, and later ones to
 * error_, which readAllSamples() passes on.
 */
#include "runtime/sound_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace rt {

namespace {

// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or more
// shifted by 24 would run into the sign bit.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Rounds before the range test, so 32767.5 becomes 32768 and is then capped at 32767. NaN would
// pass both comparisons and reach the cast, so callers must filter it out first.
int16_t clamp16(double v) {
  v = std::round(v);
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

// Callers may pass a null `error` when they only need the success result.
void setError(std::string* error, const std::string& msg) {
  if (error) *error = msg;
}

class OggReader : public SoundReader {
 public:
  ~OggReader() override {
    if (open_) ov_clear(&vf_);
  }

  bool start(const std::string& path, std::string* error) {
    const std::string where = "sound " + path + ": ";
    if (ov_fopen(path.c_str(), &vf_) != 0) {
      setError(error, where + "not a readable Ogg Vorbis file");
      return false;
    }
    // Set as soon as ov_fopen succeeds, so the destructor also clears vf_ when a later check makes
    // start() return false.
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->channels < 1 || info->rate < 1) {
      setError(error, where + "no Vorbis stream");
      return false;
    }
    // Link -1 asks for the length of all chained streams together; vorbisfile answers with a
    // negative code when the source is not seekable.
    const ogg_int64_t total = ov_pcm_total(&vf_, -1);
    if (total < 0) {
      setError(error, where + "no length in the Vorbis stream");
      return false;
    }
    format_.channels = info->channels;
    format_.rate = static_cast<int>(info->rate);
    format_.frames = total;
    where_ = where;
    return true;
  }

  // Loops because ov_read may deliver far less than asked. A short count therefore means the
  // stream ended, and the next call returns 0. On an error, the frames already decoded in this
  // call are not reported.
  long read(int16_t* out, long frames) override {
    const size_t frameBytes = static_cast<size_t>(format_.channels) * 2;
    long got = 0;
    while (got < frames) {
      // Whole frames only; vorbisfile hands out whole frames of the current section.
      const size_t want = static_cast<size_t>(frames - got) * frameBytes;
      int section = 0;
      long n = ov_read(&vf_, reinterpret_cast<char*>(out + got * format_.channels),
                       static_cast<int>(std::min<size_t>(want, 1 << 16)), /*bigendian=*/0,
                       /*word=*/2, /*signed=*/1, &section);
      if (n == 0) break;
      if (n == OV_HOLE) continue;  // a gap in the data: vorbisfile goes on after it
      if (n < 0) {
        error_ = where_ + "corrupt Vorbis data";
        return -1;
      }
      // A chained file can change format from one link to the next, while format_ describes only
      // the link current at start(). The check follows the decode, but ov_read was limited to the
      // bytes left in `out`, so a mismatched block still stays inside the buffer.
      vorbis_info* cur = ov_info(&vf_, section);
      if (!cur || cur->channels != format_.channels || cur->rate != format_.rate) {
        error_ = where_ + "chained streams with different formats are not supported";
        return -1;
      }
      got += static_cast<long>(static_cast<size_t>(n) / frameBytes);
    }
    return got;
  }

  bool seek(int64_t frame) override { return ov_pcm_seek(&vf_, frame) == 0; }

 private:
  // Holds nothing usable until open_ is true.
  OggVorbis_File vf_;
  bool open_ = false;
  std::string where_;
};

class WavReader : public SoundReader {
 public:
  bool start(const std::string& path, std::string* error) {
    const std::string where = "sound " + path + ": ";
    where_ = where;
    in_.open(path, std::ios::binary);
    if (!in_) {
      setError(error, where + "cannot open the file");
      return false;
    }
    in_.seekg(0, std::ios::end);
    // A failed tellg gives -1; raising it to 0 keeps the unsigned cast from producing a huge file
    // size.
    const uint64_t fileSize = static_cast<uint64_t>(std::max<std::streamoff>(0, in_.tellg()));
    in_.seekg(0);
    unsigned char head[12] = {};
    if (!in_.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
      setError(error, where + "not a RIFF/WAVE file");
      return false;
    }
    int format = -1, channels = 0, bits = 0;
    uint32_t rate = 0, blockAlign = 0;
    bool haveData = false;
    uint64_t dataAt = 0, dataSize = 0;
    uint64_t pos = 12;
    // Room for a full 8-byte chunk header is required here, which also keeps `fileSize - body`
    // from wrapping below zero.
    while (pos + 8 <= fileSize) {
      unsigned char h[8];
      in_.seekg(static_cast<std::streamoff>(pos));
      if (!in_.read(reinterpret_cast<char*>(h), 8)) break;
      const uint64_t size = le32(h + 4);
      const uint64_t body = pos + 8;
      const uint64_t avail = fileSize - body;
      if (std::memcmp(h, "fmt ", 4) == 0) {
        if (size < 16 || size > avail) {
          setError(error, where + "broken fmt chunk");
          return false;
        }
        // 26 bytes reach just past the sub-format's first two bytes at offset 24; a plain 16-byte
        // chunk leaves the rest zero.
        unsigned char f[26] = {};
        in_.read(reinterpret_cast<char*>(f), static_cast<std::streamsize>(std::min<uint64_t>(size, 26)));
        format = le16(f);
        channels = le16(f + 2);
        rate = le32(f + 4);
        blockAlign = le16(f + 12);
        bits = le16(f + 14);
        // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format.
        if (format == 0xFFFE) {
          if (size < 26) {
            setError(error, where + "broken extensible fmt chunk");
            return false;
          }
          format = le16(f + 24);
        }
      } else if (std::memcmp(h, "data", 4) == 0) {
        haveData = true;
        dataAt = body;
        // Streamed writers leave the size open (0 or all ones): take what the file holds.
        dataSize = (size == 0 || size > avail) ? avail : size;
        // Stops only if the format is already known; when data comes first, the scan goes on to
        // look for fmt.
        if (format >= 0) break;
      }
      if (size > avail) break;
      // For example, a 17-byte chunk with its body at 44 puts the next header at 44 + 17 + 1 = 62.
      pos = body + size + (size & 1);  // chunks are padded to an even length
    }
    if (format < 0) {
      setError(error, where + "no fmt chunk");
      return false;
    }
    if (!haveData) {
      setError(error, where + "no data chunk");
      return false;
    }
    const bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool isFloat = format == 3 && bits == 32;
    if (!isInt && !isFloat) {
      setError(error, where + "unsupported WAV encoding (format " + std::to_string(format) + ", " +
                          std::to_string(bits) + " bits)");
      return false;
    }
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
      setError(error, where + "unsupported channel count or sample rate");
      return false;
    }
    bytes_ = static_cast<size_t>(bits / 8);
    // Since bytes_ and channels are both at least 1 here, a match also rules out a zero divisor in
    // the frame count below.
    if (blockAlign != bytes_ * static_cast<size_t>(channels)) {
      setError(error, where + "inconsistent block alignment");
      return false;
    }
    isFloat_ = isFloat;
    blockAlign_ = blockAlign;
    dataAt_ = dataAt;
    format_.channels = channels;
    format_.rate = static_cast<int>(rate);
    // Integer division drops an incomplete last frame: 1003 bytes of 4-byte frames give 250.
    format_.frames = static_cast<int64_t>(dataSize / blockAlign);
    // The chunk scan leaves the stream elsewhere, possibly with its end flag set. seek() uses
    // format_.frames, blockAlign_ and dataAt_, so it has to come after they are set.
    return seek(0);
  }

  long read(int16_t* out, long frames) override {
    const int64_t left = format_.frames - next_;
    // A negative request counts as 0, and the request is cut to the frames left, so a failed read
    // below means that the file is shorter than its header promised.
    const long n = static_cast<long>(std::min<int64_t>(std::max<long>(frames, 0), left));
    if (n <= 0) return 0;
    buf_.resize(static_cast<size_t>(n) * blockAlign_);
    if (!in_.read(reinterpret_cast<char*>(buf_.data()), static_cast<std::streamsize>(buf_.size()))) {
      error_ = where_ + "the data ends early";
      return -1;
    }
    const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(format_.channels);
    const unsigned char* p = buf_.data();
    for (size_t i = 0; i < samples; ++i, p += bytes_) {
      int16_t s;
      if (isFloat_) {
        float f;
        std::memcpy(&f, p, 4);
        // Infinities become silence just like NaN, while finite values beyond full scale are
        // clamped: 1.5 gives 32767.
        s = std::isfinite(f) ? clamp16(double(f) * 32767.0) : 0;
      } else if (bytes_ == 1) {
        // Maps 0 to -32768, 128 to 0 and 255 to 32512.
        s = static_cast<int16_t>((int(p[0]) - 128) << 8);  // 8-bit WAV is unsigned
      } else if (bytes_ == 2) {
        s = static_cast<int16_t>(le16(p));
      } else if (bytes_ == 3) {
        // Keeps the upper two bytes and drops the lowest without rounding: bytes 56 34 12 (hex)
        // give 0x1234. The 32-bit case below does the same with its top two.
        s = static_cast<int16_t>(p[1] | p[2] << 8);
      } else {
        s = static_cast<int16_t>(p[2] | p[3] << 8);
      }
      out[i] = s;
    }
    next_ += n;
    return n;
  }

  bool seek(int64_t frame) override {
    // The frame just past the last is a valid target; read() then returns 0.
    if (frame < 0 || frame > format_.frames) return false;
    // A failed read leaves flags that would make seekg do nothing, so they are cleared first.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(dataAt_ + static_cast<uint64_t>(frame) * blockAlign_));
    next_ = frame;
    return static_cast<bool>(in_);
  }

 private:
  std::ifstream in_;
  std::string where_;
  size_t bytes_ = 2;
  bool isFloat_ = false;
  uint32_t blockAlign_ = 2;
  uint64_t dataAt_ = 0;
  // Next frame to read; it must match the stream position, so it advances only after a successful
  // read.
  int64_t next_ = 0;
  std::vector<unsigned char> buf_;
};

}  // namespace

std::unique_ptr<SoundReader> SoundReader::open(const std::string& path, std::string* error) {
  char magic[4] = {};
  {
    // The enclosing block closes this stream before a reader opens the same path.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      setError(error, "sound " + path + ": cannot open the file");
      return nullptr;
    }
    // A file shorter than four bytes is not an error here; the zeroed magic matches neither format
    // and ends at the last message.
    if (!in.read(magic, sizeof magic)) std::memset(magic, 0, sizeof magic);
  }
  if (std::memcmp(magic, "OggS", 4) == 0) {
    auto r = std::make_unique<OggReader>();
    if (!r->start(path, error)) return nullptr;
    return r;
  }
  if (std::memcmp(magic, "RIFF", 4) == 0) {
    auto r = std::make_unique<WavReader>();
    if (!r->start(path, error)) return nullptr;
    return r;
  }
  setError(error, "sound " + path + ": neither Ogg Vorbis nor WAV");
  return nullptr;
}

// Starts at the reader's current position, without rewinding. On failure `pcm` is left empty, not
// partly filled.
bool readAllSamples(SoundReader& reader, const std::string& path, std::vector<int16_t>* pcm,
                    std::string* error) {
  const SoundFormat& f = reader.format();
  const size_t ch = static_cast<size_t>(f.channels);
  pcm->clear();
  if (f.frames > 0) pcm->reserve(static_cast<size_t>(f.frames) * ch);
  constexpr long kPiece = 4096;
  for (;;) {
    const size_t at = pcm->size();
    // Grows by a full piece, then trims to what arrived: 5000 frames come as 4096, 904 and 0, and
    // the last trim removes the whole unused piece.
    pcm->resize(at + kPiece * ch);
    const long n = reader.read(pcm->data() + at, kPiece);
    if (n < 0) {
      pcm->clear();
      setError(error, reader.error().empty() ? "sound " + path + ": broken body" : reader.error());
      return false;
    }
    pcm->resize(at + static_cast<size_t>(n) * ch);
    if (n == 0) break;
  }
  return true;
}

}  // namespace rt
