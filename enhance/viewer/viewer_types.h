#pragma once
// The type library OspreyViewer ("Osprey Viewer"): the class clsOspreyViewer,
// its default dispatch interface _clsOspreyViewer (no members) and the
// hub's interface it implements, declared as ZvrOspreyAll.

#include "win/com/typeinfo.h"

namespace osprey {

// The program's identity: class, type library, default interface.
inline constexpr CLSID CLSID_clsOspreyViewer = {0x0A5B7501, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x75, 0x00, 0, 1}};
inline constexpr GUID LIBID_OspreyViewer = {0x0A5B7500, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x75, 0x00, 0, 0}};
inline constexpr IID IID__clsOspreyViewer = {0x0A5B7502, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x75, 0x00, 0, 2}};

const zwin::com::LibraryDescription& viewer_library();
// The class's default dispatch interface.
const zwin::com::TypeDescription& viewer_class_interface();
// The file beside the program that holds the library for LoadTypeLib.
inline constexpr const char* kViewerTypesFile = "OspreyViewerTypes.dll";

}  // namespace osprey
