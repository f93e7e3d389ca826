#pragma once
// The stage player: opens a movie file, runs its timelines at the movie's frame rate,
// interprets its scripts, takes keyboard and mouse input, starts its sounds and hands each
// frame's picture to the CharacterArtist it is given. Runs headless: nothing here needs a
// display, and nothing here knows which renderer draws.
//
// One thread: the host calls Tick and the input methods one at a time.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "stage/player/character_artist.h"
#include "stage/player/display.h"
#include "stage/player/draw_walk.h"
#include "stage/player/interpreter.h"
#include "stage/player/pointer_router.h"
#include "stage/player/sound_sink.h"
#include "stage/swf/movie.h"
#include "stage/swf/stage_fit.h"

namespace velmora::player {

enum class PlayerState {
  kEmpty,     // nothing opened yet
  kPlaying,   // a movie is open (its timelines may well be stopped)
  kCantShow,  // the last open failed: nothing is played, the area shows a plain state
};

// The 26 letter keys, bit 0 for 'A' (virtual-key code 65) to bit 25 for 'Z' (90).
using LetterKeys = std::bitset<26>;

struct PlayerHost {
  std::function<void(const std::string&)> log;    // diagnostics
  std::function<void(const std::string&)> trace;  // script trace(); defaults to log
  // A getURL: the host opens it (a new browser window for "_blank"). Only an http or https
  // link asked for while a press or release of the user's is handled comes here; the
  // player logs and drops any other. The player itself never reaches the network or the
  // file system: it plays the bytes it is given.
  std::function<void(const std::string& url, const std::string& target)> open_url;
  SoundSink* sound = nullptr;  // may be null: sounds are dropped
  ScriptLimits limits;
};

class Player {
 public:
  // The longest movie file worth reading for the player.
  static constexpr std::size_t kMaxFileSize = 64u << 20;

  // `artist` draws and hit-tests the movie's characters; it must outlive the player.
  Player(CharacterArtist& artist, PlayerHost host);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Each replaces what was open. On failure the state is kCantShow, nothing plays, and
  // cant_show_reason() tells why: whoever opened the movie says it, as it sees fit. The
  // bytes loaded and the total the movie's scripts see are its length uncompressed, as its
  // header gives it (`movie_length`), all loaded at once.
  bool OpenBytes(const std::vector<uint8_t>& file);
  bool OpenMovie(swf::Movie movie, std::size_t movie_length);

  PlayerState state() const { return state_; }
  const std::string& cant_show_reason() const { return reason_; }

  // The frame clock, the only one: the host hands Tick the time since its last call, and
  // the movie advances one frame per frame period passed. A host that stalled catches up
  // kMaxFramesPerTick frames at most and the rest of the stall is dropped, so the movie
  // does not race. Returns the frames advanced. StepFrame advances one, outside the clock.
  static constexpr int kMaxFramesPerTick = 4;
  int Tick(double seconds);
  void StepFrame();
  // Seconds until the clock's next frame is due: a frame period after an open.
  double TimeToNextFrame() const;
  double frame_period() const;  // seconds
  uint64_t frame_ticks() const;

  // The area the stage is shown in; the stage is scaled uniformly to fit and centred.
  void SetViewport(double width, double height);
  // Where the stage lies in the viewport: drawing and pointer input both use it.
  swf::StageFit fit() const;

  // Input, positions in viewport pixels. Key events count only while focused; a left
  // press inside the viewport gives focus.
  void MouseMove(double x, double y);
  void MouseDown(double x, double y, bool left_button = true);
  void MouseUp(double x, double y, bool left_button = true);
  void MouseLeave();
  // A key event of any key. `letters_held` is the keyboard's own answer to which letter
  // keys are down as the event is handled, where the host can ask it: the movie's key
  // tests then see the keyboard itself. Without it, and for keys other than letters, a key
  // counts as held from its key-down to its key-up.
  void KeyDown(int virtual_key, bool repeat = false,
               std::optional<LetterKeys> letters_held = std::nullopt);
  void KeyUp(int virtual_key, std::optional<LetterKeys> letters_held = std::nullopt);
  void SetFocus(bool focused);
  bool has_focus() const { return focused_; }
  bool IsKeyHeld(int virtual_key) const;
  CursorShape cursor() const;

  // The frame's picture now: the display list walked (draw_walk.h) on the movie's
  // background; with nothing open, the plain area a browser shows. A walk is kept until the
  // next event, so that asking, checking and painting one frame cost one walk.
  const Picture& CurrentPicture();
  // Paints the current picture through the artist, into its image of the viewport's size
  // (the stage's own size without a viewport); the host shows the artist's image.
  void Render();
  // Whether the current picture differs from the last one painted, or there is none: true
  // before the first Render, after an open or a viewport change, and until a changed
  // picture is painted. Costs the walk and the comparison Render then uses, no drawing.
  bool PictureChanged();

  // What tests and tools look at. Null or undefined when nothing is open.
  DisplayObject* root();
  DisplayObject* Find(const std::string& path);  // "qing.a", "_root.load1"
  Value GetVariable(const std::string& name);    // as a root frame script sees it
  // Calls a method of the object at `path` ("qing.a", "gotoAndStop") as an event handler
  // would, then runs the frame scripts it queued.
  void CallMethod(const std::string& path, const std::string& method,
                  const std::vector<Value>& args = {});
  Interpreter* interpreter();
  std::size_t heap_size() const;  // script objects alive, display objects included
  double bytes_loaded() const;
  double bytes_total() const;
  const swf::Movie* movie() const;

 private:
  class Engine;

  void Fail(const std::string& reason);

  CharacterArtist& artist_;
  PlayerHost host_;
  PlayerState state_ = PlayerState::kEmpty;
  std::string reason_;
  std::unique_ptr<Engine> engine_;
  double viewport_w_ = 0, viewport_h_ = 0;
  double pending_time_ = 0;
  bool focused_ = false;
  std::set<int> held_;                      // from key events
  std::optional<LetterKeys> letters_held_;  // as the keyboard told at the last event
  // What differs from drawn_ to walked_, once asked (Changes).
  const PictureDiff& Changes();
  // The current picture is walked anew when next asked for.
  void Unwalk() {
    walked_.reset();
    changes_.reset();
  }

  // The current picture while no event came after its walk, and the last one painted
  // (none: unknown); often the same one.
  std::shared_ptr<const Picture> walked_;
  std::shared_ptr<const Picture> drawn_;
  std::optional<PictureDiff> changes_;
};

}  // namespace velmora::player
