// DDE between processes: shared global memory blocks, atoms and the conversation messages.
#ifndef ROSTELLE_PLATFORM_WIN_DDE_H_
#define ROSTELLE_PLATFORM_WIN_DDE_H_

#include <string>

#include "platform/win_types.h"

namespace win {

// Conversations run between processes of the same user. A message posted or sent to another
// process's window travels there with what its lParam names: the atoms as their names (the
// receiver gets its own atoms for them) and GMEM_DDESHARE blocks by value (the receiver gets a
// block of its own with the same bytes). What the protocol hands to the receiver is freed in the
// sender once the message has crossed (the sender must not free it again): an ADVISE's options
// block (whatever the answer) and item atom, a DATA's item atom and (with fRelease) its block, a
// POKE's block, and the atoms an ACK carries. Anything else (an EXECUTE's command block, a DATA
// block without fRelease) stays the sender's to free. A peer that ends or dies is
// seen by each window conversing with it as WM_DDE_TERMINATE from it.
// FindWindow, IsWindow, ShowWindow and SetFocus also reach other processes' top-level windows.
// How messages cross: the bytes and names are taken when PostMessage or SendMessage is called.
// Only WM_DDE_* messages and the system menu's SC_CLOSE, SC_MINIMIZE and SC_RESTORE cross (for
// any other PostMessage returns FALSE). Such a message for another process's window is posted
// there, and SendMessage to it returns 0 at once
// (GetWindowText waits for the text). SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, ...) waits
// (bounded, about 2 s) for every other process to call its top-level windows, and any
// WM_DDE_ACK they send back arrives as a posted message before the broadcast returns. Only a
// sent WM_DDE_INITIATE is broadcast to other processes. A receiver's copy of an EXECUTE's command
// block is freed when its ACK goes back (that ACK names the sender's own block).
using HGLOBAL = WORD;  // a block handle fits one word of lParam, as the conversation packs it
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // zeroed; 0 when it cannot be had (or 0 bytes)
void* GlobalLock(HGLOBAL block);               // null for a handle that is not a live block
BOOL GlobalUnlock(HGLOBAL block);              // TRUE while the block is still locked
HGLOBAL GlobalFree(HGLOBAL block);  // 0 when freed, else the handle
DWORD GlobalSize(HGLOBAL block);
// Atoms: names compared without regard to case, counted; 0 for none.
ATOM GlobalAddAtom(const char* name);
ATOM GlobalFindAtom(const char* name);
ATOM GlobalDeleteAtom(ATOM atom);  // 0 when done
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size);  // the length copied, 0 for none

constexpr UINT WM_DDE_INITIATE = 992;   // wParam: client; lParam: MAKELONG(service, topic)
constexpr UINT WM_DDE_TERMINATE = 993;  // wParam: the window ending it; lParam 0
constexpr UINT WM_DDE_ADVISE = 994;     // lParam: MAKELONG(options block, item)
constexpr UINT WM_DDE_UNADVISE = 995;   // lParam: MAKELONG(format, item)
constexpr UINT WM_DDE_ACK = 996;        // to INITIATE: MAKELONG(service, topic); to EXECUTE:
                                        // MAKELONG(status, command block); else (status, item)
constexpr UINT WM_DDE_DATA = 997;       // lParam: MAKELONG(data block, item)
constexpr UINT WM_DDE_REQUEST = 998;    // lParam: MAKELONG(format, item)
constexpr UINT WM_DDE_POKE = 999;       // lParam: MAKELONG(data block, item)
constexpr UINT WM_DDE_EXECUTE = 1000;   // lParam: MAKELONG(0, command block)
// Flag words of ADVISE option blocks, DATA blocks and ACK status.
constexpr WORD DDE_FACK = 0x8000;       // ACK status: positive; DATA, ADVISE: fAckReq
constexpr WORD DDE_FBUSY = 0x4000;      // ACK status; ADVISE: fDeferUpd
constexpr WORD DDE_FRELEASE = 0x2000;   // DATA: the receiver frees the block
// Whether this process can reach other processes' windows at all (the link is made on first
// use); false with the reason in words in *why (its socket folder refused, say).
bool DdeLinkReady(std::string* why);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_DDE_H_
