// The entry's message handlers, one small function each, and their table.

#include <cstring>
#include <iterator>

#include "chain.h"
#include "dispatch.h"
#include "entry_point.h"
#include "instance.h"
#include "param_messages.h"
#include "module_dialog.h"
#include "module_values.h"
#include "notice.h"
#include "results.h"
#include "scsi_pass_through.h"
#include "settings_dialog.h"
#include "source_dialog.h"
#include "string_table.h"
#include "zcl/files.h"
#include "zcl/system.h"


namespace zvrscan {

namespace {

// Turns the entry's messages into calls on the driver object, its parameters, the dialogs and the
// next driver in the chain. dispatch looks up the message's low word in kHandlers, checks the
// row's needs and runs the handler, which takes its arguments from the Call and answers with a
// code to encode or a raw result. The handlers share the process state and the chain: on_load
// clears the links, on_setnext fills the one at the current level, start messages go one level up
// and end messages come one level down.
constexpr int kTextSize = 132;
// own_text copies this without a length check, so it must stay within kTextSize characters.
constexpr char kNoText[] = "Error string was not found (PRG_ERR)";

HWND parent_of(const Call& c) { return static_cast<HWND>(c.value); }
WORD low_word(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
// The shift is done unsigned and the cast to SHORT brings the sign back: 0xFBE40007 gives the code
// -1052 here and the error number 7 from low_word.
SHORT high_code(DWORD_PTR value) { return static_cast<SHORT>(static_cast<DWORD>(value) >> 16); }

bool writable(DWORD_PTR pointer, size_t size) {
  return ZCLIsValidDataPtr(reinterpret_cast<void*>(pointer), static_cast<DWORD>(size), ZCL_PTR_WRITE) != FALSE;
}

// Forgets the links of all levels without calling the drivers behind them. Setting sourceChosen
// means that a later on_initialize goes straight to the driver without the source dialog.
Outcome on_load(Call& c) {
  process_state().sourceChosen = true;
  ChainState& state = chain();
  state.level = 0;
  for (PixLink& link : state.links) {
    link.proc = nullptr;
    link.instance = 0;
  }
  (void)c;
  return code(0);
}

// Sets the link of the current level only. The value is a pointer to the link, which is copied
// whole, so the caller's structure need not outlive the call; a value of 0 removes the link.
Outcome on_setnext(Call& c) {
  PixLink& entry = chain().links[chain().level];
  if (c.value == 0) {
    entry.proc = nullptr;
    entry.instance = 0;
    return code(0);
  }
  const auto* link = reinterpret_cast<const PixLink*>(c.value);
  if (!ZCLIsValidDataPtr(link, sizeof *link, ZCL_PTR_READ)) return code(PIX_ERR_BAD_PARAM);
  entry = *link;
  return code(0);
}

Outcome on_set_error(Call& c) {
  c.driver->setErrorNumber(low_word(c.value));
  return code(0);
}

// The text of one of this driver's results: its own code's text, else the
// common library's text of the status it came from.
void own_text(SHORT result, char* text) {
  // The first lookup uses the code without its sign, the second takes back an offset of 1000: for
  // -1052 the ids are 1052 and then -52 as a word, 65484.
  if (load_text(static_cast<UINT>(-static_cast<LONG>(result)), text, kTextSize + 1) > 0) return;
  if (load_text(static_cast<UINT>((result + 1000) & 0xFFFF), text, kTextSize + 1) > 0) return;
  std::strcpy(text, kNoText);
}

Outcome on_get_string(Call& c) {
  const WORD number = low_word(c.value);
  const WORD mine = c.driver != nullptr ? c.driver->errorNumber() : 0;
  // A number that is neither 0 nor this driver's own belongs to a driver further down, so the
  // message goes on unchanged. Without a next driver the answer is 0 and the caller's buffer stays
  // untouched.
  if (number != 0 && number != mine) return raw(call_next(chain().level, c.message, c.value, c.pointer).value_or(0));
  char text[kTextSize + 1] = "";
  own_text(high_code(c.value), text);
  // The length counts the closing zero, and only that many bytes have to be writable, not the full
  // 133.
  const size_t length = std::strlen(text) + 1;
  if (c.pointer == 0 || !writable(c.pointer, length)) return code(PIX_ERR_BAD_PARAM);
  std::memcpy(reinterpret_cast<char*>(c.pointer), text, length);
  return code(0);
}

// The process's other top-level windows are disabled while it lives.
class TaskWindowsDisabled {
 public:
  // count_ receives how many windows were recorded, and the destructor enables just those again.
  // Copying is deleted because a second destructor would run over the same list.
  TaskWindowsDisabled() { ZCLDisableTaskWindows(windows_, kCapacity, &count_); }
  ~TaskWindowsDisabled() { ZCLReenableTaskWindows(windows_, count_); }
  TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
  TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

 private:
  static constexpr INT kCapacity = 20;
  ZCLTaskWindowList windows_[kCapacity] = {};
  INT count_ = 0;
};

Outcome on_initialize(Call& c) {
  // Without a chosen source the person chooses one first; a cancelled
  // choice opens nothing.
  if (!process_state().sourceChosen) {
    // The guard ends with this block, so the windows are enabled again before Initialize runs. A
    // cancelled dialog returns with sourceChosen still false, and the next initialize message asks
    // again.
    TaskWindowsDisabled disabled;
    if (ZERR status = run_source_dialog(0)) return code(isis_code(status));
    process_state().sourceChosen = true;
  }
  return code(c.driver->Initialize());
}

// The source chosen with OK is bound anew: its module, its session, its table.
Outcome on_configure(Call& c) {
  TaskWindowsDisabled disabled;
  const ZERR result = run_source_dialog(parent_of(c));
  // Only OK touches the module; after Cancel the current one stays bound. CloseModule has to come
  // before Initialize, as the old module must be gone before the new source is opened.
  if (result == ZERR_OK) {
    c.driver->CloseModule();
    process_state().sourceChosen = true;
    c.driver->Initialize();
  }
  return code(isis_code(result));
}

// Set messages go on down the chain after the driver took them.
Outcome pass_set(Call& c, SHORT own) {
  // A tag unknown here may be known to a driver further down, so it is no failure at this point.
  // Other failures stop the message before the chain sees it; otherwise the next driver's answer,
  // if there is one, replaces the own result.
  if (own == PIX_ERR_TAG_NOT_FOUND) own = 0;
  if (own < 0) return code(own);
  if (auto next = call_next(chain().level, c.message & 0xFFF, c.value, c.pointer)) return raw(*next);
  return code(own);
}

Outcome on_param(Call& c) {
  const DWORD message = c.message & 0xFFFF;
  const SHORT own = param_message(c.driver->params(), message, c.value, c.pointer);
  // These messages can change values that the driver has to act on at once; a string counts only
  // when its tag is the page size. Changes are applied only after a result of exactly 0, and
  // before a set message goes down the chain.
  const bool applies = (message == SCAN_PARM_SET_STRING && low_word(c.value) == PARM_PAGESIZE) ||
                       message == SCAN_PARM_SET_RATIONAL || message == SCAN_PARM_SET_DEFAULT ||
                       message == SCAN_PARM_RESTORE_FILE;
  if (applies && own == 0) c.driver->ApplyChanges();
  if (message == SCAN_PARM_SET_STRING || message == SCAN_PARM_SET_LONG || message == SCAN_PARM_SET_RATIONAL) {
    return pass_set(c, own);
  }
  return code(own);
}

// Stack, page and zone starts: the own start runs first, then the next
// driver is asked for its link of the new level.
Outcome on_start(Call& c) {
  ChainState& state = chain();
  const int level = state.level;
  // Level 3 is the last entry of links, so a further start would write the next link past the end
  // of the array.
  if (level >= kTopLevel) return code(PIX_ERR_BAD_PARAM);
  if (c.pointer == 0 || !writable(c.pointer, sizeof(PixLink))) return code(PIX_ERR_BAD_PARAM);
  std::memcpy(reinterpret_cast<void*>(c.pointer), &c.own, sizeof c.own);
  // Adding 16 turns a new message into its start message: 1297 (NSTACK) becomes 1313 (SSTACK),
  // 1298 (NPAGE) becomes 1314 (SPAGE). It goes through the instance's own link and so comes back
  // through pix_entry and dispatch.
  const LONG started = c.own.proc(c.own.instance, (c.message & 0xFFFF) + 16, 0, 0);
  if (started < 0) return raw(started);
  state.level = level + 1;
  // The call uses the link of the old level, while the next driver writes its new link into the
  // entry above. If it fails, the level is put back, so that later messages use the old link
  // again.
  const auto next = call_next(level, c.message, c.value, reinterpret_cast<DWORD_PTR>(&state.links[level + 1]));
  if (next && *next < 0) {
    state.level = level;
    return raw(*next);
  }
  return raw(next.value_or(0));
}

Outcome on_spage(Call& c) { return code(c.driver->StartPage()); }

// Serves the ends of stack, page and zone alike. The next driver is called before the level drops,
// because its link for the ending part sits at the current level; its answer is not used. The
// level stops at 0.
Outcome on_end(Call& c) {
  const SHORT own = c.driver->EndPage();
  ChainState& state = chain();
  call_next(state.level, c.message, c.value, c.pointer);
  if (state.level > 0) --state.level;
  return code(own);
}

// The next driver is asked first. An answer above 0 makes this instance send itself SCAN_DRV_SDATA
// with the same arguments; 0 or a failure goes back as it is. The row needs kInstance because own
// has no procedure when the block does not resolve.
Outcome on_ndata(Call& c) {
  const auto next = call_next(chain().level, c.message, c.value, c.pointer);
  if (next && *next > 0) return raw(c.own.proc(c.own.instance, SCAN_DRV_SDATA, c.value, c.pointer));
  return raw(next.value_or(0));
}

Outcome on_data(Call& c) {
  SHORT count = static_cast<SHORT>(low_word(c.value));
  if (count > 0 && (c.pointer == 0 || !writable(c.pointer, static_cast<size_t>(count)))) {
    return code(PIX_ERR_BAD_PARAM);
  }
  // count goes in as the room in the buffer, at most 32767 as a SHORT, and comes back as what was
  // read.
  const SHORT read = c.driver->ReadData(reinterpret_cast<BYTE*>(c.pointer), &count);
  // Kept for the guard in pix_entry: if the next driver faults below, a negative value here stands
  // as the answer, and anything else becomes the exception's code.
  c.soFar = count;
  if (read != 0) return code(read);
  const auto passed = static_cast<DWORD_PTR>(static_cast<LONG_PTR>(count));
  // The next driver gets the count actually read, not the size asked for: with 512 read of 4096 it
  // sees 512. Only its failure replaces the answer, which is otherwise the count.
  if (auto next = call_next(chain().level, SCAN_DRV_DATA, passed, c.pointer); next && *next < 0) return raw(*next);
  return code(count);
}

// Sends the current image values to the next driver one tag at a time and then the forward message
// itself, so the values are there before it arrives. Tags without a parameter or a current value
// are skipped, as are values neither rational nor long, and the answers to the single set messages
// are not looked at.
Outcome on_forward(Call& c) {
  const int level = chain().level;
  if (!has_next(level)) return code(0);
  constexpr WORD kTags[] = {PARM_SAMPLESPERPIXEL, PARM_BITSPERSAMPLE, PARM_COMPRESSION, PARM_XRESOLUTION,
                            PARM_YRESOLUTION,     PARM_XPOSITION,     PARM_YPOSITION,   PARM_IMAGEWIDTH,
                            PARM_IMAGELENGTH};
  for (WORD tag : kTags) {
    Param* param = c.driver->params().find(static_cast<SHORT>(tag));
    ZValue* value = param != nullptr ? param->current() : nullptr;
    if (auto* r = dynamic_cast<ZRationalValue*>(value)) {
      // A rational travels as a pointer to numerator and denominator on this stack, valid only
      // during the call; a long travels in the value argument itself.
      LONG words[2] = {r->numerator(), r->denominator()};
      call_next(level, SCAN_PARM_SET_RATIONAL, tag, reinterpret_cast<DWORD_PTR>(words));
    } else if (auto* l = dynamic_cast<ZLongValue*>(value)) {
      call_next(level, SCAN_PARM_SET_LONG, tag, static_cast<DWORD_PTR>(static_cast<DWORD>(l->get())));
    }
  }
  return pass_set(c, 0);
}

Outcome on_stack(Call& c) {
  if (c.pointer == 0 || !writable(c.pointer, 4)) return code(PIX_ERR_BAD_PARAM);
  // The answer is cleared before the checks, so a caller told that paper cannot be sensed finds 0
  // rather than old contents. Otherwise it is 2 with paper and 1 without. Bit 0 of the value must
  // be set to ask for this.
  DWORD answer = 0;
  std::memcpy(reinterpret_cast<void*>(c.pointer), &answer, sizeof answer);
  if (c.driver == nullptr || (c.value & 1) == 0 || !c.driver->CanSensePaper()) return code(PIX_ERR_CANT_TELL_PAPER);
  answer = c.driver->PaperPresent() ? 2 : 1;
  std::memcpy(reinterpret_cast<void*>(c.pointer), &answer, sizeof answer);
  return code(0);
}

Outcome on_scan_ahead_clear(Call& c) { return code(c.driver->StopScanning()); }

Outcome on_send_params(Call& c) {
  c.driver->ApplyChanges();
  return code(0);
}

Outcome on_user0(Call& c) {
  auto open = [&c](DWORD* board) { return c.driver->OpenBoard(board); };
  return code(scsi_pass_through(reinterpret_cast<BYTE*>(c.value), open));
}

Outcome on_about(Call& c) { return code(isis_code(show_module_dialog(kModuleAboutDialog, parent_of(c)))); }

Outcome on_set_more(Call& c) {
  const ZERR status = show_module_dialog(kModuleMoreDialog, parent_of(c));
  // -52 means the person cancelled, which needs no notice; it is still returned.
  if (status != ZERR_OK && status != -52) show_notice(parent_of(c), status);
  return code(isis_code(status));
}

// What stands in the way of settings: the scanner's pending status (no
// paper is none) while the session is open, else how the opening failed.
ZERR pending_status(const ZvrScan& driver) {
  if (!process_state().sessionOpen) return driver.sessionStatus();
  LONG status = 0;
  ProcessModule module;
  // A status that cannot be read counts as nothing pending, just like -37, so the settings dialog
  // still opens.
  if (module.get(setting::kScannerStatus, 0, &status) != ZERR_OK || status == -37) return ZERR_OK;
  return status;
}

// The module's own settings dialog when it has one, else the driver's.
Outcome on_set_dialog(Call& c) {
  const HWND parent = parent_of(c);
  // The person sees the precise status in the notice, while the host gets only PIX_ERR_NOT_READY.
  if (ZERR status = pending_status(*c.driver)) {
    show_notice(parent, status);
    return code(PIX_ERR_NOT_READY);
  }
  if (choose_module_dialog(kModuleSettingsDialog) == ZERR_OK) return code(isis_code(show_chosen_module_dialog(parent)));
  return code(run_settings_dialog(c.own, parent, static_cast<DWORD>(c.pointer)));
}

Outcome answer_zero(Call&) { return code(0); }

// dispatch tests the session before the driver, so a row with both needs answers
// PIX_ERR_NOT_READY, not 0, when both are absent.
constexpr BYTE kDriverSession = kDriver | kSession;
constexpr BYTE kSessionInstance = kSession | kInstance;

// One row per message the driver takes; any other message answers 0.
constexpr Handler kHandlers[] = {
    {SCAN_DRV_LOAD, kDriver, on_load},
    {SCAN_DRV_SETNEXT, kAny, on_setnext},
    {SCAN_DRV_SET_ERROR, kDriver, on_set_error},
    {SCAN_DRV_GET_STRING, kAny, on_get_string},
    {SCAN_PARM_GET_LONG, kDriverSession, on_param},
    {SCAN_PARM_GET_RATIONAL, kDriverSession, on_param},
    {SCAN_PARM_GET_STRING, kDriverSession, on_param},
    {SCAN_PARM_GET_LENGTH, kDriverSession, on_param},
    {SCAN_PARM_SET_STRING, kDriverSession, on_param},
    {SCAN_PARM_SET_LONG, kDriverSession, on_param},
    {SCAN_PARM_SET_RATIONAL, kDriverSession, on_param},
    {SCAN_PARM_GET_LONG_DEF, kDriverSession, on_param},
    {SCAN_PARM_GET_RATIONAL_DEF, kDriverSession, on_param},
    {SCAN_PARM_GET_STRING_DEF, kDriverSession, on_param},
    {SCAN_PARM_GET_LENGTH_DEF, kDriverSession, on_param},
    {SCAN_PARM_SET_DEFAULT, kDriverSession, on_param},
    {SCAN_PARM_GET_FLAGS, kDriverSession, on_param},
    {SCAN_PARM_GET_TYPE, kDriverSession, on_param},
    {SCAN_PARM_SAVE_VALUE, kDriverSession, on_param},
    {SCAN_PARM_FLUSH_VALUE, kDriverSession, on_param},
    {SCAN_PARM_RESTORE_VALUE, kDriverSession, on_param},
    {SCAN_PARM_SAVE_FILE, kDriverSession, on_param},
    {SCAN_PARM_RESTORE_FILE, kDriverSession, on_param},
    {SCAN_PARM_SET_AFFECTCOUNT, kDriverSession, on_param},
    {SCAN_PARM_SET_AFFECT, kDriverSession, on_param},
    {SCAN_PARM_GET_AFFECTCOUNT, kDriverSession, on_param},
    {SCAN_PARM_GET_AFFECT, kDriverSession, on_param},
    {SCAN_CHOICE_GET_COUNT, kDriverSession, on_param},
    {SCAN_CHOICE_GET_LONG, kDriverSession, on_param},
    {SCAN_CHOICE_GET_RATIONAL, kDriverSession, on_param},
    {SCAN_CHOICE_GET_STRING, kDriverSession, on_param},
    {SCAN_CHOICE_GET_STRING_LEN, kDriverSession, on_param},
    {SCAN_CHOICE_GET_FLAGS, kDriverSession, on_param},
    {SCAN_DRV_NSTACK, kSessionInstance, on_start},
    {SCAN_DRV_NPAGE, kSessionInstance, on_start},
    {SCAN_DRV_NZONE, kSessionInstance, on_start},
    {SCAN_DRV_INITIALIZE, kDriver, on_initialize},
    {SCAN_DRV_SSTACK, kAny, answer_zero},
    {SCAN_DRV_SPAGE, kDriverSession, on_spage},
    {SCAN_DRV_SZONE, kAny, answer_zero},
    {SCAN_DRV_ESTACK, kDriverSession, on_end},
    {SCAN_DRV_EPAGE, kDriverSession, on_end},
    {SCAN_DRV_EZONE, kDriverSession, on_end},
    {SCAN_DRV_NDATA, kSessionInstance, on_ndata},
    {SCAN_DRV_DATA, kDriverSession, on_data},
    {SCAN_DRV_FORWARD, kDriverSession, on_forward},
    {SCAN_DRV_STACK, kSession, on_stack},
    {SCAN_DRV_SCANAHEADCLEAR, kDriverSession, on_scan_ahead_clear},
    {SCAN_DRV_SENDPARAMS, kDriver, on_send_params},
    {SCAN_DRV_USER0, kDriver, on_user0},
    {SCAN_DRV_ABOUT, kDriver, on_about},
    {SCAN_DRV_CONFIGURE, kDriver, on_configure},
    {SCAN_DRV_SET_DIALOG, kDriver, on_set_dialog},
    {SCAN_DRV_SET_MORE, kAny, on_set_more},
};

}  // namespace

// Expects the low word alone, since the table holds plain codes. The first matching row wins, so a
// code should have one row.
const Handler* find_handler(DWORD message) {
  for (const Handler& h : kHandlers) {
    if (h.code == message) return &h;
  }
  return nullptr;
}

// The order of the checks decides the answer when several needs fail: bad handle, then not ready,
// then 0. SCAN_DRV_STACK asks only for the session and so handles a null driver itself.
Outcome dispatch(Call& call) {
  const Handler* h = find_handler(call.message & 0xFFFF);
  if (h == nullptr) return code(0);
  if ((h->needs & kInstance) != 0 && call.block == nullptr) return code(isis_code(ZERR_BAD_HANDLE));
  if ((h->needs & kSession) != 0 && !process_state().sessionOpen) return code(PIX_ERR_NOT_READY);
  if ((h->needs & kDriver) != 0 && call.driver == nullptr) return code(0);
  return h->run(call);
}

}  // namespace zvrscan
