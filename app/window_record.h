// The window record: the one constant, ordered description of the main window, its seven
// controls and the song menu with its 37 items. The window is built from it and from
// nothing else.
//
// Order has meaning: among objects with the same parent an earlier one lies above every
// later one, and menu objects stand in menu order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace velmora::app {

// The names the handlers use.
inline constexpr std::string_view kMainWindow = "主窗口";
inline constexpr std::string_view kContactButton = "图形按钮2";
inline constexpr std::string_view kBoard = "画板1";
inline constexpr std::string_view kScorePanel = "图片框2";
inline constexpr std::string_view kBrowserBox = "超文本浏览框2";
inline constexpr std::string_view kTitleLabel = "透明标签_名";
inline constexpr std::string_view kScoreLabel = "透明标签_曲";
inline constexpr std::string_view kMenuButton = "图形按钮1";
inline constexpr std::string_view kSongMenu = "菜单";

struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr bool operator==(const Place&) const = default;
};

enum class Pointer { kArrow, kHand, kSetByView };

// The events an object binds to handlers.
enum class Event : std::uint8_t {
  kCreated = 1 << 0,
  kActivated = 1 << 1,
  kDeactivated = 1 << 2,
  kLeftButtonPressed = 1 << 3,
  kClicked = 1 << 4,
  kSelected = 1 << 5,
};
struct Events {
  std::uint8_t bits = 0;
  constexpr bool has(Event e) const { return (bits & static_cast<std::uint8_t>(e)) != 0; }
  constexpr bool operator==(const Events&) const = default;
};
constexpr Events operator|(Event a, Event b) {
  return {static_cast<std::uint8_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b))};
}
constexpr Events operator|(Events a, Event b) {
  return {static_cast<std::uint8_t>(a.bits | static_cast<std::uint8_t>(b))};
}
constexpr Events Bind(Event e) { return {static_cast<std::uint8_t>(e)}; }
inline constexpr Events kNoEvents{};

// --- The settings of each kind ---

struct WindowKind {
  std::string_view title;
  int outer_width = 0;  // frame and caption included
  int outer_height = 0;
  bool centred = false;  // the start position; the record's place is not used then
  bool fixed_frame = false;
  bool system_menu = false;  // with its close button
  bool minimise_box = false;
  bool maximise_box = false;
  bool movable = false;
  bool drag_anywhere = false;
  bool esc_closes = false;
  bool enter_moves_focus = false;
  bool f1_help = false;
  std::string_view icon;                // picture file
  std::string_view background_picture;  // none: the button-face colour shows
  std::string_view background_music;
  bool in_taskbar = false;
  bool always_on_top = false;
  bool rectangular = true;
};

// Each kind's background is the button-face colour unless a picture covers it.
struct DrawingBoardKind {
  bool border = false;
  std::string_view picture;
};

struct PictureBoxKind {
  bool border = false;
  std::string_view picture;  // drawn at the top-left corner, unscaled
};

// Drawn unscaled at the top-left corner, on black.
struct PictureButtonKind {
  std::string_view normal;  // picture files; an empty name: no picture for that state
  std::string_view hover;
  std::string_view pressed;
  std::string_view disabled;
  bool toggle = false;  // a plain push button
  bool rectangular = true;
};

enum class LabelLines { kOneLine, kLineBreaksAndWrapAtBlanks };

struct TransparentLabelKind {
  std::string_view font;
  int character_height = 0;  // pixels, without internal leading
  int weight = 400;
  int character_set = 0;  // 134: Chinese GB2312
  bool fixed_pitch = false;
  LabelLines lines = LabelLines::kOneLine;
  bool centred_vertically = false;  // otherwise from the top; lines are centred across
  std::uint32_t colour = 0;         // 0xRRGGBB
  std::string_view text;            // at start
  constexpr bool operator==(const TransparentLabelKind&) const = default;
};

struct BrowserBoxKind {
  int text_size = 2;  // 0 to 4
  bool offline = false;
  bool silent = false;       // script error dialogs suppressed
  std::string_view address;  // at start
};

struct MenuKind {
  int level = 0;  // 0: a top-level menu; 1: an item under the last top-level menu
  std::string_view text;
  bool hidden = false;
  bool checked = false;
  std::string_view shortcut;
};

using KindSettings = std::variant<WindowKind, DrawingBoardKind, PictureBoxKind, PictureButtonKind,
                                  TransparentLabelKind, BrowserBoxKind, MenuKind>;

struct RecordObject {
  std::string_view name;    // empty for a song item
  std::string_view parent;  // empty for the window
  Place place;              // a control's within its parent's client area; the window's on screen
  bool visible = false;
  bool disabled = false;
  bool takes_focus = false;
  Pointer pointer = Pointer::kArrow;
  Events events;
  KindSettings settings;
};

inline constexpr int kSongCount = 37;
inline constexpr std::size_t kRecordSize = 1 + 7 + 1 + kSongCount;

extern const std::array<RecordObject, kRecordSize> kWindowRecord;

// A whole record: the program's, or a changed copy of it.
using WindowRecord = std::span<const RecordObject>;

}  // namespace velmora::app
