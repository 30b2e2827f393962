#pragma once
// The quit dialog: the Back and Home keys bring it up over everything, No takes it away and
// whatever was under it carries on, Yes ends the app. Sending the app to the background ends
// it too, in every state. While the dialog is up it holds the input: whatever the host adds
// or raises meanwhile goes under it.
#include <functional>

#include "host/host_part.hpp"

namespace host {

class QuitDialog {
 public:
  // `beforeQuit` stops what must not outlive the app (the pending start of the music).
  QuitDialog(rt::Clip& host, std::function<void()> beforeQuit)
      : host_(host), beforeQuit_(std::move(beforeQuit)) {}

  // The dialog from its library symbol; the app's keys and its deactivation.
  void setUp();
  bool up() const;
  // Makes `obj` the host's topmost child, below the dialog while that is up.
  void raise(const rt::DisplayPtr& obj);
  // Puts the dialog back on top, when it is up.
  void keepOnTop();

 private:
  void onKey(rt::Event& e);
  void show();
  void dismiss();  // No
  void quit();     // Yes, or the app sent to the background

  rt::Clip& host_;
  std::function<void()> beforeQuit_;
  rt::ClipPtr dialog_;
};

}  // namespace host
