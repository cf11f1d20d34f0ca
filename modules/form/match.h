#pragma once
// Matching a page against the form set: votes, peaks, results, their order
// and the horizontal registration.

#include "form_features.h"
#include "instance.h"

namespace frm {

// The page column against the form column, voting the offsets at which
// their segments coincide into `a` (spread 1, weight 10, within ±R). The
// result is the comparison's total: 3 for each form segment.
uint32_t FrmCompareByOffset(const FrmColumn& page, const FrmColumn& form, FrmAccumulator& a);
// The same voting the ratio of segment distances on the page to those on the
// form, in thousandths less 1000; 3 for each pair of form segments.
uint32_t FrmCompareByScale(const FrmColumn& page, const FrmColumn& form, FrmAccumulator& a);

// The page's profile for quality code q (1 low, 2 normal, 3 high): the
// columns it marks are the ones compared.
ZERR FrmPageProfile(const RunLines& page, uint32_t q, FrmProfile& profile);

// Every form of the set against the page; then the results, their order, the
// boost of the winner and, when asked, the horizontal registration.
// -24 for a quality other than 1, 2 or 4.
ZERR FrmMatchPage(FrmFormSet& set, const RunLines& page, FrmInstance& self);

void FrmStoreResults(const FrmFormSet& set, FrmInstance& self, bool byScale);
void FrmSortResults(FrmInstance& self);
// c1 + (1000 - c1) × (c1 - c2) / 1000, both limited to 0 to 1000.
uint32_t FrmBoost(LONG c1, LONG c2);
void FrmBoostTop(FrmInstance& self);
ZERR FrmHorzRegister(FrmFormSet& set, const RunLines& page, FrmInstance& self);

// The shift of each anchor row on the page with the vertical offset d: the
// first run on page line r + d that ends at or after x - 112, less x. Rows
// that cannot be measured on this page are left out.
struct FrmShift {
  uint32_t row;
  int32_t shift;
};
ZERR FrmAnchorShifts(const std::vector<FrmAnchorRow>& rows, LONG d, const RunLines& page,
                     std::vector<FrmShift>& shifts);

}  // namespace frm
