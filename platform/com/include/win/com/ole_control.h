/*
 * Fixes the binary contract between a control and its host: abstract interfaces, plain structs and
 * constants, with only a few functions to link against. A host typically gives the object its
 * site, loads or initialises its state, sets its size, then activates it with a verb; the control
 * answers through calls on the site. Closing the object and setting a null site ends the relation.
 * Calls go through vtable slots, so the order of methods and bases matters as much as their
 * signatures.
 */
#pragma once
// The OLE interfaces that controls and the containers that site them call,
// in Windows' slot order, with their ids, constants and the ambient and
// stock dispatch ids.
//
// A container hands each control a client site (IOleClientSite, with
// IOleInPlaceSite and IOleControlSite on the same object, and IDispatch for
// the ambient properties), lists its controls through IOleContainer, and
// draws, activates, persists and browses a control through the interfaces
// below. Streams live in memory (CreateStreamOnHGlobal).
// Left out: monikers, data objects, storages (IPersistStorage is declared so
// that an object can name its class through it), advise sinks, undo, menus
// and accelerators of in-place frames; pointers to those types are carried
// and answered with E_NOTIMPL or null.

#include "win/com/automation.h"
#include "win/time.h"
#include "win/codepage.h"
// The system names GetClassInfo as a macro of the window functions; the
// interface below follows it, as it does on Windows.
#include "win/ui/window.h"

// --- Small types -----------------------------------------------------------

typedef union _ULARGE_INTEGER {
  // On a little-endian machine the two halves overlay QuadPart: 0x100000002 reads as HighPart 1
  // and LowPart 2. The struct is named, so the halves are reached through `u`.
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER;

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *LPPOINTL;
typedef struct _RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECTL, *LPRECTL;
typedef const RECTL* LPCRECTL;
typedef struct tagSIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *LPSIZEL;
typedef struct tagPOINTF {
  FLOAT x;
  FLOAT y;
} POINTF, *LPPOINTF;

// A colour as automation carries it: an RGB value, or 0x80000000 | index of
// a system colour.
typedef DWORD OLE_COLOR;
// These are plain aliases of LONG, so the compiler does not catch pixels passed for HIMETRIC. One
// HIMETRIC unit is 0.01 mm: an inch is 2540 units, or 96 pixels at 96 dpi.
typedef LONG OLE_XPOS_PIXELS;
typedef LONG OLE_YPOS_PIXELS;
typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;
typedef UINT OLE_HANDLE;

// A counted array that the called object fills and the caller frees: the strings first and the
// array last, as the array holds the only pointers to them.
typedef struct tagCALPOLESTR {
  ULONG cElems;
  LPOLESTR* pElems;  // CoTaskMemAlloc'd array of CoTaskMemAlloc'd strings
} CALPOLESTR;
typedef struct tagCADWORD {
  ULONG cElems;
  DWORD* pElems;
} CADWORD;
typedef struct tagCAUUID {
  ULONG cElems;
  GUID* pElems;
} CAUUID;

// Filled by IStream::Stat. The name is task memory that the caller frees; asking with
// STATFLAG_NONAME avoids the allocation.
typedef struct tagSTATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
} STATSTG;

#define STGTY_STREAM 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
// The low word of these codes is a Win32 error number under the storage facility: 0x70 is 112
// (disk full), 0x57 is 87 (invalid parameter).
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)
#define STG_E_READFAULT ((HRESULT)0x8003001EL)
#define STG_E_INVALIDPARAMETER ((HRESULT)0x80030057L)

typedef struct tagMSG MSG;

typedef struct tagCONTROLINFO {
  ULONG cb;
  void* hAccel;
  USHORT cAccel;
  DWORD dwFlags;
} CONTROLINFO, *LPCONTROLINFO;

// The caller sets cb to the size of the struct before GetWindowContext, which fills in the rest.
typedef struct tagOIFI {
  UINT cb;
  BOOL fMDIApp;
  HWND hwndFrame;
  void* haccel;
  UINT cAccelEntries;
} OLEINPLACEFRAMEINFO, *LPOLEINPLACEFRAMEINFO;

// The page allocates the strings as task memory and the caller of GetPageInfo frees them.
typedef struct tagPROPPAGEINFO {
  ULONG cb;
  LPOLESTR pszTitle;
  SIZE size;
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
} PROPPAGEINFO;

typedef struct tagDVTARGETDEVICE DVTARGETDEVICE;
typedef struct tagLOGPALETTE LOGPALETTE;

// Incomplete types: they let the signatures below keep their Windows form, but code that sees only
// this header can pass such pointers on and not call through them.
struct IMoniker;
struct IDataObject;
struct IEnumOLEVERB;
struct IAdviseSink;
struct IEnumSTATDATA;
struct IStorage;
struct IErrorLog;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IPropertyPageSite;
struct IBindCtx;

// --- Streams and persistence -----------------------------------------------

struct ISequentialStream : IUnknown {
  // A read at the end of the data can succeed with fewer bytes than asked for, so callers go by
  // the count in `read` and not by the HRESULT alone.
  STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) = 0;
  STDMETHOD(Write)(const void* buffer, ULONG size, ULONG* written) = 0;

 protected:
  // Protected and not virtual, here and in the interfaces below: deleting through an interface
  // pointer does not compile, so lifetime stays with Release, and no destructor entry shifts the
  // vtable slots.
  ~ISequentialStream() = default;
};

// Read and Write follow the three IUnknown methods in slots 3 and 4, counted from 0, so Seek is
// slot 5. A method put in between would break callers built against the Windows layout.
struct IStream : ISequentialStream {
  // `move` is signed: -4 from STREAM_SEEK_END on a 10-byte stream lands at 6. Moving 0 from
  // STREAM_SEEK_CUR just reports the position.
  STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  STDMETHOD(SetSize)(ULARGE_INTEGER size) = 0;
  // Copies from the current position of this stream to that of the target and moves both; `size`
  // is an upper limit when the source ends sooner.
  STDMETHOD(CopyTo)(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  STDMETHOD(Commit)(DWORD flags) = 0;
  STDMETHOD(Revert)() = 0;
  STDMETHOD(LockRegion)(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  STDMETHOD(UnlockRegion)(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  STDMETHOD(Stat)(STATSTG* stat, DWORD flags) = 0;
  // The clone shares the bytes but has a seek position of its own, so a write through one is seen
  // by the other.
  STDMETHOD(Clone)(IStream** clone) = 0;

 protected:
  ~IStream() = default;
};
typedef IStream* LPSTREAM;

struct IPersist : IUnknown {
  STDMETHOD(GetClassID)(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

// A new object gets either InitNew or Load, once, before it is used. Both set the full state, so
// calling one after the other is not part of the contract.
struct IPersistStreamInit : IPersist {
  // S_OK means changed and S_FALSE unchanged. Both are success codes, so SUCCEEDED cannot tell
  // them apart; compare with S_OK.
  STDMETHOD(IsDirty)() = 0;
  STDMETHOD(Load)(IStream* stream) = 0;
  // Pass FALSE for `clear_dirty` when saving a copy, so that the object still counts as changed
  // towards its own document.
  STDMETHOD(Save)(IStream* stream, BOOL clear_dirty) = 0;
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) = 0;
  STDMETHOD(InitNew)() = 0;

 protected:
  ~IPersistStreamInit() = default;
};

// Named values: Read asks for the type in the variant's vt (VT_EMPTY: any)
// and answers E_INVALIDARG when the bag has no value of that name.
struct IPropertyBag : IUnknown {
  STDMETHOD(Read)(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
  STDMETHOD(Write)(LPCOLESTR name, VARIANT* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

// Takes the same choice between InitNew and Load, with named values instead of a byte stream. A
// class that implements several IPersist interfaces can serve their GetClassID slots with one
// method.
struct IPersistPropertyBag : IPersist {
  STDMETHOD(InitNew)() = 0;
  STDMETHOD(Load)(IPropertyBag* bag, IErrorLog* log) = 0;
  // With `save_all` FALSE the object may leave out values that still have their defaults, so Load
  // must treat a missing name as the default and not as an error.
  STDMETHOD(Save)(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

struct IPersistStorage : IPersist {
  STDMETHOD(IsDirty)() = 0;
  STDMETHOD(InitNew)(IStorage* storage) = 0;
  STDMETHOD(Load)(IStorage* storage) = 0;
  // Save is followed by SaveCompleted; between the two the object must not write to its storage.
  STDMETHOD(Save)(IStorage* storage, BOOL same_as_load) = 0;
  STDMETHOD(SaveCompleted)(IStorage* storage) = 0;
  STDMETHOD(HandsOffStorage)() = 0;

 protected:
  ~IPersistStorage() = default;
};

struct IEnumUnknown : IUnknown {
  // Gives S_FALSE when fewer than `count` items are left: over three objects, Next(2) yields two
  // with S_OK and the next Next(2) yields one with S_FALSE. The caller releases each item it
  // receives.
  STDMETHOD(Next)(ULONG count, IUnknown** items, ULONG* fetched) = 0;
  STDMETHOD(Skip)(ULONG count) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumUnknown** clone) = 0;

 protected:
  ~IEnumUnknown() = default;
};

// --- Embedding -------------------------------------------------------------

struct IParseDisplayName : IUnknown {
  STDMETHOD(ParseDisplayName)(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** moniker) = 0;

 protected:
  ~IParseDisplayName() = default;
};

// Bits to be combined for EnumObjects: embeddings and other objects together are 1 | 4 = 5.
#define OLECONTF_EMBEDDINGS 1
#define OLECONTF_LINKS 2
#define OLECONTF_OTHERS 4
#define OLECONTF_ONLYUSER 8
#define OLECONTF_ONLYIFRUNNING 16

struct IOleContainer : IParseDisplayName {
  STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown** objects) = 0;
  // TRUE and FALSE calls come in pairs; a missing unlock can keep the container alive.
  STDMETHOD(LockContainer)(BOOL lock) = 0;

 protected:
  ~IOleContainer() = default;
};

struct IOleClientSite : IUnknown {
  STDMETHOD(SaveObject)() = 0;
  STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  // Hands out a new reference, which the control releases after use.
  STDMETHOD(GetContainer)(IOleContainer** container) = 0;
  STDMETHOD(ShowObject)() = 0;
  STDMETHOD(OnShowWindow)(BOOL show) = 0;
  STDMETHOD(RequestNewObjectLayout)() = 0;

 protected:
  ~IOleClientSite() = default;
};

// Zero and positive numbers are verbs the object defines itself; the negative ones have the same
// meaning for each object.
#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_OPEN (-2)
#define OLEIVERB_HIDE (-3)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLEIVERB_DISCARDUNDOSTATE (-6)
#define OLEIVERB_PROPERTIES (-7)

#define OLECLOSE_SAVEIFDIRTY 0
#define OLECLOSE_NOSAVE 1
#define OLECLOSE_PROMPTSAVE 2

// Single bits, because IViewObject::SetAdvise takes a mask of several aspects, while Draw and
// GetExtent take just one.
#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

#define USERCLASSTYPE_FULL 1
#define USERCLASSTYPE_SHORT 2
#define USERCLASSTYPE_APPNAME 3

// Misc status bits (IOleObject::GetMiscStatus, the "MiscStatus" key).
#define OLEMISC_RECOMPOSEONRESIZE 0x1
#define OLEMISC_ONLYICONIC 0x2
#define OLEMISC_INSERTNOTREPLACE 0x4
#define OLEMISC_STATIC 0x8
#define OLEMISC_CANTLINKINSIDE 0x10
#define OLEMISC_CANLINKBYOLE1 0x20
#define OLEMISC_ISLINKOBJECT 0x40
// Status values are tested with &, since several are usually set together: OLEMISC_INSIDEOUT with
// OLEMISC_ACTIVATEWHENVISIBLE is 0x180.
#define OLEMISC_INSIDEOUT 0x80
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100
#define OLEMISC_RENDERINGISDEVICEINDEPENDENT 0x200
#define OLEMISC_INVISIBLEATRUNTIME 0x400
#define OLEMISC_ALWAYSRUN 0x800
#define OLEMISC_ACTSLIKEBUTTON 0x1000
#define OLEMISC_ACTSLIKELABEL 0x2000
#define OLEMISC_NOUIACTIVATE 0x4000
#define OLEMISC_ALIGNABLE 0x8000
#define OLEMISC_SIMPLEFRAME 0x10000
// Asks the container to call SetClientSite before InitNew or Load, so that the object can read
// ambient properties while it sets up its state.
#define OLEMISC_SETCLIENTSITEFIRST 0x20000
#define OLEMISC_IMEMODE 0x40000

#define OLE_E_NOCONNECTION ((HRESULT)0x80040004L)
#define OLE_E_NOT_INPLACEACTIVE ((HRESULT)0x80040010L)
#define OLE_E_CANT_BINDTOSOURCE ((HRESULT)0x8004000AL)
// This code and OLEOBJ_E_NOVERBS differ only in the top bit, the failure bit. An invalid verb
// therefore passes SUCCEEDED and has to be compared for by value.
#define OLEOBJ_S_INVALIDVERB ((HRESULT)0x00040180L)
#define OLEOBJ_E_NOVERBS ((HRESULT)0x80040180L)
// A success code by which an object sends the caller to the registry for the answer, for example
// from GetUserType or EnumVerbs; the out parameters then hold no result.
#define OLE_S_USEREG ((HRESULT)0x00040000L)
#define E_NOTOOLSPACE ((HRESULT)0x800401A1L)

struct IOleObject : IUnknown {
  // The object keeps a reference to the site while the container keeps one to the object. Setting
  // a null site breaks that cycle, so it belongs before the container's last Release.
  STDMETHOD(SetClientSite)(IOleClientSite* site) = 0;
  STDMETHOD(GetClientSite)(IOleClientSite** site) = 0;
  STDMETHOD(SetHostNames)(LPCOLESTR container_app, LPCOLESTR container_object) = 0;
  STDMETHOD(Close)(DWORD save_option) = 0;
  STDMETHOD(SetMoniker)(DWORD which, IMoniker* moniker) = 0;
  STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  STDMETHOD(InitFromData)(IDataObject* data, BOOL creation, DWORD reserved) = 0;
  STDMETHOD(GetClipboardData)(DWORD reserved, IDataObject** data) = 0;
  // `position` is in client coordinates of `parent`, in pixels, unlike the extents below.
  STDMETHOD(DoVerb)(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT position) = 0;
  STDMETHOD(EnumVerbs)(IEnumOLEVERB** verbs) = 0;
  STDMETHOD(Update)() = 0;
  STDMETHOD(IsUpToDate)() = 0;
  STDMETHOD(GetUserClassID)(CLSID* clsid) = 0;
  STDMETHOD(GetUserType)(DWORD form, LPOLESTR* name) = 0;
  // Sizes here and in GetExtent are in HIMETRIC: one inch square is 2540 by 2540, whatever the
  // screen resolution.
  STDMETHOD(SetExtent)(DWORD aspect, SIZEL* size) = 0;
  STDMETHOD(GetExtent)(DWORD aspect, SIZEL* size) = 0;
  STDMETHOD(Advise)(IAdviseSink* sink, DWORD* connection) = 0;
  STDMETHOD(Unadvise)(DWORD connection) = 0;
  STDMETHOD(EnumAdvise)(IEnumSTATDATA** advise) = 0;
  STDMETHOD(GetMiscStatus)(DWORD aspect, DWORD* status) = 0;
  STDMETHOD(SetColorScheme)(LOGPALETTE* palette) = 0;

 protected:
  ~IOleObject() = default;
};

struct IOleWindow : IUnknown {
  // Each side answers with its own window: the control through IOleInPlaceObject, the container
  // through IOleInPlaceSite.
  STDMETHOD(GetWindow)(HWND* window) = 0;
  STDMETHOD(ContextSensitiveHelp)(BOOL enter) = 0;

 protected:
  ~IOleWindow() = default;
};

struct IOleInPlaceObject : IOleWindow {
  // Leaving the in-place state includes leaving the UI-active one, so the object does the work of
  // UIDeactivate first if it is still UI active.
  STDMETHOD(InPlaceDeactivate)() = 0;
  STDMETHOD(UIDeactivate)() = 0;
  // `position` is the full rectangle of the control and `clip` the part that may show, both in the
  // parent window's client coordinates.
  STDMETHOD(SetObjectRects)(LPCRECT position, LPCRECT clip) = 0;
  STDMETHOD(ReactivateAndUndo)() = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

// Activation calls run from CanInPlaceActivate over OnInPlaceActivate to OnUIActivate, and back
// out through OnUIDeactivate and then OnInPlaceDeactivate. The container keeps its state by these
// calls, so they must stay paired and in that order.
struct IOleInPlaceSite : IOleWindow {
  // S_FALSE refuses, and it is a success code; test for S_OK.
  STDMETHOD(CanInPlaceActivate)() = 0;
  STDMETHOD(OnInPlaceActivate)() = 0;
  STDMETHOD(OnUIActivate)() = 0;
  STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                              LPRECT clip, LPOLEINPLACEFRAMEINFO info) = 0;
  STDMETHOD(Scroll)(SIZE extent) = 0;
  STDMETHOD(OnUIDeactivate)(BOOL undoable) = 0;
  STDMETHOD(OnInPlaceDeactivate)() = 0;
  STDMETHOD(DiscardUndoState)() = 0;
  STDMETHOD(DeactivateAndUndo)() = 0;
  // A request and not a notice: the container decides and answers with SetObjectRects, which is
  // what actually moves the control.
  STDMETHOD(OnPosRectChange)(LPCRECT position) = 0;

 protected:
  ~IOleInPlaceSite() = default;
};

// --- Controls --------------------------------------------------------------

struct IOleControl : IUnknown {
  STDMETHOD(GetControlInfo)(CONTROLINFO* info) = 0;
  STDMETHOD(OnMnemonic)(MSG* msg) = 0;
  // DISPID_UNKNOWN as the id tells the control to read again every ambient property it uses.
  STDMETHOD(OnAmbientPropertyChange)(DISPID id) = 0;
  // TRUE and FALSE calls are paired; the control holds back its events in between.
  STDMETHOD(FreezeEvents)(BOOL freeze) = 0;

 protected:
  ~IOleControl() = default;
};

// A call combines one kind with one direction: a position from HIMETRIC to container units is 0x1
// | 0x4 = 0x5, a size the other way 0x2 | 0x8 = 0xA.
#define XFORMCOORDS_POSITION 0x1
#define XFORMCOORDS_SIZE 0x2
#define XFORMCOORDS_HIMETRICTOCONTAINER 0x4
#define XFORMCOORDS_CONTAINERTOHIMETRIC 0x8

struct IOleControlSite : IUnknown {
  STDMETHOD(OnControlInfoChanged)() = 0;
  STDMETHOD(LockInPlaceActive)(BOOL lock) = 0;
  // The container's extended control: the control's own dispatch
  // interface with the container's properties ("Name" ...) added.
  STDMETHOD(GetExtendedControl)(IDispatch** extended) = 0;
  // The direction flag decides which pointer is read and which is written.
  STDMETHOD(TransformCoords)(POINTL* himetric, POINTF* container, DWORD flags) = 0;
  STDMETHOD(TranslateAccelerator)(MSG* msg, DWORD modifiers) = 0;
  STDMETHOD(OnFocus)(BOOL got_focus) = 0;
  STDMETHOD(ShowPropertyFrame)() = 0;

 protected:
  ~IOleControlSite() = default;
};

// Called from time to time during a long Draw with the caller's `argument`; returning FALSE stops
// the drawing.
typedef BOOL(STDMETHODCALLTYPE* ZwinDrawContinue)(ULONG_PTR);

struct IViewObject : IUnknown {
  // Draws into the caller's device context, so a control can be shown or printed without being
  // active or having a window. `window_bounds` matters only when `dc` is a metafile.
  STDMETHOD(Draw)(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device, HDC target_info, HDC dc,
                  LPCRECTL bounds, LPCRECTL window_bounds, ZwinDrawContinue keep_going, ULONG_PTR argument) = 0;
  STDMETHOD(GetColorSet)(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device, HDC target_info,
                         LOGPALETTE** colours) = 0;
  // Returns a key through `freeze` that the matching Unfreeze call needs.
  STDMETHOD(Freeze)(DWORD aspect, LONG index, void* aspect_info, DWORD* freeze) = 0;
  STDMETHOD(Unfreeze)(DWORD freeze) = 0;
  // Holds a single sink: a new one replaces the old, and null removes it.
  STDMETHOD(SetAdvise)(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
  STDMETHOD(GetAdvise)(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;

 protected:
  ~IViewObject() = default;
};

struct IViewObject2 : IViewObject {
  // Added after the methods of IViewObject, whose slots stay unchanged, so a pointer to this
  // interface also serves callers that know only the older one.
  STDMETHOD(GetExtent)(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) = 0;

 protected:
  ~IViewObject2() = default;
};

struct IPerPropertyBrowsing : IUnknown {
  STDMETHOD(GetDisplayString)(DISPID id, BSTR* text) = 0;
  STDMETHOD(MapPropertyToPage)(DISPID id, CLSID* page) = 0;
  // The two arrays run in parallel: the cookie at index i belongs to the string at index i, and
  // GetPredefinedValue turns that cookie into the value to set.
  STDMETHOD(GetPredefinedStrings)(DISPID id, CALPOLESTR* strings, CADWORD* cookies) = 0;
  STDMETHOD(GetPredefinedValue)(DISPID id, DWORD cookie, VARIANT* value) = 0;

 protected:
  ~IPerPropertyBrowsing() = default;
};

struct ISpecifyPropertyPages : IUnknown {
  STDMETHOD(GetPages)(CAUUID* pages) = 0;

 protected:
  ~ISpecifyPropertyPages() = default;
};

// A frame sets the page site and the objects before Activate. Edits stay in the page until Apply
// writes them to the objects; before the page is released, a null site and an empty object list
// drop its references.
struct IPropertyPage : IUnknown {
  STDMETHOD(SetPageSite)(IPropertyPageSite* site) = 0;
  STDMETHOD(Activate)(HWND parent, LPCRECT rect, BOOL modal) = 0;
  STDMETHOD(Deactivate)() = 0;
  STDMETHOD(GetPageInfo)(PROPPAGEINFO* info) = 0;
  STDMETHOD(SetObjects)(ULONG count, IUnknown** objects) = 0;
  STDMETHOD(Show)(UINT show) = 0;
  STDMETHOD(Move)(LPCRECT rect) = 0;
  STDMETHOD(IsPageDirty)() = 0;
  STDMETHOD(Apply)() = 0;
  STDMETHOD(Help)(LPCOLESTR help_dir) = 0;
  STDMETHOD(TranslateAccelerator)(MSG* msg) = 0;

 protected:
  ~IPropertyPage() = default;
};

struct IProvideClassInfo : IUnknown {
  // An implementing class must be compiled with the same macro in sight; otherwise its method has
  // another name and does not override this one.
  STDMETHOD(GetClassInfo)(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

// --- Dispatch ids ----------------------------------------------------------

// Ambient properties, read from the client site's IDispatch.
#define DISPID_AMBIENT_BACKCOLOR (-701)
// A site need not supply each of these, so a control needs a default for when Invoke fails.
#define DISPID_AMBIENT_DISPLAYNAME (-702)
#define DISPID_AMBIENT_FONT (-703)
#define DISPID_AMBIENT_FORECOLOR (-704)
#define DISPID_AMBIENT_LOCALEID (-705)
#define DISPID_AMBIENT_MESSAGEREFLECT (-706)
#define DISPID_AMBIENT_SCALEUNITS (-707)
#define DISPID_AMBIENT_TEXTALIGN (-708)
// True while the container runs its document or form, false while it is being designed.
#define DISPID_AMBIENT_USERMODE (-709)
#define DISPID_AMBIENT_UIDEAD (-710)
#define DISPID_AMBIENT_SHOWGRABHANDLES (-711)
#define DISPID_AMBIENT_SHOWHATCHING (-712)
#define DISPID_AMBIENT_DISPLAYASDEFAULT (-713)
#define DISPID_AMBIENT_SUPPORTSMNEMONICS (-714)
#define DISPID_AMBIENT_AUTOCLIP (-715)
#define DISPID_AMBIENT_APPEARANCE (-716)
// OnAmbientPropertyChange's "several changed".
#define DISPID_UNKNOWN_AMBIENTS DISPID_UNKNOWN

// Stock properties and methods.
#define DISPID_AUTOSIZE (-500)
#define DISPID_BACKCOLOR (-501)
#define DISPID_BACKSTYLE (-502)
#define DISPID_BORDERCOLOR (-503)
#define DISPID_BORDERSTYLE (-504)
#define DISPID_BORDERWIDTH (-505)
#define DISPID_DRAWMODE (-507)
#define DISPID_DRAWSTYLE (-508)
#define DISPID_DRAWWIDTH (-509)
#define DISPID_FILLCOLOR (-510)
#define DISPID_FILLSTYLE (-511)
#define DISPID_FONT (-512)
#define DISPID_FORECOLOR (-513)
#define DISPID_ENABLED (-514)
// The number -515 skipped here is DISPID_HWND, defined in automation.h.
#define DISPID_TABSTOP (-516)
#define DISPID_TEXT (-517)
#define DISPID_CAPTION (-518)
#define DISPID_BORDERVISIBLE (-519)
#define DISPID_REFRESH (-550)
#define DISPID_DOCLICK (-551)

// Stock events.
#define DISPID_CLICK (-600)
#define DISPID_DBLCLICK (-601)
#define DISPID_KEYDOWN (-602)
#define DISPID_KEYPRESS (-603)
#define DISPID_KEYUP (-604)
#define DISPID_MOUSEDOWN (-605)
#define DISPID_MOUSEMOVE (-606)
#define DISPID_MOUSEUP (-607)
#define DISPID_ERROREVENT (-608)

// Font object properties (IFontDisp).
#define DISPID_FONT_NAME 0
// The name's id, 0, equals DISPID_VALUE, which makes it the default property: a font object
// converted to text gives its name.
#define DISPID_FONT_SIZE 2
#define DISPID_FONT_BOLD 3
#define DISPID_FONT_ITAL 4
#define DISPID_FONT_UNDER 5
#define DISPID_FONT_STRIKE 6
#define DISPID_FONT_WEIGHT 7
#define DISPID_FONT_CHARSET 8

// Errors of the control facility (0x800A0000 | number).
#define FACILITY_CONTROL 0xA
// The low word is the error number in hexadecimal: 0x46 is 70 and 0x17C is 380.
#define CTL_E_ILLEGALFUNCTIONCALL ((HRESULT)0x800A0005L)
#define CTL_E_OVERFLOW ((HRESULT)0x800A0006L)
#define CTL_E_OUTOFMEMORY ((HRESULT)0x800A0007L)
#define CTL_E_PERMISSIONDENIED ((HRESULT)0x800A0046L)
#define CTL_E_INVALIDPROPERTYVALUE ((HRESULT)0x800A017CL)
#define CTL_E_INVALIDPROPERTYARRAYINDEX ((HRESULT)0x800A017DL)
#define CTL_E_SETNOTSUPPORTEDATRUNTIME ((HRESULT)0x800A017EL)
#define CTL_E_SETNOTSUPPORTED ((HRESULT)0x800A017FL)
#define CTL_E_GETNOTSUPPORTEDATRUNTIME ((HRESULT)0x800A0182L)
#define CTL_E_GETNOTSUPPORTED ((HRESULT)0x800A018AL)

extern "C" {
ZWINAPI_EXPORT extern const IID IID_ISequentialStream;
ZWINAPI_EXPORT extern const IID IID_IStream;
ZWINAPI_EXPORT extern const IID IID_IPersist;
ZWINAPI_EXPORT extern const IID IID_IPersistStreamInit;
ZWINAPI_EXPORT extern const IID IID_IPersistPropertyBag;
ZWINAPI_EXPORT extern const IID IID_IPersistStorage;
ZWINAPI_EXPORT extern const IID IID_IPropertyBag;
ZWINAPI_EXPORT extern const IID IID_IEnumUnknown;
ZWINAPI_EXPORT extern const IID IID_IParseDisplayName;
ZWINAPI_EXPORT extern const IID IID_IOleContainer;
ZWINAPI_EXPORT extern const IID IID_IOleClientSite;
ZWINAPI_EXPORT extern const IID IID_IOleObject;
ZWINAPI_EXPORT extern const IID IID_IOleWindow;
ZWINAPI_EXPORT extern const IID IID_IOleInPlaceObject;
ZWINAPI_EXPORT extern const IID IID_IOleInPlaceSite;
ZWINAPI_EXPORT extern const IID IID_IOleControl;
ZWINAPI_EXPORT extern const IID IID_IOleControlSite;
ZWINAPI_EXPORT extern const IID IID_IViewObject;
ZWINAPI_EXPORT extern const IID IID_IViewObject2;
ZWINAPI_EXPORT extern const IID IID_IPerPropertyBrowsing;
ZWINAPI_EXPORT extern const IID IID_ISpecifyPropertyPages;
ZWINAPI_EXPORT extern const IID IID_IPropertyPage;
ZWINAPI_EXPORT extern const IID IID_IProvideClassInfo;
// For these last three only the ids are declared here, not the interfaces.
ZWINAPI_EXPORT extern const IID IID_IPicture;
ZWINAPI_EXPORT extern const IID IID_IPictureDisp;
ZWINAPI_EXPORT extern const IID IID_IFontDisp;

// A stream over the bytes of a global memory block, which grows as it is
// written. A null block makes a new empty one. With delete_on_release the
// stream frees the block when its last reference goes.
ZWINAPI_EXPORT HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for
// any other stream.
ZWINAPI_EXPORT HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);
}

#ifdef __cplusplus
#include <string>
#include <vector>
namespace zwin::com {
// An enumerator over a list of objects (each gets a reference, released
// with the enumerator); its clone continues from the same position.
ZWINAPI_EXPORT IEnumUnknown* make_enum_unknown(const std::vector<IUnknown*>& objects);
// The bytes a memory stream holds (from the start, whatever its position).
ZWINAPI_EXPORT std::vector<BYTE> stream_bytes(IStream* stream);
}  // namespace zwin::com
#endif
