// zvtwain's capability commands.

#include "twain_caps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

#include "windows.h"

namespace zvtwain {

namespace {

// Prints what a TWAIN source answers for a fixed table of capabilities, and sets one from a
// NAME=VALUE text. Requests go out through the caller's send function, and the condition function
// is asked for the reason when one is refused. Reading turns the answer's container into one line
// of text and frees it; setting parses the value in the table's item type and packs it into a
// global memory block, which is freed here after the send.
struct CapName {
  TW_UINT16 code;
  const char* name;
  TW_UINT16 item_type;  // what a setting is sent as
};
// A name missing here can be neither listed nor set. The item type decides how a value is parsed
// and, in an enumeration, how many bytes each item takes.
constexpr CapName kCaps[] = {
    {CAP_DEVICEONLINE, "CAP_DEVICEONLINE", TWTY_BOOL},       {CAP_SUPPORTEDCAPS, "CAP_SUPPORTEDCAPS", TWTY_UINT16},
    {CAP_UICONTROLLABLE, "CAP_UICONTROLLABLE", TWTY_BOOL},   {ICAP_XFERMECH, "ICAP_XFERMECH", TWTY_UINT16},
    {CAP_XFERCOUNT, "CAP_XFERCOUNT", TWTY_INT16},             {ICAP_UNITS, "ICAP_UNITS", TWTY_UINT16},
    {ICAP_PHYSICALWIDTH, "ICAP_PHYSICALWIDTH", TWTY_FIX32},   {ICAP_PHYSICALHEIGHT, "ICAP_PHYSICALHEIGHT", TWTY_FIX32},
    {ICAP_PIXELTYPE, "ICAP_PIXELTYPE", TWTY_UINT16},          {ICAP_BITDEPTH, "ICAP_BITDEPTH", TWTY_UINT16},
    {ICAP_PIXELFLAVOR, "ICAP_PIXELFLAVOR", TWTY_UINT16},      {ICAP_PLANARCHUNKY, "ICAP_PLANARCHUNKY", TWTY_UINT16},
    {ICAP_XRESOLUTION, "ICAP_XRESOLUTION", TWTY_FIX32},       {ICAP_YRESOLUTION, "ICAP_YRESOLUTION", TWTY_FIX32},
    {ICAP_BITORDER, "ICAP_BITORDER", TWTY_UINT16},            {ICAP_COMPRESSION, "ICAP_COMPRESSION", TWTY_UINT16},
    {CAP_FEEDERENABLED, "CAP_FEEDERENABLED", TWTY_BOOL},      {ICAP_SUPPORTEDSIZES, "ICAP_SUPPORTEDSIZES", TWTY_UINT16},
    {ICAP_AUTOBRIGHT, "ICAP_AUTOBRIGHT", TWTY_BOOL},          {ICAP_BRIGHTNESS, "ICAP_BRIGHTNESS", TWTY_FIX32},
    {ICAP_CONTRAST, "ICAP_CONTRAST", TWTY_FIX32},
};

// Indexed by condition code, so the entries "7" and "8" hold their places and keep the later names
// in step.
constexpr const char* kConditionNames[] = {
    "TWCC_SUCCESS",       "TWCC_BUMMER",        "TWCC_LOWMEMORY",      "TWCC_NODS",
    "TWCC_MAXCONNECTIONS", "TWCC_OPERATIONERROR", "TWCC_BADCAP",        "7",
    "8",                  "TWCC_BADPROTOCOL",   "TWCC_BADVALUE",       "TWCC_SEQERROR",
    "TWCC_BADDEST",       "TWCC_CAPUNSUPPORTED", "TWCC_CAPBADOPERATION", "TWCC_CAPSEQERROR"};

// Indexed by the TWTY_ value; the order must stay that of the type codes.
constexpr const char* kTypeNames[] = {"TWTY_INT8",  "TWTY_INT16", "TWTY_INT32", "TWTY_UINT8", "TWTY_UINT16",
                                      "TWTY_UINT32", "TWTY_BOOL",  "TWTY_FIX32"};

std::string type_name(TW_UINT16 type) {
  return type < std::size(kTypeNames) ? kTypeNames[type] : "item type " + std::to_string(type);
}

std::string container_name(TW_UINT16 con_type) {
  switch (con_type) {
    case TWON_ARRAY: return "TW_ARRAY";
    case TWON_ENUMERATION: return "TW_ENUMERATION";
    case TWON_ONEVALUE: return "TW_ONEVALUE";
    case TWON_RANGE: return "TW_RANGE";
    default: return "container " + std::to_string(con_type);
  }
}

size_t item_size(TW_UINT16 type) {
  switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    // The 32-bit integers and TW_FIX32, and also a type not known here, which item_text likewise
    // reads as four bytes.
    default: return 4;
  }
}

// One item as text: a TW_FIX32 as a number with four decimals, the others
// as integers (signed types with their sign).
std::string item_text(TW_UINT16 type, const unsigned char* at) {
  char text[32];
  switch (type) {
    case TWTY_FIX32: {
      TW_FIX32 f;
      std::memcpy(&f, at, sizeof f);
      // Frac is unsigned and adds to Whole even below zero: -1.5 is held as Whole -2 and Frac
      // 32768, and -2 + 0.5 gives -1.5.
      std::snprintf(text, sizeof text, "%.4f", f.Whole + f.Frac / 65536.0);
      return text;
    }
    case TWTY_INT8: return std::to_string(static_cast<int8_t>(at[0]));
    case TWTY_UINT8: return std::to_string(at[0]);
    case TWTY_INT16: {
      int16_t v;
      std::memcpy(&v, at, sizeof v);
      return std::to_string(v);
    }
    case TWTY_UINT16:
    case TWTY_BOOL: {
      uint16_t v;
      std::memcpy(&v, at, sizeof v);
      return std::to_string(v);
    }
    case TWTY_INT32: {
      int32_t v;
      std::memcpy(&v, at, sizeof v);
      return std::to_string(v);
    }
    default: {
      uint32_t v;
      std::memcpy(&v, at, sizeof v);
      return std::to_string(v);
    }
  }
}

TW_UINT32 read32(const unsigned char* at) {
  TW_UINT32 v;
  // Copied rather than read through a cast pointer, as the container fields start at offsets such
  // as 2 and 6 that are not aligned for 32 bits.
  std::memcpy(&v, at, sizeof v);
  return v;
}

// The items of an enumeration or array, within the block.
std::string items_text(TW_UINT16 type, const unsigned char* at, TW_UINT32 count, size_t room) {
  std::string text = "[";
  const size_t size = item_size(type);
  // The count comes from the answer, so the room left in the block limits it too: a count of 100
  // two-byte items with 6 bytes left prints three.
  for (TW_UINT32 i = 0; i < count && (i + 1) * size <= room; ++i) {
    if (i > 0) text += ", ";
    text += item_text(type, at + i * size);
  }
  return text + "]";
}

// The answer container as one line; the block is freed.
std::string answer_text(TW_CAPABILITY& cap) {
  const size_t size = GlobalSize(cap.hContainer);
  const auto* p = static_cast<const unsigned char*>(GlobalLock(cap.hContainer));
  if (p == nullptr) return "no container";
  std::string text = container_name(cap.ConType);
  TW_UINT16 type = 0;
  // The containers read here start with their item type. A block under two bytes leaves type 0,
  // and the size checks below then skip its values.
  if (size >= 2) std::memcpy(&type, p, 2);
  text.append(" ").append(type_name(type));
  if (cap.ConType == TWON_ONEVALUE && size >= 6) {
    text.append(" ").append(item_text(type, p + 2));
  } else if (cap.ConType == TWON_RANGE && size >= sizeof(TW_RANGE)) {
    const char* names[] = {"min", "max", "step", "default", "current"};
    // Five four-byte fields follow the two-byte type, at offsets 2, 6, 10, 14 and 18, whatever the
    // item type.
    for (int i = 0; i < 5; ++i) text.append(" ").append(names[i]).append(" ").append(item_text(type, p + 2 + 4 * i));
  } else if (cap.ConType == TWON_ENUMERATION && size >= TW_ENUMERATION_HEAD_SIZE) {
    text.append(" ").append(
        items_text(type, p + TW_ENUMERATION_HEAD_SIZE, read32(p + 2), size - TW_ENUMERATION_HEAD_SIZE));
    // Current and default are printed as indexes into the item list, counted from 0, not as
    // values.
    text.append(" current ").append(std::to_string(read32(p + 6)));
    text.append(" default ").append(std::to_string(read32(p + 10)));
  } else if (cap.ConType == TWON_ARRAY && size >= TW_ARRAY_HEAD_SIZE) {
    text.append(" ").append(items_text(type, p + TW_ARRAY_HEAD_SIZE, read32(p + 2), size - TW_ARRAY_HEAD_SIZE));
  }
  text.append(" (").append(std::to_string(size)).append(" bytes)");
  GlobalUnlock(cap.hContainer);
  GlobalFree(cap.hContainer);
  // Cleared so that the caller's structure does not keep a freed handle.
  cap.hContainer = 0;
  return text;
}

std::string refusal(const ConditionReader& condition) {
  const TW_UINT16 code = condition();
  return "refused: condition code " + std::to_string(code) + " (" + ConditionName(code) + ")";
}

const CapName* find(const std::string& name) {
  for (const CapName& c : kCaps) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// One item of a setting in the capability's type; false when it is no number.
bool parse_item(const std::string& text, TW_UINT16 type, TW_UINT32& item) {
  char* end = nullptr;
  if (type == TWTY_FIX32) {
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number: empty text and "12x" both fail. The range is that of the
    // signed 16-bit Whole.
    if (end == text.c_str() || *end != 0 || v < -32768 || v >= 32768) return false;
    // Rounds to the nearest 1/65536, away from zero on a tie, since the cast cuts towards zero.
    // The shift and mask then split it: -1.5 becomes -98304, which gives Whole -2 and Frac 32768.
    const int32_t fixed = static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
    const TW_FIX32 f{static_cast<TW_INT16>(fixed >> 16), static_cast<TW_UINT16>(fixed & 0xFFFF)};
    std::memcpy(&item, &f, sizeof f);
    return true;
  }
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // One range serves signed and unsigned types, from the lowest int32 to the highest uint32. Base
  // 10 makes "0x10" fail at the x.
  if (end == text.c_str() || *end != 0 || v < INT32_MIN || v > UINT32_MAX) return false;
  // A negative number keeps its two's complement bits: -1 becomes 0xFFFFFFFF, whose low two bytes
  // are still -1 as a TWTY_INT16.
  item = static_cast<TW_UINT32>(v);
  return true;
}

HGLOBAL block_of(const std::vector<unsigned char>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == 0) return 0;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// The container of a setting's value: a one-value, or an enumeration of the
// listed items.
HGLOBAL container_of(const std::string& value, TW_UINT16 type, TW_UINT16& con_type) {
  std::vector<unsigned char> bytes;
  auto put = [&bytes](const void* p, size_t n) {
    bytes.insert(bytes.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
  };
  // For example "enum:100,200" makes a list of two. A bad or empty item between commas, or no item
  // at all, gives 0 and no block.
  if (value.rfind("enum:", 0) == 0) {
    std::vector<TW_UINT32> items;
    std::stringstream list(value.substr(5));
    for (std::string one; std::getline(list, one, ',');) {
      TW_UINT32 item = 0;
      if (!parse_item(one, type, item)) return 0;
      items.push_back(item);
    }
    if (items.empty()) return 0;
    // Item count, then current and default index, both 0, so the first item listed is both. With
    // the type before them this makes the 14 bytes that answer_text skips as the head.
    const TW_UINT32 head[] = {static_cast<TW_UINT32>(items.size()), 0, 0};
    put(&type, 2);
    put(head, sizeof head);
    // Items are packed at their own width; the low bytes come first in memory, so a two-byte type
    // takes the low half of the parsed value.
    for (TW_UINT32 item : items) put(&item, item_size(type));
    con_type = TWON_ENUMERATION;
    return block_of(bytes);
  }
  TW_UINT32 item = 0;
  if (!parse_item(value, type, item)) return 0;
  const TW_ONEVALUE one{type, item};
  put(&one, sizeof one);
  con_type = TWON_ONEVALUE;
  return block_of(bytes);
}

}  // namespace

std::string ConditionName(TW_UINT16 code) {
  return code < std::size(kConditionNames) ? kConditionNames[code] : std::to_string(code);
}

void PrintCapabilities(const CapabilitySender& send, const ConditionReader& condition) {
  const std::pair<TW_UINT16, const char*> gets[] = {
      {MSG_GET, "MSG_GET"}, {MSG_GETCURRENT, "MSG_GETCURRENT"}, {MSG_GETDEFAULT, "MSG_GETDEFAULT"}};
  for (const CapName& c : kCaps) {
    std::printf("%s (0x%04X)\n", c.name, c.code);
    for (const auto& [msg, name] : gets) {
      // A fresh structure for each request: the container type is left to the source, and
      // answer_text goes by the one that comes back.
      TW_CAPABILITY cap{c.code, TWON_DONTCARE16, 0};
      const bool answered = send(msg, cap) == TWRC_SUCCESS;
      // The condition is asked for only after a refusal, and before the next request can replace
      // it.
      std::printf("  %-15s %s\n", (std::string(name) + ":").c_str(),
                  answered ? answer_text(cap).c_str() : refusal(condition).c_str());
    }
  }
}

bool SetCapability(const std::string& setting, const CapabilitySender& send, const ConditionReader& condition) {
  const size_t equals = setting.find('=');
  // Split at the first equals sign; a setting without one, or with an unknown name, ends in the
  // same message.
  const CapName* c = equals == std::string::npos ? nullptr : find(setting.substr(0, equals));
  if (c == nullptr) {
    std::fprintf(stderr, "zvtwain: not a capability setting: %s\n", setting.c_str());
    return false;
  }
  TW_CAPABILITY cap{c->code, TWON_ONEVALUE, 0};
  // container_of also sets ConType, to match the block it built. It answers 0 for a value that
  // does not parse and when no memory can be had; nothing is sent then.
  cap.hContainer = container_of(setting.substr(equals + 1), c->item_type, cap.ConType);
  if (cap.hContainer == 0) {
    std::fprintf(stderr, "zvtwain: not a value of %s: %s\n", c->name, setting.substr(equals + 1).c_str());
    return false;
  }
  const bool accepted = send(MSG_SET, cap) == TWRC_SUCCESS;
  std::printf("%s: %s\n", setting.c_str(), accepted ? "set" : refusal(condition).c_str());
  // The block is freed here whether the source accepted the setting or refused it. Both return
  // true; the refusal shows only in the printed line.
  GlobalFree(cap.hContainer);
  return true;
}

}  // namespace zvtwain
