// The two Preferences dialog templates, "DialogPref" (Address Book tables) and "DialogPrefGen"
// (Generic tables), and the ids of their controls. Constant data in dialog units, owned by the
// Preferences dialogs beside them.
#ifndef ROSTELLE_PREFS_PREF_TEMPLATES_H_
#define ROSTELLE_PREFS_PREF_TEMPLATES_H_

#include "platform/win.h"

namespace rostelle::pref {

inline constexpr int kNamesGroup = 112;  // "&User Names", "&Sublist Names", "Line Names"
inline constexpr int kDateGroup = 113;   // "&Date Format"

// Name boxes: user fields 1-3, sublists 1-3 (Address Book), lines 1-6 (Generic).
inline constexpr int kUser1Box = 5814;
inline constexpr int kList1Box = 5804;
inline constexpr int kLine1Box = 5807;

// The date-format radio buttons; the program sets their marks itself.
inline constexpr int kAmericanRadio = 8207;
inline constexpr int kBritishRadio = 8208;
inline constexpr int kGermanRadio = 8218;
inline constexpr int kItalianRadio = 8219;

// Width of every name box in dialog units. The boxes do not scroll, so a name is held to the
// average characters the box shows: a character is 4 units wide on average, less the border.
inline constexpr int kNameBoxWidth = 84;
inline constexpr int kNameBoxChars = (kNameBoxWidth - 4) / 4;

}  // namespace rostelle::pref

namespace rostelle {

// Items are listed in tab order: each box after its label, the radio buttons as one group, the
// buttons last.
extern const win::DialogTemplate DialogPref;
extern const win::DialogTemplate DialogPrefGen;

}  // namespace rostelle

#endif  // ROSTELLE_PREFS_PREF_TEMPLATES_H_
