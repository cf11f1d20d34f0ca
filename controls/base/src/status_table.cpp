// ZerrStatusTable and MapZerrStatus: a ZERR status as the error id a
// control raises.
//
// The table is expanded at compile time from runs: a paired run a..b ->
// c..d gives (a, c), (a - 1, c + 1) ...; a flat run a..b -> c gives every
// status of a..b the one id c. No status may occur twice (checked).

#include <algorithm>
#include <array>

#include "zctl/ocx_base.h"
#include "zctl/services.h"

namespace {

// Translates negative status codes into error ids through a table that the compiler unrolls from
// compact runs. pair_count sizes the table, expand fills it, and the assertions after it reject
// reversed runs, repeated statuses and an unexpected total. At run time MapZerrStatus first
// rejects values outside the status range, then searches the pairs, and logs a status that has
// none. A change to the mapping is thus made in kRuns alone, with the asserted total brought into
// line.
struct Run {
  LONG from;   // the first status (the larger)
  LONG to;     // the last status
  LONG id;     // the id of `from`
  bool paired; // the ids count up with the statuses going down
};

// Ranges run downwards and include both ends. Statuses left out, such as -109 and -196, have no
// pair and end as ZGERRUNKNOWNERROR. Ids may repeat: -9 and -56 both give 7, so an id does not
// lead back to one status.
constexpr Run kRuns[] = {
    {0, 0, 0, false},
    {-1, -2, 20041, true},
    {-3, -3, 75, false},
    {-4, -4, 20043, false},
    {-5, -5, 55, false},
    {-6, -6, 20013, false},
    {-7, -7, 52, false},
    {-8, -8, 58, false},
    {-9, -9, 7, false},
    {-10, -10, 20021, false},
    {-11, -11, 383, false},
    {-12, -12, 20034, false},
    {-13, -13, 20099, false},
    {-14, -21, 20158, true},
    {-22, -22, 20010, false},
    {-23, -23, 20166, false},
    {-24, -24, 20023, false},
    {-25, -25, 20167, false},
    {-26, -26, 380, false},
    {-27, -27, 20087, false},
    {-28, -28, 20044, false},
    {-29, -32, 20168, true},
    {-33, -33, 20027, false},
    {-34, -34, 20086, false},
    {-35, -36, 20172, true},
    {-37, -38, 20025, true},
    {-39, -39, 20090, false},
    {-40, -40, 20174, false},
    {-41, -41, 20012, false},
    {-42, -42, 20175, false},
    {-43, -43, 20089, false},
    {-44, -45, 20176, true},
    {-46, -46, 20016, false},
    {-47, -47, 20045, false},
    {-48, -49, 20178, true},
    {-50, -50, 20237, false},
    {-51, -51, 20180, false},
    {-52, -53, 20028, false},
    {-54, -54, 20181, false},
    {-55, -55, 20039, false},
    {-56, -56, 7, false},
    {-57, -57, 20182, false},
    {-58, -58, 61, false},
    {-59, -59, 20183, false},
    {-60, -60, 20103, false},
    {-61, -61, 20008, false},
    {-62, -66, 20184, true},
    {-67, -78, 20052, true},
    {-79, -79, 20189, false},
    {-80, -82, 20064, true},
    {-83, -88, 20190, true},
    {-89, -100, 20067, true},
    {-101, -101, 20196, false},
    {-102, -105, 20079, true},
    {-106, -106, 20197, false},
    {-107, -107, 20018, false},
    {-108, -108, 20198, false},
    {-110, -110, 20116, false},
    {-111, -111, 20088, false},
    {-112, -112, 20013, false},
    {-113, -116, 20200, true},
    {-117, -117, 20050, false},
    {-118, -118, 20083, false},
    {-119, -126, 20091, true},
    {-127, -128, 20103, false},
    {-129, -129, 482, false},
    {-130, -130, 20204, false},
    {-131, -132, 20110, true},
    {-133, -133, 20205, false},
    {-134, -135, 52, true},
    {-136, -136, 20007, false},
    {-137, -138, 20006, false},
    {-139, -139, 290, false},
    {-140, -141, 20101, true},
    {-142, -146, 20206, true},
    {-147, -147, 20157, false},
    {-148, -157, 20213, true},
    {-158, -158, 381, false},
    {-159, -159, 20119, false},
    {-160, -161, 20211, true},
    {-162, -162, 20107, false},
    {-163, -166, 20122, true},
    {-167, -186, 20127, true},
    {-187, -187, 20148, false},
    {-188, -188, 20147, false},
    {-189, -195, 20149, true},
    {-197, -206, 20224, true},
    {-207, -208, 20084, false},
    {-209, -210, 20234, true},
    {-211, -217, 20387, true},
    {-218, -220, 20084, false},
    {-232, -234, 20396, true},
    {-236, -237, 20400, true},
    {-238, -238, 20051, false},
    {-240, -240, 20084, false},
    {-247, -248, 20084, false},
    {-250, -254, 20402, true},
    {-256, -298, 20408, true},
    {-500, -501, 20474, true},
    {-600, -616, 20455, true},
    {-617, -617, 20473, false},
    {-30449, -30449, 20021, false},
    {-30450, -30450, 7, false},
    {-30451, -30451, 20023, false},
    {-30452, -30452, 383, false},
    {-30453, -30463, 20084, false},
    {-31191, -31191, 11, false},
    {-31192, -31192, 20084, false},
    {-31465, -31469, 20084, false},
    {-31470, -31471, 6, false},
    {-31472, -31481, 20084, false},
    {-31482, -31482, 13, false},
    {-31483, -31483, 383, false},
    {-31484, -31484, 11, false},
    {-31485, -31485, 7, false},
    {-31486, -31486, 20084, false},
    {-31487, -31487, 6, false},
    {-31730, -31733, 20084, false},
    {-31734, -31736, 48, false},
    {-31737, -31737, 7, false},
    {-31738, -31739, 48, false},
    {-31740, -31740, 49, false},
    {-31741, -31743, 20084, false},
    {-31998, -31999, 20084, false},
    {-32247, -32247, 20007, false},
    {-32248, -32249, 20084, false},
    {-32250, -32251, 20009, false},
    {-32252, -32255, 48, false},
    {-32257, -32257, 20084, false},
    {-32378, -32378, 20005, false},
    {-32379, -32379, 20084, false},
    {-32380, -32380, 20126, false},
    {-32381, -32394, 20084, false},
    {-32395, -32395, 20085, false},
    {-32396, -32400, 20084, false},
    {-32408, -32415, 20084, false},
    {-32420, -32420, 20084, false},
    {-32440, -32441, 20003, false},
    {-32442, -32444, 20084, false},
    {-32459, -32464, 20084, false},
    {-32478, -32478, 20021, false},
    {-32479, -32479, 7, false},
    {-32480, -32480, 20084, false},
    {-32490, -32494, 20084, false},
    {-32497, -32498, 20084, false},
    {-32499, -32499, 20046, false},
    {-32500, -32504, 20084, false},
    {-32505, -32505, 6, false},
    {-32506, -32506, 20084, false},
    {-32507, -32507, 383, false},
    {-32508, -32511, 20084, false},
};

// The table's length must be known before it can be filled, so the runs are walked once here and
// again in expand.
constexpr size_t pair_count() {
  size_t n = 0;
  // The 1 counts the last status too: -14 to -21 is -14 + 21 + 1 = 8 statuses.
  for (const Run& r : kRuns) n += static_cast<size_t>(r.from - r.to + 1);
  return n;
}

// One unrolled table entry. A status occurs once in the table, an id may occur under several
// statuses.
struct StatusPair {
  LONG status;
  LONG id;
};

// Writes exactly as many pairs as pair_count counted, since both walk the same inclusive ranges. A
// write past the end would not be a constant expression and would stop the build.
constexpr auto expand() {
  std::array<StatusPair, pair_count()> pairs{};
  size_t i = 0;
  for (const Run& r : kRuns) {
    // The distance from the run's first status is added to the id when the run is paired. For -62
    // to -66 with 20184, status -62 gives 20184, -64 gives 20184 + 2 = 20186 and -66 gives 20188.
    // A flat run such as -52 to -53 gives 20028 for both.
    for (LONG s = r.from; s >= r.to; --s) pairs[i++] = {s, r.paired ? r.id + (r.from - s) : r.id};
  }
  return pairs;
}

// Takes the array by value, so the sort works on a copy and ZerrStatusTable keeps the order of its
// runs.
constexpr bool each_status_once(std::array<StatusPair, pair_count()> pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const StatusPair& a, const StatusPair& b) { return a.status < b.status; });
  // After the sort equal statuses are neighbours, so one pass finds a repeat. A repeat would
  // matter because the search in MapZerrStatus stops at the first match and the second id could
  // not be reached.
  return std::adjacent_find(pairs.begin(), pairs.end(), [](const StatusPair& a, const StatusPair& b) {
           return a.status == b.status;
         }) == pairs.end();
}

// A reversed run would lose its statuses without notice: from -2 to -1 counts -2 + 1 + 1 = 0
// pairs, and the loop in expand would not run for it.
constexpr bool runs_well_formed() {
  for (const Run& r : kRuns) {
    if (r.from < r.to) return false;
  }
  return true;
}

}  // namespace

// The table the controls search, in the order of its runs.
constexpr auto ZerrStatusTable = expand();
static_assert(runs_well_formed());
static_assert(each_status_once(ZerrStatusTable));
// Pins the total, so a run that is added, dropped or widened by mistake stops the build. An
// intended change must alter this number too: one more run of two statuses makes it 430.
static_assert(ZerrStatusTable.size() == 428);

// Returns an id in every case and leaves raising it to the caller. A value such as 0x80004005
// fails the test of the upper half and gets its own id without a log entry, while -5, which is
// 0xFFFFFFFB, goes on to the search and gives 55.
LONG CZivraOcx::MapZerrStatus(ZERR status) {
  // Only statuses whose upper 16 bits are all ones are ZERRs.
  if ((static_cast<DWORD>(status) & 0xFFFF0000u) != 0xFFFF0000u) return ZGERRUNKNOWNACBERROR;
  // A linear search, so the runs need not be kept sorted.
  const auto* found = std::find_if(ZerrStatusTable.begin(), ZerrStatusTable.end(),
                                   [status](const StatusPair& p) { return p.status == status; });
  if (found != ZerrStatusTable.end()) return found->id;
  // Reached only by values in the status range that have no pair, such as -109. The call goes
  // through the Services table, so an entry replaced there receives the report.
  zctl::Services().log_err("Unable to translate ZERR status", status);
  return ZGERRUNKNOWNERROR;
}
