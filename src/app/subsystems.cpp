// The program's start-up registrations: the one place where the upper layers hand the lower
// ones the routines those call back.
#include "app/subsystems.h"

#include "app/dispatch.h"
#include "form/record_views.h"

namespace rostelle {

void RegisterSubsystems() {
  SetRecordViewProc(&OPENDLGMOD);
}

}  // namespace rostelle
