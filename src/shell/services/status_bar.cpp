// The status bar painted onto the bottom strip of the record view: the empty bar, one line of
// text in it, and the record-position text shown after every display of the form. Every call
// paints the bar from scratch; the only state kept is a command's message held for after the
// reload that ends the command.
#include "shell/services/status_bar.h"

#include "base/profile.h"
#include "orders/sort_orders.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"
#include "shell/state/shell_state.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr win::COLORREF kBarGrey = win::RGB(192, 192, 192);
constexpr win::COLORREF kEdgeDark = win::RGB(128, 128, 128);
constexpr win::COLORREF kEdgeLight = win::RGB(255, 255, 255);
constexpr win::COLORREF kBlack = win::RGB(0, 0, 0);

std::string& ShownText() {
  static std::string text;
  return text;
}

std::string& HeldText() {
  static std::string text;
  return text;
}

}  // namespace

std::string RecordPositionText(bool new_record, std::uint32_t record, std::uint32_t count,
                               bool deleted) {
  std::uint32_t shown = new_record ? count + 1 : record;
  std::uint32_t total = new_record ? count + 1 : count;
  std::string text = res::String(res::kIdsRecord) + PaddedNumber(static_cast<int>(shown)) + " " +
                     res::String(res::kIdsOf) + PaddedNumber(static_cast<int>(total));
  if (new_record) {
    text += "  " + res::String(res::kIdsIsNewRecord);
  } else if (deleted) {
    text += "  " + res::String(res::kIdsMarkedForDeletion);
  }
  return text;
}

win::RECT StatusTextRect(const win::RECT& client) {
  int top = client.bottom - kStatusBarHeight;
  return win::RECT{10, top + 5, client.right - 11, top + 23};
}

const std::string& LastStatusText() { return ShownText(); }

void XMSGBAR(win::HWND window) {
  win::RECT client;
  if (!win::GetClientRect(window, &client)) return;
  int right = client.right;
  int bottom = client.bottom;
  int top = bottom - kStatusBarHeight;
  win::HDC dc = win::GetDC(window);
  if (!dc) return;
  win::HPEN black = win::CreatePen(win::PS_SOLID, 1, kBlack);
  win::HPEN dark = win::CreatePen(win::PS_SOLID, 1, kEdgeDark);
  win::HPEN light = win::CreatePen(win::PS_SOLID, 1, kEdgeLight);
  win::HBRUSH grey = win::CreateSolidBrush(kBarGrey);

  win::HGDIOBJ old_pen = win::SelectObject(dc, black);
  win::Rectangle(dc, 0, top, right, bottom);
  win::RECT fill{0, top + 1, right, bottom};
  win::FillRect(dc, &fill, grey);

  win::SelectObject(dc, dark);
  win::MoveTo(dc, 10, bottom - 4);
  win::LineTo(dc, 10, top + 4);
  win::LineTo(dc, right - 10, top + 4);
  win::SelectObject(dc, light);
  win::MoveTo(dc, right - 10, top + 4);
  win::LineTo(dc, right - 10, bottom - 4);
  win::LineTo(dc, 10, bottom - 4);

  win::SelectObject(dc, old_pen);
  win::DeleteObject(black);
  win::DeleteObject(dark);
  win::DeleteObject(light);
  win::DeleteObject(grey);
  win::ReleaseDC(window, dc);
}

void XMESSAGE(win::HWND window, const std::string& text) {
  if (stand_ins::xmessage) return stand_ins::xmessage(window, text);
  if (!win::IsWindow(window)) return;
  win::RECT client;
  win::GetClientRect(window, &client);
  win::HDC dc = win::GetDC(window);
  if (!dc) return;
  win::COLORREF old_background = win::SetBkColor(dc, kBarGrey);
  XMSGBAR(window);
  win::RECT text_rect = StatusTextRect(client);
  win::DrawText(dc, text.c_str(), -1, &text_rect, win::DT_CENTER);
  win::SetBkColor(dc, old_background);
  win::ReleaseDC(window, dc);
  ShownText() = text;
}

void XHOLDMSG(const std::string& text) { HeldText() = text; }

void XHELDMSG(win::HWND window) {
  if (HeldText().empty()) return;
  XMESSAGE(window, HeldText());
  HeldText().clear();
}

void DOSTATUS(bool new_record, int table_kind, bool sort_orders_unavailable, win::HWND dialog) {
  if (stand_ins::dostatus) {
    return stand_ins::dostatus(new_record, table_kind, sort_orders_unavailable, dialog);
  }
  Table& table = Tables().slot(1);
  if (table.is_open()) {
    std::uint32_t count = table.RecordCount();
    XMESSAGE(dialog, RecordPositionText(new_record, table.RecordNumber(), count,
                                        !table.at_end() && table.Deleted()));
  }
  DOMENUCHEC(new_record, table_kind, sort_orders_unavailable, dialog);
}

}  // namespace rostelle
