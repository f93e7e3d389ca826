// The file container: signature, version, length, optional zlib body, and the movie
// header that opens the body.

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "stage/swf/bits.h"
#include "stage/swf/movie.h"

namespace velmora::swf {
namespace {

constexpr std::size_t kHeaderSize = 8;

// Inflates into a buffer that grows with the output, so that a small file declaring a
// large length costs only what it really inflates to.
Result<std::vector<uint8_t>> InflateBody(std::span<const uint8_t> compressed,
                                         std::size_t declared) {
  std::vector<uint8_t> out(std::min<std::size_t>(declared, std::size_t{1} << 16));
  std::memcpy(out.data(), "FWS", 3);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Error{"zlib could not start", kHeaderSize};
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in =
      static_cast<uInt>(std::min<std::size_t>(compressed.size(), std::numeric_limits<uInt>::max()));
  std::size_t produced = kHeaderSize;
  int rc = Z_OK;
  while (produced < declared && rc == Z_OK) {
    if (produced == out.size()) out.resize(std::min(declared, out.size() * 2));
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(out.size() - produced);
    rc = inflate(&z, Z_NO_FLUSH);
    produced = out.size() - z.avail_out;
  }
  std::size_t consumed = kHeaderSize + z.total_in;
  std::string message = z.msg != nullptr ? z.msg : "";
  inflateEnd(&z);
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
    return Error{"compressed body is corrupt (zlib: " +
                     (message.empty() ? std::to_string(rc) : message) + ")",
                 consumed};
  if (produced < declared)
    return Error{"compressed body ends after " + std::to_string(produced) + " of the " +
                     std::to_string(declared) + " bytes the header declares",
                 consumed};
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> InflateMovie(std::span<const uint8_t> file) {
  if (file.size() < kHeaderSize) return Error{"file shorter than a movie header", 0};
  bool compressed = file[0] == 'C';
  if ((file[0] != 'F' && file[0] != 'C') || file[1] != 'W' || file[2] != 'S')
    return Error{"not a movie file (signature is neither FWS nor CWS)", 0};
  BitReader head(file.subspan(4, 4), 4);
  std::size_t declared = head.u32();
  if (declared < kHeaderSize + 3)  // header plus the smallest frame rectangle and fields
    return Error{"length field " + std::to_string(declared) + " is too small", 4};
  if (declared > kMaxInflatedLength)
    return Error{"length field " + std::to_string(declared) + " exceeds the limit of " +
                     std::to_string(kMaxInflatedLength) + " bytes",
                 4};
  if (compressed) {
    auto out = InflateBody(file.subspan(kHeaderSize), declared);
    if (!out) return out;
    std::memcpy(out->data() + 3, file.data() + 3, 5);
    return out;
  }
  if (file.size() < declared)
    return Error{"file is " + std::to_string(file.size()) + " bytes but its header declares " +
                     std::to_string(declared),
                 file.size()};
  return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(declared));
}

Result<Movie> ReadMovie(std::span<const uint8_t> file) {
  auto data = InflateMovie(file);
  if (!data) return data.error();
  Movie movie;
  movie.compressed = file[0] == 'C';
  movie.version = (*data)[3];
  BitReader in(std::span<const uint8_t>(*data).subspan(kHeaderSize), kHeaderSize);
  movie.frame_rect = in.rect();
  movie.frame_rate = in.u16();
  movie.frame_count = in.u16();
  if (!in.ok()) return Error{"movie header is truncated", in.error().offset};
  std::size_t body = in.offset();
  auto tags = ReadTags(std::span<const uint8_t>(*data).subspan(body), body, movie.version);
  if (!tags) return tags.error();
  movie.tags = std::move(tags.value());
  return movie;
}

Result<std::vector<uint8_t>> WriteMovie(const Movie& movie) {
  BitWriter header;
  header.rect(movie.frame_rect);
  header.u16(movie.frame_rate);
  header.u16(movie.frame_count);
  std::vector<uint8_t> body = header.Take();
  for (const auto& tag : movie.tags)
    if (auto st = WriteTag(tag, movie.version, body); !st) return st.error();
  std::size_t length = kHeaderSize + body.size();
  if (length > std::numeric_limits<uint32_t>::max()) return Error{"movie too large", 0};
  std::vector<uint8_t> file = {static_cast<uint8_t>(movie.compressed ? 'C' : 'F'), 'W', 'S',
                               movie.version};
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(length >> (8 * i)));
  if (!movie.compressed) {
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK)
    return Error{"zlib could not compress the movie", 0};
  file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  return file;
}

}  // namespace velmora::swf
