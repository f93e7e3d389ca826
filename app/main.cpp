// Velmora's entry: answers --help and --version, or builds the main window from the window
// record and runs its event loop until the window is closed (close button, Alt+F4 or Esc).
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// __GLIBC__ comes with the C library's headers, so it is tested after them.
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/pictures.h"
#if defined(_WIN32)
#include "app/platform/windows_platform.h"
#else
#include "app/platform/linux_platform.h"
#endif
#include "app/program.h"
#include "app/score_follow.h"
#include "app/song_menu.h"
#include "app/stage_view.h"
#include "app/startup.h"
#include "app/toolkit/fonts.h"
#include "stage/assembly/stage_assembly.h"
#include "stage/movie/stored_movie.h"
#include "stage/sound/device_note_output.h"
#include "stage/sound/movie_sound.h"

namespace {

// glibc raises its trim threshold once a large block has been freed; from then on the arenas
// of the threads that decode the notes at movie open keep their freed scratch resident
// (about 1 MB each, for the life of the program). Fixed at the default, freed tops go back
// to the system. Large blocks are then always mapped afresh, which costs nothing here:
// after start-up the program makes no large allocations. A smaller pad than the default
// 128 KB leaves each of those idle arenas a few pages instead; the heap then grows in
// smaller steps, a few hundred more calls to the system over the whole start.
void KeepFreedMemoryReturnable() {
#if defined(__GLIBC__)
  constexpr int kTrimThreshold = 128 * 1024;
  constexpr int kTopPad = 16 * 1024;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_TOP_PAD, kTopPad);
#endif
}

#if defined(_WIN32)
using SystemPlatform = velmora::platform::WindowsPlatform;
#else
using SystemPlatform = velmora::platform::LinuxPlatform;
#endif

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer at once, before anything is started: no display is needed.
  const velmora::app::CommandLine command_line =
      velmora::app::ReadCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
  if (command_line.action != velmora::app::CommandLine::Action::kOpenWindow) {
    return velmora::app::AnswerCommandLine(command_line, stdout, stderr);
  }
  KeepFreedMemoryReturnable();
  if (!velmora::app::EnterProgramFolder()) {
    return velmora::app::ReportFatalError(velmora::app::kStartFailed);
  }
  // Before any text is laid out, so the labels' faces match from the first paint.
  velmora::toolkit::InstallFontAliases();
  std::string error;
  std::unique_ptr<SystemPlatform> platform = SystemPlatform::Start(error);
  if (!platform) {
    return velmora::app::ReportFatalError(velmora::app::kWindowFailed, error,
                                          /*window_system_started=*/false);
  }
  // The stage and its sounds outlive the window that hosts them.
  const auto log = [](const std::string& line) {
    std::fprintf(stderr, "velmora: %s\n", line.c_str());
  };
  // The stage plays its notes on the audio device, and the movie the program carries
  // whenever the file it is pointed at is not the user's own or no movie.
  velmora::app::StageView stage(log, velmora::sound::DeviceNoteOutput::Make,
                                velmora::assembly::StageAssembly::StoredMovie());
  const velmora::sound::MovieSound& sound = stage.Sound();
  // Benchmarks and soak runs ask for a trace on standard error: the wall-clock moment the
  // playable stage (frame 4) is first drawn into the window, with the sound output the
  // movie's notes got (its path, period and format, for reports from machines we cannot
  // measure), and the notes started in all.
  const bool trace = std::getenv("VELMORA_TRACE_START") != nullptr;
  if (trace) {
    stage.TraceFrameDrawn(4, [&sound] {
      const auto since_epoch = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now().time_since_epoch());
      std::fprintf(stderr, "velmora: stage frame 4 drawn at %lld.%06lld\n",
                   static_cast<long long>(since_epoch.count() / 1000000),
                   static_cast<long long>(since_epoch.count() % 1000000));
      const auto* device = dynamic_cast<const velmora::sound::DeviceNoteOutput*>(sound.output());
      std::fprintf(stderr, "velmora: sound output: %s\n",
                   device != nullptr ? device->device().Description().c_str() : "none");
    });
  }
  velmora::app::EventHandlers handlers;
  velmora::app::BindSongMenu(handlers);
  velmora::app::BindStartup(handlers, *platform, velmora::movie::StoredStageMovie());
  std::unique_ptr<velmora::app::MainWindow> window = velmora::app::MainWindow::Build(
      *platform, std::move(handlers), &stage, velmora::app::EmbeddedPicture);
  if (!window) {
    // SDL's video goes first: its signal handlers would keep SIGTERM from ending the
    // process while the box waits.
    platform.reset();
    return velmora::app::ReportFatalError(velmora::app::kWindowFailed);
  }
  velmora::app::ScoreFollow follow(*window);
  stage.SetKeyNoteListener([&follow](char key) { follow.KeyNoteStarted(key); });
  window->Run();
  stage.SetKeyNoteListener(nullptr);
  if (trace) {
    const velmora::sound::NoteOutput* output = sound.output();
    std::fprintf(stderr, "velmora: notes started %llu\n",
                 static_cast<unsigned long long>(output != nullptr ? output->starts_taken() : 0));
  }
  return 0;
}
