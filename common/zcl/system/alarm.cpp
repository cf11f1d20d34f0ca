// Tick-count alarms.
#include <algorithm>

#include "win/time.h"
#include "zcl/bits.h"

ZERR ZCLAlarmSet(ZCLAlarm* alarm, DWORD seconds) {
  if (alarm == nullptr) return ZERR_NULL;
  // Held to the longest span the 32-bit tick count can measure, rather than
  // wrapping into a short alarm.
  alarm->dwDuration = static_cast<DWORD>(std::min<uint64_t>(uint64_t{seconds} * 1000u, 0xFFFFFFFFu));
  alarm->bSet = 1;
  alarm->bStarted = 0;
  alarm->bArmed = 0;
  return ZERR_OK;
}

ZERR ZCLAlarmStart(ZCLAlarm* alarm) {
  if (alarm == nullptr) return ZERR_NULL;
  if (!alarm->bSet) return ZERR_ALARM_NOT_SET;
  alarm->dwStart = GetTickCount();
  alarm->bStarted = 1;
  alarm->bArmed = 1;
  return ZERR_OK;
}

ZERR ZCLAlarmStop(ZCLAlarm* alarm) {
  if (alarm == nullptr) return ZERR_NULL;
  alarm->bStarted = 0;
  alarm->bArmed = 0;
  return ZERR_OK;
}

ZERR ZCLAlarmCheck(ZCLAlarm* alarm) {
  if (alarm == nullptr) return ZERR_NULL;
  if (!alarm->bSet) return ZERR_ALARM_NOT_SET;
  if (!alarm->bStarted) return ZERR_ALARM_NOT_STARTED;
  // The time gone by, in modular arithmetic, stays right across the tick
  // count's wrap, where start + duration would not.
  const DWORD elapsed = GetTickCount() - alarm->dwStart;
  if (alarm->bArmed && elapsed >= alarm->dwDuration) return ZERR_ALARM_TIMEOUT;
  return ZERR_OK;
}
