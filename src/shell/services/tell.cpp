// Message boxes with string-table captions.
#include "shell/services/tell.h"

#include "resources/strings.h"

namespace rostelle {

int Tell(win::HWND owner, const std::string& text, int caption_id, win::UINT style) {
  return win::MessageBox(owner, text.c_str(), res::String(caption_id).c_str(), style);
}

int Tell(win::HWND owner, int text_id, int caption_id, win::UINT style) {
  return Tell(owner, res::String(text_id), caption_id, style);
}

}  // namespace rostelle
