// The window's life outside the song menu: the created handler that deploys the stage
// movie and reveals the score panel, the Caps Lock switch on activation and deactivation,
// the drag from the score text and the contact link.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "app/main_window.h"
#include "app/platform/platform.h"
#include "app/song_menu.h"
#include "app/toolkit/hosted_view.h"
#include "app/window_record.h"

namespace velmora::app {

inline constexpr std::string_view kMovieFileName = "vlmr.swf";
inline constexpr int kFirstStartSong = 1;
inline constexpr int kLastStartSong = 6;
inline constexpr int kRevealDelayMs = 1500;
// The focus click lands in the stage, just left of the score panel: pixels of the window
// record, the window's scale times as many on the screen.
inline constexpr int kFocusClickRight = 250;
inline constexpr int kFocusClickDown = 80;
inline constexpr std::string_view kContactLinkPrefix = "tencent://Message/?Uin=";

// The temporary folder followed by the movie's file name; empty when no temporary folder
// can be used (the program's own folder is never written into).
inline std::string MoviePath(platform::Platform& platform) {
  const std::string folder = platform.TemporaryFolder();
  return folder.empty() ? std::string() : folder + std::string(kMovieFileName);
}

// Puts the movie at its path unless something of that name is there, and returns the
// browser box's address: the path, or, when there is no path or the write failed and left
// nothing there, the address at which the stage plays the movie it carries (from memory).
// Whatever lies at the path is the stage's to judge: it plays only a file that is the
// user's own (StageView::Open).
inline std::string DeployMovie(platform::Platform& platform, std::span<const std::uint8_t> movie) {
  const std::string path = MoviePath(platform);
  if (path.empty()) {
    platform.ReportProblem("no usable temporary folder: the stage plays its movie from memory");
    return std::string(toolkit::kCarriedDocument);
  }
  if (platform.EntryExists(path)) return path;
  std::string why;
  if (platform.WriteFile(path, movie, why)) return path;
  // Another start of the program (or someone else) may have put a file there meanwhile.
  if (platform.EntryExists(path)) return path;
  platform.ReportProblem("cannot write the stage movie to " + path + " (" + why +
                         "): the stage plays it from memory");
  return std::string(toolkit::kCarriedDocument);
}

// The created handler. The movie's path is asked for once, so the file written is the one
// the browser box is pointed at.
//
// `Window` is anything with the main window's property reads and writes, its closed state
// and its scale (MainWindow, or a fake that records them).
template <typename Window>
void WindowCreated(Window& window, platform::Platform& platform,
                   std::span<const std::uint8_t> movie) {
  window.SetAddress(kBrowserBox, DeployMovie(platform, movie));
  window.SetVisible(true);
  platform.SeedRandom();
  SelectSong(window, platform.RandomInteger(kFirstStartSong, kLastStartSong));
  platform.Wait(kRevealDelayMs);
  // Closed meanwhile (Esc, the close button): start-up ends here. A focus click now would
  // land in whatever window lies where the stage was.
  if (window.Closed()) return;
  window.SetControlVisible(kScorePanel, true);
  window.SetControlVisible(kContactButton, true);
  // A click made up where it would not reach the user's pointer (the platform says so on
  // standard error) would land nowhere the user sees; the stage, our own control, takes the
  // keyboard directly, as the click would have given it.
  if (!platform.SyntheticInputWorks()) {
    window.SetFocus(kBrowserBox);
    return;
  }
  // Read after the wait: a window moved meanwhile is clicked at its new place.
  const double left = window.Left();
  const double top = window.Top();
  const int scale = window.Scale();
  platform.ClickAt(static_cast<int>(left + kFocusClickRight * scale),
                   static_cast<int>(top + kFocusClickDown * scale));
}

// Caps Lock is on while the window is active and off after each deactivation, whatever the
// user had before; a key press is sent only when the toggle is not already as wanted. Where
// a made-up press does not reach the user's keyboard, Caps Lock is left as the user has it:
// the toggle would hold for X programs only until the user's next key.
inline void SetCapsLock(platform::Platform& platform, bool on) {
  if (!platform.SyntheticInputWorks()) return;
  if (platform.CapsLockOn() != on) platform.PressKey(platform::vk::kCapital);
}
inline void WindowActivated(platform::Platform& platform) { SetCapsLock(platform, true); }
inline void WindowDeactivated(platform::Platform& platform) { SetCapsLock(platform, false); }

// A press on the score text moves the window as its caption would, until the button is
// released.
inline void ScoreLabelPressed(platform::Platform& platform) {
  platform.SendMessage(platform::kMessageNcLeftButtonDown, platform::kHitTestCaption, 0);
}

// The contact link; whether anything handles its scheme is the desktop's business. A build
// without a contact number opens nothing and says so on standard error.
inline void ContactButtonClicked(platform::Platform& platform, std::string_view contact_number) {
  if (contact_number.empty()) {
    std::fputs(
        "velmora: this build has no contact number (VELMORA_CONTACT_NUMBER): the contact "
        "button opens nothing\n",
        stderr);
    return;
  }
  platform.OpenLink(std::string(kContactLinkPrefix) + std::string(contact_number));
}

// The contact number the build was configured with; empty for none.
std::string_view ContactNumber();

// Binds the handlers above to the events the window record gives them: the created one
// writes `movie` (the stored stage movie in the program).
void BindStartup(EventHandlers& handlers, platform::Platform& platform,
                 std::span<const std::uint8_t> movie);

}  // namespace velmora::app
