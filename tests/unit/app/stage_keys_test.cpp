// The stage movie played through the window on the recording platform, with the hand on
// the keyboard scripted: every key reaches the stage, and the letters held are the ones
// the keyboard holds, whatever events were lost on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/stage_view.h"
#include "stage/movie/stored_movie.h"
#include "tests/support/movie_kit.h"
#include "tests/unit/toolkit/toolkit_fixture.h"

namespace velmora::app {
namespace {

// What the hand does. Keys are virtual-key codes; a letter's key-down and key-up events
// go with the keyboard holding that letter, or not.
enum class Hand {
  kDown,        // the key goes down: its key-down event arrives
  kUp,          // the key goes up: its key-up event arrives
  kUpUnheard,   // the key goes up, but its key-up goes elsewhere (a menu's loop)
  kTap,         // down and up, both heard
  kDeactivate,  // another window is activated
  kActivate,    // this window again
};

struct Step {
  Hand hand;
  int key = 0;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::string notes;  // the letters heard, in order
};

class WindowKeysTest : public toolkit::ToolkitTest {
 protected:
  explicit WindowKeysTest(int scale = 1) : ToolkitTest(scale) {
    // The user's own copy of the stored movie, as the recording platform holds files.
    path_ = "/tmp/vlmr.swf";
    const auto bytes = movie::StoredStageMovie();
    platform_.files[path_.string()].assign(bytes.begin(), bytes.end());
    stage_.SetKeyNoteListener([this](char key) { key_notes_ += key; });
    box_ = &ShowBrowserBox(stage_);
    box_->SetAddress(path_.string());
    stage_.player().StepFrame();  // frames 2 and 3; frame 4 is the keyboard
    stage_.player().StepFrame();
    Down(250, 80);  // the focus click, on the stage's wall
    Up(250, 80);
  }

  void Play(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      const bool letter = step.key >= 'A' && step.key <= 'Z';
      const auto bit = static_cast<std::size_t>(step.key - 'A');
      switch (step.hand) {
        case Hand::kDown:
          if (letter) platform_.held_letters->set(bit);
          platform_.KeyDown(step.key);
          break;
        case Hand::kUp:
          if (letter) platform_.held_letters->reset(bit);
          platform_.KeyUp(step.key);
          break;
        case Hand::kUpUnheard:
          if (letter) platform_.held_letters->reset(bit);
          break;
        case Hand::kTap: Play({{Hand::kDown, step.key}, {Hand::kUp, step.key}}); break;
        case Hand::kDeactivate: window_->OnDeactivated(); break;
        case Hand::kActivate: window_->OnActivated(); break;
      }
    }
  }

  // The letters whose notes the sound output started, in order. The notes' sound ids: 40,
  // 44, ... 88 for A to M, then 140, 136, ... 92 for N to Z.
  std::string Heard() {
    std::string letters;
    for (const std::size_t note : started_) {
      for (int id = 40; id <= 140; id += 4) {
        if (stage_.Sound().NoteOf(static_cast<uint16_t>(id)) != note) continue;
        letters += static_cast<char>(id <= 88 ? 'A' + (id - 40) / 4 : 'N' + (140 - id) / 4);
      }
    }
    return letters;
  }

  // Keeps the bank places of the notes started, as the sound output is asked for them.
  struct StartedNotes final : sound::NoteOutput {
    explicit StartedNotes(std::vector<std::size_t>& notes) : started(notes) {}
    void Start(std::size_t note, std::uint64_t) override { started.push_back(note); }
    std::uint64_t starts_taken() const override { return started.size(); }
    std::vector<std::size_t>& started;
  };
  sound::MakeNoteOutput RecordStarts() {
    return [this](std::span<const std::vector<std::int16_t>>) {
      return std::make_unique<StartedNotes>(started_);
    };
  }

  // Where a key object's front face lies in the window: stage pixels scaled as the stage
  // fills the box.
  static platform::Point KeyFront(char letter) {
    const double stage_x[] = {41,  61,  81,  100, 118, 138, 157, 176, 195, 212, 230, 247, 264,
                              282, 301, 320, 338, 356, 376, 396, 415, 433, 451, 469, 489, 508};
    const double scale = 746.0 / 550.0;
    return {static_cast<int>(stage_x[letter - 'A'] * scale), static_cast<int>(275 * scale)};
  }

  std::filesystem::path path_;
  std::string key_notes_;  // as the stage view tells its listener
  std::vector<std::size_t> started_;
  StageView stage_{[](const std::string&) {}, RecordStarts()};
  toolkit::BrowserBox* box_ = nullptr;
};

constexpr int kComma = 0xBC;
constexpr int kSpace = platform::vk::kSpace;
constexpr int kF5 = 0x74;
constexpr int kNumpad1 = 0x61;
constexpr int kHome = 0x24;
constexpr int kPrivate = 0x100 + 0x66;

TEST_F(WindowKeysTest, HeldLettersAreTheKeyboardsAndEveryKeyCounts) {
  const Case cases[] = {
      // A key-up of any key lets A up; the next key-down of any key finds A held again.
      {"A held through three commas",
       {{Hand::kDown, 'A'}, {Hand::kTap, kComma}, {Hand::kTap, kComma}, {Hand::kTap, kComma}},
       "AAA"},
      {"A held through keys of every kind",
       {{Hand::kDown, 'A'},
        {Hand::kTap, kF5},
        {Hand::kTap, kNumpad1},
        {Hand::kTap, kHome},
        {Hand::kTap, platform::vk::kShift},
        {Hand::kTap, kPrivate}},
       "AAAAA"},
      // The song menu's loop takes A's key-up: A is not held for ever after.
      {"A let go while the menu is open",
       {{Hand::kDown, 'A'},
        {Hand::kUpUnheard, 'A'},
        {Hand::kTap, 'B'},
        {Hand::kTap, 'C'},
        {Hand::kTap, kSpace}},
       "ABC"},
      {"A let go while another window is active",
       {{Hand::kDown, 'A'},
        {Hand::kDeactivate},
        {Hand::kUpUnheard, 'A'},
        {Hand::kActivate},
        {Hand::kTap, kSpace},
        {Hand::kTap, 'B'}},
       "AB"},
      // Held all the while another window was active: still held, so once a key-up has let
      // it up, the next key-down sounds it again.
      {"A held across a change of window",
       {{Hand::kDown, 'A'},
        {Hand::kDeactivate},
        {Hand::kActivate},
        {Hand::kTap, kSpace},
        {Hand::kTap, kSpace}},
       "AA"},
      {"G and E held, G let go: E sounds again on the next key-down",
       {{Hand::kDown, 'G'}, {Hand::kDown, 'E'}, {Hand::kUp, 'G'}, {Hand::kDown, 'E'}},
       "GEE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    started_.clear();
    Play(c.steps);
    EXPECT_EQ(Heard(), c.notes);
    EXPECT_EQ(key_notes_, c.notes) << "the listener hears what the sound output does";
    // Everything up again before the next case.
    *platform_.held_letters = {};
    Play({{Hand::kTap, kSpace}});
    key_notes_.clear();
  }
}

// The listener is told each key note once, as it sounds: a held key's repeats and a click on
// a key that is down already tell nothing more.
TEST_F(WindowKeysTest, TheListenerHearsEachKeyNoteOnceWhateverStartedIt) {
  platform_.held_letters->set('S' - 'A');
  platform_.KeyDown('S');
  platform_.KeyDown('S', /*repeat=*/true);
  platform_.KeyDown('S', /*repeat=*/true);
  const platform::Point s = KeyFront('S');
  Down(s.x, s.y);  // the key is down already: nothing sounds
  Up(s.x, s.y);
  platform_.held_letters->reset('S' - 'A');
  platform_.KeyUp('S');
  EXPECT_EQ(key_notes_, "S");

  for (const char key : {'A', 'M', 'N', 'Z'}) {
    const platform::Point at = KeyFront(key);
    Down(at.x, at.y);
    Up(at.x, at.y);
  }
  EXPECT_EQ(key_notes_, "SAMNZ") << "clicks on the keys at both ends and either side of the middle";
  EXPECT_EQ(Heard(), key_notes_);
}

// In a window at scale 2 the stage is drawn from its vectors at twice the size, and a
// click on each key at its doubled place (in device pixels) sounds that key.
class ScaledWindowKeysTest : public WindowKeysTest {
 protected:
  ScaledWindowKeysTest() : WindowKeysTest(2) {}
};

TEST_F(ScaledWindowKeysTest, EachKeyClickedAtItsDoubledPlaceSoundsThatKey) {
  EXPECT_DOUBLE_EQ(stage_.player().fit().pixels_per_twip() * 20, 2 * 746.0 / 550.0)
      << "the stage fills the board's 1492 device pixels";
  std::string all;
  for (char key = 'A'; key <= 'Z'; ++key) {
    const platform::Point at = KeyFront(key);
    Down(at.x, at.y);
    Up(at.x, at.y);
    all += key;
  }
  EXPECT_EQ(key_notes_, all);
  EXPECT_EQ(Heard(), all);
}

// A key tapped quickly is up again before its key-down is handled; the key-down still
// finds it held.
TEST_F(WindowKeysTest, ALetterTappedFasterThanItsEventsStillSounds) {
  platform_.KeyDown('W');
  platform_.KeyUp('W');
  EXPECT_EQ(Heard(), "W");
}

// A platform that can't ask the keyboard: letters count as held from their events.
TEST_F(WindowKeysTest, WithoutTheKeyboardsAnswerHeldLettersComeFromEvents) {
  platform_.held_letters.reset();
  platform_.KeyDown('A');
  platform_.KeyDown(kComma);
  platform_.KeyUp(kComma);
  platform_.KeyDown(kComma);
  EXPECT_EQ(Heard(), "AA");
}

}  // namespace
}  // namespace velmora::app
