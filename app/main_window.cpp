#include "app/main_window.h"

#include <optional>
#include <string>
#include <utility>

#include "app/toolkit/browser_box.h"
#include "app/toolkit/drawing_board.h"
#include "app/toolkit/image.h"
#include "app/toolkit/picture_box.h"
#include "app/toolkit/picture_button.h"
#include "app/toolkit/transparent_label.h"

namespace velmora::app {
namespace {

using toolkit::Control;

const RecordObject& ObjectNamed(WindowRecord record, std::string_view name) {
  for (const RecordObject& object : record) {
    if (object.name == name) return object;
  }
  return record.front();
}

platform::Rect RectOf(const Place& p) { return {p.left, p.top, p.width, p.height}; }

// The picture for a window of `scale`, with the scale it was made for: its own, or the
// largest below (the 2x pictures at 3 or 4), or the file itself. Nothing for no picture.
std::optional<std::pair<platform::Picture, int>> BestPicture(const PictureSource& pictures,
                                                             std::string_view file, int scale) {
  if (file.empty()) return std::nullopt;
  for (int made_for = scale; made_for >= 1; --made_for) {
    const std::span<const std::uint8_t> bytes = pictures(PictureFileAt(file, made_for));
    if (bytes.empty()) continue;
    if (auto picture = toolkit::DecodePng(bytes)) return std::pair{std::move(*picture), made_for};
  }
  return std::nullopt;
}

toolkit::Image LoadImage(const PictureSource& pictures, std::string_view file, int scale) {
  auto best = BestPicture(pictures, file, scale);
  return best ? toolkit::Image(best->first, best->second) : toolkit::Image();
}

// Makes the control that a record object describes, its pictures those for a window of
// `scale`; nullptr for objects that are not controls (the window, menus).
std::unique_ptr<Control> MakeControl(const RecordObject& object, const PictureSource& source,
                                     int scale) {
  const auto pictures = [&source, scale](std::string_view file) {
    return LoadImage(source, file, scale);
  };
  const std::string name(object.name);
  const platform::Rect place = RectOf(object.place);
  std::unique_ptr<Control> control;
  if (std::holds_alternative<DrawingBoardKind>(object.settings)) {
    control = std::make_unique<toolkit::DrawingBoard>(name, place);
  } else if (const auto* box = std::get_if<PictureBoxKind>(&object.settings)) {
    control = std::make_unique<toolkit::PictureBox>(name, place, pictures(box->picture));
  } else if (const auto* button = std::get_if<PictureButtonKind>(&object.settings)) {
    control = std::make_unique<toolkit::PictureButton>(
        name, place,
        toolkit::ButtonPictures{pictures(button->normal), pictures(button->hover),
                                pictures(button->pressed), pictures(button->disabled)});
  } else if (const auto* label = std::get_if<TransparentLabelKind>(&object.settings)) {
    const toolkit::LabelStyle style{
        .family = std::string(label->font),
        .character_height = label->character_height,
        .weight = label->weight,
        .character_set = label->character_set,
        .fixed_pitch = label->fixed_pitch,
        .multi_line = label->lines == LabelLines::kLineBreaksAndWrapAtBlanks,
        .centred_vertically = label->centred_vertically,
        .colour = label->colour};
    control =
        std::make_unique<toolkit::TransparentLabel>(name, place, style, std::string(label->text));
  } else if (const auto* browser = std::get_if<BrowserBoxKind>(&object.settings)) {
    control = std::make_unique<toolkit::BrowserBox>(
        name, place,
        toolkit::BrowserSettings{browser->text_size, browser->offline, browser->silent});
  } else {
    return nullptr;
  }
  if (auto* button = dynamic_cast<toolkit::PictureButton*>(control.get())) {
    button->SetEnabled(!object.disabled);
  }
  control->SetTakesFocus(object.takes_focus);
  control->SetCursor(object.pointer == Pointer::kHand ? platform::Cursor::kHand
                                                      : platform::Cursor::kArrow);
  return control;
}

}  // namespace

std::string PictureFileAt(std::string_view file, int scale) {
  if (scale == 1) return std::string(file);
  const std::size_t dot = file.rfind('.');
  const std::string_view stem = file.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : file.substr(dot);
  return std::string(stem) + "@" + std::to_string(scale) + "x" + std::string(extension);
}

MainWindow::MainWindow(platform::Platform& platform, EventHandlers handlers)
    : platform_(platform), handlers_(std::move(handlers)) {}

MainWindow::~MainWindow() = default;

std::unique_ptr<MainWindow> MainWindow::Build(platform::Platform& platform, EventHandlers handlers,
                                              toolkit::HostedView* view,
                                              const PictureSource& pictures, WindowRecord record) {
  std::unique_ptr<MainWindow> main(new MainWindow(platform, std::move(handlers)));
  if (!main->BuildFromRecord(record, view, pictures)) return nullptr;
  return main;
}

bool MainWindow::BuildFromRecord(WindowRecord record, toolkit::HostedView* view,
                                 const PictureSource& pictures) {
  const RecordObject& self = ObjectNamed(record, kMainWindow);
  const WindowKind& kind = std::get<WindowKind>(self.settings);
  const Place& board = ObjectNamed(record, kBoard).place;

  // 1. The window itself, hidden, its outer frame centred on the primary screen, at the
  //    desktop's scale.
  toolkit::WindowSettings settings;
  settings.title = std::string(kind.title);
  settings.client = {board.width, board.height};  // the board fills the client area
  settings.outer = {kind.outer_width, kind.outer_height};
  settings.scale = platform_.WindowScale(settings.outer);
  settings.centred = kind.centred;
  settings.place = {self.place.left, self.place.top};
  settings.frame = {.resizable = !kind.fixed_frame,
                    .system_menu = kind.system_menu,
                    .minimise_box = kind.minimise_box,
                    .maximise_box = kind.maximise_box,
                    .movable = kind.movable,
                    .in_taskbar = kind.in_taskbar,
                    .always_on_top = kind.always_on_top};
  settings.drag_anywhere = kind.drag_anywhere;
  settings.esc_closes = kind.esc_closes;
  settings.enter_moves_focus = kind.enter_moves_focus;
  if (auto icon = BestPicture(pictures, kind.icon, settings.scale)) {
    settings.icon = std::move(icon->first);
  }
  window_ = std::make_unique<toolkit::Window>(platform_, std::move(settings));
  if (!window_->Create()) return false;
  visible_flag_ = self.visible;

  // 2. Every control inside its parent, hidden, siblings stacked in record order; the song
  //    menu's items as they stand.
  for (const RecordObject& object : record) {
    if (const auto* menu = std::get_if<MenuKind>(&object.settings)) {
      if (menu->level == 0) {
        if (!menu->hidden) menu_bar_.emplace_back(object.name);
        continue;
      }
      const int position = static_cast<int>(song_menu_.items().size()) + 1;
      toolkit::MenuItem item{std::string(menu->text), menu->hidden, menu->checked, {}};
      if (object.events.has(Event::kSelected)) {
        item.on_selected = [this, position] {
          if (handlers_.song_selected) handlers_.song_selected(*this, position);
        };
      }
      song_menu_.Add(std::move(item));
      continue;
    }
    std::unique_ptr<Control> control = MakeControl(object, pictures, window_->scale());
    if (control == nullptr) continue;
    const std::string name(object.name);
    if (object.events.has(Event::kClicked)) {
      if (auto* button = dynamic_cast<toolkit::PictureButton*>(control.get())) {
        button->on_clicked = [this, name] {
          const auto handler = handlers_.clicked.find(name);
          if (handler != handlers_.clicked.end()) handler->second(*this);
        };
      }
    }
    if (object.events.has(Event::kLeftButtonPressed)) {
      control->on_left_button_pressed = [this, name](platform::Point at, platform::Modifiers m) {
        const auto handler = handlers_.left_button_pressed.find(name);
        if (handler != handlers_.left_button_pressed.end()) handler->second(*this, at, m);
      };
    }
    Control* parent = object.parent == kMainWindow ? nullptr
                                                   : window_->Find(std::string(object.parent));
    Control& added = window_->Add(std::move(control), parent);
    if (auto* box = dynamic_cast<toolkit::BrowserBox*>(&added)) {
      box->Plug(view);
      const auto& browser = std::get<BrowserBoxKind>(object.settings);
      if (!browser.address.empty()) box->SetAddress(std::string(browser.address));
    }
  }
  //    Then show those flagged visible; the others stay hidden.
  for (const RecordObject& object : record) {
    if (Control* control = window_->Find(std::string(object.name))) {
      control->SetVisible(object.visible);
    }
  }

  // 3. The menu bar holds the top-level menus that are not hidden: here none, so there is
  //    no menu bar to show.

  // The window's own events.
  if (self.events.has(Event::kActivated)) {
    window_->on_activated = [this] {
      if (handlers_.activated) handlers_.activated(*this);
    };
  }
  if (self.events.has(Event::kDeactivated)) {
    window_->on_deactivated = [this] {
      if (handlers_.deactivated) handlers_.deactivated(*this);
    };
  }

  // 4. The created event, while the window is still hidden.
  if (self.events.has(Event::kCreated) && handlers_.created) handlers_.created(*this);

  // 5. Then the window shows if its flag is still set (the handler may have shown it).
  if (visible_flag_) window_->Show(true);
  return true;
}

int MainWindow::Left() { return platform_.WindowFrame().left; }

int MainWindow::Top() { return platform_.WindowFrame().top; }

void MainWindow::SetVisible(bool visible) {
  visible_flag_ = visible;
  window_->Show(visible);
}

bool MainWindow::SetControlVisible(std::string_view control, bool visible) {
  Control* c = window_->Find(std::string(control));
  if (c == nullptr) return false;
  c->SetVisible(visible);
  return true;
}

bool MainWindow::SetLabelText(std::string_view label, std::string text) {
  auto* l = Find<toolkit::TransparentLabel>(label);
  if (l == nullptr) return false;
  l->SetText(std::move(text));
  return true;
}

bool MainWindow::SetAddress(std::string_view browser_box, std::string address) {
  auto* box = Find<toolkit::BrowserBox>(browser_box);
  if (box == nullptr) return false;
  box->SetAddress(std::move(address));
  return true;
}

bool MainWindow::SetFocus(std::string_view control) {
  Control* c = window_->Find(std::string(control));
  if (c == nullptr || !c->takes_focus()) return false;
  window_->SetFocus(c);
  return true;
}

bool MainWindow::SetChecked(int position, bool checked) {
  if (position < 1 || position > static_cast<int>(song_menu_.items().size())) return false;
  song_menu_.SetChecked(static_cast<std::size_t>(position - 1), checked);
  return true;
}

bool MainWindow::PopUpMenu(std::string_view menu) {
  if (menu != song_menu_.name()) return false;
  song_menu_.PopUp(platform_);
  return true;
}

void MainWindow::Run() { window_->Run(); }

}  // namespace velmora::app
