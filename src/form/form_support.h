// Helpers shared by the record form's routines: the table the form shows, the date format in
// force, and the date the buffer was last filled with. Internal to the form.
#ifndef ROSTELLE_FORM_FORM_SUPPORT_H_
#define ROSTELLE_FORM_FORM_SUPPORT_H_

#include <string>

#include "form/view_controls.h"
#include "tables/date.h"

namespace rostelle {

class Table;

// The current table: the one in slot "1".
Table& FormTable();

// The date DOGATHER put into the buffer (the stored date, or today for a blank form). A date
// text the user left as it was shown stands for this date, century included.
Date GatheredDate();

// The buffer's text for field `field` of the view's layout (a Generic line in the Generic view).
std::string& BufferText(ViewKind view, int field);


}  // namespace rostelle

#endif  // ROSTELLE_FORM_FORM_SUPPORT_H_
