// Browser box: shows the document at its address through a hosted view (the stage player)
// in the part of the box that can be seen, scaled uniformly to fit, at the window's full
// resolution. It takes the keyboard
// focus, passes keys and mouse input to the view, and shows the pointer the view wants.
// Without a view, or when the view can't open the address, it shows a plain page saying
// so, as a browser does for a missing file.
#pragma once

#include <string>

#include "app/toolkit/control.h"
#include "app/toolkit/hosted_view.h"

namespace velmora::toolkit {

// The texts of the page shown for an address that can't be shown.
inline constexpr const char* kCantShowHeading = "Can't show this page";
inline constexpr const char* kCantShowDetail = "The file could not be opened:";

// The browser's own settings, as a browser control keeps them.
struct BrowserSettings {
  int text_size = 2;     // 0 (smallest) to 4 (largest): the size of the box's own page text
  bool offline = false;  // offline: web addresses the document asks for are not opened
  bool silent = false;   // silent: the view reports none of its errors
};

class BrowserBox final : public Control, private ViewHost {
 public:
  BrowserBox(std::string name, Rect place, BrowserSettings settings = {});

  // Plugs in the view (not owned; it must outlive the box's window). An address written
  // before is opened in it at once.
  void Plug(HostedView* view);
  const std::string& address() const { return address_; }
  // Stores the address and at once opens it in the view.
  void SetAddress(std::string address);
  // True while the view shows the document at the address.
  bool showing_document() const { return opened_; }

  // The area the view draws into, relative to the box: what shows of the box.
  Rect ViewArea() const;

  void Paint(cairo_t* cr) override;
  Cursor CursorAt(Point local) const override;
  void OnMouseDown(const MouseEvent& local) override;
  void OnMouseUp(const MouseEvent& local) override;
  void OnMouseMove(Point local, bool left_down) override;
  void OnMouseLeave() override;
  void OnKeyDown(const KeyEvent& key) override;
  void OnKeyUp(const KeyEvent& key) override;
  void OnFocusChanged(bool focused) override;
  int Tick(std::uint32_t now_ms) override;

 private:
  void RequestRedraw() override;
  void OpenWebAddress(const std::string& address) override;
  bool InputWaiting() override;
  bool ReadOwnFile(const std::string& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                   std::string& why) override;
  bool silent() const override { return settings_.silent; }
  // Device pixels per pixel of the box: the window's scale.
  int ViewScale() const;
  ViewPoint ToView(Point local) const;
  void PaintCantShow(cairo_t* cr, const Rect& area) const;
  void Open();
  void FlushRedraw();

  BrowserSettings settings_;
  HostedView* view_ = nullptr;
  std::string address_;
  bool opened_ = false;
  bool mouse_down_ = false;  // a press went to the view; its release must follow it
  bool redraw_requested_ = false;
};

}  // namespace velmora::toolkit
