// Copies the sound the program writes through SDL's disk audio driver, from a named pipe to
// a file, and notes when each piece arrived, so that a test can tell when a sample of the
// stream was made.
//
// Usage: stream_recorder FIFO CAPTURE CLOCK
//   FIFO     the pipe given to the program as SDL_DISKAUDIOFILE (opened here for reading
//            first: the program's open waits for it)
//   CAPTURE  gets every byte read from the pipe
//   CLOCK    gets one line per read: BYTES SECONDS, the bytes captured so far and the
//            wall-clock time (seconds since 1970, as bash's $EPOCHREALTIME) at which they had
//            all arrived
// Ends when the program closes the pipe.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stream_recorder FIFO CAPTURE CLOCK\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  std::FILE* capture = std::fopen(argv[2], "wb");
  std::FILE* clock = std::fopen(argv[3], "w");
  if (in < 0 || capture == nullptr || clock == nullptr) {
    std::perror("stream_recorder");
    return 1;
  }
  std::vector<char> buffer(1 << 16);
  unsigned long long total = 0;
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), capture);
    total += static_cast<unsigned long long>(got);
    std::fprintf(clock, "%llu %lld.%06ld\n", total, static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000);
  }
  std::fclose(capture);
  std::fclose(clock);
  close(in);
  return 0;
}
