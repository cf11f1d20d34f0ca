#pragma once
// The queues of the CUPS server and what each can do.

#include "../src/cups_backend.h"

namespace zwin::spool::cups {

int queues(ZwinCupsQueue* out, int capacity, char* message, int message_size);
int queue(const char* name, ZwinCupsQueue* out, char* message, int message_size);

}  // namespace zwin::spool::cups
