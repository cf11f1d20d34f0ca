#pragma once
// Jobs on a CUPS queue: made when the document starts, given its one
// document when it ends, cancelled when it is aborted.

#include "../src/cups_backend.h"

namespace zwin::spool::cups {

int create_job(const char* queue, const char* title, const ZwinCupsJobOptions* options, char* message,
               int message_size);
int send_document(const char* queue, int job, const char* path, int document, char* message, int message_size);
int cancel_job(const char* queue, int job, char* message, int message_size);
int job_state(int job, int* state, int* pages);

}  // namespace zwin::spool::cups
