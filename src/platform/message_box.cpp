#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace sys {
namespace {
MessageBoxHook g_hook;
}

void SetMessageBoxHook(MessageBoxHook hook) { g_hook = std::move(hook); }

int ShowMessageBox(const MessageBoxRequest& request) {
  if (g_hook) return g_hook(request);

  std::vector<std::string> labels = request.buttons;
  if (labels.empty()) labels.push_back("OK");
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (size_t i = 0; i < labels.size(); ++i) {
    SDL_MessageBoxButtonData b{};
    b.buttonid = static_cast<int>(i);
    b.text = labels[i].c_str();
    if (static_cast<int>(i) == request.defaultButton) b.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    buttons.push_back(b);
  }
  SDL_MessageBoxData data{};
  switch (request.icon) {
    case BoxIcon::Error: data.flags = SDL_MESSAGEBOX_ERROR; break;
    case BoxIcon::Warning: data.flags = SDL_MESSAGEBOX_WARNING; break;
    default: data.flags = SDL_MESSAGEBOX_INFORMATION; break;
  }
  data.title = request.caption.c_str();
  data.message = request.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int chosen = -1;
  if (SDL_ShowMessageBox(&data, &chosen) != 0) {
    // No display to show it on (or, on a bare X server, no core fonts to draw it with):
    // the text must still reach the person who started us, and so must the reason.
    std::fprintf(stderr, "[%s] %s\n(the message box could not be shown: %s; answered with its default)\n",
                 request.caption.c_str(), request.text.c_str(), SDL_GetError());
    return request.defaultButton;
  }
  return chosen;
}

void ShowMessage(const std::string& text, const std::string& caption, BoxIcon icon) {
  MessageBoxRequest r;
  r.text = text;
  r.caption = caption;
  r.icon = icon;
  ShowMessageBox(r);
}

}  // namespace sys
