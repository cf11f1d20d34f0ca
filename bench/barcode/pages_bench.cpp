// barmod.zpm against zxing-cpp on the barcode test pages of one seed (eight
// forms x eight symbologies, five symbols a page; symbol_pages.h). The pages
// are written to a folder; the module reads them here, in this process, with
// the page's symbology, all four orientations, five symbols a page and five a
// line (the narrow form with "every width class", the others at the default
// width); the peer program (barcode_peer, beside this one) reads the same
// files in a process of its own. Only the reading calls are timed. Prints a
// line per form and symbology, a line per form, then
//   barcode_read ours=<n> peer=<n> ratio=<ours/peer>
//   barcode_wrong ours=<n> peer=<n>
//   barcode_time ours_ms=<x> peer_ms=<y> ratio=<x/y>
//   barcode_time_whole_reads ours_ms=<x> peer_ms=<y> ratio=<x/y> pages=<n>
// the last over the pages the peer read in one call (on the others it reads
// one symbol at a time, see barcode_peer.cpp, and its time says little).
// Usage: barcode_pages_bench [--dpi=N] [SEED [FOLDER [ours]]]  (300 dpi, a
// temporary folder by default; "ours" leaves the peer out, for a quick look
// at the module alone). At other resolutions the module's narrow width is
// the pages' module in thousandths of an inch, as a user would set it.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "filterhub.h"
#include "imglib.h"
#include "module_library.h"
#include "symbol_pages.h"
#include "win/path.h"
#include "zpm310.h"

namespace {

using barpages::Page;

struct Read {
  double ms = 0;
  std::vector<std::string> texts;
  bool failed = false;  // the reader stopped on the page
  bool piecemeal = false;  // the peer read the page one symbol at a time
};

HIPLIMAGE ree_image(const barpages::Bitmap& bits, DWORD dpi) {
  size_t pitch = 0;
  const std::vector<uint8_t> raw = barpages::packed(bits, pitch);
  HIPLIMAGE image = 0;
  IPLImageOpen(&image);
  const std::pair<DWORD, DWORD> properties[] = {{IPLI_nWidth, DWORD(bits.width)}, {IPLI_nHeight, DWORD(bits.height)},
                                                {IPLI_nHDpi, dpi}, {IPLI_nVDpi, dpi}, {IPLI_dwCmpFmt, ZGCOMPRAW}};
  for (auto [id, v] : properties) IPLImageSet(image, id, 0, v, sizeof v);
  IPLImageDataStore(image, raw.data(), DWORD(pitch), DWORD(bits.height), IPL_STORE_LAST);
  IPLImageConvert(image, ZGCOMPREE);
  return image;
}

ZERR set(ZPMHandle m, DWORD id, DWORD value) { return ZPM_CallProcessProc(m, ZPM_MSG_SET, id, 0, value, 4); }

// The narrow width setting for a page: "every width class" for the narrow
// form; else the module in thousandths of an inch (14 at 300 dpi as before).
DWORD width_setting(const Page& page, int dpi) {
  const barpages::Form& form = barpages::kForms[page.form];
  if (form.module == 2) return 0;
  if (dpi == 300) return 14;
  const int pixels = barpages::module_pixels(form, dpi);
  return DWORD(std::clamp((pixels * 1000 + dpi / 2) / dpi, 10, 50));
}

Read ours_on(ZPMHandle m, const Page& page, int dpi) {
  set(m, 3, barpages::kSymbologies[page.symbology].bit);
  set(m, 4, width_setting(page, dpi));
  const ImageDesc desc = zbench::memory_descriptor(ree_image(page.bits, DWORD(dpi)));
  set(m, ZPM_SET_IMAGE, desc);
  Read read;
  const auto start = std::chrono::steady_clock::now();
  const ZERR status = ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
  read.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  read.failed = status != 0;
  DWORD found = 0;
  ZPM_CallProcessProc(m, ZPM_MSG_GET, 11, 0, reinterpret_cast<DWORD_PTR>(&found), 4);
  for (DWORD i = 0; i < std::min<DWORD>(found, 64); ++i) {
    char text[258] = {};
    ZPM_CallProcessProc(m, ZPM_MSG_GET, 19, LONG(i), reinterpret_cast<DWORD_PTR>(text), sizeof text);
    read.texts.push_back(text);
  }
  DWORD held = 0;
  ZPM_CallProcessProc(m, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, reinterpret_cast<DWORD_PTR>(&held), 4);
  if (held != 0) DeleteImageDesc(held);
  return read;
}

std::vector<Read> ours(const std::vector<Page>& pages, int dpi) {
  zbench::open_module_library();
  ZPMHandle m = 0;
  if (ZPM_ProcessCreate((zwin::module_directory_native() + "/barmod.zpm").c_str(), nullptr, &m) != 0) {
    std::fprintf(stderr, "barcode_pages_bench: barmod.zpm does not load from %s\n",
                 zwin::module_directory_native().c_str());
    std::exit(1);
  }
  set(m, 1, 1);   // read
  set(m, 8, 15);  // every orientation
  set(m, 9, 5);
  set(m, 10, 5);
  std::vector<Read> reads;
  for (const Page& page : pages) reads.push_back(ours_on(m, page, dpi));
  ZPM_ProcessDestroy(m);
  return reads;
}

// Runs the peer over the folder; a page it stops on (zxing-cpp 1.4 has
// assertions that end the process) counts as read by nothing, and the peer
// goes on from the next page.
std::vector<Read> peer(const std::string& folder, size_t count) {
  std::vector<Read> reads(count);
  const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "barcode_peer").string();
  size_t next = 0;
  while (next < count) {
    const std::string command = "'" + program + "' '" + folder + "' " + std::to_string(next);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) break;
    char line[1 << 14];
    while (fgets(line, sizeof line, pipe) != nullptr) {
      std::istringstream in(line);
      std::string word, text;
      size_t index = 0;
      size_t n = 0;
      in >> word >> index;
      if (word != "page" || index >= count) continue;
      int piecemeal = 0;
      in >> reads[index].ms >> piecemeal >> n;
      reads[index].piecemeal = piecemeal != 0;
      in.get();
      while (std::getline(in, text, '\t')) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        reads[index].texts.push_back(text);
      }
      next = index + 1;
    }
    const int status = pclose(pipe);
    if (next < count && status != 0) {
      std::fprintf(stderr, "barcode_peer stopped on page %zu (status %d)\n", next, status);
      reads[next].failed = true;
      ++next;
    } else if (next < count) {
      break;
    }
  }
  return reads;
}

// The peer gives Codabar's start and stop characters; the module leaves them out.
std::string peer_text(const Page& page, std::string text) {
  const auto is_guard = [](char c) { return c >= 'A' && c <= 'D'; };
  if (page.symbology == 6 && text.size() >= 2 && is_guard(text.front()) && is_guard(text.back())) {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

struct Score {
  int read = 0, wrong = 0;
};

// Each expected symbol is matched by one text at most; a text that matches
// none is wrong.
Score score(const Page& page, const Read& r, bool peerSide) {
  std::vector<std::string> expected;
  for (const auto& s : page.symbols) expected.push_back(peerSide ? s.peer : s.ours);
  Score sc;
  for (std::string t : r.texts) {
    if (peerSide) t = peer_text(page, t);
    const auto hit = std::find(expected.begin(), expected.end(), t);
    if (hit != expected.end()) {
      ++sc.read;
      expected.erase(hit);
    } else if (std::find_if(page.symbols.begin(), page.symbols.end(), [&](const barpages::Symbol& s) {
                 return (peerSide ? s.peer : s.ours) == t;
               }) == page.symbols.end()) {
      ++sc.wrong;  // a second read of a symbol already counted is no wrong text
    }
  }
  return sc;
}

// The module's texts of the symbols it did not read, as " ours_missed=<n>:<text>,...",
// and the texts it gave that are no symbol of the page, as " ours_wrong_texts=<text>,...".
std::string missed(const Page& page, const Read& r) {
  std::string out;
  for (size_t i = 0; i < page.symbols.size(); ++i) {
    if (std::find(r.texts.begin(), r.texts.end(), page.symbols[i].ours) != r.texts.end()) continue;
    out += (out.empty() ? " ours_missed=" : ",") + std::to_string(i + 1) + ":" + page.symbols[i].ours;
  }
  std::string wrong;
  for (const std::string& t : r.texts) {
    const bool known = std::any_of(page.symbols.begin(), page.symbols.end(),
                                   [&](const barpages::Symbol& s) { return s.ours == t; });
    if (!known) wrong += (wrong.empty() ? " ours_wrong_texts=" : ",") + t;
  }
  return out + wrong;
}

}  // namespace

int main(int argc, char** argv) {
  int dpi = 300;
  if (argc > 1 && std::string(argv[1]).rfind("--dpi=", 0) == 0) {
    dpi = std::atoi(argv[1] + 6);
    if (dpi != 200 && dpi != 300 && dpi != 400) {
      std::fprintf(stderr, "barcode_pages_bench: --dpi is 200, 300 or 400\n");
      return 2;
    }
    ++argv, --argc;
  }
  const unsigned seed = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 1;
  std::string folder;
  if (argc > 2) {
    folder = argv[2];
    std::filesystem::create_directories(folder);
  } else {
    char name[] = "/tmp/barcode_pages_XXXXXX";
    if (mkdtemp(name) == nullptr) return 1;
    folder = name;
  }
  const std::vector<Page> pages = barpages::make_pages(seed, dpi);
  if (pages.empty() || !barpages::write_folder(pages, folder)) {
    std::fprintf(stderr, "barcode_pages_bench: cannot make the pages in %s\n", folder.c_str());
    return 1;
  }
  const std::vector<Read> mine = ours(pages, dpi);
  const bool oursOnly = argc > 3 && std::string(argv[3]) == "ours";
  const std::vector<Read> theirs = oursOnly ? std::vector<Read>(pages.size()) : peer(folder, pages.size());
  std::array<Score, 8> oursByForm{}, peerByForm{};
  double oursMs = 0, peerMs = 0, oursWholeMs = 0, peerWholeMs = 0;
  int wholePages = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& p = pages[i];
    const Score o = score(p, mine[i], false), q = score(p, theirs[i], true);
    std::printf("form=%s symbology=%s ours=%d/5 peer=%d/5 ours_wrong=%d peer_wrong=%d%s%s\n",
                barpages::kForms[p.form].label, barpages::kSymbologies[p.symbology].label, o.read, q.read, o.wrong,
                q.wrong, theirs[i].failed ? " peer_stopped" : "", missed(p, mine[i]).c_str());
    oursByForm[p.form].read += o.read;
    oursByForm[p.form].wrong += o.wrong;
    peerByForm[p.form].read += q.read;
    peerByForm[p.form].wrong += q.wrong;
    oursMs += mine[i].ms;
    peerMs += theirs[i].ms;
    if (!theirs[i].piecemeal && !theirs[i].failed) {
      oursWholeMs += mine[i].ms;
      peerWholeMs += theirs[i].ms;
      ++wholePages;
    }
  }
  Score oursAll, peerAll;
  for (int f = 0; f < 8; ++f) {
    std::printf("form=%s ours=%d/40 peer=%d/40 ours_wrong=%d peer_wrong=%d\n", barpages::kForms[f].label,
                oursByForm[f].read, peerByForm[f].read, oursByForm[f].wrong, peerByForm[f].wrong);
    oursAll.read += oursByForm[f].read;
    oursAll.wrong += oursByForm[f].wrong;
    peerAll.read += peerByForm[f].read;
    peerAll.wrong += peerByForm[f].wrong;
  }
  std::printf("barcode_read ours=%d peer=%d ratio=%.3f\n", oursAll.read, peerAll.read,
              peerAll.read ? double(oursAll.read) / peerAll.read : 0.0);
  std::printf("barcode_wrong ours=%d peer=%d\n", oursAll.wrong, peerAll.wrong);
  std::printf("barcode_time ours_ms=%.1f peer_ms=%.1f ratio=%.3f\n", oursMs, peerMs, peerMs ? oursMs / peerMs : 0.0);
  std::printf("barcode_time_whole_reads ours_ms=%.1f peer_ms=%.1f ratio=%.3f pages=%d\n", oursWholeMs, peerWholeMs,
              peerWholeMs ? oursWholeMs / peerWholeMs : 0.0, wholePages);
  if (argc <= 2) std::filesystem::remove_all(folder);
  return 0;
}
