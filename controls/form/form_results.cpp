// The per-candidate results of CZFormCtrl: readable while the scan control
// fires PageEnd, for candidates 1 to TopCandidates (the template count when
// that is 0), each naming a template through uResultIndeces.

#include "form_ctrl.h"

LONG CZFormCtrl::CandidateTemplate(SHORT i) {
  ThrowIfNoShow();
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  if (!PageEndFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
  LONG limit = GetTopCandidates();
  if (limit == 0) limit = ReadNumber(zform::kListCount, 0, sizeof(SHORT));
  if (i < 1 || i > limit || i > GetTemplateCount()) ThrowErrorId(ZGERRVBINVALIDPROPERTYARRAYINDEX);
  return ReadNumber(zform::kResultIndex, i - 1);
}

float CZFormCtrl::GetPEConfidence(SHORT i) {
  const LONG t = CandidateTemplate(i);
  const auto confidence = static_cast<ULONG>(ReadNumber(zform::kConfidence, t));
  return static_cast<float>(static_cast<double>(confidence) * 0.1);
}

// Offsets are kept in thousandths of an inch; PrivateUnit 1 gives
// hundredths of a millimetre, any other unit 20023.
float CZFormCtrl::Offset(SHORT i, DWORD id) {
  const LONG t = CandidateTemplate(i);
  LONG value = 0;
  EnglishToUnit(ReadNumber(id, t), PrivateUnit, &value);
  return static_cast<float>(value);
}

std::string CZFormCtrl::GetPETemplateMatch(SHORT i) {
  const LONG t = CandidateTemplate(i);
  return ReadText(zform::kFileName, t);
}

SHORT CZFormCtrl::GetPETemplatePageMatch(SHORT i) {
  const LONG t = CandidateTemplate(i);
  return static_cast<SHORT>(ReadNumber(zform::kPageNumber, t) & 0xFFFF);
}
