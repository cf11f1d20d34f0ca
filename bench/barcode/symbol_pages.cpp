// Test pages of barcodes: zint's bars drawn at a module's width on a letter
// page, then the page's form (turn, skew, blur, specks) applied the way a
// scanner would: sampled from the clean page at a sub-pixel grid, blurred,
// with a little noise, and thresholded at half.

#include "symbol_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "../runs/letter_page.h"

namespace barpages {

// The row index is Page::symbology, and random_symbol switches on the same number, so a row moved
// here must move there too; the page bench also tests for 6 to find Codabar.
const Symbology kSymbologies[8] = {
    {"code39", 8, 0x001, "Code39"},   {"itf", 3, 0x002, "ITF"},     {"code128", 20, 0x004, "Code128"},
    {"ean13", 13, 0x008, "EAN-13"},   {"upca", 34, 0x010, "UPC-A"}, {"upce", 37, 0x020, "UPC-E"},
    {"codabar", 18, 0x040, "Codabar"}, {"code93", 25, 0x080, "Code93"},
};

// The row index is Page::form. Module, blur and the other lengths are for 300 dpi and get scaled
// on use, but the speck count is the same at every resolution.
const Form kForms[8] = {
    {"clean", 4, false, 0, 0, 0},     {"turned90", 4, true, 0, 0, 0}, {"skew4", 4, false, 4, 0, 0},
    {"skew10", 4, false, 10, 0, 0},   {"specks", 4, false, 0, 0, 6000}, {"blur", 4, false, 0, 1.2, 0},
    {"narrow2", 2, false, 0, 0, 0},   {"scanlike", 4, false, 2, 0.7, 2000},
};

// Clips the rectangle to the page, so callers may pass boxes that lie partly or wholly outside. It
// only blackens and never clears.
void Bitmap::fill(int x0, int y0, int w, int h) {
  for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) at(x, y) = 1;
  }
}

namespace {

// At 300 dpi: the page, the symbols' height and five places, two rows of
// two side by side and one alone.
constexpr int kPageWidth = 2550, kPageHeight = 3300, kSymbolHeight = 150;
constexpr int kPlaces[5][2] = {{150, 800}, {1350, 800}, {150, 1450}, {1350, 1450}, {700, 2150}};

// Rounds to the nearest pixel: a 4-pixel module gives 950 / 300 = 3 at 200 dpi and 1750 / 300 = 5
// at 400.
int scaled(int at300, int dpi) { return (at300 * dpi + 150) / 300; }

std::string digits(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(char('0' + rng() % 10));
  return s;
}

std::string from(std::mt19937& rng, const char* alphabet, int n) {
  const std::string a = alphabet;
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(a[rng() % a.size()]);
  return s;
}

// Weights run 3, 1, 3, ... from the last digit, so one function serves both 11 and 12 digits. For
// 01234500006 the sum is 45 and the digit 5; the outer % 10 turns a 10 into 0.
char check_digit(const std::string& d) {
  int sum = 0;
  for (size_t i = 0; i < d.size(); ++i) sum += (d[d.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
  return char('0' + (10 - sum % 10) % 10);
}

// The UPC-A number (number system 0, without check digit) of six UPC-E digits.
std::string upce_expanded(const std::string& d) {
  // The last digit tells where the dropped zeros go back, and each branch gives 11 digits: 123450
  // becomes 01200000345, and 123456 becomes 01234500006.
  const char last = d[5];
  std::string out = "0";
  if (last <= '2') {
    out.append(d, 0, 2).append(1, last).append("0000").append(d, 2, 3);
  } else if (last == '3') {
    out.append(d, 0, 3).append("00000").append(d, 3, 2);
  } else if (last == '4') {
    out.append(d, 0, 4).append("00000").append(d, 4, 1);
  } else {
    out.append(d, 0, 5).append("0000").append(1, last);
  }
  return out;
}

// The zint input and the two texts expected of a symbology's random symbol.
struct Made {
  std::string input;
  Symbol texts;
};

// Makes what zint is given along with what each reader should return for it. The length n, 6 to 9,
// is drawn even for the cases that ignore it, so removing that draw would change every later
// symbol of a seed.
Made random_symbol(std::mt19937& rng, int symbology) {
  const int n = 6 + int(rng() % 4);
  switch (symbology) {
    case 0: {
      const std::string t = from(rng, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.", n);
      return {t, {t, t}};
    }
    case 1: {
      // Interleaved 2 of 5 codes digits in pairs, so the length is kept even: 6, 8 or 10.
      const std::string t = digits(rng, 2 * (3 + int(rng() % 3)));
      return {t, {t, t}};
    }
    case 2: {
      const std::string t = from(rng, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-", n);
      return {t, {t, t}};
    }
    case 3: {
      const std::string t = digits(rng, 12);
      // The module's expected text leaves out the check digit; the peer's has it.
      return {t, {t, t + check_digit(t)}};
    }
    case 4: {
      const std::string t = digits(rng, 11);
      return {t, {t, t + check_digit(t)}};
    }
    case 5: {
      const std::string t = digits(rng, 6);
      const std::string upca = upce_expanded(t);
      std::string peer = "0";
      // The check digit is that of the expanded number, not of the six digits: 123456 gives the
      // peer text 01234565, while the module is expected to return the expanded 01234500006.
      peer.append(t).append(1, check_digit(upca));
      return {t, {upca, peer}};
    }
    case 6: {
      const std::string t = digits(rng, n);
      // zint needs the start and stop characters in its input, but neither expected text has them;
      // the page bench strips them from the peer's answer before comparing.
      return {"A" + t + "B", {t, t}};
    }
    default: {
      const std::string t = from(rng, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.", n);
      return {t, {t, t}};
    }
  }
}

// zint's modules of one symbol (1 bar), from its hexadecimal dump.
std::string zint_modules(int symbology, const std::string& input) {
  // The input stands between single quotes in a shell command, so the alphabets in random_symbol
  // must not gain a quote character.
  const std::string command = "zint -b " + std::to_string(symbology) + " --dump -d '" + input + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string bits;
  char line[4096];
  if (fgets(line, sizeof line, pipe) != nullptr) {
    for (const char* p = line; *p && *p != '\n'; ++p) {
      if (*p == ' ') continue;
      // Anything but hexadecimal digits and spaces means the line is no dump, and the bits
      // gathered so far are dropped.
      if (!std::isxdigit(static_cast<unsigned char>(*p))) {
        bits.clear();
        break;
      }
      const int v = std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : std::toupper(*p) - 'A' + 10;
      // The high bit is the leftmost module, so A gives 1010.
      for (int b = 3; b >= 0; --b) bits.push_back((v >> b) & 1 ? '1' : '0');
    }
  }
  if (pclose(pipe) != 0) bits.clear();  // zint refuses the data
  while (!bits.empty() && bits.back() == '0') bits.pop_back();
  // With the trailing light modules cut, B8 gives 10111 and not 10111000. An empty result tells
  // make_pages to draw other data.
  return bits;
}

void draw_text_band(Bitmap& page, int dpi) {
  // A generator of its own with a fixed seed gives every page of a resolution the same text,
  // whatever the page seed, and takes no draws from the caller's generator.
  std::mt19937 rng(2024);
  const auto glyphs = letter_page::make_glyphs(rng);
  const int right = page.width - scaled(400, dpi);
  for (int base = scaled(200, dpi); base < scaled(650, dpi); base += scaled(50, dpi)) {
    for (int x = scaled(300, dpi); x < right;) {
      for (int letters = 2 + int(rng() % 8); letters > 0 && x < right; --letters) {
        const auto& g = glyphs[rng() % glyphs.size()];
        // Strokes, letter gaps and word gaps are used as plain pixels; only the margins and the
        // line spacing follow the resolution.
        for (const auto& s : g.strokes) page.fill(x + int(s[0]), base + int(s[1]), int(s[2]), int(s[3]));
        x += int(g.width) + 3 + int(rng() % 3);
      }
      x += 14;
    }
  }
}

void draw_symbol(Bitmap& page, const std::string& modules, int module, int height, int x, int y) {
  for (size_t i = 0; i < modules.size(); ++i) {
    // Neighbouring dark modules touch and so form one wide bar: 1101 at 4 pixels a module is an
    // 8-pixel bar, a 4-pixel gap and a 4-pixel bar.
    if (modules[i] == '1') page.fill(x + int(i) * module, y, module, height);
  }
}

Bitmap turned(const Bitmap& page) {
  // Width and height swap, and the top left pixel lands at the top right, which makes the turn
  // clockwise.
  Bitmap out(page.height, page.width);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) out.at(page.height - 1 - y, x) = page.at(x, y);
  }
  return out;
}

// Coverage of each pixel by the page turned by `degrees` about its centre,
// from 3 x 3 samples.
std::vector<float> skewed_coverage(const Bitmap& page, double degrees) {
  std::vector<float> out(page.pixels.size());
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double cx = page.width / 2.0, cy = page.height / 2.0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      int black = 0;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          const double px = x + 0.5 + i / 3.0 - cx, py = y + 0.5 + j / 3.0 - cy;
          // Each sample of the output is turned back into the source page, so no output pixel is
          // left unset. The floor matters at the edges: a cast alone would bring -0.4 to 0, inside
          // the page. Samples outside count as white.
          const int sx = int(std::floor(c * px + s * py + cx)), sy = int(std::floor(-s * px + c * py + cy));
          if (sx >= 0 && sy >= 0 && sx < page.width && sy < page.height) black += page.at(sx, sy);
        }
      }
      out[size_t(y) * page.width + x] = black / 9.0f;
    }
  }
  return out;
}

void blur(std::vector<float>& v, int width, int height, double sigma) {
  // Three sigmas to each side: 1.2 gives a radius of 4 and 9 weights. Sigma must not be 0, since
  // the weights divide by it; in_form skips the call then.
  const int r = int(std::ceil(3 * sigma));
  std::vector<float> k(2 * r + 1);
  float sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[i + r] = float(std::exp(-i * i / (2 * sigma * sigma)));
  // Weights that sum to 1 keep evenly black or white areas at their value, so the threshold at
  // half still suits them.
  for (float& w : k) w /= sum;
  // The row pass writes to a second buffer because later pixels still need the unblurred
  // neighbours; the column pass reads that buffer and can overwrite v. Clamped indexes repeat the
  // edge pixels.
  std::vector<float> t(v.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float a = 0;
      for (int i = -r; i <= r; ++i) a += k[i + r] * v[size_t(y) * width + std::clamp(x + i, 0, width - 1)];
      t[size_t(y) * width + x] = a;
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float a = 0;
      for (int i = -r; i <= r; ++i) a += k[i + r] * t[size_t(std::clamp(y + i, 0, height - 1)) * width + x];
      v[size_t(y) * width + x] = a;
    }
  }
}

void add_specks(Bitmap& page, int count, std::mt19937& rng) {
  for (int n = 0; n < count; ++n) {
    // The draws for size, x and y are made in this order for each speck; changing it changes the
    // pages a seed gives.
    const int size = 1 + int(rng() % 3), x = int(rng() % page.width), y = int(rng() % page.height);
    const uint8_t ink = n % 3 == 2 ? 0 : 1;  // a third are holes
    for (int j = 0; j < size && y + j < page.height; ++j)
      for (int i = 0; i < size && x + i < page.width; ++i) page.at(x + i, y + j) = ink;
  }
}

// Turn, skew, blur, threshold and specks follow in that order, so the specks stay sharp on blurred
// pages. A form with neither skew nor blur skips the grey step and keeps its pixels exactly.
Bitmap in_form(const Bitmap& clean, const Form& form, int dpi, std::mt19937& rng) {
  Bitmap page = form.turned ? turned(clean) : clean;
  if (form.skewDegrees != 0 || form.blur != 0) {
    std::vector<float> gray = form.skewDegrees != 0 ? skewed_coverage(page, form.skewDegrees)
                                                    : std::vector<float>(page.pixels.begin(), page.pixels.end());
    if (form.blur != 0) blur(gray, page.width, page.height, form.blur * dpi / 300);
    // The standard leaves the algorithm of this distribution open, so another standard library may
    // give other noise for the same seed, and other symbols on the pages after it.
    std::normal_distribution<float> noise(0, form.blur != 0 ? 0.05f : 0.0f);
    for (size_t i = 0; i < gray.size(); ++i) {
      const float g = form.blur != 0 ? gray[i] + noise(rng) : gray[i];
      // After skewing alone, 5 of 9 black samples make a black pixel and 4 of 9 a white one.
      page.pixels[i] = g >= 0.5f ? 1 : 0;
    }
  }
  add_specks(page, form.specks, rng);
  return page;
}

}  // namespace

// The narrow form's 2 pixels would round to 1 at 200 dpi; the floor of 2 prevents that.
int module_pixels(const Form& form, int dpi) { return std::max(2, scaled(form.module, dpi)); }

std::vector<Page> make_pages(unsigned seed, int dpi) {
  // One generator runs through all pages, so an added or dropped draw anywhere, even a retry after
  // a refusal by zint, changes everything that follows.
  std::mt19937 rng(seed);
  std::vector<Page> pages;
  for (int f = 0; f < 8; ++f) {
    for (int s = 0; s < 8; ++s) {
      Page page{f, s, {}, {}};
      Bitmap clean(scaled(kPageWidth, dpi), scaled(kPageHeight, dpi));
      draw_text_band(clean, dpi);
      for (const auto& place : kPlaces) {
        // Some random data is not a symbol (UPC-E numbers that have a
        // shorter form): drawn again.
        Made made;
        std::string modules;
        // If 20 draws in a row give no bars, as when zint cannot be run, the whole set is given up
        // and the empty result makes the bench stop.
        for (int tries = 0; tries < 20 && modules.empty(); ++tries) {
          made = random_symbol(rng, s);
          modules = zint_modules(kSymbologies[s].zint, made.input);
        }
        if (modules.empty()) {
          std::fprintf(stderr, "zint gives no bars for %s \"%s\"\n", kSymbologies[s].label, made.input.c_str());
          return {};
        }
        draw_symbol(clean, modules, module_pixels(kForms[f], dpi), scaled(kSymbolHeight, dpi), scaled(place[0], dpi),
                    scaled(place[1], dpi));
        page.symbols.push_back(made.texts);
      }
      // The form is applied only once all five symbols are drawn, so they share the same turn,
      // skew and noise.
      page.bits = in_form(clean, kForms[f], dpi, rng);
      // Moved, since a page at 300 dpi holds 2550 x 3300 = 8415000 bytes of pixels.
      pages.push_back(std::move(page));
    }
  }
  return pages;
}

std::string file_name(const Page& page) {
  // The seed is not in the name, so a second set written to the same folder replaces the first.
  return std::string(kForms[page.form].label) + "_" + kSymbologies[page.symbology].label + ".pbm";
}

bool write_folder(const std::vector<Page>& pages, const std::string& folder) {
  std::ofstream list(folder + "/pages.tsv"), truth(folder + "/truth.tsv");
  for (const Page& page : pages) {
    const std::string name = file_name(page);
    if (!write_pbm(page.bits, folder + "/" + name)) return false;
    // The line order is the page index by which barcode_peer reports its results, so it must match
    // the order of the vector. barcode_peer splits at white space, so neither field may contain
    // any.
    list << name << "\t" << kSymbologies[page.symbology].peer << "\n";
    truth << name << "\t" << kForms[page.form].label << "\t" << kSymbologies[page.symbology].label;
    for (const Symbol& s : page.symbols) truth << "\t" << s.ours << "\t" << s.peer;
    truth << "\n";
  }
  return bool(list) && bool(truth);
}

bool write_pbm(const Bitmap& page, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << page.width << " " << page.height << "\n";
  std::vector<char> line((page.width + 7) / 8);
  for (int y = 0; y < page.height; ++y) {
    // Bits are only ever set below, so the line must be cleared or black pixels of the row above
    // would stay.
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < page.width; ++x) {
      if (page.at(x, y)) line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
    }
    out.write(line.data(), std::streamsize(line.size()));
  }
  return bool(out);
}

bool read_pbm(const std::string& path, Bitmap& page) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  if (!(in >> magic >> w >> h) || magic != "P4" || w <= 0 || h <= 0 || w > 20000 || h > 20000) return false;
  // Exactly one white space byte ends the header; leaving it would shift all pixel data by a byte.
  in.get();
  page = Bitmap(w, h);
  std::vector<char> line((w + 7) / 8);
  for (int y = 0; y < h; ++y) {
    // A short file fails here, with page already resized and partly filled.
    if (!in.read(line.data(), std::streamsize(line.size()))) return false;
    for (int x = 0; x < w; ++x) page.at(x, y) = (line[x / 8] >> (7 - x % 8)) & 1;
  }
  return true;
}

std::vector<uint8_t> packed(const Bitmap& page, size_t& pitch) {
  // Rounds up to whole 4-byte units: a width of 2550 gives 2581 >> 3 = 322, cut to 320 bytes. The
  // unused bits at the end of a line stay 0, which is white.
  pitch = ((size_t(page.width) + 31) >> 3) & ~size_t{3};
  std::vector<uint8_t> raw(pitch * page.height);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.at(x, y)) raw[pitch * y + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return raw;
}

}  // namespace barpages
