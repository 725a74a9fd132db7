// DOABOUT: the About box, its caption and text (credits, trademark notices, version) taken from
// the string table.
#include "shell/support/support.h"

#include "resources/string_ids.h"
#include "resources/strings.h"

namespace rostelle {

void DOABOUT(win::HWND window) {
  win::MessageBox(window, res::String(res::kIdsAboutText).c_str(),
                  res::String(res::kIdsAboutCaption).c_str(), win::MB_ICONINFORMATION);
}

}  // namespace rostelle
