// Message boxes. The engine shows a few fatal start-up messages and the screen-size
// question; tests and the harness answer them through a hook instead of a person.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace sys {

enum class BoxIcon { None, Error, Warning, Info };

// One request: texts in UTF-8. buttons lists the labels left to right; an empty list
// means a single OK button.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  std::vector<std::string> buttons;
  int defaultButton = 0;
};

// The answer is the index of the chosen button, or -1 when the box was closed without one.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Shows the box (through the hook when one is installed, else through SDL).
int ShowMessageBox(const MessageBoxRequest& request);

// Shorthand for a box with one OK button.
void ShowMessage(const std::string& text, const std::string& caption, BoxIcon icon = BoxIcon::None);

// Installs a hook; an empty function restores the real boxes.
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace sys
