// The entry points of the 3D-look library libknx3d.so, found by name after the program loads
// it. The library keeps its own state between knx3dRegister and knx3dUnregister and touches the
// QApplication only from the GUI thread; it needs no other part of the program.
#ifndef ROSTELLE_PLUGINS_KNX3D_KNX3D_H_
#define ROSTELLE_PLUGINS_KNX3D_KNX3D_H_

#define KNX3D_EXPORT extern "C" __attribute__((visibility("default")))

// Registers the program (its instance handle, unused here); once per load.
KNX3D_EXPORT void knx3dRegister(void* instance);
// From now on the program's dialogs and controls, existing and new, have the 3D look.
KNX3D_EXPORT void knx3dAutoSubclass(void* instance);
// Puts back the style and palette that were in use before, and forgets the registration.
KNX3D_EXPORT void knx3dUnregister(void* instance);
// The system colours changed: the look's palette is applied again.
KNX3D_EXPORT void knx3dColorChange();

#endif  // ROSTELLE_PLUGINS_KNX3D_KNX3D_H_
