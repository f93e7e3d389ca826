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

// The temporary folder followed by the movie's file name; the bare name when the folder
// is unknown, which then lies in the program's own folder (the current one).
inline std::string MoviePath(platform::Platform& platform) {
  return platform.TemporaryFolder() + std::string(kMovieFileName);
}

// The created handler. The path is asked for anew at each step rather than kept, so a
// folder that changes meanwhile is followed. A write that fails is not reported: the
// browser box is pointed at the path anyway and shows what it makes of a missing file.
//
// `Window` is anything with the main window's property reads and writes, its closed state
// and its scale (MainWindow, or a fake that records them).
template <typename Window>
void WindowCreated(Window& window, platform::Platform& platform,
                   std::span<const std::uint8_t> movie) {
  if (!platform.EntryExists(MoviePath(platform))) {
    (void)platform.WriteFile(MoviePath(platform), movie);
  }
  window.SetAddress(kBrowserBox, MoviePath(platform));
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
