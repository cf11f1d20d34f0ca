#pragma once
// Reading a page out of the scanning server's named mapping into the page
// queue.

#include "process/data_source.h"

namespace zivrads {

// Reads the page of mapping `name` (a DibMapHeader, then the packed DIB)
// into a new page at the tail of the source's queue. The pixel rows are
// complemented on the way for TWPF_CHOCOLATE (and a two-colour table swapped,
// so the DIB still shows the page). Answers 0, or an error id with nothing
// queued: 20198 for a null name, 53 when the mapping cannot be opened or
// mapped, 20043 when it is not a page (a header size other than 20, a DIB
// larger than the mapping, or a DIB whose rows cannot be located), 7 when
// memory runs out.
LONG LoadPage(CDataSource& source, const char* name);

// Queues in place of a page LoadPage refused a record that holds no DIB, so
// that the page is announced and its transfer fails in its turn.
void QueueUnreadablePage(CDataSource& source, const char* name);

}  // namespace zivrads
