// Build-time tool: writes the stage movie from its sources.
//   build_movie <out.swf> <scripts dir> <notes dir> <link address> <art dir>
#include <cstdio>
#include <fstream>

#include "stage/movie/stage_movie.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s OUT.swf SCRIPTS_DIR NOTES_DIR LINK_URL ART_DIR\n", argv[0]);
    return 2;
  }
  const velmora::movie::MovieSources sources{argv[2], argv[3], argv[4], argv[5]};
  auto bytes = velmora::movie::BuildStageMovieFile(sources);
  if (!bytes.ok()) {
    std::fprintf(stderr, "build_movie: %s\n", bytes.error().what.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
  if (!out) {
    std::fprintf(stderr, "build_movie: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
