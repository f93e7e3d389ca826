#include "app/startup.h"

namespace velmora::app {

std::string_view ContactNumber() { return VELMORA_CONTACT_NUMBER; }

void BindStartup(EventHandlers& handlers, platform::Platform& platform,
                 std::span<const std::uint8_t> movie) {
  handlers.created = [&platform, movie](MainWindow& window) {
    WindowCreated(window, platform, movie);
  };
  handlers.activated = [&platform](MainWindow&) { WindowActivated(platform); };
  handlers.deactivated = [&platform](MainWindow&) { WindowDeactivated(platform); };
  handlers.left_button_pressed[std::string(kScoreLabel)] = [&platform](MainWindow&, platform::Point,
                                                                       platform::Modifiers) {
    ScoreLabelPressed(platform);
  };
  handlers.clicked[std::string(kContactButton)] = [&platform](MainWindow&) {
    ContactButtonClicked(platform, ContactNumber());
  };
}

}  // namespace velmora::app
