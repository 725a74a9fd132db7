// The postal settings of section "ZUD" as the print runs read them: the default country and the
// Intelligent Mail ids (postal_barcode.h), the presort minimums (presort.h). Missing keys read as
// empty, numbers that are not numbers as the default.
#ifndef ROSTELLE_PRINT_POSTAL_OPTIONS_H_
#define ROSTELLE_PRINT_POSTAL_OPTIONS_H_

#include <string>

#include "print/label_data.h"

namespace rostelle {

PostalOptions ReadPostalOptions(const std::string& settings_path);
PresortOptions ReadPresortOptions(const std::string& settings_path);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_POSTAL_OPTIONS_H_
