#include "codecs/jpeg_error.h"

namespace imglib::jpeg {
namespace {

void jump_back(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// A library never writes to the process's stderr; failures reach the caller
// as statuses and warnings are tolerated.
void keep_quiet(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* install_error_manager(ErrorManager& manager) {
  jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
  err->error_exit = jump_back;
  err->output_message = keep_quiet;
  return err;
}

}  // namespace imglib::jpeg
