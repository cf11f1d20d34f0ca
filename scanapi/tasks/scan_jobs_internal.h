#pragma once
// Steps of the scan jobs that the board close and the image store share.

#include "session/session.h"

namespace zrq::jobs {

// The annotation font: on the boards when it is not there yet (and taken
// off first when its name changed); off the boards.
ZERR font_for_job(ZVSession& s);
ZERR font_on(ZVSession& s);
ZERR font_off(ZVSession& s);

// Ends a running job on a resolved session.
ZERR abort(ZVSession& s);

// -254 while the asynchronous stop of a running job is not answered.
ZERR pending_stop(ZVSession& s);

}  // namespace zrq::jobs
