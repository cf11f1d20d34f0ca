#pragma once
// A small table-driven state machine: up to 20 states, each with a callback,
// and up to 40 transitions keyed by (from state, status, value). A step calls
// the current state's callback and moves to the state that the first
// matching transition names. The image store moves a page through its steps
// with it; the registry itself knows nothing of images.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

// A state's work: gets the step's context and an out value (cleared to 0
// before the call) and returns a status; status and value choose the next
// state.
typedef ZERR(WINAPI* ZRQStateProc)(void* context, LONG* value);

typedef struct ZRQStateRegistry ZRQStateRegistry;

// Wildcards of a transition: any from state, any status, any value.
#define ZRQ_ANY_STATE (-1)
#define ZRQ_ANY_STATUS 1
#define ZRQ_ANY_VALUE (-1)

// Statuses of the registry.
#define ZRQ_NULL_CALLBACK (-32490)       // "Function pointer is NULL"
#define ZRQ_INVALID_STATE (-149)         // "Invalid state"
#define ZRQ_STATE_EXISTS (-150)          // "State already exists"
#define ZRQ_TOO_MANY_STATES (-151)       // "Too many states"
#define ZRQ_TRANSITION_EXISTS (-152)     // "Transition Already Exists"
#define ZRQ_INVALID_TRANSITION (-153)    // "Invalid transition"
#define ZRQ_TOO_MANY_TRANSITIONS (-154)  // "Too many transitions"

// ZRQ_StateCreate: a new registry (current and previous state 0, nothing
// added). -16 for a null out pointer; the allocator's status when the block
// cannot be had (the out pointer is then null).
ZRQAPI ZERR WINAPI ZRQ_StateCreate(ZRQStateRegistry** registry);
// ZRQ_StateDestroy: clears the tag and frees the registry.
ZRQAPI ZERR WINAPI ZRQ_StateDestroy(ZRQStateRegistry* registry);
// ZRQ_StateAdd: -32490 null callback, -149 state id -1, -150 the id is a
// state already, -151 20 states already.
ZRQAPI ZERR WINAPI ZRQ_StateAdd(ZRQStateRegistry* registry, LONG state, ZRQStateProc callback);
// ZRQ_StateSet: makes the state current (the current one becomes the
// previous); -149 when the id is no state.
ZRQAPI ZERR WINAPI ZRQ_StateSet(ZRQStateRegistry* registry, LONG state);
// ZRQ_TransitionAdd: -152 an entry with exactly this from, status and value
// exists; -154 40 transitions already; -149 from (unless -1) or to is no
// state.
ZRQAPI ZERR WINAPI ZRQ_TransitionAdd(ZRQStateRegistry* registry, LONG from, ZERR status, LONG value, LONG to);
// ZRQ_StateStep: calls the current state's callback with the context and
// moves on by the first transition matching (current, its status, its
// value). -149 the current state has no entry (nothing called); -153 no
// transition matches (the state stays). The callback's status and value are
// written to the out pointers when given, also on failure; a callback's
// failure is not the step's: its transition is taken.
ZRQAPI ZERR WINAPI ZRQ_StateStep(ZRQStateRegistry* registry, void* context, ZERR* status, LONG* value);

// Every operation but create answers -16 for a registry that is not open or
// not writable for its whole size. A failed add leaves the registry as it
// was.
