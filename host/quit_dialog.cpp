/*
 * Shows or removes a single dialog clip that setUp makes, using its place under the host as the
 * only record of whether it is up. A key goes through onKey to show, whose buttons lead to dismiss
 * or quit, while deactivation goes straight to quit.
 */
#include "host/quit_dialog.hpp"

#include "runtime/runtime.hpp"

namespace host {

void QuitDialog::setUp() {
  // Named after its symbol so that play scripts can reach it.
  dialog_ = rt::library().make("CloseApp", true);
  if (dialog_) dialog_->setName("CloseApp");
  auto& app = rt::app();
  app.on(rt::Ev::Deactivate, "handleDeactivate", host_, [this](rt::Clip&) { quit(); });
  app.on(rt::Ev::KeyDown, "handleKeys", host_, [this](rt::Clip&, rt::Event& e) { onKey(e); });
}

bool QuitDialog::up() const { return dialog_ && dialog_->parent() == &host_; }

void QuitDialog::keepOnTop() {
  if (up()) host_.addChild(dialog_);
}

void QuitDialog::raise(const rt::DisplayPtr& obj) {
  if (!obj) return;
  host_.addChild(obj);
  // Adding a child again moves it to the top, so this puts the dialog back over obj.
  if (obj != dialog_) keepOnTop();
}

void QuitDialog::onKey(rt::Event& e) {
  if (e.key != rt::Key::Back && e.key != rt::Key::Home) return;
  // Taken before the dialog shows, so that the key's default action does not happen as well.
  e.preventDefault();
  show();
}

void QuitDialog::show() {
  if (!dialog_) return;
  host_.addChild(dialog_);  // topmost at this moment, over anything
  if (auto no = dialog_->find("No_mc"))
    no->on(rt::Ev::Tap, "cancelMAG", host_, [this](rt::Clip&) { dismiss(); });
  if (auto yes = dialog_->find("Yes_mc"))
    yes->on(rt::Ev::Tap, "quit", host_, [this](rt::Clip&) { quit(); });
}

void QuitDialog::dismiss() {
  if (up()) host_.removeChild(dialog_.get());
}

void QuitDialog::quit() {
  if (beforeQuit_) beforeQuit_();
  rt::app().quit();
}

}  // namespace host
