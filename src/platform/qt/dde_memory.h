// The process's global memory blocks and atoms (GlobalAlloc, GlobalAddAtom ...) as the DDE
// transport sees them: it copies a block's bytes and an atom's name out of a message it sends,
// and makes blocks and atoms of this process for a message it receives. GUI thread only.
#ifndef ROSTELLE_PLATFORM_QT_DDE_MEMORY_H_
#define ROSTELLE_PLATFORM_QT_DDE_MEMORY_H_

#include <cstdint>
#include <string>

#include "platform/win.h"

namespace win::backend {

// The bytes of a live block; false for a handle that is not one.
bool BlockBytes(HGLOBAL block, std::string* bytes);
// A new GMEM_DDESHARE block holding `bytes`; 0 when it cannot be had.
HGLOBAL BlockWithBytes(const std::string& bytes);
// A number that names one allocation for the life of the process (a freed handle's number may
// come back for another block; its serial does not); 0 for a handle that is not a live block.
std::uint64_t BlockSerial(HGLOBAL block);
// The name of a live atom; false for none.
bool AtomName(ATOM atom, std::string* name);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_DDE_MEMORY_H_
